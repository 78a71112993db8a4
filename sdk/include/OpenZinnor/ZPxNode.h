// ZPxNode: the base class of plug-in dependency nodes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZTypeId.h>

class ZPlug;
class ZDataBlock;

namespace zinnor {
class NodeImpl;
}

/// Function that creates a new instance of a registered class; the host owns it.
typedef void* (*ZCreatorFunction)();
/// A node type's static set-up: creates, adds and relates its attributes.
typedef ZStatus (*ZInitializeFunction)();

/// Base class of the dependency nodes that plug-ins register.
///
/// A node class derives from ZPxNode, overrides `compute` (and whatever else its
/// kind needs), and provides a static `creator` and a static `initialize`. The
/// host calls `initialize` once, when the type is registered; while it runs,
/// `addAttribute` and `attributeAffects` apply to that type. Instances are made
/// by the creator and owned by the host, which deletes them through the virtual
/// destructor (when the node is deleted, or when its plug-in unloads).
///
/// The host calls `compute` for a dirty plug whose value is requested, on the
/// host's thread, with the plug as it was requested (a child plug stays a child).
class ZAPI ZPxNode {
  public:
    /// Node kinds passed to ZFnPlugin::registerNode.
    enum Type {
        kDependNode = 0,   ///< an ordinary dependency node
        kLocatorNode = 1,  ///< a DAG shape that draws itself in 3D views
        kDeformerNode = 2,
        kIkSolverNode = 3
    };

    ZPxNode();
    virtual ~ZPxNode();

    /// Called once after the host has attached the instance to its node, before
    /// it is used. The base does nothing.
    virtual void postConstructor();

    /// Computes the value of `plug` from the inputs in `block`, writes it through
    /// output handles and marks it clean. A node answers kUnknownParameter for
    /// plugs it does not compute and touches nothing then. The base answers
    /// kUnknownParameter for every plug.
    virtual ZStatus compute(const ZPlug& plug, ZDataBlock& block);

    /// The host's node this instance belongs to.
    ZObject thisObject() const;
    /// The node's name (unique in the scene).
    ZString name() const;
    /// The registered type's id and name.
    ZTypeId typeId() const;
    ZString typeName() const;

    /// Adds `attribute` to the type being initialised. Adding a compound adds
    /// its children that are not on the type yet; adding an attribute already on
    /// the type is harmless. Fails, with a message naming both, when another
    /// attribute of the type has the same long or short name, and when called
    /// outside a type's `initialize`.
    static ZStatus addAttribute(const ZObject& attribute);
    /// Declares that a change of `whenChanges` dirties `isAffected`. Both must
    /// already be attributes of the type being initialised.
    static ZStatus attributeAffects(const ZObject& whenChanges, const ZObject& isAffected);

  private:
    friend struct zinnor::ApiAccess;

    /// Host side: the node this instance is attached to.
    zinnor::NodeImpl* hostNode() const { return m_node; }
    void attachHostNode(zinnor::NodeImpl* node) { m_node = node; }

  private:
    ZPxNode(const ZPxNode&) = delete;
    ZPxNode& operator=(const ZPxNode&) = delete;
    zinnor::NodeImpl* m_node;
};
