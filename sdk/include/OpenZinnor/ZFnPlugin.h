// ZFnPlugin: what a plug-in's entry points use to register with the host.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxNode.h>
#include <OpenZinnor/ZTypeId.h>

/// Function set on the plug-in object the host passes to `initializePlugin` and
/// `uninitializePlugin`.
///
/// Construct it at the start of an entry point with the plug-in's vendor,
/// version and required API version; every registration made through it is
/// recorded with those texts and with the plug-in as its owner. When the
/// plug-in unloads, the host checks that everything it owns was deregistered.
///
/// Names and ids: node type names, data type names and type ids (one id space
/// for nodes and data types) are unique; command names (commands, context
/// commands, tool commands) are unique in their own namespace; IK solver names in
/// theirs. A taken name or id fails with kFailure and a message naming it. A
/// deregistration fails for an unknown name or id and for one owned by another
/// plug-in.
class ZAPI ZFnPlugin {
  public:
    ZFnPlugin(const ZObject& plugin, const char* vendor = "Unknown",
              const char* version = "Unknown", const char* requiredApiVersion = "Any");
    ~ZFnPlugin();

    ZString vendor() const;
    ZString version() const;
    ZString apiVersion() const;
    /// The plug-in's name (its file name without folder and extension) and path.
    ZString name() const;
    ZString loadPath() const;

    /// Registers a node type. The host calls `initialize` at once; a type whose
    /// `initialize` returns failure stays registered with the attributes it added.
    /// `classification` (for example "shader/surface") marks a render node; null for none.
    ZStatus registerNode(const ZString& typeName, const ZTypeId& typeId, ZCreatorFunction creator,
                         ZInitializeFunction initialize, int kind = ZPxNode::kDependNode,
                         const ZString* classification = nullptr);
    ZStatus deregisterNode(const ZTypeId& typeId);

    /// Registers a command of the command language; `creator` returns a new ZPxCommand.
    ZStatus registerCommand(const ZString& commandName, ZCreatorFunction creator);
    ZStatus deregisterCommand(const ZString& commandName);

    /// Registers a context command; `creator` returns a new ZPxContextCommand.
    ZStatus registerContextCommand(const ZString& contextCommandName, ZCreatorFunction creator);
    /// The same with the tool command its contexts use; `toolCreator` returns a new ZPxToolCommand.
    ZStatus registerContextCommand(const ZString& contextCommandName, ZCreatorFunction creator,
                                   const ZString& toolCommandName, ZCreatorFunction toolCreator);
    ZStatus deregisterContextCommand(const ZString& contextCommandName);
    ZStatus deregisterContextCommand(const ZString& contextCommandName,
                                     const ZString& toolCommandName);

    /// Registers a custom data type; `creator` returns a new ZPxData.
    ZStatus registerData(const ZString& typeName, const ZTypeId& typeId, ZCreatorFunction creator);
    ZStatus deregisterData(const ZTypeId& typeId);

    /// Registers an IK solver; `creator` returns a new ZPxIkSolver.
    ZStatus registerIkSolver(const ZString& solverName, ZCreatorFunction creator);
    ZStatus deregisterIkSolver(const ZString& solverName);

  private:
    ZFnPlugin(const ZFnPlugin&) = delete;
    ZFnPlugin& operator=(const ZFnPlugin&) = delete;
    ZObject m_plugin;
    ZString m_vendor;
    ZString m_version;
    ZString m_apiVersion;
};
