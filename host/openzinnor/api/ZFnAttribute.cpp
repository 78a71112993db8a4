// ZFnAttribute: the names, parent and flags of any attribute.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFnAttribute.h>

#include <vector>

using namespace zinnor;
using namespace zinnor::api;

ZFnAttribute::ZFnAttribute() = default;
ZFnAttribute::ZFnAttribute(const ZObject& attribute, ZStatus* status) {
    setStatus(status, setObject(attribute));
}
ZFnAttribute::~ZFnAttribute() = default;

// An object that is not an attribute also clears the one held before, so the getters then return
// empty results.
ZStatus ZFnAttribute::setObject(const ZObject& attribute) {
    if (!attr(attribute)) {
        m_attribute = ZObject();
        return ZStatus(ZS::kInvalidParameter, "not an attribute");
    }
    m_attribute = attribute;
    return ZS::kSuccess;
}

ZString ZFnAttribute::name() const {
    Attribute* a = attr(m_attribute);
    return a ? ZString(a->longName) : ZString();
}
ZString ZFnAttribute::shortName() const {
    Attribute* a = attr(m_attribute);
    return a ? ZString(a->shortName) : ZString();
}
// Null means either that the attribute has no parent or that no attribute is set.
ZObject ZFnAttribute::parent() const {
    Attribute* a = attr(m_attribute);
    return (a && a->parent) ? handleOf(a->parent) : ZObject();
}

// Each getter answers false when no attribute is set, which looks the same as a flag that is off.
#define Z_FLAG_GET(fn, flagbit)           \
    bool ZFnAttribute::fn() const {       \
        Attribute* a = attr(m_attribute); \
        return a && a->flag(flagbit);     \
    }
Z_FLAG_GET(isReadable, kReadable)
Z_FLAG_GET(isWritable, kWritable)
Z_FLAG_GET(isStorable, kStorable)
Z_FLAG_GET(isKeyable, kKeyable)
Z_FLAG_GET(isHidden, kHidden)
Z_FLAG_GET(isArray, kArray)
Z_FLAG_GET(isCached, kCached)
Z_FLAG_GET(isConnectable, kConnectable)
Z_FLAG_GET(isUsedAsColor, kUsedAsColor)
#undef Z_FLAG_GET

bool ZFnAttribute::isDynamic() const {
    Attribute* a = attr(m_attribute);
    return a && a->dynamic;
}

// Each setter changes one flag bit and leaves the others alone. Without an attribute it returns an
// error, where the getters just say false.
#define Z_FLAG_SET(fn, flagbit)            \
    ZStatus ZFnAttribute::fn(bool state) { \
        Attribute* a = attr(m_attribute);  \
        if (!a) return noAttribute();      \
        a->setFlag(flagbit, state);        \
        return ZS::kSuccess;               \
    }
// kArray is absent from this list because changing it needs the checks in setArray.
Z_FLAG_SET(setReadable, kReadable)
Z_FLAG_SET(setWritable, kWritable)
Z_FLAG_SET(setStorable, kStorable)
Z_FLAG_SET(setKeyable, kKeyable)
Z_FLAG_SET(setHidden, kHidden)
Z_FLAG_SET(setCached, kCached)
Z_FLAG_SET(setConnectable, kConnectable)
Z_FLAG_SET(setUsedAsColor, kUsedAsColor)
#undef Z_FLAG_SET

ZStatus ZFnAttribute::setArray(bool state) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    // Once the attribute is laid out its storage depends on being an array or not. Setting the
    // state it already has is still allowed.
    if (a->laidOut && a->isArray() != state)
        return ZStatus(ZS::kFailure, "attribute '" + a->longName +
                                         "' is in use; it cannot become (or stop being) an array");
    // Walks up through all ancestors, not only the direct parent. Turning the flag off cannot
    // create a nested array, so the test applies only when state is true.
    for (Attribute* p = a->parent; p; p = p->parent)
        if (state && p->isArray())
            return ZStatus(ZS::kFailure, "attribute '" + a->longName + "' is inside array '" +
                                             p->longName + "'; arrays cannot be nested");
    // Nor above one: a child made an array first.
    std::vector<const Attribute*> below(a->children.size());
    for (size_t i = 0; i < a->children.size(); ++i) below[i] = a->children[i].get();
    // Visits all descendants with a stack. If A holds B and B holds an array C, making A an array
    // pops B, pushes C, then finds C and refuses. The pointers are only borrowed; the children
    // stay owned by their parents.
    while (state && !below.empty()) {
        const Attribute* c = below.back();
        below.pop_back();
        if (c->isArray())
            return ZStatus(ZS::kFailure, "attribute '" + a->longName + "' holds array '" +
                                             c->longName + "'; arrays cannot be nested");
        for (auto& cc : c->children) below.push_back(cc.get());
    }
    // The flag is written only after every check has passed, so a refused call changes nothing.
    a->setFlag(kArray, state);
    return ZS::kSuccess;
}
