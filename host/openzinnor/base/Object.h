// The base of every host object that a ZObject can refer to, and the intrusive
// reference that keeps one alive.
#pragma once

#include "base/ApiAccess.h"

#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZObject.h>

#include <cstddef>
#include <utility>

namespace zinnor {

/// A reference-counted host object. ZObject handles and host tables hold
/// references; the object is deleted when the last one goes.
class ObjectImpl : public ObjectHead {
  public:
    /// What kind of host object this is, for fast down-casts on hot paths
    /// (kept in the head).
    enum class Category : unsigned char { Other, Attribute, Node, Data, Plugin };

    ObjectImpl() = default;
    explicit ObjectImpl(Category c) { m_category = static_cast<unsigned char>(c); }
    ObjectImpl(const ObjectImpl&) = delete;
    ObjectImpl& operator=(const ObjectImpl&) = delete;
    virtual ~ObjectImpl();

    virtual ZFn::Type apiType() const = 0;
    /// Kind test: the own kind and the kinds above it. The base answers for the
    /// own kind and kBase.
    virtual bool hasFn(ZFn::Type type) const;
    /// False once the object has been removed from the host (a deleted node).
    virtual bool alive() const { return true; }

    void ref() { ++m_refs; }
    void unref() {
        if (--m_refs == 0) delete this;
    }
    unsigned refCount() const { return m_refs; }
    Category category() const { return static_cast<Category>(m_category); }

  private:
    unsigned m_refs = 0;
};

inline ObjectImpl* ApiAccess::impl(const ZObject& object) {
    return static_cast<ObjectImpl*>(object.m_impl);
}

/// An owning pointer to an ObjectImpl (or derived) that counts as a reference.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* p) : m_p(p) {  // NOLINT: implicit from raw pointers by design
        if (m_p) m_p->ref();
    }
    Ref(const Ref& o) : m_p(o.m_p) {
        if (m_p) m_p->ref();
    }
    Ref(Ref&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~Ref() {
        if (m_p) m_p->unref();
    }
    Ref& operator=(const Ref& o) {  // NOLINT(bugprone-unhandled-self-assignment): copy and swap
        Ref tmp(o);
        std::swap(m_p, tmp.m_p);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const Ref& o) const { return m_p == o.m_p; }
    bool operator!=(const Ref& o) const { return m_p != o.m_p; }

  private:
    T* m_p = nullptr;
};

/// The host object behind a handle, as type T, or null when it is not one.
/// Types that declare `kCategory` are told apart by their category alone.
template <class T>
T* objectAs(const ZObject& object) {
    ObjectImpl* o = ApiAccess::impl(object);
    if constexpr (requires { T::kCategory; }) {
        return (o && o->category() == T::kCategory) ? static_cast<T*>(o) : nullptr;
    } else {
        return dynamic_cast<T*>(o);
    }
}

}  // namespace zinnor
