// Helpers shared by the implementations of the SDK classes.
#pragma once

#include "base/Object.h"
#include "dg/Attribute.h"

#include <Foundation/ZStatus.h>

namespace zinnor::api {

/// The attribute behind a handle, or null when it is not one.
inline Attribute* attr(const ZObject& o) {
    return objectAs<Attribute>(o);
}

/// Sets `*out` when the caller asked for a status.
inline void setStatus(ZStatus* out, const ZStatus& s) {
    if (out) *out = s;
}

// --- attribute function sets --------------------------------------------------

inline ZStatus noAttribute() {
    return ZStatus(ZS::kFailure, "the function set has no attribute");
}

/// After a default changes on an attribute already laid out, its storage root's
/// default bytes follow.
inline void defaultsChanged(Attribute* a) {
    if (a->laidOut && a->storageRoot) a->storageRoot->rebuildDefaults();
}

inline bool isNumericLeaf(const Attribute* a) {
    return a && a->kind == AttrKind::Numeric && a->children.empty();
}

/// Children a numeric compound can be made of: single numbers and unit values.
inline bool isCompoundChild(const Attribute* a) {
    return a && a->children.empty() && (a->kind == AttrKind::Numeric || a->kind == AttrKind::Unit);
}

inline bool isFloat3(const Attribute* a) {
    return a && a->kind == AttrKind::Compound && a->children.size() == 3 &&
           a->numericType == ZFnNumericData::k3Float;
}

}  // namespace zinnor::api
