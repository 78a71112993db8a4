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

/// The attribute behind a handle's object, without copying the handle.
inline Attribute* attrOf(const ObjectHead* o) {
    // An object that carries no attribute gives null just like a null object, so callers need only
    // one test.
    return (o && o->m_attribute) ? attributeFrom(o->m_attribute) : nullptr;
}

// The downcast is unchecked: the head must belong to a NodeImpl. Null stays null, which the
// callers test for.
inline NodeImpl* nodeOf(NodeHead* head) {
    return static_cast<NodeImpl*>(head);
}

/// The type's own value outside arrays: the entry, or null for every other case.
inline const AttrEntry* plainEntry(const NodeImpl* node, const Attribute* a) {
    // An attribute's index has meaning only in the table of the type that owns it, so the owner is
    // compared before the table is indexed.
    if (!node || !a || a->ownerType != node->type) return nullptr;
    const AttrEntry& e = node->type->table[static_cast<size_t>(a->index)];
    // An entry without kValue also yields null, which sends the caller on to the general path in
    // makeHandleSlow.
    return (e.flags & AttrEntry::kValue) ? &e : nullptr;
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
    // The null tests come first because the ownership check and the messages below read through
    // both pointers.
    if (!node || !a || !node->owns(a)) {
        setStatus(status, notOnNode());
        return ZDataHandle();
    }
    // An element of -1 means that none was named. A whole array has no single value to point at,
    // so it is refused before any storage is looked up.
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
        // With stored elements 4 and 7, a child read with element -1 gets a handle for element 4,
        // so a later clean() on that handle marks element 4. If there are no stored elements, -1
        // is kept.
        Slot* slot = node->slotFor(a);
        if (slot && !slot->elements.empty())
            element = static_cast<int>(slot->elements.front().index);
    }
    if (status) *status = ZS::kSuccess;
    return ApiAccess::dataHandle(node, a, element, p, output, a->reader);
}

/// A typed input that holds no data object cannot be read: the handle goes.
ZDataHandle refuseEmptyData(ZDataHandle h, ZStatus* status) {
    // A null handle already has its error in the status from makeHandleSlow, so it passes through
    // without overwriting that message.
    if (h.isNull()) return h;
    Attribute* a = attributeFrom(ApiAccess::attribute(h));
    // The kind is tested first because only a Typed value stores a data object; the bytes of a
    // number must not be read as one.
    if (a->kind != AttrKind::Typed || storedData(ApiAccess::rawData(h))) return h;
    // This replaces the success that makeHandleSlow has already written to the same status.
    setStatus(status, ZStatus(ZS::kFailure, "'" + a->longName + "' holds no data"));
    return ZDataHandle();
}

/// The plug's node is this block's: plugs of other nodes are refused.
inline bool onNode(const NodeImpl* node, const ZPlug& plug) {
    // Two nulls compare equal, so a match does not prove that a node exists; the callers still
    // need their null tests.
    return ApiAccess::plugNode(plug) == static_cast<const ObjectHead*>(node);
}

}  // namespace

// The common reads (ZDataBlock::inputValue and outputValue of an attribute of
// the node's type outside arrays, clean, no status asked for) are inline in
// the header; these are the rest.

ZDataBlock::Found ZDataBlock::input(const ZObject& attribute, ZStatus* status) {
    NodeImpl* node = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    // The short path leaves out typed values because they still have to pass refuseEmptyData,
    // which only the general path below calls.
    if (const AttrEntry* e = plainEntry(node, a); e && !(e->flags & AttrEntry::kTyped)) {
        // The value is brought up to date before its address is returned, so the caller never
        // reads a stale number through it. A clean value skips the call.
        if (node->stampDirty(*e)) node->evaluateDirty(a, -1);
        if (status) *status = ZS::kSuccess;
        return {node->plainData(*e), -1};
    }
    // Evaluation has to come before the handle is made, since refuseEmptyData judges what is
    // stored at that moment. Foreign attributes and whole arrays are not evaluated; makeHandleSlow
    // then reports the error for them.
    if (node && a && node->owns(a) && !(a->isArray())) node->evaluate(a, -1);
    const ZDataHandle h = refuseEmptyData(makeHandleSlow(node, a, -1, false, status), status);
    return {ApiAccess::rawData(h), ApiAccess::element(h)};
}

// Nothing is evaluated here, as the caller is expected to write the value. Typed values may take
// the short path too: an output that holds no data yet is valid.
ZDataBlock::Found ZDataBlock::output(const ZObject& attribute, ZStatus* status) {
    NodeImpl* node = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (const AttrEntry* e = plainEntry(node, a)) {
        if (status) *status = ZS::kSuccess;
        return {node->plainData(*e), -1};
    }
    const ZDataHandle h = makeHandleSlow(node, a, -1, true, status);
    return {ApiAccess::rawData(h), ApiAccess::element(h)};
}

// Works like input(), but the plug also names the node and, for arrays, the element. The node is
// compared first so that a plug of another node is refused before anything is evaluated.
ZDataHandle ZDataBlock::inputValue(const ZPlug& plug, ZStatus* status) {
    NodeImpl* n = nodeOf(m_node);
    if (!onNode(n, plug)) {
        setStatus(status, plugNotOnNode());
        return ZDataHandle();
    }
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    const int element = ApiAccess::elementIndex(plug);
    // The element index is passed on so that a plug to one array element asks for that element.
    // Ownership is tested first; an attribute that fails it falls through to the error in
    // makeHandleSlow.
    if (n && a && n->owns(a)) n->evaluate(a, element);
    // By now the value has been evaluated, so this branch only builds the handle. It uses element
    // -1 because plainEntry matches no array values.
    if (const AttrEntry* e = plainEntry(n, a); e && !(e->flags & AttrEntry::kTyped)) {
        if (status) *status = ZS::kSuccess;
        return ApiAccess::dataHandle(n, a, -1, n->plainData(*e), false, e->reader);
    }
    return refuseEmptyData(makeHandleSlow(n, a, element, false, status), status);
}

// Like output(), this does not evaluate and accepts empty typed values. The handle is marked as
// output, which later decides whether data() and the geometry readers hand out the value's own
// object or the shared one.
ZDataHandle ZDataBlock::outputValue(const ZPlug& plug, ZStatus* status) {
    NodeImpl* n = nodeOf(m_node);
    if (!onNode(n, plug)) {
        setStatus(status, plugNotOnNode());
        return ZDataHandle();
    }
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    if (const AttrEntry* e = plainEntry(n, a)) {
        if (status) *status = ZS::kSuccess;
        return ApiAccess::dataHandle(n, a, -1, n->plainData(*e), true, e->reader);
    }
    return makeHandleSlow(n, a, ApiAccess::elementIndex(plug), true, status);
}

ZArrayDataHandle ZDataBlock::inputArray(const ZObject& attribute, ZStatus* status) {
    NodeImpl* n = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    // The order matters: isArray() may only be asked once the attribute is known to exist.
    if (!n || !a || !n->owns(a) || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an array attribute of this node"));
        return ZArrayDataHandle();
    }
    // The array is evaluated as a whole before its handle exists, since the handle is not tied to
    // one element.
    n->evaluateArray(a);
    if (status) *status = ZS::kSuccess;
    return arrayHandle(n, a, false);
}

// The same checks as inputArray, but without evaluation, because the elements are there to be
// written.
ZArrayDataHandle ZDataBlock::outputArrayValue(const ZObject& attribute, ZStatus* status) {
    NodeImpl* n = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (!n || !a || !n->owns(a) || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an array attribute of this node"));
        return ZArrayDataHandle();
    }
    if (status) *status = ZS::kSuccess;
    return arrayHandle(n, a, true);
}

// Clears the dirty state of just the element the plug names, while the overload for an attribute
// passes -1. No value is touched.
ZStatus ZDataBlock::setClean(const ZPlug& plug) {
    NodeImpl* n = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    if (!n || !a || !n->owns(a) || !onNode(n, plug)) return plugNotOnNode();
    n->markClean(a, ApiAccess::elementIndex(plug));
    return ZS::kSuccess;
}

ZStatus ZDataBlock::setClean(const ZObject& attribute) {
    NodeImpl* n = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (!n || !a || !n->owns(a)) return notOnNode();
    n->markClean(a, -1);
    return ZS::kSuccess;
}

// False can mean either dirty or not on this node, so a caller that must tell them apart has to
// look at the status. Asking does not evaluate anything.
bool ZDataBlock::isClean(const ZObject& attribute, ZStatus* status) const {
    NodeImpl* n = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::impl(attribute));
    if (!n || !a || !n->owns(a)) {
        setStatus(status, notOnNode());
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return !n->isDirty(a, -1);
}

// Asks about the plug's own element, so two elements of one array can give different answers.
bool ZDataBlock::isClean(const ZPlug& plug, ZStatus* status) const {
    NodeImpl* n = nodeOf(m_node);
    Attribute* a = attrOf(ApiAccess::plugAttribute(plug));
    if (!n || !a || !n->owns(a) || !onNode(n, plug)) {
        setStatus(status, plugNotOnNode());
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return !n->isDirty(a, ApiAccess::elementIndex(plug));
}
