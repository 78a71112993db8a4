// ZObject: reference-counted handles to host objects.
#include "api/TypeTable.h"
#include "base/Object.h"

#include <OpenZinnor/ZObject.h>

#include <utility>

// Holds host objects through a raw ObjectHead pointer and counts references on them. Construction
// from a pointer and copy assignment take a reference, while move assignment only swaps pointers.
// A null handle answers queries with false or kInvalid, but retain and release do not test for
// null and need a pointer.
const ZObject ZObject::kNullObj;

namespace {
zinnor::ObjectImpl* implOf(zinnor::ObjectHead* head) {
    return static_cast<zinnor::ObjectImpl*>(head);
}
}  // namespace

ZObject::ZObject(zinnor::ObjectHead* impl) : m_impl(impl) {
    if (m_impl) implOf(m_impl)->ref();
}
void ZObject::retain() const {
    implOf(m_impl)->ref();
}
void ZObject::release() const {
    implOf(m_impl)->unref();
}
// Taking the new reference before dropping the old one makes self-assignment safe.
ZObject& ZObject::operator=(const ZObject& other) {  // NOLINT(bugprone-unhandled-self-assignment)
    if (other.m_impl) implOf(other.m_impl)->ref();
    if (m_impl) implOf(m_impl)->unref();
    m_impl = other.m_impl;
    return *this;
}
ZObject& ZObject::operator=(ZObject&& other) noexcept {
    // The old object is not released here: its reference passes to other and lasts as long as
    // other keeps it.
    std::swap(m_impl, other.m_impl);
    return *this;
}
bool ZObject::isAlive() const {
    return m_impl && implOf(m_impl)->alive();
}
ZFn::Type ZObject::apiType() const {
    return m_impl ? implOf(m_impl)->apiType() : ZFn::kInvalid;
}
bool ZObject::hasFn(ZFn::Type type) const {
    return m_impl && implOf(m_impl)->hasFn(type);
}

const char* ZObject::apiTypeStr() const {
    return zinnor::api::typeName(apiType());
}
