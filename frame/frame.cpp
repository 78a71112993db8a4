// The five frame variants, written once for every deliverable.
#include "frame/frame.h"

#include <Foundation/ZApi.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZGlobal.h>

// The host API version this plug-in was built for; the host refuses any other.
Z_PLUGIN_EXPORT const char ZApiVersion[] = Z_API_VERSION_TEXT;

namespace frame {

// The type id stays a plain number in the item; ZTypeId is built from it anew at registration and
// again at removal, so both calls name the same type. A null classification is kept as null and
// handled in registerNode.
Item node(const char* name, unsigned typeId, ZCreatorFunction creator,
          ZInitializeFunction initialize, int nodeKind, const char* classification) {
    return {.kind = Kind::Node,
            .name = name,
            .typeId = typeId,
            .creator = creator,
            .initialize = initialize,
            .nodeKind = nodeKind,
            .classification = classification};
}

Item command(const char* name, ZCreatorFunction creator) {
    return {.kind = Kind::Command, .name = name, .creator = creator};
}

// toolName decides which host overload is used, both when registering and when removing. With a
// null toolName, toolCreator is ignored.
Item contextCommand(const char* name, ZCreatorFunction creator, const char* toolName,
                    ZCreatorFunction toolCreator) {
    return {.kind = Kind::ContextCommand,
            .name = name,
            .creator = creator,
            .toolName = toolName,
            .toolCreator = toolCreator};
}

Item data(const char* name, unsigned typeId, ZCreatorFunction creator) {
    return {.kind = Kind::Data, .name = name, .typeId = typeId, .creator = creator};
}

Item ikSolver(const char* name, ZCreatorFunction creator) {
    return {.kind = Kind::IkSolver, .name = name, .creator = creator};
}

namespace {

// An item counts as absent when its name is null. The Reporting variant uses this to tell a
// registration of one item from one of two.
bool used(const Item& item) {
    return item.name != nullptr;
}

// The string is a local because the host call takes its address, so it has to live until that call
// returns. When the item has no classification the host gets a null pointer, not the address of an
// empty string.
ZStatus registerNode(ZFnPlugin& plugin, const Item& item) {
    const ZString classification(item.classification ? item.classification : "");
    return plugin.registerNode(item.name, ZTypeId(item.typeId), item.creator, item.initialize,
                               item.nodeKind, item.classification ? &classification : nullptr);
}

ZStatus registerItem(ZFnPlugin& plugin, const Item& item) {
    switch (item.kind) {
        case Kind::Node:
            return registerNode(plugin, item);
        case Kind::Command:
            return plugin.registerCommand(item.name, item.creator);
        case Kind::ContextCommand:
            if (item.toolName)
                return plugin.registerContextCommand(item.name, item.creator, item.toolName,
                                                     item.toolCreator);
            return plugin.registerContextCommand(item.name, item.creator);
        case Kind::Data:
            return plugin.registerData(item.name, ZTypeId(item.typeId), item.creator);
        case Kind::IkSolver:
            return plugin.registerIkSolver(item.name, item.creator);
    }
    // Reached only if kind holds a value outside the cases above, which then becomes a failure
    // instead of running off the end of the function.
    return ZS::kFailure;
}

// Nodes and data types are removed by type id, commands, contexts and solvers by name. Those
// fields must therefore be unchanged since registerItem ran.
ZStatus deregisterItem(ZFnPlugin& plugin, const Item& item) {
    switch (item.kind) {
        case Kind::Node:
            return plugin.deregisterNode(ZTypeId(item.typeId));
        case Kind::Command:
            return plugin.deregisterCommand(item.name);
        case Kind::ContextCommand:
            if (item.toolName) return plugin.deregisterContextCommand(item.name, item.toolName);
            return plugin.deregisterContextCommand(item.name);
        case Kind::Data:
            return plugin.deregisterData(ZTypeId(item.typeId));
        case Kind::IkSolver:
            return plugin.deregisterIkSolver(item.name);
    }
    return ZS::kFailure;
}

// Gives the prefix for perror in the Reporting variant, so that the printed error names the host
// call that failed.
const char* registerCallName(Kind kind) {
    switch (kind) {
        case Kind::Node:
            return "registerNode";
        case Kind::Command:
            return "registerCommand";
        case Kind::ContextCommand:
            return "registerContextCommand";
        case Kind::Data:
            return "registerData";
        case Kind::IkSolver:
            return "registerIkSolver";
    }
    return "register";
}

const char* deregisterCallName(Kind kind) {
    switch (kind) {
        case Kind::Node:
            return "deregisterNode";
        case Kind::Command:
            return "deregisterCommand";
        case Kind::ContextCommand:
            return "deregisterContextCommand";
        case Kind::Data:
            return "deregisterData";
        case Kind::IkSolver:
            return "deregisterIkSolver";
    }
    return "deregister";
}

// Asks the host to rebuild its render-node creation window for this
// classification, if the window is open, so that the node type appears in (or
// leaves) its list.
void refreshRenderNodeWindow(const Registration& r) {
    // With classification "shader/surface" and oneBlankRefresh set, the script reads: if( `window
    // -exists createRenderNodeWindow` ) {refreshCreateRenderNodeWindow("shader/surface");} and a
    // line feed. Without oneBlankRefresh the only difference is a second blank before the opening
    // brace.
    ZString text("if( `window -exists createRenderNodeWindow` )");
    text += r.oneBlankRefresh ? " {" : "  {";
    text += "refreshCreateRenderNodeWindow(\"";
    text += r.first.classification ? r.first.classification : "";
    text += '"';
    text += ");}\n";
    // The returned status is dropped, so a failed refresh does not change the result of a load or
    // unload.
    ZGlobal::executeCommand(text, false, false);
}

// A failure is printed after "execute " and the procedure's name. Printing comes before clear(),
// while the status still holds the error.
ZStatus runProcedure(const char* procedure) {
    ZStatus status = ZGlobal::executeCommand(procedure, false, false);
    if (!status) {
        ZString prefix("execute ");
        prefix += procedure;
        status.perror(prefix);
        status.clear();
    }
    return status;
}

ZStatus registerAll(const ZObject& object, const Registration& r) {
    ZFnPlugin plugin(object, r.vendor, r.version, "Any");
    switch (r.variant) {
        case Variant::RenderNode: {
            // The window refresh is sent whatever the registration gave; the
            // registration's own status is what tells the host the plug-in is usable.
            ZStatus status = registerItem(plugin, r.first);
            refreshRenderNodeWindow(r);
            // The optional setup hook runs even when the registration failed, so it can't assume
            // that the node type exists.
            if (r.setup) r.setup();
            return status;
        }
        // These two variants load alike and differ only on unload, where Classified drops the
        // host's status and Plain returns it.
        case Variant::Classified:
        case Variant::Plain:
            return registerItem(plugin, r.first);
        case Variant::Reporting: {
            ZStatus status = registerItem(plugin, r.first);
            if (!status) {
                status.perror(registerCallName(r.first.kind));
                return status;
            }
            // The first item is registered by now, so with no second item this returns success.
            if (!used(r.second)) return status;
            status = registerItem(plugin, r.second);
            if (!status) {
                // Roll the first registration back so that nothing of a failed
                // load stays registered.
                deregisterItem(plugin, r.first);
                // The rollback's own result is ignored, and status still holds the second item's
                // failure, so that is what gets printed and returned.
                status.perror(registerCallName(r.second.kind));
            }
            return status;
        }
        case Variant::Script: {
            // The load procedure runs whether or not the item was registered. A registration
            // failure takes precedence in the result; the procedure's status is returned only when
            // registration succeeded.
            ZStatus registered = registerItem(plugin, r.first);
            ZStatus status = runProcedure(r.loadProcedure);
            return registered ? status : registered;
        }
    }
    return ZS::kFailure;
}

ZStatus deregisterAll(const ZObject& object, const Registration& r) {
    // The unload procedure runs before anything is deregistered, so the item is still known to the
    // host while the script executes. Its status does not affect the unload.
    if (r.variant == Variant::Script) runProcedure(r.unloadProcedure);
    // Every deliverable unloads with vendor and version "Unknown", as its
    // description asks; each registration keeps the texts it was made with.
    ZFnPlugin plugin(object, "Unknown", "Unknown", "Any");
    switch (r.variant) {
        case Variant::RenderNode:
            deregisterItem(plugin, r.first);
            // The refresh has to follow the deregistration, or the window would rebuild its list
            // with the node type still in it.
            refreshRenderNodeWindow(r);
            return ZS::kSuccess;
        case Variant::Classified:
            deregisterItem(plugin, r.first);
            return ZS::kSuccess;
        case Variant::Plain:
        case Variant::Script:
            return deregisterItem(plugin, r.first);
        case Variant::Reporting: {
            // Two items normally leave in reverse order: a node registered first and a command
            // second are removed as command, then node. removeInRegistrationOrder turns that into
            // node, then command. With a single item firstOut is r.first, and secondOut refers to
            // the unused r.second, which the early return below keeps from reaching the host.
            const bool two = used(r.second);
            const Item& firstOut = (two && !r.removeInRegistrationOrder) ? r.second : r.first;
            const Item& secondOut = (two && !r.removeInRegistrationOrder) ? r.first : r.second;
            // A failure here ends the unload with that status, and removal of the other item is
            // not attempted.
            ZStatus status = deregisterItem(plugin, firstOut);
            if (!status) {
                status.perror(deregisterCallName(firstOut.kind));
                return status;
            }
            if (!two) return status;
            status = deregisterItem(plugin, secondOut);
            if (!status) status.perror(deregisterCallName(secondOut.kind));
            return status;
        }
    }
    return ZS::kFailure;
}

}  // namespace

// No exception leaves a plug-in: a standard-library failure inside a
// registration reaches the host as a failure.
ZStatus initialize(const ZObject& object, const Registration& r) {
    try {
        return registerAll(object, r);
    } catch (...) {
        return ZS::kFailure;
    }
}

// Exceptions are turned into a failure status as in initialize. Steps that deregisterAll finished
// before the throw are not undone.
ZStatus uninitialize(const ZObject& object, const Registration& r) {
    try {
        return deregisterAll(object, r);
    } catch (...) {
        return ZS::kFailure;
    }
}

}  // namespace frame
