/*
 * Stores the attribute values of a scene node, tracks which are out of date, and brings them up to
 * date on demand. Evaluation looks first for a related incoming connection: pull evaluates the
 * source node, copies its value and marks the destination clean. With no connection, a computed
 * attribute goes to the plug-in's compute and a plain one is marked clean. Changes travel the
 * other way, with propagateChange walking affected attributes and outgoing connections and marking
 * them dirty. Clean state lives in stamps compared with the node's epoch for plain values, and in
 * dirty bytes for arrays. Adding or removing elements, dynamic attributes or connections raises
 * the layout version, which tells connections to look up their cached value pointers again.
 */
#include "dg/Node.h"

#include "base/Diagnostics.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <cstring>

namespace zinnor {

// Stores the type and the name and nothing more. Slots, stamps and the plug-in's object come from
// construct, which can report a failure; a node is not usable before it has run.
NodeImpl::NodeImpl(NodeType* t, std::string n)
    : ObjectImpl(Category::Node), type(t), name(std::move(n)) {}

NodeImpl::~NodeImpl() {
    destroy();
}

// Checks run from the type's own answers to the extension's, so the extension is asked only when
// the type has not already said yes.
bool NodeImpl::hasFn(ZFn::Type kind) const {
    if (kind == type->apiType || kind == ZFn::kBase || kind == ZFn::kNamedObject ||
        kind == ZFn::kDependencyNode)
        return true;
    if (type->dag && kind == ZFn::kDagNode) return true;
    if (std::find(type->alsoKinds.begin(), type->alsoKinds.end(), kind) != type->alsoKinds.end())
        return true;
    return extension && extension->answersFor(*this, kind);
}

NodeExtension::~NodeExtension() = default;

bool NodeExtension::answersFor(const NodeImpl&, ZFn::Type) const {
    return false;
}

// Leaves the list as it came, so that propagation from such a node follows connections alone.
void NodeExtension::dependents(const NodeImpl&, const Attribute*,
                               std::vector<std::pair<NodeImpl*, Attribute*>>&) const {}

// A handle can outlast the node's contents: destroy clears the alive flag while the object itself
// is still held. Such a node is answered with null, like an object of another kind.
NodeImpl* nodeFromObject(const ZObject& object) {
    auto* n = objectAs<NodeImpl>(object);
    return (n && n->alive()) ? n : nullptr;
}

// An array root keeps no values in slot.data: each element carries its own copy, made by
// ensureElement. Any other root gets a byte copy of the defaults, and retainData is the
// counterpart of the releaseData in releaseSlot, so the two must stay paired.
void NodeImpl::initSlot(Slot& slot, Attribute* root) {
    slot.root = root;
    slot.elements.clear();
    slot.sync();
    if (root->isArray()) {
        slot.data.clear();
    } else {
        slot.data = root->defaults;
        retainData(root, slot.data.data());
    }
}

// Can be called again on the same slot: after the first call data and elements are empty and
// nothing is released twice. A slot that was never initialised has no root and is skipped.
void NodeImpl::releaseSlot(Slot& slot) {
    if (!slot.root) return;
    if (!slot.data.empty()) releaseData(slot.root, slot.data.data());
    for (Element& e : slot.elements) releaseData(slot.root, e.data.data());
    slot.elements.clear();
    slot.sync();
    slot.data.clear();
}

// Both vectors are indexed by Attribute::index, the type's attributes first and the dynamic ones
// after them. New entries are 0, which means clean in m_dirty and not yet visited in m_visit.
void NodeImpl::resizeState() {
    const size_t n = type->attributes.size() + m_dynamicAll.size();
    m_dirty.resize(n, 0);
    m_visit.resize(n, 0);
}

// The type must be finalized first, since the slots and stamps are sized from its tables. Every
// state starts as steady clean, then the computed outputs are made dirty, and connectionsChanged
// publishes the pointers in the node head. The plug-in's object is made last, when storage is
// already in place. On failure user stays null and the destructor releases the rest.
ZStatus NodeImpl::construct() {
    type->finalize();
    m_slots.resize(type->roots.size());
    for (size_t i = 0; i < type->roots.size(); ++i) initSlot(m_slots[i], type->roots[i]);
    resizeState();
    m_stamps.assign(type->stateCount, kSteady);
    m_volatile = type->computedStates;
    m_rootStamps.assign(type->stateCount, 0);
    // Every computed output starts dirty.
    for (Attribute* a : type->computedAttrs) setBit(a, -1, true);
    // Needed even though a new node has no connections: it fills the replay list with computed
    // attributes inside arrays and sets the head pointers through refreshRoots.
    connectionsChanged();
    m_computing.reserve(8);
    if (type->creator) {
        void* made = nullptr;
        // An exception from the plug-in is turned into the same failure as a null result, so that
        // it does not pass through the host.
        try {
            made = type->creator();
        } catch (...) {
            made = nullptr;
        }
        if (!made)
            return ZStatus(ZS::kFailure,
                           "the creator of type '" + type->name + "' returned nothing");
        user = static_cast<ZPxNode*>(made);
        ApiAccess::attachHostNode(*user, this);
    }
    return ZS::kSuccess;
}

// A connection is owned through the incoming list of its destination, so the outgoing list is just
// cleared. The lists of the peers are not touched: the node must be unlinked from them beforehand,
// or they keep pointers to deleted connections. A second call, such as the destructor's after an
// explicit destroy, finds everything empty.
void NodeImpl::destroy() {
    for (Connection* c : incoming) delete c;
    incoming.clear();
    outgoing.clear();
    if (user) {
        ZPxNode* u = user;
        // Cleared before the delete, so that code reached from the plug-in's destructor does not
        // find a half-destroyed object. The slots are released afterwards and still exist while
        // that destructor runs.
        user = nullptr;
        delete u;
    }
    for (Slot& s : m_slots) releaseSlot(s);
    m_slots.clear();
    for (auto& s : m_dynamicSlots) releaseSlot(*s);
    m_dynamicSlots.clear();
    // The dynamic attributes are free to go on another node now.
    for (Attribute* t : m_dynamicAll) {
        t->dynamicNode = nullptr;
        t->dynamic = false;
        t->index = -1;
        t->syncOwner();
    }
    // This drops the node's references to the dynamic attributes. It has to follow the loop above,
    // which writes through bare pointers that these references may be the last to keep valid.
    m_dynamic.clear();
    m_dynamicAll.clear();
    m_dynamicTable.clear();
    m_replay.clear();
    // The node head still points at this vector, so its entries are nulled rather than left
    // pointing at the freed slot data.
    std::fill(m_rootData.begin(), m_rootData.end(), nullptr);
    ++m_layoutVersion;
    m_alive = false;
}

// --- attributes -------------------------------------------------------------

Attribute* NodeImpl::findAttribute(const std::string& n) const {
    // The type's attributes win over dynamic ones, and among the dynamic ones a long name wins
    // over a short one, which is why they are searched in two passes.
    if (Attribute* a = type->findAttribute(n)) return a;
    for (Attribute* a : m_dynamicAll)
        if (a->longName == n) return a;
    for (Attribute* a : m_dynamicAll)
        if (a->shortName == n) return a;
    return nullptr;
}

// The order matches Attribute::index for the dynamic attributes: the first one comes right after
// the last attribute of the type.
std::vector<Attribute*> NodeImpl::allAttributes() const {
    std::vector<Attribute*> out;
    for (auto& a : type->attributes) out.push_back(a.get());
    out.insert(out.end(), m_dynamicAll.begin(), m_dynamicAll.end());
    return out;
}

const AttrEntry* NodeImpl::dynamicEntry(const Attribute* a) const {
    if (a->dynamicNode != this) return nullptr;
    // With 10 attributes on the type, index 12 gives entry 2. An index below 10, such as the -1 of
    // a detached attribute, wraps to a huge number and fails the bounds check.
    const size_t i = static_cast<size_t>(a->index) - type->attributes.size();
    return i < m_dynamicTable.size() ? &m_dynamicTable[i] : nullptr;
}

// Renumbers the dynamic attributes and carries their clean state to the new places. The old
// stamps, volatile flags and entries must be copies taken by the caller before it changes
// m_dynamicAll, and after materializeRoots: the root stamps are zeroed here, and any clean state
// held only there would be lost.
void NodeImpl::rebuildDynamicTable(const std::vector<uint32_t>& oldStamps,
                                   const std::vector<uint8_t>& oldVolatile,
                                   const std::vector<AttrEntry>& oldEntries) {
    const int base = static_cast<int>(type->attributes.size());
    std::vector<uint8_t> oldDirty = m_dirty;
    std::vector<int> oldIndex;
    for (Attribute* t : m_dynamicAll) oldIndex.push_back(t->index);
    std::vector<Attribute*> roots;
    for (size_t i = 0; i < m_dynamicAll.size(); ++i) {
        m_dynamicAll[i]->index = base + static_cast<int>(i);
        if (m_dynamicAll[i]->storageRoot == m_dynamicAll[i]) roots.push_back(m_dynamicAll[i]);
    }
    m_dynamicTable.assign(m_dynamicAll.size(), AttrEntry());
    const uint32_t count = buildEntries(roots, 0, type->stateCount, nullptr, this, base,
                                        AttrEntry::kDynamic, m_dynamicTable);
    // Cutting back to the type's states first throws away the old dynamic ones, so that growing
    // again fills them with kSteady. With 20 type states and 3 dynamic ones becoming 5, the sizes
    // go 23, 20, 25; a direct resize to 25 would leave three stale stamps at places that may now
    // belong to other attributes.
    m_stamps.resize(type->stateCount);
    m_volatile.resize(type->stateCount);
    m_stamps.resize(count, kSteady);
    m_volatile.resize(count, 0);
    m_rootStamps.assign(count, 0);
    m_dirty.assign(static_cast<size_t>(base) + m_dynamicAll.size(), 0);
    std::copy(oldDirty.begin(), oldDirty.begin() + base, m_dirty.begin());
    m_visit.assign(m_dirty.size(), 0);
    // What was kept keeps its clean state.
    for (size_t i = 0; i < m_dynamicAll.size(); ++i) {
        const int was = oldIndex[i];
        if (was >= base && static_cast<size_t>(was) < oldDirty.size())
            m_dirty[static_cast<size_t>(base) + i] = oldDirty[static_cast<size_t>(was)];
        const AttrEntry& now = m_dynamicTable[i];
        if (!(now.flags & AttrEntry::kValue)) continue;
        // Old and new entries are matched by attribute, not by position, because states shift. If
        // the attribute at state 20 was removed, the next one moves from 21 to 20 and takes its
        // stamp from oldStamps[21].
        for (const AttrEntry& old : oldEntries) {
            if (old.attr != m_dynamicAll[i] || !(old.flags & AttrEntry::kValue)) continue;
            m_stamps[now.state] = oldStamps[old.state];
            m_volatile[now.state] = oldVolatile[old.state];
        }
    }
    // The vectors may have been reallocated, so the raw pointers in the node head must be set
    // again.
    refreshRoots();
}

// Puts a top-level attribute with all its children on this node. Every check comes before the
// first change, so a refused attribute leaves both itself and the node as they were. On success
// the node holds a reference to the top; the children live through their parent.
ZStatus NodeImpl::addDynamic(Attribute* a) {
    if (!a) return ZStatus(ZS::kInvalidParameter, "addAttribute: null attribute");
    if (a->parent)
        return ZStatus(ZS::kFailure, "attribute '" + a->longName + "' is a child; add its parent");
    if (a->ownerType)
        return ZStatus(ZS::kFailure, "attribute '" + a->longName + "' belongs to node type '" +
                                         a->ownerType->name + "'");
    if (a->dynamicNode == this)
        return ZStatus(ZS::kFailure,
                       "attribute '" + a->longName + "' is already on node '" + name + "'");
    if (a->dynamicNode)
        return ZStatus(ZS::kFailure, "attribute '" + a->longName +
                                         "' is a dynamic attribute of node '" +
                                         a->dynamicNode->name + "'");
    // The tree in pre-order (the compound, then each child and what is below
    // it, in order), as a type lists its attributes.
    std::vector<Attribute*> tree{a};
    // For a compound a with children b and c, where b has a child d, the list goes from a to a, b,
    // c and then, on reaching b, to a, b, d, c. The position moves on only when something is
    // inserted.
    for (size_t i = 0; i < tree.size(); ++i) {
        size_t at = i + 1;
        for (auto& c : tree[i]->children)
            if (std::find(tree.begin(), tree.end(), c.get()) == tree.end())
                tree.insert(tree.begin() + static_cast<long>(at++), c.get());
    }
    // Every name of the tree must be free on the node, and differ from the
    // names of the tree's other attributes.
    std::vector<std::pair<const Attribute*, std::string>> names;
    for (Attribute* t : tree) {
        if (t->dynamicNode || t->ownerType)
            return ZStatus(ZS::kFailure, "attribute '" + t->longName + "' of '" + a->longName +
                                             "' is already on a node or type");
        for (const std::string& n : {t->longName, t->shortName}) {
            if (n.empty()) continue;
            // The same long and short name on one attribute is accepted; a clash counts only
            // between two different attributes.
            const bool twice = std::any_of(names.begin(), names.end(), [&](const auto& other) {
                return other.first != t && other.second == n;
            });
            if (findAttribute(n) || twice)
                return ZStatus(ZS::kFailure,
                               "node '" + name + "' already has an attribute named '" + n + "'");
            names.emplace_back(t, n);
        }
    }
    materializeRoots();
    const std::vector<uint32_t> oldStamps = m_stamps;
    const std::vector<uint8_t> oldVolatile = m_volatile;
    const std::vector<AttrEntry> oldEntries = m_dynamicTable;
    a->layoutAsRoot();
    m_dynamic.emplace_back(a);
    for (Attribute* t : tree) {
        t->dynamic = true;
        t->dynamicNode = this;
        t->syncOwner();
        m_dynamicAll.push_back(t);
        // The slots are kept in the order in which storage roots appear in m_dynamicAll.
        // removeDynamic and the table built from those roots rely on this pairing.
        if (t->storageRoot == t) {
            m_dynamicSlots.push_back(std::make_unique<Slot>());
            initSlot(*m_dynamicSlots.back(), t);
        }
    }
    rebuildDynamicTable(oldStamps, oldVolatile, oldEntries);
    ++m_layoutVersion;
    return ZS::kSuccess;
}

// Takes a top-level dynamic attribute off the node with everything below it. A child is refused,
// because m_dynamic lists only the tops. The order matters: connections go while the table still
// matches the slots, then slots, then the table, and the reference last.
ZStatus NodeImpl::removeDynamic(Attribute* a) {
    auto it = std::find_if(m_dynamic.begin(), m_dynamic.end(),
                           [&](const Ref<Attribute>& r) { return r.get() == a; });
    if (it == m_dynamic.end())
        return ZStatus(ZS::kFailure, "attribute '" + (a ? a->longName : std::string("?")) +
                                         "' is not a dynamic attribute of node '" + name + "'");
    std::vector<Attribute*> tree;
    relatedAttributes(a, tree);
    auto inTree = [&](const Attribute* x) {
        return std::find(tree.begin(), tree.end(), x) != tree.end();
    };
    // Connections into or out of the attribute go with it.
    bool lostIncoming = false;
    // Walking backwards keeps the indices still to be visited valid after an erase. A connection
    // from this node to itself is removed from both lists here, so the outgoing loop does not meet
    // it again.
    for (size_t i = incoming.size(); i-- > 0;) {
        Connection* c = incoming[i];
        if (inTree(c->dstAttr)) {
            auto& out = c->src->outgoing;
            out.erase(std::remove(out.begin(), out.end(), c), out.end());
            incoming.erase(incoming.begin() + static_cast<long>(i));
            delete c;
            lostIncoming = true;
        }
    }
    for (size_t i = outgoing.size(); i-- > 0;) {
        Connection* c = outgoing[i];
        if (inTree(c->srcAttr)) {
            NodeImpl* peer = c->dst;
            auto& in = peer->incoming;
            in.erase(std::remove(in.begin(), in.end(), c), in.end());
            outgoing.erase(outgoing.begin() + static_cast<long>(i));
            delete c;
            // A peer is told at once. For a connection back to this node the notice is put off
            // until both loops are done, since it walks the incoming list.
            if (peer != this) peer->connectionsChanged();
            lostIncoming = lostIncoming || peer == this;
        }
    }
    if (lostIncoming) connectionsChanged();
    // Drop the slots and the state of the tree; indices after it shift down.
    size_t r = 0;
    // r is the slot of the next storage root. With roots A, B, C in slots 0, 1, 2 and B going
    // away, A moves r to 1, B erases slot 1 and leaves r alone, and C is then found in slot 1.
    for (Attribute* t : m_dynamicAll) {
        if (t->storageRoot != t) continue;
        if (inTree(t)) {
            releaseSlot(*m_dynamicSlots[r]);
            m_dynamicSlots.erase(m_dynamicSlots.begin() + static_cast<long>(r));
        } else {
            ++r;
        }
    }
    // Must come before the copies below: rebuildDynamicTable zeroes the root stamps, so the clean
    // state they stand for has to be in m_stamps by then.
    materializeRoots();
    const std::vector<uint32_t> oldStamps = m_stamps;
    const std::vector<uint8_t> oldVolatile = m_volatile;
    const std::vector<AttrEntry> oldEntries = m_dynamicTable;
    std::vector<Attribute*> kept;
    for (Attribute* t : m_dynamicAll)
        if (!inTree(t)) kept.push_back(t);
    m_dynamicAll = kept;
    for (Attribute* t : tree) {
        t->dynamic = false;
        t->dynamicNode = nullptr;
        t->index = -1;
        t->syncOwner();
    }
    rebuildDynamicTable(oldStamps, oldVolatile, oldEntries);
    // The erase may drop the last reference to the attribute, so it waits until nothing uses the
    // pointers in tree any more.
    m_dynamic.erase(it);
    ++m_layoutVersion;
    return ZS::kSuccess;
}

// --- storage ----------------------------------------------------------------

Element* NodeImpl::findElement(Slot& slot, uint32_t index) {
    auto it = std::lower_bound(slot.elements.begin(), slot.elements.end(), index,
                               [](const Element& e, uint32_t i) { return e.index < i; });
    return (it != slot.elements.end() && it->index == index) ? &*it : nullptr;
}

// Inserts at the sorted place: with elements 0, 2 and 5, index 3 goes before 5. The insertion can
// move the other elements, so the layout version is raised and earlier pointers into the slot must
// be looked up again.
Element& NodeImpl::ensureElement(Slot& slot, uint32_t index) {
    auto it = std::lower_bound(slot.elements.begin(), slot.elements.end(), index,
                               [](const Element& e, uint32_t i) { return e.index < i; });
    if (it != slot.elements.end() && it->index == index) return *it;
    Element e;
    e.index = index;
    e.data = slot.root->defaults;
    retainData(slot.root, e.data.data());
    e.dirty.assign(static_cast<size_t>(slot.root->subtreeSize), 0);
    // A new element of a computed array starts dirty.
    for (int i = 0; i < slot.root->subtreeSize; ++i)
        e.dirty[static_cast<size_t>(i)] = slot.root->computed ? 1 : 0;
    ++m_layoutVersion;
    Element& made = *slot.elements.insert(it, std::move(e));
    slot.sync();
    return made;
}

// Returns null when the attribute is not on this node or the element does not exist and create is
// false. A negative element never creates one, even with create set. The result must not be kept
// across a change of the layout version unless it is looked up again.
unsigned char* NodeImpl::valuePtr(Attribute* a, int element, bool create) {
    const AttrEntry* e = entry(a);
    if (!e) return nullptr;
    Slot* slot = slotAt(*e);
    if (!slot) return nullptr;
    if (e->flags & AttrEntry::kValue) return slot->data.data() + e->offset;
    if (element < 0) {
        // A child of an array without an element: the first element stands in.
        if (slot->elements.empty()) return nullptr;
        return slot->elements.front().data.data() + a->offset;
    }
    Element* el = findElement(*slot, static_cast<uint32_t>(element));
    if (!el) {
        if (!create) return nullptr;
        el = &ensureElement(*slot, static_cast<uint32_t>(element));
    }
    return el->data.data() + a->offset;
}

// Removes one element and the connections to it or to anything inside it, as they share its
// storage root and index. Connections to the array as a whole, with index -1, stay. The other
// elements keep their indices: taking 2 from 0, 2, 5 leaves 0, 5.
bool NodeImpl::removeElement(Attribute* array, uint32_t index) {
    Slot* slot = slotFor(array);
    if (!slot || !slot->root->isArray()) return false;
    auto it = std::find_if(slot->elements.begin(), slot->elements.end(),
                           [&](const Element& e) { return e.index == index; });
    if (it == slot->elements.end()) return false;
    bool lostIncoming = false;
    for (size_t i = incoming.size(); i-- > 0;) {
        Connection* c = incoming[i];
        if (c->dstAttr->storageRoot == slot->root && c->dstIndex == static_cast<int>(index)) {
            auto& out = c->src->outgoing;
            out.erase(std::remove(out.begin(), out.end(), c), out.end());
            incoming.erase(incoming.begin() + static_cast<long>(i));
            delete c;
            lostIncoming = true;
        }
    }
    for (size_t i = outgoing.size(); i-- > 0;) {
        Connection* c = outgoing[i];
        if (c->srcAttr->storageRoot == slot->root && c->srcIndex == static_cast<int>(index)) {
            NodeImpl* peer = c->dst;
            auto& in = peer->incoming;
            in.erase(std::remove(in.begin(), in.end(), c), in.end());
            outgoing.erase(outgoing.begin() + static_cast<long>(i));
            delete c;
            if (peer != this) peer->connectionsChanged();
            lostIncoming = lostIncoming || peer == this;
        }
    }
    if (lostIncoming) connectionsChanged();
    releaseData(slot->root, it->data.data());
    slot->elements.erase(it);
    slot->sync();
    ++m_layoutVersion;
    return true;
}

// The count limits the index, not the number of elements: with elements 0, 2 and 5, a count of 3
// removes only 5. Since the list is sorted, the last element alone decides whether to go on.
void NodeImpl::truncateElements(Attribute* array, uint32_t count) {
    Slot* slot = slotFor(array);
    if (!slot || !slot->root->isArray()) return;
    while (!slot->elements.empty() && slot->elements.back().index >= count)
        removeElement(array, slot->elements.back().index);
}

// --- clean state ------------------------------------------------------------

void NodeImpl::setBit(const Attribute* a, int element, bool dirty) {
    const AttrEntry* e = entry(a);
    if (!e) return;
    if (e->flags & AttrEntry::kValue) {
        if (dirty) {
            // The root's own stamp may be answering for this one: hand the
            // state back to the stamps first.
            if (m_rootStamps[e->root] >= epoch)
                if (const AttrEntry* top = entry(a->storageRoot)) materializeRoot(*top);
            m_stamps[e->state] = 0;
        } else {
            m_stamps[e->state] = cleanStamp(e->state);
        }
        return;
    }
    setBitInArray(a, *e, element, dirty);
}

void NodeImpl::setBitInArray(const Attribute* a, const AttrEntry& e, int element, bool dirty) {
    Slot* slot = slotAt(e);
    if (!slot) return;
    if (element >= 0) {
        if (Element* el = findElement(*slot, static_cast<uint32_t>(element)))
            el->dirty[static_cast<size_t>(a->subIndex)] = dirty;
    } else {
        for (Element& el : slot->elements) el.dirty[static_cast<size_t>(a->subIndex)] = dirty;
    }
    // The array as a whole is dirty when any element is.
    if (dirty || element < 0) m_dirty[static_cast<size_t>(a->index)] = dirty;
}

bool NodeImpl::isDirtySlow(const Attribute* a, int element) const {
    const AttrEntry* e = entry(a);
    if (!e) return false;
    if (e->flags & AttrEntry::kValue) return stampDirty(*e);
    const Slot* slot = const_cast<NodeImpl*>(this)->slotAt(*e);
    if (!slot) return false;
    const Attribute* root = slot->root;
    if (element >= 0) {
        auto* self = const_cast<NodeImpl*>(this);
        if (Element* el =
                self->findElement(*const_cast<Slot*>(slot), static_cast<uint32_t>(element)))
            return el->dirty[static_cast<size_t>(a->subIndex)] != 0;
        // An element a dirty computed array does not have yet may be made by
        // its compute (an array built whole, for example): it waits for it.
        return root->computed && root->ownerType == type &&
               m_dirty[static_cast<size_t>(root->index)] != 0;
    }
    // The array itself is answered by its summary flag, while an attribute inside it is dirty if
    // it is so in at least one element.
    if (a == root) return m_dirty[static_cast<size_t>(a->index)] != 0;
    for (const Element& el : slot->elements)
        if (el.dirty[static_cast<size_t>(a->subIndex)]) return true;
    return false;
}

void NodeImpl::setSubtree(Attribute* a, int element, bool dirty) {
    for (auto& c : a->children) {
        if (c->isArray()) {
            // An array below a compound is stored on its own: all of its elements.
            setBit(c.get(), -1, dirty);
            setSubtree(c.get(), -1, dirty);
            continue;
        }
        setBit(c.get(), element, dirty);
        if (!c->children.empty()) setSubtree(c.get(), element, dirty);
    }
}

// Dirties the attribute, everything below it and its ancestors, as a compound is out of date when
// a part of it is.
void NodeImpl::markDirty(Attribute* a, int element) {
    setBit(a, element, true);
    setSubtree(a, element, true);
    for (Attribute* p = a->parent; p; p = p->parent) {
        // Above the array the element index no longer applies.
        const bool crossed = a->storageRoot != p->storageRoot;
        setBit(p, crossed ? -1 : element, true);
    }
    if (a->storageRoot && a->storageRoot->isArray() && a != a->storageRoot)
        setBit(a->storageRoot, -1, true);
}

// Unlike markDirty this leaves the ancestors alone, apart from the array's summary flag: one clean
// child says nothing about its siblings.
void NodeImpl::markCleanSlow(Attribute* a, int element) {
    setBit(a, element, false);
    setSubtree(a, element, false);
    // An array is clean again once none of its elements is dirty.
    Attribute* root = a->storageRoot;
    if (root && root->isArray() && a != root && element >= 0) {
        Slot* slot = slotFor(root);
        bool any = false;
        if (slot)
            for (const Element& e : slot->elements)
                for (uint8_t d : e.dirty) any = any || d;
        if (!any && owns(root)) m_dirty[static_cast<size_t>(root->index)] = 0;
    }
}

// A root stamp that has reached the epoch says that the whole tree is clean, whatever the single
// stamps hold. Here that answer is written out: with epoch 7, a root at state 10 and 4 states,
// stamps 10 to 13 become 7. The root stamp is then zeroed so that single stamps count again.
void NodeImpl::materializeRoot(const AttrEntry& top) {
    uint32_t& r = m_rootStamps[top.state];
    if (r >= epoch)
        for (uint32_t i = 0; i < top.stateCount; ++i) m_stamps[top.state + i] = epoch;
    r = 0;
}

void NodeImpl::materializeRoots() {
    for (const AttrEntry& e : type->table)
        if (e.flags & AttrEntry::kTop) materializeRoot(e);
    for (const AttrEntry& e : m_dynamicTable)
        if (e.flags & AttrEntry::kTop) materializeRoot(e);
}

// Rebuilds what the node head points at. It has to run after anything that resizes these vectors
// or changes m_volatile. A root counts as volatile only if each of its states is: one steady state
// among four makes the flag 0.
void NodeImpl::refreshRoots() {
    m_rootData.assign(m_stamps.size(), nullptr);
    m_rootVolatile.assign(m_stamps.size(), 0);
    auto refresh = [this](const AttrEntry& e) {
        if (!(e.flags & AttrEntry::kTop)) return;
        Slot* slot = slotAt(e);
        m_rootData[e.state] = slot ? slot->data.data() : nullptr;
        bool all = true;
        for (uint32_t i = 0; i < e.stateCount; ++i) all = all && m_volatile[e.state + i];
        m_rootVolatile[e.state] = all;
    };
    for (const AttrEntry& e : type->table) refresh(e);
    for (const AttrEntry& e : m_dynamicTable) refresh(e);
    m_arrays.assign(m_slots.size(), nullptr);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].root && m_slots[i].root->isArray()) m_arrays[i] = &m_slots[i];
    NodeHead::type = type;
    table = type->table.data();
    NodeHead::arrayDirty = m_dirty.data();
    arrays = m_arrays.data();
    stamps = m_stamps.data();
    rootStamps = m_rootStamps.data();
    rootVolatile = m_rootVolatile.data();
    rootData = m_rootData.data();
}

// Works out anew which states expire when the epoch moves on: the computed ones, connected
// destinations with everything below them, and the compounds above those. Destinations whose entry
// is not plain cannot be expired that way and go on the replay list, which replayReset marks dirty
// one by one. Call it after the incoming list has changed.
void NodeImpl::connectionsChanged() {
    materializeRoots();
    std::vector<uint8_t> now(m_stamps.size(), 0);
    std::copy(type->computedStates.begin(), type->computedStates.end(), now.begin());
    m_replay.clear();
    for (Attribute* a : type->computedInArrays) m_replay.push_back({a, -1, true});
    for (Connection* c : incoming) {
        const AttrEntry* e = entry(c->dstAttr);
        if (!e) continue;
        if (!e->plain()) {
            m_replay.push_back({c->dstAttr, c->dstIndex, false});
            continue;
        }
        std::fill(now.begin() + e->state, now.begin() + e->state + e->stateCount, 1);
        for (Attribute* p = c->dstAttr->parent; p; p = p->parent)
            if (const AttrEntry* pe = entry(p); pe && (pe->flags & AttrEntry::kValue))
                now[pe->state] = 1;
    }
    // Attributes that join or leave the reset keep their clean state.
    for (size_t i = 0; i < now.size(); ++i) {
        uint32_t& s = m_stamps[i];
        // At epoch 7 a volatile stamp of 7 is clean and becomes kSteady, while a 6 has expired and
        // becomes 0. In the other direction a clean steady state becomes 7, so it stays clean
        // until the epoch next moves.
        if (m_volatile[i] && !now[i]) s = s >= epoch ? kSteady : 0;
        if (!m_volatile[i] && now[i]) s = s == 0 ? 0 : epoch;
    }
    m_volatile = std::move(now);
    refreshRoots();
    ++m_layoutVersion;
}

// Brings the epoch back to 1 without changing what is clean. At epoch 900 a stamp of 900 becomes 1
// and one of 899 becomes 0, while kSteady is kept. The root stamps must be written out and zeroed
// first, as an old one of 5 would otherwise pass for clean at epoch 1.
void NodeImpl::rebaseEpoch() {
    materializeRoots();
    for (uint32_t& s : m_stamps)
        if (s != kSteady) s = s >= epoch ? 1 : 0;
    epoch = 1;
}

void NodeImpl::setSampleEpochForTest(uint32_t value) {
    materializeRoots();
    for (size_t i = 0; i < m_stamps.size(); ++i)
        if (m_volatile[i]) m_stamps[i] = m_stamps[i] >= epoch ? value : 0;
    epoch = value;
}

void NodeImpl::replayReset() {
    for (const Reset& r : m_replay) {
        if (r.whole)
            setBit(r.attr, -1, true);
        else
            markDirty(r.attr, r.element);
    }
}

// --- evaluation -------------------------------------------------------------

namespace {

// A negative index stands for the whole array and matches any element: -1 and 4 match, 2 and 4 do
// not.
bool elementMatches(int a, int b) {
    return a < 0 || b < 0 || a == b;
}

/// Whether a change of one attribute's value changes the other's: the same
/// attribute, or one above the other.
bool related(const Attribute* x, const Attribute* y) {
    if (x == y) return true;
    if (x->storageRoot == y->storageRoot) return x->containsInRoot(y) || y->containsInRoot(x);
    return x->isDescendantOf(y) || y->isDescendantOf(x);
}

}  // namespace

// Brings in the values of the connections that touch the attribute, above or below it as well as
// on it. The result says whether there was such a connection, not whether something was copied, so
// a connection that is already clean still keeps evaluateConnected from calling compute.
bool NodeImpl::pull(Attribute* a, int element) {
    bool pulled = false;
    for (Connection* c : incoming) {
        Attribute* d = c->dstAttr;
        if (!related(d, a)) continue;
        // Element indices matter only inside the same array.
        if (d->storageRoot == a->storageRoot && d->storageRoot->isArray() &&
            !elementMatches(element, c->dstIndex))
            continue;
        pulled = true;
        if (!isDirty(d, c->dstIndex)) continue;
        NodeImpl* src = c->src;
        src->evaluate(c->srcAttr, c->srcIndex);
        // Evaluating the source may have made or removed elements: look where
        // the values are only when a layout moved.
        if (c->fromVersion != src->layoutVersion() || c->toVersion != m_layoutVersion) {
            c->from = src->valuePtr(c->srcAttr, c->srcIndex, false);
            c->to = valuePtr(d, c->dstIndex, true);
            c->fromVersion = src->layoutVersion();
            // Read after valuePtr, which may have created the destination element and raised the
            // version; a number taken earlier would force a new lookup next time.
            c->toVersion = m_layoutVersion;
        }
        if (c->from && c->to) c->copy.copy(c->from, c->to);
        markClean(d, c->dstIndex);
    }
    return pulled;
}

namespace {

/// The plug-in's compute; nothing it throws leaves here.
ZStatus callCompute(ZPxNode* user, const ZPlug& plug, ZDataBlock& block, const NodeImpl& node,
                    const Attribute* a) {
    try {
        return user ? user->compute(plug, block) : ZStatus(ZS::kUnknownParameter);
    } catch (...) {
        return ZStatus(ZS::kFailure,
                       "compute of '" + node.name + "." + a->path() + "' threw an exception");
    }
}

}  // namespace

// Runs compute for one plug and keeps it on the m_computing stack meanwhile. A nested request for
// the same attribute and element returns success without calling the plug-in, which ends the
// recursion; a different element of the same array is a different entry and does run.
ZStatus NodeImpl::runCompute(Attribute* a, int element) {
    // Reading a plug whose compute is running gets the stored value.
    bool running = false;
    for (const Active& act : m_computing)
        running = running || (act.attr == a && act.element == element);
    if (!running) m_computing.push_back({a, element});
    // The plug refers to the node and the attribute without holding them: the
    // node is held here and the attribute by its type.
    const Ref<NodeImpl> keep(refCount() ? this : nullptr);
    ZDataBlock block = ApiAccess::dataBlock(this);
    ZStatus status =
        running ? ZStatus(ZS::kSuccess)
                : callCompute(user, ApiAccess::borrowedPlug(this, a, element), block, *this, a);
    if (running) return status;
    m_computing.pop_back();
    ++computeCount;
    // Compute is expected to clean the plug it was asked for. One that reports success without
    // doing so leaves the plug dirty, which is counted and warned about here rather than
    // corrected.
    if (status == ZS::kSuccess && isDirty(a, element)) {
        diagnostics().count("computeLeftDirty");
        diagnostics().warn("compute of '" + name + "." + a->path() +
                           "' succeeded without cleaning the plug");
    }
    return status;
}

// A connection takes precedence over compute. The mark after pull is needed because pull cleans
// only the connected destinations, which may be just a child of the attribute asked for.
ZStatus NodeImpl::evaluateConnected(Attribute* a, int element) {
    if (!incoming.empty() && pull(a, element)) {
        markClean(a, element);
        return ZS::kSuccess;
    }
    if (a->computed && a->ownerType == type) return runCompute(a, element);
    markClean(a, element);
    return ZS::kSuccess;
}

ZStatus NodeImpl::evaluateArray(Attribute* array) {
    if (!isDirty(array, -1)) return ZS::kSuccess;
    // The result is not used, unlike in evaluateConnected: a computed array still runs its compute
    // after the connected elements have been brought in.
    pull(array, -1);
    if (array->computed && array->ownerType == type) {
        ZStatus s = runCompute(array, -1);
        return s;
    }
    markClean(array, -1);
    return ZS::kSuccess;
}

// --- propagation ------------------------------------------------------------

namespace {

uint32_t g_epoch = 0;

bool contains(const std::vector<Attribute*>& list, const Attribute* a) {
    return std::find(list.begin(), list.end(), a) != list.end();
}

void propagateFrom(NodeImpl* node, Attribute* a, int element, uint32_t epoch) {
    const int idx = node->attrIndex(a);
    if (idx < 0) return;
    auto& visits = node->visits();
    if (visits[static_cast<size_t>(idx)] == epoch) return;
    visits[static_cast<size_t>(idx)] = epoch;

    const bool onType = a->ownerType == node->type;
    static const NodeType::Closure kEmpty;
    const NodeType::Closure& cl = onType ? node->type->closure(a) : kEmpty;
    // Targets are marked in all their elements, since the closure lists attributes without element
    // indices. A dynamic attribute has an empty closure and so reaches other nodes only through
    // connections or the extension.
    for (Attribute* t : cl.targets) node->markDirty(t, -1);
    // What depends on the change through the module that keeps the extension
    // (world-space values below a transform), as if connected.
    if (node->extension) {
        std::vector<std::pair<NodeImpl*, Attribute*>> more;
        node->extension->dependents(*node, a, more);
        for (auto& [n, t] : more) {
            n->markDirty(t, -1);
            propagateFrom(n, t, -1, epoch);
        }
    }

    for (size_t i = 0; i < node->outgoing.size(); ++i) {
        Connection* c = node->outgoing[i];
        // A connection leaving a target is followed whatever its element. One leaving the changed
        // attribute or a relative of it must also match the element: a change of element 2 does
        // not follow a connection from element 4.
        bool follow = contains(cl.targets, c->srcAttr);
        if (!follow) {
            const bool relatedToA = onType ? contains(cl.related, c->srcAttr)
                                           : (c->srcAttr == a || a->isDescendantOf(c->srcAttr) ||
                                              c->srcAttr->isDescendantOf(a));
            follow = relatedToA && elementMatches(element, c->srcIndex);
        }
        if (!follow) continue;
        c->dst->markDirty(c->dstAttr, c->dstIndex);
        propagateFrom(c->dst, c->dstAttr, c->dstIndex, epoch);
    }
}

}  // namespace

void propagateChange(NodeImpl* node, Attribute* a, int element) {
    // Zero is skipped when the counter wraps, because visit marks start at 0 and an attribute not
    // yet reached would look visited.
    if (++g_epoch == 0) ++g_epoch;
    propagateFrom(node, a, element, g_epoch);
}

}  // namespace zinnor
