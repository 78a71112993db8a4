// ZArrayDataHandle: the elements of an array attribute, walked in index order.
// Walking is inline in the header over the array's head; these are the calls
// with a status to set, the moves by index, and the changes.
#include "api/Support.h"
#include "dg/Node.h"

#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataHandle.h>

using namespace zinnor;
using namespace zinnor::api;

// A handle made this way refers to no array. The calls below check for that and report a failure.
ZArrayDataHandle::ZArrayDataHandle()
    : m_node(nullptr), m_attr(nullptr), m_array(nullptr), m_position(0), m_output(false) {}

namespace {

ZStatus noArray() {
    return ZStatus(ZS::kFailure, "no array");
}

ZStatus noCurrent() {
    return ZStatus(ZS::kFailure, "no current element");
}

}  // namespace

unsigned ZArrayDataHandle::count(ZStatus* status) const {
    if (!m_array) {
        setStatus(status, noArray());
        return 0;
    }
    if (status) *status = ZS::kSuccess;
    return m_array->count;
}

// The position may equal the count, which is the state after the last element and also that of an
// empty array. Both are reported as having no current element, with 0 returned.
unsigned ZArrayDataHandle::index(ZStatus* status) const {
    if (!m_array || m_position >= m_array->count) {
        setStatus(status, noCurrent());
        return 0;
    }
    if (status) *status = ZS::kSuccess;
    return m_array->elements[m_position].index;
}

// The output flag is the caller's choice and is passed on to the data handle unchanged.
ZDataHandle ZArrayDataHandle::element(ZStatus* status, bool output) const {
    if (!m_array || m_position >= m_array->count) {
        setStatus(status, noCurrent());
        return ZDataHandle();
    }
    const ElementRef& e = m_array->elements[m_position];
    if (status) *status = ZS::kSuccess;
    // The handle carries the logical index, not the position. If the array holds elements 2 and 5,
    // position 1 yields a handle for element 5.
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data, output,
                                 m_attr->reader);
}

// Logical indices can have gaps, so the element is searched for from the start. If it isn't there,
// the current position stays where it was.
ZStatus ZArrayDataHandle::jumpToElement(unsigned logicalIndex) {
    if (!m_array) return noArray();
    for (unsigned i = 0; i < m_array->count; ++i) {
        if (m_array->elements[i].index == logicalIndex) {
            m_position = i;
            return ZS::kSuccess;
        }
    }
    return ZStatus(ZS::kFailure, "no element " + std::to_string(logicalIndex));
}

// Takes a position in the walk, from 0 to count - 1, not a logical index. A refused position
// leaves the current one unchanged.
ZStatus ZArrayDataHandle::jumpToArrayElement(unsigned position) {
    if (!m_array || position >= m_array->count)
        return ZStatus(ZS::kFailure, "no element at position " + std::to_string(position));
    m_position = position;
    return ZS::kSuccess;
}

ZDataHandle ZArrayDataHandle::addElement(unsigned logicalIndex, ZStatus* status) {
    if (!m_array) {
        setStatus(status, noArray());
        return ZDataHandle();
    }
    // The array head is the node's own Slot, so an element added through it becomes part of the
    // node's data. The walking position isn't moved; use jumpToElement() to continue from the new
    // element.
    Element& e =
        static_cast<NodeImpl*>(m_node)->ensureElement(*static_cast<Slot*>(m_array), logicalIndex);
    setStatus(status, ZS::kSuccess);
    return ApiAccess::dataHandle(m_node, m_attr, static_cast<int>(e.index), e.data.data(), true,
                                 m_attr->reader);
}

// Needs the node and the attribute but not the array head. The position isn't adjusted: if it ends
// up past the last element, index() and element() report no current element until the next jump.
ZStatus ZArrayDataHandle::truncate(unsigned count) {
    if (!m_node || !m_attr) return noArray();
    static_cast<NodeImpl*>(m_node)->truncateElements(attributeFrom(m_attr), count);
    return ZS::kSuccess;
}

// Success means that the handle had a node and an attribute to work on; the node's call itself
// reports nothing back.
ZStatus ZArrayDataHandle::setAllClean() {
    if (!m_node || !m_attr) return noArray();
    static_cast<NodeImpl*>(m_node)->markClean(attributeFrom(m_attr), -1);
    return ZS::kSuccess;
}
