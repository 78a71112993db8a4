// Node instances: storage, clean state, connections and pull evaluation.
#pragma once

#include "base/Object.h"
#include "dg/Attribute.h"
#include "dg/NodeType.h"

#include <Foundation/ZStatus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZPxNode;

namespace zinnor {

class NodeImpl;

/// One array element: its value bytes and the clean state of everything under it.
struct Element {
    uint32_t index = 0;
    std::vector<unsigned char> data;
    std::vector<uint8_t> dirty;  ///< by sub-index under the array attribute
};

/// The storage of one storage root: a value, or sparse elements in index order.
struct Slot {
    Attribute* root = nullptr;
    std::vector<unsigned char> data;
    std::vector<Element> elements;
};

/// A connection from an output plug to an input plug.
struct Connection {
    NodeImpl* src;
    Attribute* srcAttr;
    int srcIndex;
    NodeImpl* dst;
    Attribute* dstAttr;
    int dstIndex;
};

/// What a module above the graph keeps on a node (the DAG: the node's place in
/// the tree). The node owns it and deletes it with itself; the graph sees only
/// this interface.
class NodeExtension {
  public:
    virtual ~NodeExtension();
    /// Whether the node answers hasFn for `kind` because of what the extension
    /// knows (a transform answers for the shapes under it). The base answers false.
    virtual bool answersFor(const NodeImpl& node, ZFn::Type kind) const;
    /// Values of other nodes that a change of `changed` on `node` dirties
    /// besides what its connections reach (the DAG: the world-space outputs
    /// of the shapes below a transform whose matrix changes). Edit-time
    /// propagation follows them as it follows connections. The base adds none.
    virtual void dependents(const NodeImpl& node, const Attribute* changed,
                            std::vector<std::pair<NodeImpl*, Attribute*>>& out) const;
};

class NodeImpl : public ObjectImpl {
  public:
    static constexpr Category kCategory = Category::Node;
    NodeImpl(NodeType* type, std::string name);
    ~NodeImpl() override;

    ZFn::Type apiType() const override { return type->apiType; }
    /// The plug-in whose code the node runs (null for the host's own types).
    PluginRecord* code() const { return type->owner.plugin; }
    bool hasFn(ZFn::Type kind) const override;
    bool alive() const override { return m_alive; }

    NodeType* type;
    std::string name;
    ZPxNode* user = nullptr;            ///< the instance made by the type's creator (owned)
    std::vector<Connection*> incoming;  ///< owned
    std::vector<Connection*> outgoing;
    uint64_t computeCount = 0;
    bool locked = false;
    std::unique_ptr<NodeExtension> extension;  ///< made by the module that needs it

    /// Makes the instance with the type's creator and sets up storage.
    ZStatus construct();
    /// Destroys the plug-in instance and the storage; the node is then dead.
    void destroy();
    void setAlive(bool alive) { m_alive = alive; }

    // --- attributes ------------------------------------------------------
    Attribute* findAttribute(const std::string& name) const;
    /// Static attributes then dynamic ones.
    std::vector<Attribute*> allAttributes() const;
    bool owns(const Attribute* a) const { return a && (a->ownerType == type || ownsDynamic(a)); }
    ZStatus addDynamic(Attribute* a);
    ZStatus removeDynamic(Attribute* a);
    const std::vector<Ref<Attribute>>& dynamicAttributes() const { return m_dynamic; }

    // --- storage ----------------------------------------------------------
    /// Bytes of (a, element); creates the element when `create`. Null if the
    /// element does not exist and is not to be created, or `a` is not on this node.
    unsigned char* valuePtr(Attribute* a, int element, bool create);
    Slot* slotFor(const Attribute* a) {
        const Attribute* root = a->storageRoot;
        if (root && root->ownerType == type && root->slot >= 0 &&
            static_cast<size_t>(root->slot) < m_slots.size())
            return &m_slots[static_cast<size_t>(root->slot)];
        return dynamicSlotFor(a);
    }
    const Slot* slotFor(const Attribute* a) const {
        return const_cast<NodeImpl*>(this)->slotFor(a);
    }
    Element* findElement(Slot& slot, uint32_t index);
    Element& ensureElement(Slot& slot, uint32_t index);
    /// Removes one element (and the connections into or out of it).
    bool removeElement(Attribute* array, uint32_t index);
    /// Removes every element at index `count` and above.
    void truncateElements(Attribute* array, uint32_t count);

    // --- clean state ------------------------------------------------------
    bool isDirty(const Attribute* a, int element) const {
        // Values outside arrays (the common case) have one bit each.
        if (a->ownerType == type && !(a->storageRoot && a->storageRoot->isArray()))
            return m_dirty[static_cast<size_t>(a->index)] != 0;
        return isDirtySlow(a, element);
    }
    /// Dirties (a, element), its descendants and its ancestors.
    void markDirty(Attribute* a, int element);
    /// Cleans (a, element) and its descendants.
    void markClean(Attribute* a, int element);
    /// Dirties every computed attribute and every connected input (the
    /// renderer's per-sample reset).
    void markAllDirty();

    // --- evaluation -------------------------------------------------------
    /// Brings (a, element) up to date: pulls connected inputs, computes a dirty
    /// computed attribute. Returns the compute status (success when nothing ran).
    ZStatus evaluate(Attribute* a, int element) {
        if (!isDirty(a, element)) return ZS::kSuccess;
        return evaluateDirty(a, element);
    }
    /// Brings every connected element of an array up to date.
    ZStatus evaluateArray(Attribute* array);

    /// Visit stamp used by dirty propagation.
    std::vector<uint32_t>& visits() { return m_visit; }
    int attrIndex(const Attribute* a) const {
        return a->ownerType == type ? a->index : dynamicIndex(a);
    }

  private:
    ZStatus evaluateDirty(Attribute* a, int element);
    bool ownsDynamic(const Attribute* a) const;
    Slot* dynamicSlotFor(const Attribute* a);
    int dynamicIndex(const Attribute* a) const;
    bool isDirtySlow(const Attribute* a, int element) const;
    void setBit(const Attribute* a, int element, bool dirty) {
        if (a->ownerType == type && !(a->storageRoot && a->storageRoot->isArray())) {
            m_dirty[static_cast<size_t>(a->index)] = dirty;
            return;
        }
        setBitSlow(a, element, dirty);
    }
    void setBitSlow(const Attribute* a, int element, bool dirty);
    void setSubtree(Attribute* a, int element, bool dirty);
    bool pull(Attribute* a, int element);
    ZStatus runCompute(Attribute* a, int element);
    void initSlot(Slot& slot, Attribute* root);
    void releaseSlot(Slot& slot);
    void resizeState();

    bool m_alive = true;
    std::vector<Slot> m_slots;               ///< the type's storage roots, then dynamic ones
    std::vector<Ref<Attribute>> m_dynamic;   ///< dynamic top attributes, in order added
    std::vector<Attribute*> m_dynamicAll;    ///< every attribute of the dynamic trees
    std::vector<Attribute*> m_dynamicRoots;  ///< their storage roots, by slot after the type's
    std::vector<uint8_t> m_dirty;            ///< by attribute index (static, then dynamic)
    std::vector<uint32_t> m_visit;
    struct Active {
        const Attribute* attr;
        int element;
    };
    std::vector<Active> m_computing;  ///< plugs whose compute is running (re-entrance guard)
};

/// The propagation that follows a changed value: marks what depends on it
/// dirty on this node and, through connections, downstream.
void propagateChange(NodeImpl* node, Attribute* a, int element);

/// The host node behind a handle (null when it is not a live node).
NodeImpl* nodeFromObject(const ZObject& object);

}  // namespace zinnor
