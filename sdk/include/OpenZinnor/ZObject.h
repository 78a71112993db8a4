// ZObject: a handle to a host object.
#pragma once

#include <Foundation/ZApi.h>
#include <OpenZinnor/ZFn.h>

#include <cstdint>

namespace zinnor {

/// The fields of a host attribute that the SDK's inline members read (the
/// data handle readers, ZDataBlock::inputValue and friends), so that the
/// common per-sample calls need no call into the host. Host-owned layout: the
/// host fills it and keeps it current; plug-ins are compiled against it but
/// never read or write it themselves, and it may change with any SDK version.
struct AttributeHead {
    unsigned char reader = 0;     ///< which data handle readers accept its values
    int index = -1;               ///< its position in its owner's attributes
    const void* owner = nullptr;  ///< the node type it is on, or the node of a dynamic attribute
    const AttributeHead* root = nullptr;  ///< the top of the storage it lives in
    uint32_t offset = 0;                  ///< bytes from the start of that storage
    int subIndex = 0;                     ///< position (pre-order) below `root`
    int subtreeSize = 1;                  ///< itself and what lies below it in that storage
};

/// What every host object starts with, as the SDK's inline members see it
/// (host-owned layout, as AttributeHead).
struct ObjectHead {
    unsigned char m_category = 0;                ///< the host's kind of object
    const AttributeHead* m_attribute = nullptr;  ///< an attribute's head, or null
};

}  // namespace zinnor

/// A copyable, reference-counted handle to a host object: a node, an attribute,
/// a data value, a plug-in. An empty handle is null (`kNullObj`).
///
/// Ownership: every handle holds a reference on its object, and the object lives
/// at least as long as any handle to it. What a handle does not do is keep a
/// node in the scene: the scene owns its nodes, and deleting a node (or
/// unloading the plug-in whose type it is) takes it out of the scene and
/// destroys its plug-in instance while handles to it still exist. Such a handle
/// stays safe to hold, copy and compare; it answers `isAlive()` false, and the
/// function sets and plugs refuse it with kInvalidParameter ("not a node",
/// "the plug is null").
///
/// Attribute handles: plug-ins keep them in class-static ZObjects. They are null
/// when the library loads, filled by the node type's `initialize`, and keep their
/// attribute alive until the library unloads (the statics are destroyed with it).
///
/// Threading: handles are made and used on the host's thread, like every SDK
/// call; the reference count is not atomic.
///
/// Example, telling kinds apart:
/// \code
///     void describe(const ZObject& object) {
///         if (!object.isAlive()) return;  // null, or a node deleted since
///         if (object.hasFn(ZFn::kDependencyNode)) {
///             ZFnDependencyNode node(object);
///             // "checker1: kPluginDependNode"
///             std::cerr << node.name() << ": " << object.apiTypeStr() << "\n";
///         }
///     }
/// \endcode
class ZAPI ZObject {
  public:
    /// A null handle.
    ZObject() : m_impl(nullptr) {}
    /// Another handle to the same object (takes a reference).
    ZObject(const ZObject& other) : m_impl(other.m_impl) {
        if (m_impl) retain();
    }
    /// Takes over `other`'s reference; `other` becomes null.
    ZObject(ZObject&& other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }
    /// Refers to `other`'s object, releasing the reference held before.
    ZObject& operator=(const ZObject& other);
    /// Exchanges the two handles' objects (the old one is released when `other` goes).
    ZObject& operator=(ZObject&& other) noexcept;
    /// Releases the reference; the host deletes an object when nothing refers to it.
    ~ZObject() {
        if (m_impl) release();
    }

    /// Whether the handle is empty. A handle to a deleted node is not null.
    bool isNull() const { return m_impl == nullptr; }
    /// False for a null handle, for a node that has been deleted (or destroyed
    /// when its plug-in unloaded) and for a plug-in that has been unloaded; true
    /// for every other object (attributes and data values are always alive).
    bool isAlive() const;
    /// The object's own kind code (see ZFn): kInvalid for a null handle. A node
    /// answers its type's kind (kPluginDependNode for a plug-in dependency node,
    /// kPluginLocatorNode for a plug-in locator, kTransform, kMesh, ... for the
    /// host's types); an attribute the kind of its function set (a numeric
    /// compound is kCompoundAttribute, a light-data compound kLightDataAttribute);
    /// a data value its data kind (kStringData, kMatrixData, kPluginData, ...);
    /// a plug-in kPlugin.
    ZFn::Type apiType() const;
    /// Whether the object is of kind `type` or of a kind above its own. Every
    /// object answers kBase. Nodes also answer kNamedObject and kDependencyNode,
    /// DAG nodes kDagNode, plug-in locators kLocator, and a transform the kinds of
    /// the shapes directly under it (so a transform above a NURBS surface answers
    /// kNurbsSurface). Attributes answer kAttribute, and a numeric compound also
    /// kNumericAttribute. Data values answer kData. False for a null handle.
    bool hasFn(ZFn::Type type) const;
    /// The name of apiType(): the enumerator's name in ZFn as a text, for
    /// messages ("kInvalid" for a null handle, "kTransform",
    /// "kPluginDependNode", "kNumericAttribute"; "kUnknown" for a code outside the
    /// table). The text is static: it is never freed and must not be freed.
    const char* apiTypeStr() const;

    /// Identity: two handles are equal when they refer to the same object (two
    /// null handles are equal). Nothing else is compared.
    bool operator==(const ZObject& other) const { return m_impl == other.m_impl; }
    /// Whether the handles refer to different objects.
    bool operator!=(const ZObject& other) const { return m_impl != other.m_impl; }

    /// The null handle, for default arguments and comparisons.
    static const ZObject kNullObj;

  private:
    friend struct zinnor::ApiAccess;
    friend class ZDataBlock;
    friend class ZDataHandle;
    friend class ZPlug;

    /// Host side: wraps an object, taking a reference.
    explicit ZObject(zinnor::ObjectHead* impl);
    /// Takes and releases a reference on the object (not null).
    void retain() const;
    void release() const;

  private:
    zinnor::ObjectHead* m_impl;
};
