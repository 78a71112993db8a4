// The five frame variants, written once for every deliverable.
#include "frame/frame.h"

#include <Foundation/ZApi.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZGlobal.h>

// The host API version this plug-in was built for; the host refuses any other.
Z_PLUGIN_EXPORT const char ZApiVersion[] = Z_API_VERSION_TEXT;

namespace frame {

Item node(const char* name, unsigned typeId, ZCreatorFunction creator,
          ZInitializeFunction initialize, int nodeKind, const char* classification) {
    Item item;
    item.kind = Kind::Node;
    item.name = name;
    item.typeId = typeId;
    item.creator = creator;
    item.initialize = initialize;
    item.nodeKind = nodeKind;
    item.classification = classification;
    return item;
}

Item command(const char* name, ZCreatorFunction creator) {
    Item item;
    item.kind = Kind::Command;
    item.name = name;
    item.creator = creator;
    return item;
}

Item contextCommand(const char* name, ZCreatorFunction creator, const char* toolName,
                    ZCreatorFunction toolCreator) {
    Item item;
    item.kind = Kind::ContextCommand;
    item.name = name;
    item.creator = creator;
    item.toolName = toolName;
    item.toolCreator = toolCreator;
    return item;
}

Item data(const char* name, unsigned typeId, ZCreatorFunction creator) {
    Item item;
    item.kind = Kind::Data;
    item.name = name;
    item.typeId = typeId;
    item.creator = creator;
    return item;
}

Item ikSolver(const char* name, ZCreatorFunction creator) {
    Item item;
    item.kind = Kind::IkSolver;
    item.name = name;
    item.creator = creator;
    return item;
}

namespace {

bool used(const Item& item) {
    return item.name != nullptr;
}

ZStatus registerItem(ZFnPlugin& plugin, const Item& item) {
    switch (item.kind) {
        case Kind::Node: {
            const ZString classification(item.classification ? item.classification : "");
            return plugin.registerNode(item.name, ZTypeId(item.typeId), item.creator,
                                       item.initialize, item.nodeKind,
                                       item.classification ? &classification : nullptr);
        }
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
    return ZS::kFailure;
}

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
    ZString text("if( `window -exists createRenderNodeWindow` )");
    text += r.oneBlankRefresh ? " {" : "  {";
    text += "refreshCreateRenderNodeWindow(\"";
    text += r.first.classification ? r.first.classification : "";
    text += '"';
    text += ");}\n";
    ZGlobal::executeCommand(text, false, false);
}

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

}  // namespace

ZStatus initialize(const ZObject& object, const Registration& r) {
    ZFnPlugin plugin(object, r.vendor, r.version, "Any");
    switch (r.variant) {
        case Variant::RenderNode: {
            // The window refresh is sent whatever the registration gave; the
            // registration's own status is what tells the host the plug-in is usable.
            ZStatus status = registerItem(plugin, r.first);
            refreshRenderNodeWindow(r);
            if (r.setup) r.setup();
            return status;
        }
        case Variant::Classified:
        case Variant::Plain:
            return registerItem(plugin, r.first);
        case Variant::Reporting: {
            ZStatus status = registerItem(plugin, r.first);
            if (!status) {
                status.perror(registerCallName(r.first.kind));
                return status;
            }
            if (!used(r.second)) return status;
            status = registerItem(plugin, r.second);
            if (!status) {
                // Roll the first registration back so that nothing of a failed
                // load stays registered.
                deregisterItem(plugin, r.first);
                status.perror(registerCallName(r.second.kind));
            }
            return status;
        }
        case Variant::Script: {
            ZStatus registered = registerItem(plugin, r.first);
            ZStatus status = runProcedure(r.loadProcedure);
            return registered ? status : registered;
        }
    }
    return ZS::kFailure;
}

ZStatus uninitialize(const ZObject& object, const Registration& r) {
    if (r.variant == Variant::Script) runProcedure(r.unloadProcedure);
    ZFnPlugin plugin(object, "Unknown", "Unknown", "Any");
    switch (r.variant) {
        case Variant::RenderNode:
            deregisterItem(plugin, r.first);
            refreshRenderNodeWindow(r);
            return ZS::kSuccess;
        case Variant::Classified:
            deregisterItem(plugin, r.first);
            return ZS::kSuccess;
        case Variant::Plain:
        case Variant::Script:
            return deregisterItem(plugin, r.first);
        case Variant::Reporting: {
            const bool two = used(r.second);
            const Item& firstOut = (two && !r.removeInRegistrationOrder) ? r.second : r.first;
            const Item& secondOut = (two && !r.removeInRegistrationOrder) ? r.first : r.second;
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

}  // namespace frame
