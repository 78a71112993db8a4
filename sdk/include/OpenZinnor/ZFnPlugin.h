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
/// A plug-in library exports exactly three symbols:
/// \code
///     Z_PLUGIN_EXPORT const char ZApiVersion[] = Z_API_VERSION_TEXT;
///     Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin);
///     Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin);
/// \endcode
/// The host's `loadPlugin` opens the library, refuses it (closing it, naming the
/// file) when a symbol is missing or `ZApiVersion` is not this SDK's version,
/// and calls `initializePlugin`; `unloadPlugin` calls `uninitializePlugin`.
///
/// Construct a ZFnPlugin at the start of each entry point with the plug-in's
/// vendor, version and required API version; every registration made through it
/// is recorded with those texts and with the plug-in as its owner. The function
/// set is meant for the entry points, on the host's thread; it holds a handle to
/// the plug-in object and owns nothing else.
///
/// What the host checks around the entry points:
/// - `initializePlugin` failing (or throwing): everything the plug-in registered
///   so far is removed (a warning names each), the library is closed, and
///   `loadPlugin` fails with "initializePlugin of 'name' failed: message".
/// - After `uninitializePlugin`, the plug-in must own no registration: otherwise
///   `unloadPlugin` fails with "plug-in 'name' still has registrations (node type
///   'T' (0x81006), command 'c'); the library stays loaded". With nothing left,
///   a failing `uninitializePlugin` only gives a warning and the library is
///   unloaded: the host destroys every node of the plug-in's types (deleted ones
///   kept for undo included) and drops its commands from the undo queue, then
///   closes the library, so its statics are made afresh on the next load.
///
/// Names and ids: node type names, data type names and type ids (one id space
/// for nodes and data types) are unique; command names (commands, context
/// commands, tool commands, the host's own commands and the command language's
/// words) are unique in their own namespace, so a node type and a command may
/// share a name; IK solver names in theirs. A taken name or id fails with
/// kFailure and a message naming it. A deregistration fails for an unknown name
/// or id and for one owned by another plug-in (or by the host). Ids appear in
/// messages in hexadecimal ("0x81006").
///
/// Every call below returns kSuccess or kFailure with the message quoted; each
/// also fails with kFailure "the function set is not attached to a plug-in" when
/// it was made on something other than a plug-in object, and can be made to
/// fail by the host's fault injection under its own name ("injected failure of
/// registerNode"). A failure registers or removes nothing.
///
/// Example:
/// \code
///     Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject obj) {
///         ZFnPlugin plugin(obj, "Example Vendor", "1.0", "Any");
///         const ZString classification("texture/2d");
///         ZStatus status = plugin.registerNode("CheckerNode", CheckerNode::id,
///                                              CheckerNode::creator, CheckerNode::initialize,
///                                              ZPxNode::kDependNode, &classification);
///         if (!status) status.perror("registerNode");
///         return status;
///     }
///     Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject obj) {
///         ZFnPlugin plugin(obj);
///         ZStatus status = plugin.deregisterNode(CheckerNode::id);
///         if (!status) status.perror("deregisterNode");
///         return status;
///     }
/// \endcode
class ZAPI ZFnPlugin {
  public:
    /// A function set on `plugin` (the object an entry point received). The
    /// texts are copied (null counts as ""); on a plug-in object they also
    /// become the plug-in's recorded vendor, version and API texts, the latest
    /// function set made on it winning. `requiredApiVersion` is recorded, not
    /// checked: the host checks the exported `ZApiVersion` when it loads the
    /// library.
    ZFnPlugin(const ZObject& plugin, const char* vendor = "Unknown",
              const char* version = "Unknown", const char* requiredApiVersion = "Any");
    ~ZFnPlugin();

    /// The vendor text given to this function set.
    ZString vendor() const;
    /// The version text given to this function set.
    ZString version() const;
    /// The required API version text given to this function set.
    ZString apiVersion() const;
    /// The plug-in's name: its file name without folder and ".so"
    /// ("uvChecker"), the name `unloadPlugin` takes. Empty when the function set
    /// is not on a plug-in.
    ZString name() const;
    /// The full path the library was loaded from, with links resolved. Empty
    /// when the function set is not on a plug-in.
    ZString loadPath() const;

    /// Registers a node type. `kind` is a ZPxNode::Type; `classification` (for
    /// example "shader/surface" or "texture/2d") marks a render node and is
    /// recorded as given; null for none. `initialize` may be null for a type
    /// without attributes.
    ///
    /// The host calls `initialize` at once, before this call returns. When
    /// `initialize` fails (or throws), the type stays registered with the
    /// attributes it added, and this call returns initialize's status code with
    /// the message "initialize of node type 'T' failed: " followed by
    /// initialize's own message; a plug-in whose `initializePlugin` then fails
    /// loses every registration it made (see ZFnPlugin's class paragraph).
    /// When `initialize` returns, the type's attributes are laid out and can no
    /// longer be added to.
    ///
    /// Fails with kFailure, in this order of checks:
    /// - "registerNode: empty node type name";
    /// - "registerNode: node type 'T' has no creator";
    /// - "registerNode: unknown node kind K for 'T'";
    /// - "node type name 'T' is already registered by plug-in 'p'" (or "by the host");
    /// - "type name 'T' is already registered as a data type by plug-in 'p'";
    /// - "type id 0x81006 is already used by node type 'X'";
    /// - "type id 0x81006 is already used by data type 'X'".
    ZStatus registerNode(const ZString& typeName, const ZTypeId& typeId, ZCreatorFunction creator,
                         ZInitializeFunction initialize, int kind = ZPxNode::kDependNode,
                         const ZString* classification = nullptr);
    /// Deregisters the node type with this id: no new node of it can be made,
    /// and its name and id are free again. Nodes of it that exist stay until
    /// they are deleted or the plug-in unloads (which destroys them). Fails with
    /// kFailure "no node type with id 0x81006 is registered" or "node type 'T'
    /// (0x81006) belongs to plug-in 'p'" (or "to the host").
    ZStatus deregisterNode(const ZTypeId& typeId);

    /// Registers a command of the command language; `creator` returns a new
    /// ZPxCommand for every invocation (see ZPxCommand for what the host does
    /// with it). Fails with kFailure "registerCommand: a command needs a name and
    /// a creator" or "command name 'x' is already taken" (by any command, a host
    /// command such as `createNode`, or a word of the language such as `print`).
    ZStatus registerCommand(const ZString& commandName, ZCreatorFunction creator);
    /// Deregisters a command registered with registerCommand. Fails with
    /// kFailure "no command named 'x' is registered" (context and tool commands
    /// included: use deregisterContextCommand) or "command 'x' belongs to
    /// plug-in 'p'".
    ZStatus deregisterCommand(const ZString& commandName);

    /// Registers a context command; `creator` returns a new ZPxContextCommand.
    /// Fails with kFailure "registerContextCommand: needs a name and a creator"
    /// or "command name 'x' is already taken". Running the context command makes
    /// a context (see ZPxContextCommand).
    ZStatus registerContextCommand(const ZString& contextCommandName, ZCreatorFunction creator);
    /// The same with the tool command its contexts use, registered together as
    /// a command of its own name; `toolCreator` returns a new ZPxToolCommand.
    /// Fails, registering neither, as above and with kFailure
    /// "registerContextCommand: the tool command needs a name and a creator" or
    /// "command name 'tool' is already taken" (also when both names are equal).
    ZStatus registerContextCommand(const ZString& contextCommandName, ZCreatorFunction creator,
                                   const ZString& toolCommandName, ZCreatorFunction toolCreator);
    /// Deregisters a context command, and the tool command registered with it
    /// if any. Fails with kFailure "no context command named 'x' is registered"
    /// or "context command 'x' belongs to plug-in 'p'".
    ZStatus deregisterContextCommand(const ZString& contextCommandName);
    /// The same, checking the tool command's name: fails also with kFailure
    /// "context command 'x' was registered with tool command 'a', not 'b'" (with
    /// '' for a context command registered without one).
    ZStatus deregisterContextCommand(const ZString& contextCommandName,
                                     const ZString& toolCommandName);

    /// Registers a custom data type; `creator` returns a new ZPxData. Fails with
    /// kFailure "registerData: a data type needs a name and a creator", "type
    /// name 'x' is already registered" (as a data or node type) or "type id
    /// 0x81006 is already used". Values of the type kept raw while it was not
    /// registered (see ZPxData) are read back through the creator before this
    /// returns; one that cannot be read stays raw, with a host warning.
    ZStatus registerData(const ZString& typeName, const ZTypeId& typeId, ZCreatorFunction creator);
    /// Deregisters the data type with this id. Fails with kFailure "no data type
    /// with id 0x81006 is registered" or "data type 'x' belongs to plug-in 'p'".
    /// Values of the type that still exist are not deleted: before this returns
    /// each is written in both forms and kept raw (see ZPxData).
    ZStatus deregisterData(const ZTypeId& typeId);

    /// Registers an IK solver; `creator` returns a new ZPxIkSolver. Fails with
    /// kFailure "registerIkSolver: a solver needs a name and a creator" or "IK
    /// solver 'x' is already registered".
    ZStatus registerIkSolver(const ZString& solverName, ZCreatorFunction creator);
    /// Deregisters an IK solver. Fails with kFailure "no IK solver named 'x' is
    /// registered" or "IK solver 'x' belongs to plug-in 'p'".
    ZStatus deregisterIkSolver(const ZString& solverName);

  private:
    ZFnPlugin(const ZFnPlugin&) = delete;
    ZFnPlugin& operator=(const ZFnPlugin&) = delete;
    ZObject m_plugin;
    ZString m_vendor;
    ZString m_version;
    ZString m_apiVersion;
};
