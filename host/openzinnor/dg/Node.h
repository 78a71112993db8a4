// Node instances: storage, clean state, connections and pull evaluation.
#pragma once

#include "base/Object.h"
#include "dg/Attribute.h"
#include "dg/NodeType.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArrayDataHandle.h>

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
/// A value's bytes stay where they are for as long as the node has the
/// attribute; an element's bytes for as long as the element exists. An array's
/// head (the SDK's view of its elements) is brought up to date with `sync`
/// after every change to `elements`.
struct Slot : ArrayHead {
    Attribute* root = nullptr;
    std::vector<unsigned char> data;
    std::vector<Element> elements;

    void sync() {
        refs.clear();
        for (Element& e : elements) refs.push_back({e.data.data(), e.index});
        ArrayHead::elements = refs.data();
        count = static_cast<uint32_t>(refs.size());
    }

  private:
    std::vector<ElementRef> refs;
};

/// A connection from an output plug to an input plug, with the copy its
/// destination makes each time it is pulled.
struct Connection {
    NodeImpl* src;
    Attribute* srcAttr;
    int srcIndex;
    NodeImpl* dst;
    Attribute* dstAttr;
    int dstIndex;
    CopyPlan copy{};  ///< made when the connection is
    /// Where the two values live, as last found, and the layout versions of
    /// their nodes then (found again when either moves).
    unsigned char* from = nullptr;
    unsigned char* to = nullptr;
    uint64_t fromVersion = ~uint64_t(0), toVersion = ~uint64_t(0);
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

/// Clean state. Attributes outside arrays keep a stamp each: 0 is dirty, and a
/// clean attribute holds the node's sample epoch at its last cleaning, or
/// kSteady when nothing resets it per sample. The per-sample reset
/// (markAllDirty) dirties the volatile attributes, those it would otherwise
/// dirty one by one (computed ones, connected inputs and their relatives), by
/// advancing the epoch: an attribute is dirty when its stamp is below the
/// epoch. A storage root whose attributes are all volatile is cleaned as a
/// whole by stamping its top alone; its attributes answer through it until the
/// next reset or until one of them is dirtied again. Edit-time propagation
/// sets and clears stamps as a bit would be. Array elements keep a byte per
/// attribute, and an array a byte for itself.
class NodeImpl : public ObjectImpl, public NodeHead {
  public:
    static constexpr Category kCategory = Category::Node;
    static constexpr uint32_t kSteady = 0xffffffffu;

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
    std::vector<Connection*> incoming;  ///< owned; call connectionsChanged after a change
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
    bool owns(const Attribute* a) const {
        return a && (a->ownerType == type || a->dynamicNode == this);
    }
    /// The evaluation entry of an attribute of this node (null for any other).
    const AttrEntry* entry(const Attribute* a) const {
        if (a->ownerType == type) {
            const AttrEntry* e = &type->table[static_cast<size_t>(a->index)];
            return e->attr ? e : nullptr;
        }
        return dynamicEntry(a);
    }
    ZStatus addDynamic(Attribute* a);
    ZStatus removeDynamic(Attribute* a);
    const std::vector<Ref<Attribute>>& dynamicAttributes() const { return m_dynamic; }

    // --- storage ----------------------------------------------------------
    /// Bytes of (a, element); creates the element when `create`. Null if the
    /// element does not exist and is not to be created, or `a` is not on this node.
    unsigned char* valuePtr(Attribute* a, int element, bool create);
    Slot* slotFor(const Attribute* a) {
        const AttrEntry* e = entry(a);
        return e ? slotAt(*e) : nullptr;
    }
    const Slot* slotFor(const Attribute* a) const {
        return const_cast<NodeImpl*>(this)->slotFor(a);
    }
    /// The storage of an entry's root; null once the node is destroyed.
    Slot* slotAt(const AttrEntry& e) {
        if (e.flags & AttrEntry::kDynamic)
            return e.slot < m_dynamicSlots.size() ? m_dynamicSlots[e.slot].get() : nullptr;
        return e.slot < m_slots.size() ? &m_slots[e.slot] : nullptr;
    }
    /// The bytes of a value outside arrays (an entry with kValue) of a node
    /// that is not destroyed.
    unsigned char* plainData(const AttrEntry& e) { return m_rootData[e.root] + e.offset; }
    Element* findElement(Slot& slot, uint32_t index);
    Element& ensureElement(Slot& slot, uint32_t index);
    /// Removes one element (and the connections into or out of it).
    bool removeElement(Attribute* array, uint32_t index);
    /// Removes every element at index `count` and above.
    void truncateElements(Attribute* array, uint32_t count);
    /// After elements of `slot` were changed other than through the calls
    /// above: brings the array's head and the layout version up to date.
    void elementsChanged(Slot& slot) {
        slot.sync();
        ++m_layoutVersion;
    }
    /// Changes whenever something a cached pointer into the node's storage or a
    /// cached reading of its connections could depend on changes: elements
    /// made or removed, dynamic attributes added or removed, connections.
    uint64_t layoutVersion() const { return m_layoutVersion; }

    // --- clean state ------------------------------------------------------
    bool isDirty(const Attribute* a, int element) const {
        if (a->ownerType == type) {
            const AttrEntry& e = type->table[static_cast<size_t>(a->index)];
            if (e.flags & AttrEntry::kValue) return stampDirty(e);
        }
        return isDirtySlow(a, element);
    }
    /// Whether a value outside arrays is dirty: its stamp is below the epoch,
    /// and its storage root was not cleaned as a whole since.
    bool stampDirty(const AttrEntry& e) const {
        return m_stamps[e.state] < epoch && m_rootStamps[e.root] < epoch;
    }
    /// Dirties (a, element), its descendants and its ancestors.
    void markDirty(Attribute* a, int element);
    /// Cleans (a, element) and its descendants.
    void markClean(Attribute* a, int element) {
        if (const AttrEntry* e = entry(a); e && e->plain()) {
            cleanValue(*e);
            return;
        }
        markCleanSlow(a, element);
    }
    /// Cleans a value outside arrays with nothing stored on its own below it:
    /// the top of a storage root reset per sample is one store (its stamps
    /// answer through it), anything else its own range of stamps.
    void cleanValue(const AttrEntry& e) {
        const uint32_t now = epoch;
        if ((e.flags & AttrEntry::kTop) && m_rootVolatile[e.state]) {
            m_rootStamps[e.state] = now;
            return;
        }
        uint32_t* s = m_stamps.data() + e.state;
        const uint32_t n = e.stateCount;
        if (e.flags & AttrEntry::kComputed) {
            for (uint32_t i = 0; i < n; ++i) s[i] = now;
        } else {
            const uint8_t* v = m_volatile.data() + e.state;
            for (uint32_t i = 0; i < n; ++i) s[i] = v[i] ? now : kSteady;
        }
    }
    /// Dirties every computed attribute and every connected input (the
    /// renderer's per-sample reset): one step of the epoch, and those stored
    /// in array elements one by one.
    void markAllDirty() {
        if (epoch == kSteady - 1) rebaseEpoch();
        ++epoch;
        if (!m_replay.empty()) replayReset();
    }
    /// Recomputes what the per-sample reset dirties after `incoming` changed;
    /// the clean state stays as it was.
    void connectionsChanged();

    // --- evaluation -------------------------------------------------------
    /// Brings (a, element) up to date: pulls connected inputs, computes a dirty
    /// computed attribute. Returns the compute status (success when nothing ran).
    ZStatus evaluate(Attribute* a, int element) {
        if (!isDirty(a, element)) return ZS::kSuccess;
        return evaluateDirty(a, element);
    }
    /// evaluate() for a dirty (a, element): a computed attribute of a node
    /// with no inputs connected goes straight to its compute.
    ZStatus evaluateDirty(Attribute* a, int element) {
        if (incoming.empty() && a->computed && a->ownerType == type) return runCompute(a, element);
        return evaluateConnected(a, element);
    }
    /// Brings every connected element of an array up to date.
    ZStatus evaluateArray(Attribute* array);

    /// Visit stamp used by dirty propagation.
    std::vector<uint32_t>& visits() { return m_visit; }
    int attrIndex(const Attribute* a) const { return owns(a) ? a->index : -1; }

    /// Test support: the sample epoch, and moving it (to reach its wrap-around).
    uint32_t sampleEpoch() const { return epoch; }
    void setSampleEpochForTest(uint32_t value);

  private:
    ZStatus evaluateConnected(Attribute* a, int element);
    ZStatus runCompute(Attribute* a, int element);
    const AttrEntry* dynamicEntry(const Attribute* a) const;
    bool isDirtySlow(const Attribute* a, int element) const;
    void setBit(const Attribute* a, int element, bool dirty);
    void setBitInArray(const Attribute* a, const AttrEntry& e, int element, bool dirty);
    void setSubtree(Attribute* a, int element, bool dirty);
    void markCleanSlow(Attribute* a, int element);
    uint32_t cleanStamp(uint32_t state) const { return m_volatile[state] ? epoch : kSteady; }
    bool pull(Attribute* a, int element);
    void initSlot(Slot& slot, Attribute* root);
    void releaseSlot(Slot& slot);
    void resizeState();
    void rebuildDynamicTable(const std::vector<uint32_t>& oldStamps,
                             const std::vector<uint8_t>& oldVolatile,
                             const std::vector<AttrEntry>& oldEntries);
    void rebaseEpoch();
    void replayReset();
    /// Gives every stamp of a storage root cleaned as a whole the epoch, so
    /// that the root's own stamp no longer speaks for them.
    void materializeRoots();
    void materializeRoot(const AttrEntry& top);
    /// Recomputes the per-root tables (bytes, all volatile) from the entries,
    /// and points the head at the tables.
    void refreshRoots();

    bool m_alive = true;
    std::vector<Slot> m_slots;  ///< the type's storage roots, by slot (never resized)
    std::vector<std::unique_ptr<Slot>> m_dynamicSlots;  ///< dynamic storage roots
    std::vector<Ref<Attribute>> m_dynamic;              ///< dynamic top attributes, in order added
    std::vector<Attribute*> m_dynamicAll;               ///< every attribute of the dynamic trees
    std::vector<AttrEntry> m_dynamicTable;              ///< their entries, by index past the type's
    std::vector<uint32_t> m_stamps;   ///< clean stamps (the type's, then dynamic ones)
    std::vector<uint8_t> m_volatile;  ///< by stamp: reset per sample
    // By the stamp of a storage root's top (a value outside arrays):
    std::vector<uint32_t> m_rootStamps;      ///< the epoch it was cleaned at as a whole, or 0
    std::vector<uint8_t> m_rootVolatile;     ///< every stamp under it is reset per sample
    std::vector<unsigned char*> m_rootData;  ///< its bytes
    std::vector<ArrayHead*> m_arrays;        ///< by type slot: the array\'s head, or null
    std::vector<uint8_t> m_dirty;            ///< by attribute index: array-level bits
    std::vector<uint32_t> m_visit;
    uint64_t m_layoutVersion = 0;
    /// The per-sample reset's part the epoch does not cover: (attribute,
    /// element, whole) with `whole` set for a computed attribute inside arrays
    /// (every element) and clear for a connected destination (markDirty).
    struct Reset {
        Attribute* attr;
        int element;
        bool whole;
    };
    std::vector<Reset> m_replay;
    struct Active {
        const Attribute* attr;
        int element;
    };
    std::vector<Active> m_computing;  ///< plugs whose compute is running (re-entrance guard)
};

/// A handle on the elements of an array attribute of `node`.
inline ZArrayDataHandle arrayHandle(NodeImpl* node, Attribute* array, bool output) {
    return ApiAccess::arrayDataHandle(node, array, node->slotFor(array), output);
}

/// The propagation that follows a changed value: marks what depends on it
/// dirty on this node and, through connections, downstream.
void propagateChange(NodeImpl* node, Attribute* a, int element);

/// The host node behind a handle (null when it is not a live node).
NodeImpl* nodeFromObject(const ZObject& object);

}  // namespace zinnor
