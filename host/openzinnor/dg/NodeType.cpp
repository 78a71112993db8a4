/*
 * Collects the attributes of a node type and the dependencies declared between them, then turns
 * both into tables that nodes use for storage, clean stamps and dirtying. Attributes come in
 * through addAttribute, and addAffects accepts a pair only once both ends are on the type.
 * finalize then lays out the storage roots, builds the entry table and works out what each change
 * dirties; after that addAttribute refuses. An attribute's index ties these together: it is its
 * position in `attributes`, `table` and `m_closures` alike.
 */
#include "dg/NodeType.h"

#include "base/Diagnostics.h"

#include <algorithm>

namespace zinnor {

NodeType::NodeType(std::string n, unsigned i, ZCreatorFunction c, ZInitializeFunction init, int k)
    : name(std::move(n)), id(i), creator(c), initialize(init), kind(k) {}

// Attributes can outlive the type through other references, so those still pointing here are
// detached.
NodeType::~NodeType() {
    for (auto& a : attributes) {
        if (a->ownerType == this) {
            a->ownerType = nullptr;
            a->index = -1;
            a->syncOwner();
        }
    }
}

Attribute* NodeType::findAttribute(const std::string& n) const {
    auto it = m_byLong.find(n);
    if (it != m_byLong.end()) return it->second;
    it = m_byShort.find(n);
    return it == m_byShort.end() ? nullptr : it->second;
}

// Registers one attribute without its children. Every check comes before the first change, so a
// refusal leaves both the type and the attribute as they were.
ZStatus NodeType::addOne(Attribute* a) {
    if (a->ownerType == this) return ZS::kSuccess;  // already on the type: harmless
    if (a->ownerType || a->dynamic) {
        return ZStatus(ZS::kFailure,
                       "attribute '" + a->longName + "' already belongs to another node type");
    }
    auto clash = [&](const std::map<std::string, Attribute*>& names,
                     const std::string& n) -> Attribute* {
        auto it = names.find(n);
        return it == names.end() ? nullptr : it->second;
    };
    // A long name may repeat neither a long nor a short name: findAttribute tries long names
    // first, so a new long name equal to an existing short one would hide that attribute.
    Attribute* other = clash(m_byLong, a->longName);
    if (!other) other = clash(m_byShort, a->longName);
    if (other) {
        std::string msg = "attribute '" + a->longName + "' added twice to type '" + name + "'";
        diagnostics().error(msg);
        return ZStatus(ZS::kFailure, msg);
    }
    if (!a->shortName.empty()) {
        Attribute* s = clash(m_byShort, a->shortName);
        if (!s) s = clash(m_byLong, a->shortName);
        if (s) {
            // A repeated short name is accepted: the long name stays unique, and
            // lookups by that short name find the attribute added first.
            diagnostics().warn("short name '" + a->shortName + "' of attribute '" + a->longName +
                               "' is already used by '" + s->longName + "' on type '" + name + "'");
        }
    }
    a->ownerType = this;
    a->syncOwner();
    // Taken before the append, so the index equals the position the attribute is about to get.
    a->index = static_cast<int>(attributes.size());
    attributes.emplace_back(a);
    // The parent is not on the type yet, so the top of its tree is held until finalize has had the
    // chance to add it.
    if (a->parent && a->parent->ownerType != this) m_heldParents.emplace_back(a->top());
    m_byLong[a->longName] = a;
    if (!a->shortName.empty() && !m_byShort.count(a->shortName)) m_byShort[a->shortName] = a;
    return ZS::kSuccess;
}

// Adds depth first. A refused compound brings no children, but a refused child does not stop its
// siblings; the last failure is what the caller gets.
ZStatus NodeType::addAttribute(Attribute* a) {
    if (finalized) return ZStatus(ZS::kFailure, "type '" + name + "' is already initialised");
    ZStatus status = addOne(a);
    if (!status) return status;
    // A compound brings its children.
    for (auto& c : a->children) {
        if (c->ownerType == this) continue;
        ZStatus s = addAttribute(c.get());
        if (!s) status = s;
    }
    return status;
}

ZStatus NodeType::addAffects(Attribute* from, Attribute* to) {
    if (!from || !to) return ZStatus(ZS::kInvalidParameter, "attributeAffects: null attribute");
    for (Attribute* a : {from, to}) {
        if (a->ownerType != this) {
            std::string msg = "attributeAffects: attribute '" + a->longName +
                              "' is not an attribute of type '" + name + "'";
            diagnostics().error(msg);
            return ZStatus(ZS::kFailure, msg);
        }
    }
    affectsPairs.emplace_back(from, to);
    // A repeated declaration adds no second edge, so the closure walk in finalize follows each
    // dependency once.
    if (std::find(from->affects.begin(), from->affects.end(), to) == from->affects.end())
        from->affects.push_back(to);
    return ZS::kSuccess;
}

// Appends the attribute, its ancestors and all its descendants, but not its siblings. For a
// compound P with children X and Y, X gives X, P while P gives P, Y, X. `out` is not cleared
// first.
void relatedAttributes(Attribute* a, std::vector<Attribute*>& out) {
    out.push_back(a);
    for (Attribute* p = a->parent; p; p = p->parent) out.push_back(p);
    std::vector<Attribute*> stack;
    for (auto& c : a->children) stack.push_back(c.get());
    while (!stack.empty()) {
        Attribute* c = stack.back();
        stack.pop_back();
        out.push_back(c);
        for (auto& cc : c->children) stack.push_back(cc.get());
    }
}

namespace {

// With `type` set, entries are made for that type's attributes; with it null, for the dynamic
// attributes of `node`. `indexBase` is subtracted from an attribute's index to find its row.
struct EntryContext {
    const NodeType* type;
    const NodeImpl* node;
    int indexBase;
    uint8_t extraFlags;
    std::vector<AttrEntry>& table;
};

// Fills the entries of one storage root's tree. Array children are skipped here because their
// elements are stored apart; they get entries when listed as roots themselves.
void entriesOf(Attribute* root, Attribute* a, uint32_t slot, uint32_t base, EntryContext& cx) {
    for (auto& c : a->children)
        if (!c->isArray()) entriesOf(root, c.get(), slot, base, cx);
    // A child another type took is laid out here but answers there.
    const bool mine = cx.type ? a->ownerType == cx.type : a->dynamicNode == cx.node;
    // A skipped attribute keeps its default entry with a null `attr`, which NodeImpl::entry
    // reports as not on the node.
    if (!mine || a->index < cx.indexBase ||
        static_cast<size_t>(a->index - cx.indexBase) >= cx.table.size())
        return;
    AttrEntry& e = cx.table[static_cast<size_t>(a->index - cx.indexBase)];
    e.attr = a;
    e.offset = a->offset;
    e.slot = slot;
    e.reader = a->reader;
    e.flags = cx.extraFlags;
    if (root->isArray()) {
        e.flags |= AttrEntry::kInArray;
        if (a == root) e.flags |= AttrEntry::kArray;
    } else {
        e.flags |= AttrEntry::kValue;
        if (a == root) e.flags |= AttrEntry::kTop;
        // Stamps of a root are consecutive, and `root` is the stamp of its top. If the first root
        // has four attributes and starts at 0, the second starts at 4, and its attribute with
        // subIndex 2 gets state 6 and root 4.
        e.state = base + static_cast<uint32_t>(a->subIndex);
        e.stateCount = static_cast<uint32_t>(a->subtreeSize);
        e.root = base;
    }
    if (a->arrayBelow) e.flags |= AttrEntry::kArrayBelow;
    if (a->kind == AttrKind::Typed) e.flags |= AttrEntry::kTyped;
    if (a->computed) e.flags |= AttrEntry::kComputed;
}

}  // namespace

uint32_t buildEntries(const std::vector<Attribute*>& roots, uint32_t firstSlot, uint32_t firstState,
                      const NodeType* type, const NodeImpl* node, int indexBase, uint8_t extraFlags,
                      std::vector<AttrEntry>& table) {
    EntryContext cx{type, node, indexBase, extraFlags, table};
    uint32_t next = firstState;
    for (size_t i = 0; i < roots.size(); ++i) {
        Attribute* r = roots[i];
        entriesOf(r, r, firstSlot + static_cast<uint32_t>(i), next, cx);
        // An array root uses up a slot but no stamps, since its clean state is kept per element.
        if (!r->isArray()) next += static_cast<uint32_t>(r->subtreeSize);
    }
    return next;
}

void NodeType::finalize() {
    if (finalized) return;
    // Children whose compound was never added bring it along, so that every
    // value has a place in storage.
    for (size_t i = 0; i < attributes.size(); ++i) {
        Attribute* a = attributes[i].get();
        if (a->parent && a->parent->ownerType != this) {
            diagnostics().warn("attribute '" + a->longName + "' of type '" + name +
                               "' was added without its parent '" + a->parent->longName +
                               "'; adding the parent");
            addAttribute(a->top());
        }
    }
    m_heldParents.clear();
    // Set only now, since addAttribute would refuse the missing parents above.
    finalized = true;
    for (auto& a : attributes)
        if (!a->parent) a->layoutAsRoot();
    roots.clear();
    for (auto& a : attributes)
        if (a->storageRoot == a.get()) {
            // Slots follow the order of `roots`, matching the numbers buildEntries gives when
            // started at slot 0.
            a->slot = static_cast<int>(roots.size());
            roots.push_back(a.get());
        }

    // Which attributes are computed: affects targets, and what lies above or below one.
    for (auto& [from, to] : affectsPairs) {
        std::vector<Attribute*> rel;
        relatedAttributes(to, rel);
        for (Attribute* r : rel) r->computed = true;
    }
    computedAttrs.clear();
    for (auto& a : attributes)
        if (a->computed) computedAttrs.push_back(a.get());

    table.assign(attributes.size(), AttrEntry());
    stateCount = buildEntries(roots, 0, 0, this, nullptr, 0, 0, table);
    computedStates.assign(stateCount, 0);
    computedInArrays.clear();
    // Computed values outside arrays are marked by stamp; those inside arrays have none and are
    // listed by attribute instead.
    for (const AttrEntry& e : table) {
        if (!e.attr || !attributeOf(e)->computed) continue;
        if (e.flags & AttrEntry::kInArray)
            computedInArrays.push_back(attributeOf(e));
        else
            computedStates[e.state] = 1;
    }

    // Dirty closures: from the changed attribute and its relatives, follow the
    // declared dependencies; every target and its relatives is dirtied and counts
    // as changed in turn.
    m_closures.assign(attributes.size(), Closure());
    for (auto& ap : attributes) {
        Attribute* a = ap.get();
        Closure& c = m_closures[a->index];
        relatedAttributes(a, c.related);
        // `seen` admits each attribute to the work list once, so circular dependencies still end.
        // `isTarget` is separate because a starting relative can also be a target: if X affects
        // its sibling Y under P, the closure of X has P both as related and, through Y, as a
        // target.
        std::vector<char> seen(attributes.size(), 0);
        std::vector<Attribute*> work(c.related.begin(), c.related.end());
        for (Attribute* w : work) seen[w->index] = 1;
        std::vector<char> isTarget(attributes.size(), 0);
        while (!work.empty()) {
            Attribute* w = work.back();
            work.pop_back();
            for (Attribute* t : w->affects) {
                std::vector<Attribute*> rel;
                relatedAttributes(t, rel);
                for (Attribute* r : rel) {
                    // The index of a relative that is not on this type does not refer to these
                    // vectors.
                    if (r->ownerType != this) continue;
                    if (!isTarget[r->index]) {
                        isTarget[r->index] = 1;
                        c.targets.push_back(r);
                    }
                    if (!seen[r->index]) {
                        seen[r->index] = 1;
                        work.push_back(r);
                    }
                }
            }
        }
    }
}

}  // namespace zinnor
