// ZItSelectionList over a copy of a selection list.
#include "api/DagSupport.h"
#include "api/Support.h"
#include "api/TypeTable.h"
#include "base/ApiAccess.h"
#include "base/Diagnostics.h"
#include "select/Selection.h"

#include <OpenZinnor/ZItSelectionList.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Steps through the items of a selection list held as a member and shows only those that pass a
// type filter. m_index is a position in the unfiltered list, and skipFiltered runs after each
// accepted move, so it rests on a passing item or at the end. The getters check isDone first and
// then use the item under m_index without testing the filter again.
ZStatus done() {
    return ZStatus(ZS::kFailure, "the walk is done");
}

ZStatus unknownFilter(ZFn::Type filter) {
    return ZStatus(ZS::kInvalidParameter,
                   "unknown type filter " + std::to_string(static_cast<int>(filter)));
}

// Decides whether an item is shown. kInvalid means no filter and is tested before the node is
// looked at, so an item whose node has died still appears under it, while other filters hide it. A
// component kind is matched against the item's component, not its node, so an item without a
// component cannot pass.
bool passes(const SelectionItem& item, ZFn::Type filter) {
    if (filter == ZFn::kInvalid) return true;
    if (!item.node->alive()) return false;  // a node gone since the list was made
    if (filter == ZFn::kComponent) return static_cast<bool>(item.component);
    if (ComponentImpl::isComponentKind(filter))
        return item.component && item.component->kind == filter;
    return item.node->hasFn(filter);
}

}  // namespace

ZItSelectionList::ZItSelectionList(const ZSelectionList& list, ZFn::Type filter, ZStatus* status)
    : m_list(list), m_filter(filter) {
    if (!isKnownType(filter)) {
        // An unknown filter leaves the iterator finished from the start: with 3 items m_index
        // becomes 3, so isDone is true and next refuses.
        m_index = static_cast<unsigned>(ApiAccess::selectionList(m_list).size());
        setStatus(status, unknownFilter(filter));
        return;
    }
    skipFiltered();
    setStatus(status, ZS::kSuccess);
}

ZItSelectionList::~ZItSelectionList() = default;

// Moves m_index forward to the first passing item, starting with the one it is already on. That is
// why next increments before the call and reset does not. If items 0 and 2 pass and item 1 does
// not, next goes from 0 to 1, fails there and stops at 2.
void ZItSelectionList::skipFiltered() {
    const auto& items = ApiAccess::selectionList(m_list).items();
    while (m_index < items.size() && !passes(items[m_index], m_filter)) ++m_index;
}

ZStatus ZItSelectionList::reset() {
    m_index = 0;
    skipFiltered();
    return ZS::kSuccess;
}

ZStatus ZItSelectionList::setFilter(ZFn::Type filter) {
    // A refused filter leaves the old filter and the position as they were; an accepted one
    // restarts the walk.
    if (!isKnownType(filter)) return unknownFilter(filter);
    m_filter = filter;
    return reset();
}

bool ZItSelectionList::isDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return m_index >= ApiAccess::selectionList(m_list).size();
}

ZStatus ZItSelectionList::next() {
    if (isDone()) return done();
    ++m_index;
    skipFiltered();
    return ZS::kSuccess;
}

ZStatus ZItSelectionList::getDependNode(ZObject& node) const {
    if (isDone()) return done();
    if (faults().shouldFail("getDependNode"))
        return ZStatus(ZS::kFailure, Faults::message("getDependNode"));
    return m_list.getDependNode(m_index, node);
}

ZStatus ZItSelectionList::getDagPath(ZDagPath& path, ZObject& component) const {
    if (isDone()) return done();
    if (!ApiAccess::selectionList(m_list).items()[m_index].isDag())
        return ZStatus(ZS::kInvalidParameter, "the item is not a DAG node");
    return m_list.getDagPath(m_index, path, component);
}

ZStatus ZItSelectionList::getDagPath(ZDagPath& path) const {
    ZObject component;
    // The component is fetched and dropped, so a caller of this form needs hasComponents to tell a
    // whole object from a part of it.
    return getDagPath(path, component);
}

bool ZItSelectionList::hasComponents(ZStatus* status) const {
    if (isDone()) {
        setStatus(status, done());
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return static_cast<bool>(ApiAccess::selectionList(m_list).items()[m_index].component);
}

ZItSelectionList::SelItemType ZItSelectionList::itemType(ZStatus* status) const {
    if (isDone()) {
        setStatus(status, done());
        return kUnknownItem;
    }
    setStatus(status, ZS::kSuccess);
    return ApiAccess::selectionList(m_list).items()[m_index].isDag() ? kDagSelectionItem
                                                                     : kDNselectionItem;
}

ZStatus ZItSelectionList::getStrings(ZStringArray& strings) const {
    if (isDone()) return done();
    return m_list.getSelectionStrings(m_index, strings);
}
