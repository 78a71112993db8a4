// ZSelectionList over the host's selection lists.
#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "base/ApiAccess.h"
#include "select/Components.h"

#include <OpenZinnor/ZSelectionList.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Wraps one host selection list per object and translates between API handles and the host's
// selection items. Calls that take a path build an item through itemOf first, so adding, removing,
// toggling and looking up agree on what a path with a component means. Calls that take an index
// check it against the size and fail through noItem. Names are resolved against the host's graph,
// and one name may give several items.
ZStatus noItem(unsigned index) {
    return ZStatus(ZS::kInvalidParameter, "no item " + std::to_string(index));
}

/// The item a path and a component make, or a failure.
ZStatus itemOf(const ZDagPath& path, const ZObject& component, SelectionItem& out) {
    if (!endOf(path)) return emptyPath();
    dag::Path route = routeOf(path);
    // The path has an end but an empty route, which is how the world shows up here.
    if (route.empty()) return ZStatus(ZS::kInvalidParameter, "the world cannot be selected");
    Ref<ComponentImpl> c;
    if (!component.isNull()) {
        // A null component means the whole node; a handle of another kind is refused instead of
        // being treated as no component.
        c = objectAs<ComponentImpl>(component);
        if (!c) return ZStatus(ZS::kInvalidParameter, "not a component");
        // A component item ends at its shape, below a transform given.
        NodeImpl* shape = componentShape(route.back(), c->kind);
        if (!shape)
            return ZStatus(ZS::kInvalidParameter,
                           "'" + route.back()->name + "' has no shape those components belong to");
        // Given a transform, the route grows by its shape; given the shape itself, it stays as it
        // is, so the shape is not entered twice. Both paths thus make the same item.
        if (shape != route.back()) route.push_back(shape);
    }
    out = SelectionItem::ofPath(route, c);
    return ZS::kSuccess;
}

}  // namespace

ZSelectionList::ZSelectionList() : m_list(new SelectionList) {}
// Each object owns its own host list, so copies can be changed independently and each destructor
// deletes a different one.
ZSelectionList::ZSelectionList(const ZSelectionList& other)
    : m_list(new SelectionList(*other.m_list)) {}
ZSelectionList& ZSelectionList::operator=(const ZSelectionList& other) {
    // The contents are copied into the list already owned, so no pointer changes hands.
    if (this != &other) *m_list = *other.m_list;
    return *this;
}
ZSelectionList::~ZSelectionList() {
    delete m_list;
}

ZStatus ZSelectionList::clear() {
    m_list->clear();
    return ZS::kSuccess;
}

bool ZSelectionList::isEmpty(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return m_list->empty();
}

unsigned ZSelectionList::length(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return static_cast<unsigned>(m_list->size());
}

ZStatus ZSelectionList::add(const ZString& name, bool) {
    std::vector<SelectionItem> items;
    std::string problem;
    // The whole name is resolved before anything is added, so a failure leaves the list unchanged
    // and returns the resolver's explanation.
    if (!resolveSelectionName(hostState().graph, name.str(), items, problem))
        return ZStatus(ZS::kInvalidParameter, problem);
    for (const SelectionItem& item : items) m_list->add(item);
    return ZS::kSuccess;
}

ZStatus ZSelectionList::add(const ZObject& node, bool mergeWithExisting) {
    NodeImpl* n = nodeFromObject(node);
    if (!n) return ZStatus(ZS::kInvalidParameter, "not a node");
    // The same rule as in itemOf, needed again because a node handle does not pass through it.
    if (dag::isWorld(n)) return ZStatus(ZS::kInvalidParameter, "the world cannot be selected");
    m_list->add(SelectionItem::ofNode(n), mergeWithExisting);
    return ZS::kSuccess;
}

ZStatus ZSelectionList::add(const ZDagPath& path, const ZObject& component,
                            bool mergeWithExisting) {
    SelectionItem item;
    ZStatus s = itemOf(path, component, item);
    if (s) m_list->add(item, mergeWithExisting);
    return s;
}

ZStatus ZSelectionList::merge(const ZSelectionList& other) {
    // The other list's items go in by the Add adjustment, the other list being const and left as
    // it is.
    m_list->apply(*other.m_list, ListAdjustment::Add);
    return ZS::kSuccess;
}

ZStatus ZSelectionList::remove(unsigned index) {
    if (index >= m_list->size()) return noItem(index);
    m_list->removeAt(index);
    return ZS::kSuccess;
}

ZStatus ZSelectionList::remove(const ZDagPath& path, const ZObject& component) {
    SelectionItem item;
    ZStatus s = itemOf(path, component, item);
    // Success means that the path and component make an item, not that the list held it.
    if (s) m_list->remove(item);
    return s;
}

ZStatus ZSelectionList::toggle(const ZDagPath& path, const ZObject& component) {
    SelectionItem item;
    ZStatus s = itemOf(path, component, item);
    if (s) m_list->toggle(item);
    return s;
}

bool ZSelectionList::hasItem(const ZObject& node, ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    NodeImpl* n = objectAs<NodeImpl>(node);
    // Items with a component do not count: a list holding just some faces of a shape does not have
    // the shape. The test of n stops a null handle from matching an item without a node.
    for (const SelectionItem& item : m_list->items())
        if (item.node.get() == n && n && !item.component) return true;
    return false;
}

bool ZSelectionList::hasItem(const ZDagPath& path, const ZObject& component,
                             ZStatus* status) const {
    SelectionItem item;
    ZStatus s = itemOf(path, component, item);
    // The status tells a path that makes no item from one that is simply not in the list; both
    // return false.
    setStatus(status, s);
    return s && m_list->has(item);
}

ZStatus ZSelectionList::getDependNode(unsigned index, ZObject& node) const {
    if (index >= m_list->size()) return noItem(index);
    node = handleOf(m_list->items()[index].node.get());
    return ZS::kSuccess;
}

ZStatus ZSelectionList::getDagPath(unsigned index, ZDagPath& path, ZObject& component) const {
    if (index >= m_list->size()) return noItem(index);
    const SelectionItem& item = m_list->items()[index];
    // Selected nodes outside the DAG have no path. getDependNode works for them, so callers with
    // mixed lists can fall back on it.
    if (!item.isDag())
        return ZStatus(ZS::kInvalidParameter,
                       "item " + std::to_string(index) + " is not a DAG node");
    path = pathOf(item.route());
    // A null component tells the caller that the whole node is selected. Both outputs are written
    // after the checks, so a failure leaves them alone.
    component = item.component ? handleOf(item.component.get()) : ZObject();
    return ZS::kSuccess;
}

ZStatus ZSelectionList::getDagPath(unsigned index, ZDagPath& path) const {
    // Any component is discarded, so this form cannot tell a whole shape from a few of its
    // components.
    ZObject component;
    return getDagPath(index, path, component);
}

ZStatus ZSelectionList::getSelectionStrings(ZStringArray& strings) const {
    strings.clear();
    for (const std::string& t : m_list->texts()) strings.append(ZString(t));
    return ZS::kSuccess;
}

ZStatus ZSelectionList::getSelectionStrings(unsigned index, ZStringArray& strings) const {
    // Tested before the clear, so a bad index leaves the caller's strings in place.
    if (index >= m_list->size()) return noItem(index);
    strings.clear();
    // One item can give several strings, so the array's length is not a count of items.
    for (const std::string& t : m_list->items()[index].texts()) strings.append(ZString(t));
    return ZS::kSuccess;
}
