// ZGlobal: the active selection and the type table.
#include "HostState.h"
#include "api/Support.h"
#include "api/TypeTable.h"
#include "base/ApiAccess.h"

#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZSelectionList.h>

#include <memory>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Reads and changes the host's active selection and lists the function sets of an object. Calls
// that take an adjustment first translate it with adjustmentOf and refuse an unknown one before
// the selection is touched. setActiveSelectionList and selectByName then apply the list and queue
// no undo item, while selectCommand also records the selection and queues an item that can undo
// and redo the change.
bool adjustmentOf(ZGlobal::ListAdjustment a, zinnor::ListAdjustment& out) {
    switch (a) {
        case ZGlobal::kReplaceList:
            out = zinnor::ListAdjustment::Replace;
            return true;
        case ZGlobal::kXORWithList:
            out = zinnor::ListAdjustment::Toggle;
            return true;
        case ZGlobal::kAddToList:
            out = zinnor::ListAdjustment::Add;
            return true;
        case ZGlobal::kRemoveFromList:
            out = zinnor::ListAdjustment::Remove;
            return true;
    }
    // Reached when a number outside the named adjustments was cast to the enum; out is then left
    // as it was.
    return false;
}

ZStatus badAdjustment(ZGlobal::ListAdjustment a) {
    return ZStatus(ZS::kInvalidParameter,
                   "unknown list adjustment " + std::to_string(static_cast<int>(a)));
}

}  // namespace

ZStatus ZGlobal::getActiveSelectionList(ZSelectionList& list) {
    ApiAccess::selectionList(list) = hostState().selection.current();
    return ZS::kSuccess;
}

ZStatus ZGlobal::setActiveSelectionList(const ZSelectionList& list, ListAdjustment adjustment) {
    zinnor::ListAdjustment change{};
    if (!adjustmentOf(adjustment, change)) return badAdjustment(adjustment);
    hostState().selection.current().apply(ApiAccess::selectionList(list), change);
    return ZS::kSuccess;
}

ZStatus ZGlobal::selectByName(const ZString& name, ListAdjustment adjustment) {
    zinnor::ListAdjustment change{};
    if (!adjustmentOf(adjustment, change)) return badAdjustment(adjustment);
    ZSelectionList named;
    // The name goes into a list of its own first, so a name that cannot be added leaves the active
    // selection unchanged.
    ZStatus s = named.add(name);
    if (!s) return s;
    hostState().selection.current().apply(ApiAccess::selectionList(named), change);
    return ZS::kSuccess;
}

ZStatus ZGlobal::clearSelectionList() {
    hostState().selection.list.clear();
    return ZS::kSuccess;
}

ZStatus ZGlobal::selectCommand(const ZSelectionList& list, ListAdjustment adjustment) {
    zinnor::ListAdjustment change{};
    if (!adjustmentOf(adjustment, change)) return badAdjustment(adjustment);
    HostState& h = hostState();
    // A copy, since the undo item needs the old list long after this call has changed the live
    // one.
    const SelectionList before = h.selection.current();
    h.selection.list.apply(ApiAccess::selectionList(list), change);
    // Redo puts this result back and does not apply the adjustment again. If a and b are selected
    // and b is removed, undo restores a and b, and redo restores a alone.
    const SelectionList after = h.selection.list;
    h.selection.record();
    const std::vector<std::string> names = ApiAccess::selectionList(list).texts();
    // Adding, toggling or removing nothing changes nothing, and is not queued.
    if (!h.undo.suspended() && (change == zinnor::ListAdjustment::Replace || !names.empty())) {
        HostState* host = &h;
        // The journal's text replays the change: the adjustment's flag, or
        // "-cl" for a selection replaced by nothing.
        std::string text = "select";
        // An empty list gets this far only with Replace, so "-cl" never meets another flag. Adding
        // a and b gives "select -add a b"; replacing with them gives "select a b".
        if (names.empty()) text += " -cl";
        if (change == zinnor::ListAdjustment::Toggle) text += " -tgl";
        if (change == zinnor::ListAdjustment::Add) text += " -add";
        if (change == zinnor::ListAdjustment::Remove) text += " -d";
        for (const std::string& t : names) text += " " + t;
        // Both closures own copies of their lists and hold the host by pointer. Each calls record
        // after setting the list, as the change itself did above.
        h.undo.push(std::make_unique<FunctionUndoItem>(
            text,
            [host, before]() {
                host->selection.list = before;
                host->selection.record();
                return ZStatus(ZS::kSuccess);
            },
            [host, after]() {
                host->selection.list = after;
                host->selection.record();
                return ZStatus(ZS::kSuccess);
            }));
    }
    return ZS::kSuccess;
}

ZStatus ZGlobal::getFunctionSetList(const ZObject& object, ZStringArray& names) {
    // Cleared first, so names from an earlier call do not mix with the new ones.
    names.clear();
    for (const std::string& n : functionSetsOf(object)) names.append(ZString(n));
    return ZS::kSuccess;
}
