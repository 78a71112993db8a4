// ZDataBlock over a node's storage: handles made with the evaluation rules applied.
#include "api/Support.h"
#include "dg/Data.h"
#include "dg/Node.h"

#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

/// The general case: dynamic attributes, array elements, and the errors.
__attribute__((noinline)) ZDataHandle makeHandleSlow(NodeImpl* node, Attribute* a, int element,
                                                     bool output, ZStatus* status) {
    if (!node || !a || !node->owns(a)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the attribute is not on this node"));
        return ZDataHandle();
    }
    if (a->isArray() && element < 0) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "'" + a->longName + "' is an array; use an array handle"));
        return ZDataHandle();
    }
    unsigned char* p = node->valuePtr(a, element, output);
    if (!p) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "'" + a->longName + "' has no such element"));
        return ZDataHandle();
    }
    // A child of an array read without an element stands for the first one.
    if (element < 0 && a->storageRoot && a->storageRoot->isArray()) {
        Slot* slot = node->slotFor(a);
        if (slot && !slot->elements.empty())
            element = static_cast<int>(slot->elements.front().index);
    }
    if (status) *status = ZS::kSuccess;
    return ApiAccess::dataHandle(node, a, element, p, output);
}

inline ZDataHandle makeHandle(NodeImpl* node, Attribute* a, int element, bool output,
                              ZStatus* status) {
    // The common case: an attribute of the node's type, outside any array.
    if (node && a && a->ownerType == node->type && a->storageRoot && !a->storageRoot->isArray()) {
        if (Slot* slot = node->slotFor(a)) {
            if (status) *status = ZS::kSuccess;
            return ApiAccess::dataHandle(node, a, -1, slot->data.data() + a->offset, output);
        }
    }
    return makeHandleSlow(node, a, element, output, status);
}

}  // namespace

namespace {
/// A typed input that holds no data object cannot be read: the handle goes.
ZDataHandle refuseEmptyData(ZDataHandle h, ZStatus* status) {
    if (h.isNull()) return h;
    Attribute* a = attr(h.attribute());
    if (a->kind != AttrKind::Typed || storedData(ApiAccess::rawData(h))) return h;
    setStatus(status, ZStatus(ZS::kFailure, "'" + a->longName + "' holds no data"));
    return ZDataHandle();
}
}  // namespace

ZDataHandle ZDataBlock::inputValue(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (m_node && a && m_node->owns(a) && !(a->isArray())) m_node->evaluate(a, -1);
    ZDataHandle h = makeHandle(m_node, a, -1, false, status);
    return a && a->kind == AttrKind::Typed ? refuseEmptyData(h, status) : h;
}

ZDataHandle ZDataBlock::inputValue(const ZPlug& plug, ZStatus* status) {
    Attribute* a = attr(plug.attribute());
    if (m_node && a && m_node->owns(a)) m_node->evaluate(a, ApiAccess::elementIndex(plug));
    ZDataHandle h = makeHandle(m_node, a, ApiAccess::elementIndex(plug), false, status);
    return a && a->kind == AttrKind::Typed ? refuseEmptyData(h, status) : h;
}

ZDataHandle ZDataBlock::outputValue(const ZObject& attribute, ZStatus* status) {
    return makeHandle(m_node, attr(attribute), -1, true, status);
}

ZDataHandle ZDataBlock::outputValue(const ZPlug& plug, ZStatus* status) {
    return makeHandle(m_node, attr(plug.attribute()), ApiAccess::elementIndex(plug), true, status);
}

ZArrayDataHandle ZDataBlock::inputArrayValue(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (!m_node || !a || !m_node->owns(a) || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an array attribute of this node"));
        return ZArrayDataHandle();
    }
    m_node->evaluateArray(a);
    setStatus(status, ZS::kSuccess);
    return ApiAccess::arrayDataHandle(m_node, a, false);
}

ZArrayDataHandle ZDataBlock::outputArrayValue(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (!m_node || !a || !m_node->owns(a) || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an array attribute of this node"));
        return ZArrayDataHandle();
    }
    setStatus(status, ZS::kSuccess);
    return ApiAccess::arrayDataHandle(m_node, a, true);
}

ZStatus ZDataBlock::setClean(const ZPlug& plug) {
    Attribute* a = attr(plug.attribute());
    if (!m_node || !a || !m_node->owns(a))
        return ZStatus(ZS::kInvalidParameter, "the plug is not on this node");
    m_node->markClean(a, ApiAccess::elementIndex(plug));
    return ZS::kSuccess;
}

ZStatus ZDataBlock::setClean(const ZObject& attribute) {
    Attribute* a = attr(attribute);
    if (!m_node || !a || !m_node->owns(a))
        return ZStatus(ZS::kInvalidParameter, "the attribute is not on this node");
    m_node->markClean(a, -1);
    return ZS::kSuccess;
}

bool ZDataBlock::isClean(const ZObject& attribute, ZStatus* status) const {
    Attribute* a = attr(attribute);
    if (!m_node || !a || !m_node->owns(a)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the attribute is not on this node"));
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return !m_node->isDirty(a, -1);
}

bool ZDataBlock::isClean(const ZPlug& plug, ZStatus* status) const {
    Attribute* a = attr(plug.attribute());
    if (!m_node || !a || !m_node->owns(a)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the plug is not on this node"));
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return !m_node->isDirty(a, ApiAccess::elementIndex(plug));
}
