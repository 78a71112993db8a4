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

/// Makes a new instance of a registered class and returns it as `void*`: a node
/// (ZPxNode), a command (ZPxCommand), a context command (ZPxContextCommand), a
/// tool command (ZPxToolCommand), a data value (ZPxData) or a solver
/// (ZPxIkSolver), as the registration call names.
///
/// Return `new MyClass` of a class whose first (or only) base is that class, so
/// that the host can use the pointer as one. The host takes ownership and
/// deletes the object through the base's virtual destructor. Returning null, or
/// throwing, makes the creation fail with kFailure and a message naming the
/// type or command ("the creator of type 'CheckerNode' returned nothing").
typedef void* (*ZCreatorFunction)();

/// A node type's static set-up: creates its attributes, adds them with
/// ZPxNode::addAttribute and declares their dependencies with
/// ZPxNode::attributeAffects. The host calls it once, from
/// ZFnPlugin::registerNode. Returning a failure is reported as a host warning
/// ("initialize of node type 'T' returned failure (message); the type keeps the
/// attributes it added") but does not undo the registration; an exception is
/// caught and treated as the failure "initialize threw an exception".
typedef ZStatus (*ZInitializeFunction)();

/// Base class of the dependency nodes that plug-ins register.
///
/// A node class derives from ZPxNode, overrides `compute` (and whatever else its
/// kind needs), and provides a static creator (ZCreatorFunction) and a static
/// initialize (ZInitializeFunction); both are handed to
/// ZFnPlugin::registerNode. The host calls `initialize` once, when the type is
/// registered; while it runs, the static `addAttribute` and `attributeAffects`
/// apply to that type, and only then.
///
/// Ownership and lifetime: instances are made by the creator whenever a node of
/// the type is created (the `createNode` command, ZFnDependencyNode::create) and
/// owned by the host. A deleted node keeps its instance, with its values, as
/// long as the undo queue can bring the node back; the host deletes the instance
/// through the virtual destructor once the node is destroyed for good (deleted
/// with nothing left to bring it back, a new or cleared scene, or the plug-in
/// unloading, which destroys every node of its types before the library goes).
/// A plug-in never deletes an instance itself.
///
/// Evaluation: the host calls `compute` for a dirty computed plug whose value is
/// requested (by ZDataBlock::inputValue on this node, ZPlug::getValue, a
/// connection pulling the value downstream, `getAttr`, the renderer), with the
/// plug as it was requested: a child plug stays a child, an array element keeps
/// its index. An attribute is computed when it is the target of an
/// `attributeAffects` (or above or below such a target); new instances start
/// with every computed attribute dirty.
///
/// Threading: every call reaches a node on the host's thread, never two at
/// once from different threads; but `compute` can be re-entered, for a
/// different plug, when it reads another computed output of its own node.
///
/// Example, a node with one input and one computed output:
/// \code
///     class DoubleNode : public ZPxNode {
///       public:
///         ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
///             if (plug != output) return ZS::kUnknownParameter;
///             ZStatus status;
///             const float in = block.inputValue(input, &status).asFloat();
///             if (!status) return status;
///             ZDataHandle out = block.outputValue(output);
///             out.asFloat() = 2.0f * in;
///             out.setClean();
///             return ZS::kSuccess;
///         }
///         static void* creator() { return new DoubleNode; }
///         static ZStatus initialize() {
///             ZFnNumericAttribute n;
///             input = n.create("input", "in", ZFnNumericData::kFloat, 0.0);
///             n.setKeyable(true);
///             output = n.create("output", "out", ZFnNumericData::kFloat, 0.0);
///             n.setWritable(false);
///             n.setStorable(false);
///             ZStatus status = addAttribute(input);
///             if (status) status = addAttribute(output);
///             if (status) status = attributeAffects(input, output);
///             return status;
///         }
///         static inline ZObject input, output;
///     };
/// \endcode
class ZAPI ZPxNode {
  public:
    /// Node kinds passed to ZFnPlugin::registerNode; the codes are part of the API.
    enum Type {
        /// An ordinary dependency node (kind kPluginDependNode).
        kDependNode = 0,
        /// A DAG shape that draws itself in 3D views: its nodes are DAG nodes of
        /// kind kPluginLocatorNode, and also answer kLocator and kDagNode.
        kLocatorNode = 1,
        /// A deformer. The host registers it like kDependNode (kind
        /// kPluginDependNode); it gives it no geometry inputs or outputs of its own.
        kDeformerNode = 2,
        /// The node of an IK solver. Registered like kDependNode (kind
        /// kPluginDependNode).
        kIkSolverNode = 3
    };

    /// Makes an instance not yet attached to a node: until the host attaches it,
    /// right after the creator returns, `thisObject` is null and `name`,
    /// `typeName` are empty. Do the set-up that needs the node in `postConstructor`.
    ZPxNode();
    /// Called by the host when it destroys the node (see the class paragraph);
    /// the node's values are gone by then. The base does nothing.
    virtual ~ZPxNode();

    /// Called once per instance, after the host has attached it to its node and
    /// the node has its unique name and its storage, before anything else uses
    /// it. It is not called again when an undo brings a deleted node back. The
    /// base does nothing.
    virtual void postConstructor();

    /// Computes the value of `plug` from the inputs in `block`, writes it through
    /// output handles (ZDataBlock::outputValue) and marks it clean
    /// (ZDataHandle::setClean or ZDataBlock::setClean).
    ///
    /// Called by the host only, on its thread, for a dirty computed plug of this
    /// node whose value is requested. `plug` is the plug asked for: compare it
    /// with the attribute handles (`plug == outColor`), remembering that a
    /// child plug is not equal to its compound, so a node computing a compound
    /// checks the children too. `plug` and `block` are valid during this call
    /// only (copy the plug to keep it).
    ///
    /// Return:
    /// - kSuccess after writing and cleaning the plug. When the plug is still
    ///   dirty afterwards, the value written is used anyway and the host counts a
    ///   warning ("compute of 'node.attribute' succeeded without cleaning the plug").
    /// - kUnknownParameter for a plug the node does not compute, touching nothing.
    /// - Any other failure when the value cannot be computed.
    /// After any failure the reader gets the value stored before the call and the
    /// plug stays dirty, so it is computed again on the next request; the status
    /// itself does not reach the reader. An exception leaving `compute` is caught
    /// and treated as kFailure ("compute of 'node.attribute' threw an exception").
    ///
    /// Reading a plug whose compute is already running (a cycle through other
    /// nodes, or a node reading its own output) does not call `compute` again: it
    /// gets the stored value.
    ///
    /// The base answers kUnknownParameter for every plug.
    virtual ZStatus compute(const ZPlug& plug, ZDataBlock& block);

    /// The host's node this instance belongs to; null before the host attaches
    /// the instance (inside the constructor). The handle stays valid after the
    /// node is deleted and then answers `isAlive()` false.
    ZObject thisObject() const;
    /// The node's current name (unique in the scene; it changes when the node is
    /// renamed); empty before the host attaches the instance.
    ZString name() const;
    /// The id the node's type was registered with; id 0 before the host attaches
    /// the instance.
    ZTypeId typeId() const;
    /// The name the node's type was registered with ("CheckerNode"); empty
    /// before the host attaches the instance.
    ZString typeName() const;

    /// Adds `attribute` to the type being initialised.
    ///
    /// May be called only while a type's `initialize` runs (from
    /// ZFnPlugin::registerNode); it applies to that type. The type takes a
    /// reference to the attribute, which then lives as long as the type. The
    /// attributes keep the order in which they were added
    /// (ZFnDependencyNode::attribute by index).
    ///
    /// - Adding a compound adds its children that are not on the type yet (and
    ///   theirs); a failure on one child is returned after the others are added.
    /// - Adding an attribute already on this type is harmless (kSuccess).
    /// - A child added without its compound: when `initialize` returns, the host
    ///   adds the compound and warns ("attribute 'x' of type 'T' was added without
    ///   its parent 'p'; adding the parent").
    /// - A short name that another attribute of the type already uses (as long or
    ///   short name) is accepted with a host warning ("short name 's' of attribute
    ///   'x' is already used by 'y' on type 'T'"); look-ups by that short name
    ///   find the attribute added first.
    ///
    /// Fails, changing nothing:
    /// - kFailure "addAttribute is only possible while a node type initialises"
    ///   outside `initialize`;
    /// - kInvalidParameter "addAttribute: not an attribute" for a null handle or
    ///   any other object (also logged as a host error naming the type);
    /// - kFailure "attribute 'x' added twice to type 'T'" when the long name is
    ///   already a long or short name of another attribute of the type (also
    ///   logged as a host error, "Error: ..." on standard error);
    /// - kFailure "attribute 'x' already belongs to another node type" for an
    ///   attribute of another type, or one added to a single node as a dynamic
    ///   attribute.
    /// The host's fault injection can make this call fail ("injected failure of
    /// addAttribute").
    static ZStatus addAttribute(const ZObject& attribute);

    /// Declares that a change of `whenChanges` dirties `isAffected`, on every
    /// node of the type being initialised.
    ///
    /// May be called only while a type's `initialize` runs, after both attributes
    /// were added to that type. `isAffected` (with its ancestors and descendants)
    /// becomes a computed attribute: it starts dirty on every new node and is
    /// produced by `compute`. Dependencies are followed transitively on the node,
    /// from a compound to its children and back, and through connections to other
    /// nodes. Declaring the same pair twice is harmless.
    ///
    /// Fails, changing nothing:
    /// - kFailure "attributeAffects is only possible while a node type
    ///   initialises" outside `initialize`;
    /// - kInvalidParameter "attributeAffects: null attribute" when either handle is
    ///   null or not an attribute;
    /// - kFailure "attributeAffects: attribute 'x' is not an attribute of type 'T'"
    ///   when either is not on the type (also logged as a host error).
    /// The host's fault injection can make this call fail ("injected failure of
    /// attributeAffects").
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
