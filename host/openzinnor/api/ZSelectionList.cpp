// ZSelectionList, ZItSelectionList and the active selection of ZGlobal.
#include "HostState.h"
#include "api/Support.h"

#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZSelectionList.h>

#include <algorithm>

using namespace zinnor;
using namespace zinnor::api;

ZSelectionList::ZSelectionList() = default;
ZSelectionList::ZSelectionList(const ZSelectionList& other) = default;
ZSelectionList& ZSelectionList::operator=(const ZSelectionList& other) = default;
ZSelectionList::~ZSelectionList() = default;

ZStatus ZSelectionList::add(const ZString& name) {
    NodeImpl* n = hostState().graph.find(name.str());
    if (!n) return ZStatus(ZS::kInvalidParameter, "no object named '" + name.str() + "'");
    return add(handleOf(n));
}

ZStatus ZSelectionList::add(const ZObject& node) {
    if (!nodeFromObject(node)) return ZStatus(ZS::kInvalidParameter, "not a node");
    if (std::find(m_items.begin(), m_items.end(), node) == m_items.end()) m_items.push_back(node);
    return ZS::kSuccess;
}

unsigned ZSelectionList::length(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return static_cast<unsigned>(m_items.size());
}

ZStatus ZSelectionList::getDependNode(unsigned index, ZObject& node) const {
    if (index >= m_items.size())
        return ZStatus(ZS::kInvalidParameter, "no item " + std::to_string(index));
    node = m_items[index];
    return ZS::kSuccess;
}

ZStatus ZSelectionList::clear() {
    m_items.clear();
    return ZS::kSuccess;
}

ZItSelectionList::ZItSelectionList(const ZSelectionList& list, ZFn::Type filter, ZStatus* status)
    : m_list(list), m_filter(filter) {
    skip();
    setStatus(status, ZS::kSuccess);
}

ZItSelectionList::~ZItSelectionList() = default;

void ZItSelectionList::skip() {
    ZObject node;
    while (m_index < m_list.length()) {
        m_list.getDependNode(m_index, node);
        if (nodeFromObject(node) && (m_filter == ZFn::kInvalid || node.hasFn(m_filter))) return;
        ++m_index;
    }
}

bool ZItSelectionList::isDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return m_index >= m_list.length();
}

ZStatus ZItSelectionList::next() {
    if (m_index >= m_list.length()) return ZStatus(ZS::kFailure, "the iterator is done");
    ++m_index;
    skip();
    return ZS::kSuccess;
}

ZStatus ZItSelectionList::reset() {
    m_index = 0;
    skip();
    return ZS::kSuccess;
}

ZStatus ZItSelectionList::getDependNode(ZObject& node) const {
    if (m_index >= m_list.length()) return ZStatus(ZS::kFailure, "the iterator is done");
    ZObject n;
    m_list.getDependNode(m_index, n);
    if (!nodeFromObject(n)) return ZStatus(ZS::kInvalidParameter, "the node no longer exists");
    node = n;
    return ZS::kSuccess;
}

ZStatus ZGlobal::getActiveSelectionList(ZSelectionList& list) {
    list.clear();
    for (const Ref<NodeImpl>& n : hostState().selection)
        if (n->alive()) list.add(handleOf(n.get()));
    return ZS::kSuccess;
}

ZStatus ZGlobal::setActiveSelectionList(const ZSelectionList& list) {
    HostState& h = hostState();
    h.selection.clear();
    ZObject node;
    for (unsigned i = 0; i < list.length(); ++i)
        if (list.getDependNode(i, node) && nodeFromObject(node))
            h.selection.emplace_back(nodeFromObject(node));
    return ZS::kSuccess;
}
