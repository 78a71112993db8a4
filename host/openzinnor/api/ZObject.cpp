// ZObject: reference-counted handles to host objects.
#include "api/TypeTable.h"
#include "base/Object.h"

#include <OpenZinnor/ZObject.h>

#include <utility>

const ZObject ZObject::kNullObj;

ZObject::ZObject() : m_impl(nullptr) {}
ZObject::ZObject(zinnor::ObjectImpl* impl) : m_impl(impl) {
    if (m_impl) m_impl->ref();
}
ZObject::ZObject(const ZObject& other) : m_impl(other.m_impl) {
    if (m_impl) m_impl->ref();
}
ZObject::ZObject(ZObject&& other) noexcept : m_impl(other.m_impl) {
    other.m_impl = nullptr;
}
ZObject& ZObject::operator=(const ZObject& other) {
    if (other.m_impl) other.m_impl->ref();
    if (m_impl) m_impl->unref();
    m_impl = other.m_impl;
    return *this;
}
ZObject& ZObject::operator=(ZObject&& other) noexcept {
    std::swap(m_impl, other.m_impl);
    return *this;
}
ZObject::~ZObject() {
    if (m_impl) m_impl->unref();
}
bool ZObject::isAlive() const {
    return m_impl && m_impl->alive();
}
ZFn::Type ZObject::apiType() const {
    return m_impl ? m_impl->apiType() : ZFn::kInvalid;
}
bool ZObject::hasFn(ZFn::Type type) const {
    return m_impl && m_impl->hasFn(type);
}

const char* ZObject::apiTypeStr() const {
    return zinnor::api::typeName(apiType());
}
