// ZArrayDataHandle: the elements of an array attribute, walked in index order.
#include "api/Support.h"
#include "dg/Node.h"

#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataHandle.h>

using namespace zinnor;
using namespace zinnor::api;

ZArrayDataHandle::ZArrayDataHandle()
    : m_node(nullptr), m_attr(nullptr), m_slot(nullptr), m_position(0), m_output(false) {}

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

ZArrayDataHandle::Current ZArrayDataHandle::at(ZStatus* status) const {
    if (!m_slot || m_position >= m_slot->elements.size()) {
        setStatus(status, noCurrent());
        return {nullptr, -1};
    }
    Element& e = m_slot->elements[m_position];
    if (status) *status = ZS::kSuccess;
    return {e.data.data(), static_cast<int>(e.index)};
}

bool ZArrayDataHandle::advance() {
    if (!m_slot || m_position + 1 >= m_slot->elements.size()) {
        if (m_slot) m_position = static_cast<unsigned>(m_slot->elements.size());
        return false;  // walking off the end is the normal way out of a loop
    }
    ++m_position;
    return true;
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
    Element& e = static_cast<NodeImpl*>(m_node)->ensureElement(*m_slot, logicalIndex);
    setStatus(status, ZS::kSuccess);
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), true,
                                 m_attr->reader);
}

ZStatus ZArrayDataHandle::truncate(unsigned count) {
    if (!m_node || !m_attr) return noArray();
    static_cast<NodeImpl*>(m_node)->truncateElements(attributeFrom(m_attr), count);
    return ZS::kSuccess;
}

ZStatus ZArrayDataHandle::setAllClean() {
    if (!m_node || !m_attr) return noArray();
    static_cast<NodeImpl*>(m_node)->markClean(attributeFrom(m_attr), -1);
    return ZS::kSuccess;
}
