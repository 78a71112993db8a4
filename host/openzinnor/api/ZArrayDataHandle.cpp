// ZArrayDataHandle: the elements of an array attribute, walked in index order.
#include "api/Support.h"
#include "dg/Node.h"

#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataHandle.h>

using namespace zinnor;
using namespace zinnor::api;

ZArrayDataHandle::ZArrayDataHandle()
    : m_node(nullptr), m_attr(nullptr), m_slot(nullptr), m_position(0), m_output(false) {}

ZArrayDataHandle::ZArrayDataHandle(NodeImpl* node, Attribute* attribute, bool output)
    : m_node(node),
      m_attr(attribute),
      m_slot((node && attribute) ? node->slotFor(attribute) : nullptr),
      m_position(0),
      m_output(output) {}

namespace {

ZStatus noArray() {
    return ZStatus(ZS::kFailure, "no array");
}

ZStatus noCurrent() {
    return ZStatus(ZS::kFailure, "no current element");
}

}  // namespace

unsigned ZArrayDataHandle::elementCount(ZStatus* status) const {
    if (!m_slot) {
        setStatus(status, noArray());
        return 0;
    }
    if (status) *status = ZS::kSuccess;
    return static_cast<unsigned>(m_slot->elements.size());
}

unsigned ZArrayDataHandle::elementIndex(ZStatus* status) const {
    if (!m_slot || m_position >= m_slot->elements.size()) {
        setStatus(status, noCurrent());
        return 0;
    }
    if (status) *status = ZS::kSuccess;
    return m_slot->elements[m_position].index;
}

ZDataHandle ZArrayDataHandle::inputValue(ZStatus* status) const {
    if (!m_slot || m_position >= m_slot->elements.size()) {
        setStatus(status, noCurrent());
        return ZDataHandle();
    }
    Element& e = m_slot->elements[m_position];
    if (status) *status = ZS::kSuccess;
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), false,
                                 m_attr->reader);
}

ZDataHandle ZArrayDataHandle::outputValue(ZStatus* status) const {
    if (!m_slot || m_position >= m_slot->elements.size()) {
        setStatus(status, noCurrent());
        return ZDataHandle();
    }
    Element& e = m_slot->elements[m_position];
    if (status) *status = ZS::kSuccess;
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), true,
                                 m_attr->reader);
}

ZStatus ZArrayDataHandle::next() {
    if (!m_slot || m_position + 1 >= m_slot->elements.size()) {
        if (m_slot) m_position = static_cast<unsigned>(m_slot->elements.size());
        return ZS::kFailure;  // no message: walking off the end is the normal way out of a loop
    }
    ++m_position;
    return ZS::kSuccess;
}

ZStatus ZArrayDataHandle::jumpToElement(unsigned logicalIndex) {
    if (!m_slot) return noArray();
    for (unsigned i = 0; i < m_slot->elements.size(); ++i) {
        if (m_slot->elements[i].index == logicalIndex) {
            m_position = i;
            return ZS::kSuccess;
        }
    }
    return ZStatus(ZS::kFailure, "no element " + std::to_string(logicalIndex));
}

ZStatus ZArrayDataHandle::jumpToArrayElement(unsigned position) {
    if (!m_slot || position >= m_slot->elements.size())
        return ZStatus(ZS::kFailure, "no element at position " + std::to_string(position));
    m_position = position;
    return ZS::kSuccess;
}

ZDataHandle ZArrayDataHandle::addElement(unsigned logicalIndex, ZStatus* status) {
    if (!m_slot) {
        setStatus(status, noArray());
        return ZDataHandle();
    }
    Element& e = m_node->ensureElement(*m_slot, logicalIndex);
    setStatus(status, ZS::kSuccess);
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), true,
                                 m_attr->reader);
}

ZStatus ZArrayDataHandle::truncate(unsigned count) {
    if (!m_node || !m_attr) return noArray();
    m_node->truncateElements(m_attr, count);
    return ZS::kSuccess;
}

ZStatus ZArrayDataHandle::setAllClean() {
    if (!m_node || !m_attr) return noArray();
    m_node->markClean(m_attr, -1);
    return ZS::kSuccess;
}
