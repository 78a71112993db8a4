#include "dg/Node.h"

#include "base/Diagnostics.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <cstring>

namespace zinnor {

NodeImpl::NodeImpl(NodeType* t, std::string n)
    : ObjectImpl(Category::Node), type(t), name(std::move(n)) {}

NodeImpl::~NodeImpl() {
    destroy();
}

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

void NodeExtension::dependents(const NodeImpl&, const Attribute*,
                               std::vector<std::pair<NodeImpl*, Attribute*>>&) const {}

NodeImpl* nodeFromObject(const ZObject& object) {
    auto* n = objectAs<NodeImpl>(object);
    return (n && n->alive()) ? n : nullptr;
}

void NodeImpl::initSlot(Slot& slot, Attribute* root) {
    slot.root = root;
    slot.elements.clear();
    if (root->isArray()) {
        slot.data.clear();
    } else {
        slot.data = root->defaults;
        retainData(root, slot.data.data());
    }
}

void NodeImpl::releaseSlot(Slot& slot) {
    if (!slot.root) return;
    if (!slot.data.empty()) releaseData(slot.root, slot.data.data());
    for (Element& e : slot.elements) releaseData(slot.root, e.data.data());
    slot.elements.clear();
    slot.data.clear();
}

void NodeImpl::resizeState() {
    const size_t n = type->attributes.size() + m_dynamicAll.size();
    m_dirty.resize(n, 0);
    m_visit.resize(n, 0);
}

ZStatus NodeImpl::construct() {
    type->finalize();
    m_slots.resize(type->roots.size());
    for (size_t i = 0; i < type->roots.size(); ++i) initSlot(m_slots[i], type->roots[i]);
    resizeState();
    // Every computed output starts dirty.
    for (Attribute* a : type->computedAttrs) setBit(a, -1, true);
    m_computing.reserve(8);
    if (type->creator) {
        void* made = nullptr;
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

void NodeImpl::destroy() {
    for (Connection* c : incoming) delete c;
    incoming.clear();
    outgoing.clear();
    if (user) {
        ZPxNode* u = user;
        user = nullptr;
        delete u;
    }
    for (Slot& s : m_slots) releaseSlot(s);
    m_slots.clear();
    m_dynamic.clear();
    m_dynamicAll.clear();
    m_dynamicRoots.clear();
    m_alive = false;
}

// --- attributes -------------------------------------------------------------

Attribute* NodeImpl::findAttribute(const std::string& n) const {
    if (Attribute* a = type->findAttribute(n)) return a;
    for (Attribute* a : m_dynamicAll)
        if (a->longName == n) return a;
    for (Attribute* a : m_dynamicAll)
        if (a->shortName == n) return a;
    return nullptr;
}

std::vector<Attribute*> NodeImpl::allAttributes() const {
    std::vector<Attribute*> out;
    for (auto& a : type->attributes) out.push_back(a.get());
    out.insert(out.end(), m_dynamicAll.begin(), m_dynamicAll.end());
    return out;
}

bool NodeImpl::ownsDynamic(const Attribute* a) const {
    return std::find(m_dynamicAll.begin(), m_dynamicAll.end(), a) != m_dynamicAll.end();
}

int NodeImpl::dynamicIndex(const Attribute* a) const {
    for (size_t i = 0; i < m_dynamicAll.size(); ++i)
        if (m_dynamicAll[i] == a) return static_cast<int>(type->attributes.size() + i);
    return -1;
}

ZStatus NodeImpl::addDynamic(Attribute* a) {
    if (!a) return ZStatus(ZS::kInvalidParameter, "addAttribute: null attribute");
    if (a->parent)
        return ZStatus(ZS::kFailure, "attribute '" + a->longName + "' is a child; add its parent");
    if (a->ownerType)
        return ZStatus(ZS::kFailure, "attribute '" + a->longName + "' belongs to node type '" +
                                         a->ownerType->name + "'");
    std::vector<Attribute*> tree;
    relatedAttributes(a, tree);
    for (Attribute* t : tree) {
        for (const std::string& n : {t->longName, t->shortName}) {
            if (n.empty()) continue;
            if (findAttribute(n))
                return ZStatus(ZS::kFailure,
                               "node '" + name + "' already has an attribute named '" + n + "'");
        }
        if (owns(t))
            return ZStatus(ZS::kFailure,
                           "attribute '" + t->longName + "' is already on node '" + name + "'");
    }
    a->dynamic = true;
    a->layoutAsRoot();
    m_dynamic.emplace_back(a);
    for (Attribute* t : tree) {
        m_dynamicAll.push_back(t);
        if (t->storageRoot == t) {
            m_dynamicRoots.push_back(t);
            m_slots.emplace_back();
            initSlot(m_slots.back(), t);
        }
    }
    resizeState();
    return ZS::kSuccess;
}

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
    for (size_t i = incoming.size(); i-- > 0;) {
        Connection* c = incoming[i];
        if (inTree(c->dstAttr)) {
            auto& out = c->src->outgoing;
            out.erase(std::remove(out.begin(), out.end(), c), out.end());
            incoming.erase(incoming.begin() + i);
            delete c;
        }
    }
    for (size_t i = outgoing.size(); i-- > 0;) {
        Connection* c = outgoing[i];
        if (inTree(c->srcAttr)) {
            auto& in = c->dst->incoming;
            in.erase(std::remove(in.begin(), in.end(), c), in.end());
            outgoing.erase(outgoing.begin() + i);
            delete c;
        }
    }
    // Drop the slots and the state of the tree; indices after it shift down.
    for (size_t r = 0; r < m_dynamicRoots.size();) {
        if (inTree(m_dynamicRoots[r])) {
            Slot& s = m_slots[type->roots.size() + r];
            releaseSlot(s);
            m_slots.erase(m_slots.begin() + static_cast<long>(type->roots.size() + r));
            m_dynamicRoots.erase(m_dynamicRoots.begin() + static_cast<long>(r));
        } else {
            ++r;
        }
    }
    std::vector<uint8_t> dirty(m_dirty.begin(),
                               m_dirty.begin() + static_cast<long>(type->attributes.size()));
    std::vector<Attribute*> kept;
    for (size_t i = 0; i < m_dynamicAll.size(); ++i) {
        if (inTree(m_dynamicAll[i])) continue;
        kept.push_back(m_dynamicAll[i]);
        dirty.push_back(m_dirty[type->attributes.size() + i]);
    }
    m_dynamicAll = kept;
    m_dirty = dirty;
    m_visit.assign(m_dirty.size(), 0);
    a->dynamic = false;
    m_dynamic.erase(it);
    return ZS::kSuccess;
}

// --- storage ----------------------------------------------------------------

Slot* NodeImpl::dynamicSlotFor(const Attribute* a) {
    const Attribute* root = a->storageRoot;
    if (!root) return nullptr;
    for (size_t i = 0; i < m_dynamicRoots.size(); ++i)
        if (m_dynamicRoots[i] == root) return &m_slots[type->roots.size() + i];
    return nullptr;
}

Element* NodeImpl::findElement(Slot& slot, uint32_t index) {
    auto it = std::lower_bound(slot.elements.begin(), slot.elements.end(), index,
                               [](const Element& e, uint32_t i) { return e.index < i; });
    return (it != slot.elements.end() && it->index == index) ? &*it : nullptr;
}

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
    return *slot.elements.insert(it, std::move(e));
}

unsigned char* NodeImpl::valuePtr(Attribute* a, int element, bool create) {
    Slot* slot = slotFor(a);
    if (!slot) return nullptr;
    if (!slot->root->isArray()) return slot->data.data() + a->offset;
    if (element < 0) {
        // A child of an array without an element: the first element stands in.
        if (slot->elements.empty()) return nullptr;
        return slot->elements.front().data.data() + a->offset;
    }
    Element* e = findElement(*slot, static_cast<uint32_t>(element));
    if (!e) {
        if (!create) return nullptr;
        e = &ensureElement(*slot, static_cast<uint32_t>(element));
    }
    return e->data.data() + a->offset;
}

bool NodeImpl::removeElement(Attribute* array, uint32_t index) {
    Slot* slot = slotFor(array);
    if (!slot || !slot->root->isArray()) return false;
    auto it = std::find_if(slot->elements.begin(), slot->elements.end(),
                           [&](const Element& e) { return e.index == index; });
    if (it == slot->elements.end()) return false;
    for (size_t i = incoming.size(); i-- > 0;) {
        Connection* c = incoming[i];
        if (c->dstAttr->storageRoot == slot->root && c->dstIndex == static_cast<int>(index)) {
            auto& out = c->src->outgoing;
            out.erase(std::remove(out.begin(), out.end(), c), out.end());
            incoming.erase(incoming.begin() + static_cast<long>(i));
            delete c;
        }
    }
    for (size_t i = outgoing.size(); i-- > 0;) {
        Connection* c = outgoing[i];
        if (c->srcAttr->storageRoot == slot->root && c->srcIndex == static_cast<int>(index)) {
            auto& in = c->dst->incoming;
            in.erase(std::remove(in.begin(), in.end(), c), in.end());
            outgoing.erase(outgoing.begin() + static_cast<long>(i));
            delete c;
        }
    }
    releaseData(slot->root, it->data.data());
    slot->elements.erase(it);
    return true;
}

void NodeImpl::truncateElements(Attribute* array, uint32_t count) {
    Slot* slot = slotFor(array);
    if (!slot || !slot->root->isArray()) return;
    while (!slot->elements.empty() && slot->elements.back().index >= count)
        removeElement(array, slot->elements.back().index);
}

// --- clean state ------------------------------------------------------------

void NodeImpl::setBitSlow(const Attribute* a, int element, bool dirty) {
    const int idx = attrIndex(a);
    if (idx < 0) return;
    const Attribute* root = a->storageRoot;
    if (root && root->isArray()) {
        Slot* slot = slotFor(a);
        if (slot) {
            if (element >= 0) {
                if (Element* e = findElement(*slot, static_cast<uint32_t>(element)))
                    e->dirty[static_cast<size_t>(a->subIndex)] = dirty;
            } else {
                for (Element& e : slot->elements) e.dirty[static_cast<size_t>(a->subIndex)] = dirty;
            }
        }
        // The array as a whole is dirty when any element is.
        if (dirty || element < 0) m_dirty[static_cast<size_t>(idx)] = dirty;
        return;
    }
    m_dirty[static_cast<size_t>(idx)] = dirty;
}

bool NodeImpl::isDirtySlow(const Attribute* a, int element) const {
    const int idx = attrIndex(a);
    if (idx < 0) return false;
    const Attribute* root = a->storageRoot;
    if (root && root->isArray()) {
        const Slot* slot = slotFor(a);
        if (!slot) return false;
        if (element >= 0) {
            auto* self = const_cast<NodeImpl*>(this);
            if (Element* e =
                    self->findElement(*const_cast<Slot*>(slot), static_cast<uint32_t>(element)))
                return e->dirty[static_cast<size_t>(a->subIndex)] != 0;
            // An element a dirty computed array does not have yet may be made by
            // its compute (an array built whole, for example): it waits for it.
            return root->computed && root->ownerType == type &&
                   m_dirty[static_cast<size_t>(attrIndex(root))] != 0;
        }
        if (a == root) return m_dirty[static_cast<size_t>(idx)] != 0;
        for (const Element& e : slot->elements)
            if (e.dirty[static_cast<size_t>(a->subIndex)]) return true;
        return false;
    }
    return m_dirty[static_cast<size_t>(idx)] != 0;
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

void NodeImpl::markClean(Attribute* a, int element) {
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
        if (!any) m_dirty[static_cast<size_t>(attrIndex(root))] = 0;
    }
}

void NodeImpl::markAllDirty() {
    for (Attribute* a : type->computedAttrs) setBit(a, -1, true);
    for (Connection* c : incoming) markDirty(c->dstAttr, c->dstIndex);
}

// --- evaluation -------------------------------------------------------------

namespace {
bool elementMatches(int a, int b) {
    return a < 0 || b < 0 || a == b;
}
}  // namespace

bool NodeImpl::pull(Attribute* a, int element) {
    bool pulled = false;
    for (Connection* c : incoming) {
        Attribute* d = c->dstAttr;
        if (!(d == a || a->isDescendantOf(d) || d->isDescendantOf(a))) continue;
        // Element indices matter only inside the same array.
        if (d->storageRoot == a->storageRoot && d->storageRoot->isArray() &&
            !elementMatches(element, c->dstIndex))
            continue;
        pulled = true;
        if (!isDirty(d, c->dstIndex)) continue;
        NodeImpl* src = c->src;
        src->evaluate(c->srcAttr, c->srcIndex);
        unsigned char* from = src->valuePtr(c->srcAttr, c->srcIndex, false);
        unsigned char* to = valuePtr(d, c->dstIndex, true);
        if (from && to) copyByPosition(c->srcAttr, from, d, to);
        markClean(d, c->dstIndex);
    }
    return pulled;
}

ZStatus NodeImpl::runCompute(Attribute* a, int element) {
    for (const Active& act : m_computing)
        if (act.attr == a && act.element == element)
            return ZS::kSuccess;  // already running: use the stored value
    m_computing.push_back({a, element});
    ZPlug plug = ApiAccess::plug(handleOf(this), handleOf(a), element);
    ZDataBlock block = ApiAccess::dataBlock(this);
    ZStatus status;
    try {
        status = user ? user->compute(plug, block) : ZStatus(ZS::kUnknownParameter);
    } catch (...) {
        status =
            ZStatus(ZS::kFailure, "compute of '" + name + "." + a->path() + "' threw an exception");
    }
    m_computing.pop_back();
    ++computeCount;
    if (status == ZS::kSuccess && isDirty(a, element)) {
        diagnostics().count("computeLeftDirty");
        diagnostics().warn("compute of '" + name + "." + a->path() +
                           "' succeeded without cleaning the plug");
    }
    return status;
}

ZStatus NodeImpl::evaluateDirty(Attribute* a, int element) {
    if (pull(a, element)) {
        markClean(a, element);
        return ZS::kSuccess;
    }
    if (a->computed && a->ownerType == type) return runCompute(a, element);
    markClean(a, element);
    return ZS::kSuccess;
}

ZStatus NodeImpl::evaluateArray(Attribute* array) {
    if (!isDirty(array, -1)) return ZS::kSuccess;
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
    if (++g_epoch == 0) ++g_epoch;
    propagateFrom(node, a, element, g_epoch);
}

}  // namespace zinnor
