// ZObject: a handle to a host object.
#pragma once

#include <Foundation/ZApi.h>
#include <OpenZinnor/ZFn.h>

namespace zinnor {
class ObjectImpl;
}

/// A copyable, reference-counted handle to a host object: a node, an attribute,
/// a data value, a plug-in, a component. An empty handle is null (`kNullObj`).
///
/// Plug-ins keep their attribute handles in class-static ZObjects: they are null
/// when the library loads, filled by the node's `initialize`, and keep their
/// attribute alive until the library unloads. A handle to a node that has been
/// deleted stays safe to hold; it answers `isAlive()` false.
class ZAPI ZObject {
  public:
    ZObject();
    ZObject(const ZObject& other);
    ZObject(ZObject&& other) noexcept;
    ZObject& operator=(const ZObject& other);
    ZObject& operator=(ZObject&& other) noexcept;
    ~ZObject();

    bool isNull() const { return m_impl == nullptr; }
    /// False for a null handle and for a node that has been deleted.
    bool isAlive() const;
    /// The object's own kind code (ZFn::kInvalid for a null handle).
    ZFn::Type apiType() const;
    /// Whether the object is of kind `type` or of a kind below it.
    bool hasFn(ZFn::Type type) const;
    /// The kind's name, for messages ("kTransform", "kPluginDependNode").
    const char* apiTypeStr() const;

    /// Identity: two handles are equal when they refer to the same object.
    bool operator==(const ZObject& other) const { return m_impl == other.m_impl; }
    bool operator!=(const ZObject& other) const { return m_impl != other.m_impl; }

    static const ZObject kNullObj;

  private:
    friend struct zinnor::ApiAccess;

    /// Host side: wraps an object, taking a reference.
    explicit ZObject(zinnor::ObjectImpl* impl);
    zinnor::ObjectImpl* impl() const { return m_impl; }

  private:
    zinnor::ObjectImpl* m_impl;
};
