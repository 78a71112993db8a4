// ZDataBlock over a node's storage: handles made with the evaluation rules applied.
#include "api/Support.h"
#include "dg/Node.h"

#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

/// The attribute behind a handle, without copying the handle.
inline Attribute* attrOf(const ObjectImpl* o) {
    return (o && o->category() == ObjectImpl::Category::Attribute)
               ? const_cast<Attribute*>(static_cast<const Attribute*>(o))
               : nullptr;
}

/// The type's own attribute outside arrays: the entry, or null for every other case.
inline const AttrEntry* plainEntry(const NodeImpl* node, const Attribute* a) {
    if (!node || !a || a->ownerType != node->type) return nullptr;
    const AttrEntry& e = node->type->table[static_cast<size_t>(a->index)];
    return (e.attr && !(e.flags & AttrEntry::kInArray)) ? &e : nullptr;
}

ZStatus notOnNode() {
    return ZStatus(ZS::kInvalidParameter, "the attribute is not on this node");
}

ZStatus plugNotOnNode() {
    return ZStatus(ZS::kInvalidParameter, "the plug is not on this node");
}

/// The general case: dynamic attributes, array elements, and the errors.
__attribute__((noinline)) ZDataHandle makeHandleSlow(NodeImpl* node, Attribute* a, int element,
                                                     bool output, ZStatus* status) {
    if (!node || !a || !node->owns(a)) {
        setStatus(status, notOnNode());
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
    return ApiAccess::dataHandle(node, a, element, p, output, a->reader);
}

/// The plug's node is this block's: plugs of other nodes are refused.
inline bool onNode(const NodeImpl* node, const ZPlug& plug) {
    return ApiAccess::plugNode(plug) == node;
}

}  // namespace

ZDataHandle ZDataBlock::inputValue(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (const AttrEntry* e = plainEntry(m_node, a)) {
        if (m_node->stampDirty(e->state)) m_node->evaluateDirty(a, -1);
        if (status) *status = ZS::kSuccess;
        return ApiAccess::dataHandle(m_node, a, -1, m_node->plainData(*e), false, e->reader);
    }
    if (m_node && a && m_node->owns(a) && !(a->isArray())) m_node->evaluate(a, -1);
    return makeHandleSlow(m_node, a, -1, false, status);
}

ZDataHandle ZDataBlock::inputValue(const ZPlug& plug, ZStatus* status) {
    if (!onNode(m_node, plug)) {
        setStatus(status, plugNotOnNode());
        return ZDataHandle();
    }
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    const int element = ApiAccess::elementIndex(plug);
    if (m_node && a && m_node->owns(a)) m_node->evaluate(a, element);
    if (const AttrEntry* e = plainEntry(m_node, a)) {
        if (status) *status = ZS::kSuccess;
        return ApiAccess::dataHandle(m_node, a, -1, m_node->plainData(*e), false, e->reader);
    }
    return makeHandleSlow(m_node, a, element, false, status);
}

ZDataHandle ZDataBlock::outputValue(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (const AttrEntry* e = plainEntry(m_node, a)) {
        if (status) *status = ZS::kSuccess;
        return ApiAccess::dataHandle(m_node, a, -1, m_node->plainData(*e), true, e->reader);
    }
    return makeHandleSlow(m_node, a, -1, true, status);
}

ZDataHandle ZDataBlock::outputValue(const ZPlug& plug, ZStatus* status) {
    if (!onNode(m_node, plug)) {
        setStatus(status, plugNotOnNode());
        return ZDataHandle();
    }
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    if (const AttrEntry* e = plainEntry(m_node, a)) {
        if (status) *status = ZS::kSuccess;
        return ApiAccess::dataHandle(m_node, a, -1, m_node->plainData(*e), true, e->reader);
    }
    return makeHandleSlow(m_node, a, ApiAccess::elementIndex(plug), true, status);
}

ZArrayDataHandle ZDataBlock::inputArrayValue(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (!m_node || !a || !m_node->owns(a) || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an array attribute of this node"));
        return ZArrayDataHandle();
    }
    m_node->evaluateArray(a);
    if (status) *status = ZS::kSuccess;
    return ApiAccess::arrayDataHandle(m_node, a, false);
}

ZArrayDataHandle ZDataBlock::outputArrayValue(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (!m_node || !a || !m_node->owns(a) || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an array attribute of this node"));
        return ZArrayDataHandle();
    }
    if (status) *status = ZS::kSuccess;
    return ApiAccess::arrayDataHandle(m_node, a, true);
}

ZStatus ZDataBlock::setClean(const ZPlug& plug) {
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    if (!m_node || !a || !m_node->owns(a) || !onNode(m_node, plug)) return plugNotOnNode();
    m_node->markClean(a, ApiAccess::elementIndex(plug));
    return ZS::kSuccess;
}

ZStatus ZDataBlock::setClean(const ZObject& attribute) {
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (!m_node || !a || !m_node->owns(a)) return notOnNode();
    m_node->markClean(a, -1);
    return ZS::kSuccess;
}

bool ZDataBlock::isClean(const ZObject& attribute, ZStatus* status) const {
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (!m_node || !a || !m_node->owns(a)) {
        setStatus(status, notOnNode());
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return !m_node->isDirty(a, -1);
}

bool ZDataBlock::isClean(const ZPlug& plug, ZStatus* status) const {
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    if (!m_node || !a || !m_node->owns(a) || !onNode(m_node, plug)) {
        setStatus(status, plugNotOnNode());
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return !m_node->isDirty(a, ApiAccess::elementIndex(plug));
}
