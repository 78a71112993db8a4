// ZArrayDataHandle: the elements of an array attribute, walked in index order.
#include "api/Support.h"
#include "dg/Node.h"

#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataHandle.h>

using namespace zinnor;
using namespace zinnor::api;

ZArrayDataHandle::ZArrayDataHandle()
    : m_node(nullptr), m_attr(nullptr), m_position(0), m_output(false) {}

ZArrayDataHandle::ZArrayDataHandle(NodeImpl* node, Attribute* attribute, bool output)
    : m_node(node), m_attr(attribute), m_position(0), m_output(output) {}

namespace {
Slot* slotOf(NodeImpl* n, Attribute* a) {
    return (n && a) ? n->slotFor(a) : nullptr;
}
}  // namespace

unsigned ZArrayDataHandle::elementCount(ZStatus* status) const {
    Slot* s = slotOf(m_node, m_attr);
    setStatus(status, s ? ZStatus(ZS::kSuccess) : ZStatus(ZS::kFailure, "no array"));
    return s ? static_cast<unsigned>(s->elements.size()) : 0;
}

unsigned ZArrayDataHandle::elementIndex(ZStatus* status) const {
    Slot* s = slotOf(m_node, m_attr);
    if (!s || m_position >= s->elements.size()) {
        setStatus(status, ZStatus(ZS::kFailure, "no current element"));
        return 0;
    }
    setStatus(status, ZS::kSuccess);
    return s->elements[m_position].index;
}

ZDataHandle ZArrayDataHandle::inputValue(ZStatus* status) const {
    Slot* s = slotOf(m_node, m_attr);
    if (!s || m_position >= s->elements.size()) {
        setStatus(status, ZStatus(ZS::kFailure, "no current element"));
        return ZDataHandle();
    }
    Element& e = s->elements[m_position];
    setStatus(status, ZS::kSuccess);
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), false);
}

ZDataHandle ZArrayDataHandle::outputValue(ZStatus* status) const {
    ZDataHandle h = inputValue(status);
    if (h.isNull()) return h;
    Slot* s = slotOf(m_node, m_attr);
    Element& e = s->elements[m_position];
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), true);
}

ZStatus ZArrayDataHandle::next() {
    Slot* s = slotOf(m_node, m_attr);
    if (!s || m_position + 1 >= s->elements.size()) {
        if (s) m_position = static_cast<unsigned>(s->elements.size());
        return ZS::kFailure;  // no message: walking off the end is the normal way out of a loop
    }
    ++m_position;
    return ZS::kSuccess;
}

ZStatus ZArrayDataHandle::jumpToElement(unsigned logicalIndex) {
    Slot* s = slotOf(m_node, m_attr);
    if (!s) return ZStatus(ZS::kFailure, "no array");
    for (unsigned i = 0; i < s->elements.size(); ++i) {
        if (s->elements[i].index == logicalIndex) {
            m_position = i;
            return ZS::kSuccess;
        }
    }
    return ZStatus(ZS::kFailure, "no element " + std::to_string(logicalIndex));
}

ZStatus ZArrayDataHandle::jumpToArrayElement(unsigned position) {
    Slot* s = slotOf(m_node, m_attr);
    if (!s || position >= s->elements.size())
        return ZStatus(ZS::kFailure, "no element at position " + std::to_string(position));
    m_position = position;
    return ZS::kSuccess;
}

ZDataHandle ZArrayDataHandle::addElement(unsigned logicalIndex, ZStatus* status) {
    Slot* s = slotOf(m_node, m_attr);
    if (!s) {
        setStatus(status, ZStatus(ZS::kFailure, "no array"));
        return ZDataHandle();
    }
    Element& e = m_node->ensureElement(*s, logicalIndex);
    setStatus(status, ZS::kSuccess);
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), true);
}

ZStatus ZArrayDataHandle::truncate(unsigned count) {
    if (!m_node || !m_attr) return ZStatus(ZS::kFailure, "no array");
    m_node->truncateElements(m_attr, count);
    return ZS::kSuccess;
}

ZStatus ZArrayDataHandle::setAllClean() {
    if (!m_node || !m_attr) return ZStatus(ZS::kFailure, "no array");
    m_node->markClean(m_attr, -1);
    return ZS::kSuccess;
}
