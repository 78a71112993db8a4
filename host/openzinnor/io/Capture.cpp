/*
 * Walks a graph and hands it to a sink as a stream of statements. captureScene makes one pass
 * after another over the same node list, so names are handed out before the statements that refer
 * to them. The first pass only gathers plug-in needs into Requirements, which are emitted before
 * the first node. In the value pass ValueWalker takes one block of stored bytes at a time and
 * decides whether to write it as one statement, leaf by leaf or not at all. A false from the sink
 * ends the walk at once and becomes the result.
 */
#include "io/Capture.h"

#include "dag/Dag.h"
#include "dag/ShadingAssignments.h"
#include "dg/Graph.h"
#include "plugin/DataValues.h"
#include "plugin/Registry.h"

#include <cstring>

namespace zinnor::io {

namespace {

// Kinds whose stored bytes are one number that readNumber can take with the type from storageType.
bool numberLike(const Attribute* a) {
    return a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum || a->kind == AttrKind::Unit;
}

// An enum is read as a short and a unit as a double whatever numericType says. A wrong type here
// would make readNumber misread the leaf's bytes.
ZFnNumericData::Type storageType(const Attribute* a) {
    if (a->kind == AttrKind::Enum) return ZFnNumericData::kShort;
    if (a->kind == AttrKind::Unit) return ZFnNumericData::kDouble;
    return a->numericType;
}

// Unit kind 2 goes out as an angle, so its number is known to be in radians; the other unit kinds
// are plain doubles. Types that are neither float nor double, an enum's short included, count as
// integers.
NumberKind numberKind(const Attribute* a) {
    if (a->kind == AttrKind::Unit) return a->unitKind == 2 ? NumberKind::Angle : NumberKind::Double;
    switch (storageType(a)) {
        case ZFnNumericData::kFloat:
            return NumberKind::Float;
        case ZFnNumericData::kDouble:
            return NumberKind::Double;
        default:
            return NumberKind::Integer;
    }
}

/// Whether the attribute and every compound above it are storable.
bool storable(const Attribute* a) {
    for (; a; a = a->parent)
        if (!a->flag(kStorable)) return false;
    return true;
}

/// Whether a connection drives (node, attribute, element) or a compound above it.
bool driven(const NodeImpl* node, const Attribute* a, int element) {
    for (const Connection* c : node->incoming) {
        // A connection into a compound also drives the attributes below it, but one into a child
        // does not make the compound driven.
        if (!(c->dstAttr == a || a->isDescendantOf(c->dstAttr))) continue;
        // Elements are told apart only when both sides name one in the same storage: a connection
        // to element 2 leaves element 3 undriven, while a negative index on either side matches
        // any element.
        if (element >= 0 && c->dstIndex >= 0 && c->dstAttr->storageRoot == a->storageRoot &&
            c->dstIndex != element)
            continue;
        return true;
    }
    return false;
}

/// The plug's name without the node: "lightDataArray[2].lightDirection".
std::string plugPath(NodeImpl* node, Attribute* a, int element) {
    // The prefix is cut by length: for a node "light1" of 6 characters, substr(7) turns
    // "light1.translate" into "translate".
    return plugName(PlugRef{node, a, element}).substr(node->name.size() + 1);
}

/// The plug-ins a scene needs, in the order first met, with the data types it
/// uses from each.
class Requirements {
  public:
    explicit Requirements(const Registry& r) : m_registry(r) {}
    // A node type makes its plug-in necessary for opening the scene, so dataOnly is cleared even
    // on an entry that a data type made earlier, and nothing sets it back.
    void node(const NodeType* type) {
        if (type->owner.plugin)
            entry(type->owner.plugin->name, type->owner.version).dataOnly = false;
    }
    // A type the registry does not know falls back on the note for its id, so its plug-in can
    // still be named. With neither, nothing is recorded.
    void dataType(unsigned id) {
        if (const DataTypeEntry* d = m_registry.dataType(id)) {
            if (d->owner.plugin) add(d->owner.plugin->name, d->owner.version, d->name, id);
        } else if (const DataTypeNote* n = dataTypeNote(id)) {
            if (!n->plugin.empty()) add(n->plugin, n->version, n->name, id);
        }
    }
    // Raw data that names its plug-in is taken at its word, since its type may not be registered;
    // other data is looked up by type id.
    void value(const PluginData& d) {
        if (!d.isRaw() || d.pluginName.empty())
            dataType(d.typeId);
        else
            add(d.pluginName, d.pluginVersion, d.typeName, d.typeId);
    }
    // A Requirement has room for one data type, so a plug-in with two types gives two calls that
    // repeat its name, version and dataOnly, and one without types gives a single call.
    bool emit(SceneSink& sink) const {
        for (const Entry& e : m_entries) {
            Requirement r{e.name, e.version, e.dataOnly, "", 0};
            if (e.types.empty() && !sink.require(r, Location{})) return false;
            for (const auto& t : e.types) {
                r.dataType = t.first;
                r.dataTypeId = t.second;
                if (!sink.require(r, Location{})) return false;
            }
        }
        return true;
    }

  private:
    struct Entry {
        std::string name, version;
        bool dataOnly = true;
        std::vector<std::pair<std::string, unsigned>> types;
    };
    // The first version met for a name stays. The returned reference points into m_entries and is
    // good only until the next new entry.
    Entry& entry(const std::string& name, const std::string& version) {
        for (Entry& e : m_entries)
            if (e.name == name) return e;
        m_entries.push_back({name, version, true, {}});
        return m_entries.back();
    }
    void add(const std::string& plugin, const std::string& version, const std::string& type,
             unsigned id) {
        Entry& e = entry(plugin, version);
        for (const auto& t : e.types)
            if (t.second == id) return;
        e.types.emplace_back(type, id);
    }
    const Registry& m_registry;
    std::vector<Entry> m_entries;
};

// Fills in what describeAttribute leaves out: the type's name, from the registry or else the note,
// through all children. It stays empty when neither knows the id.
void nameDataTypes(AttrDecl& d, const Registry& registry) {
    if (d.kind == AttrKind::Typed && d.dataKind == DataKind::Plugin) {
        if (const DataTypeEntry* t = registry.dataType(d.dataTypeId))
            d.dataTypeName = t->name;
        else if (const DataTypeNote* n = dataTypeNote(d.dataTypeId))
            d.dataTypeName = n->name;
    }
    for (AttrDecl& c : d.children) nameDataTypes(c, registry);
}

// A dynamic attribute may declare a plug-in type while holding no value, so declarations count as
// needs as well as stored data.
void declaredDataTypes(const Attribute* a, Requirements& req) {
    if (a->kind == AttrKind::Typed && a->dataKind == DataKind::Plugin) req.dataType(a->dataTypeId);
    for (const auto& c : a->children) declaredDataTypes(c.get(), req);
}

/// The storage roots of a node, the type's first.
std::vector<Attribute*> storageRoots(const NodeImpl* node) {
    std::vector<Attribute*> out;
    // Children share the block of their storage root, so keeping only the roots meets each block
    // once.
    for (Attribute* a : node->allAttributes())
        if (a->storageRoot == a) out.push_back(a);
    return out;
}

class ValueWalker {
  public:
    ValueWalker(SceneSink& sink) : m_sink(sink) {}

    /// One value (a root's value or one array element): `bytes` holds it, laid
    /// out as the root's default bytes are. Non-array values are written only
    /// where they differ from the defaults.
    bool unit(NodeImpl* node, Attribute* root, int element, const unsigned char* bytes) {
        const bool isElement = element >= 0;
        // True here means "carry on", not that a value was written.
        if (driven(node, root, element)) return true;
        bool whole = true;
        // An element starts out as differing, so it is not dropped for equalling the default.
        bool differs = isElement;
        for (const Leaf& leaf : root->leaves) {
            const Attribute* a = leaf.attribute;
            if (!numberLike(a) || !storable(a) || a->computed || a->kind == AttrKind::Message)
                whole = false;
            if (!isElement && !sameAsDefault(root, leaf, bytes)) differs = true;
        }
        if (!differs) return true;
        // All leaves go out in one statement, in leaf order, even if only one differs: 0 5 0 is
        // written as three numbers. An element without leaves would otherwise give a statement
        // with no numbers.
        if (whole && !root->leaves.empty()) {
            SceneValue v;
            for (const Leaf& leaf : root->leaves) {
                v.numbers.push_back(readNumber(bytes + leaf.offset, storageType(leaf.attribute)));
                v.numberKinds.push_back(numberKind(leaf.attribute));
            }
            return m_sink.value(node->name, plugPath(node, root, element), v, Location{});
        }
        for (const Leaf& leaf : root->leaves) {
            Attribute* a = leaf.attribute;
            if (!storable(a) || a->computed || a->kind == AttrKind::Message) continue;
            if (!isElement && sameAsDefault(root, leaf, bytes)) continue;
            // The check at the top looked at the root; here a connection to this leaf, or to a
            // compound between it and the root, leaves out this leaf alone.
            if (a != root && driven(node, a, element)) continue;
            SceneValue v;
            const unsigned char* p = bytes + leaf.offset;
            if (numberLike(a)) {
                v.numbers.push_back(readNumber(p, storageType(a)));
                v.numberKinds.push_back(numberKind(a));
            } else if (a->kind == AttrKind::Matrix) {
                v.kind = SceneValue::Kind::Matrix;
                v.floatMatrix = a->matrixType == 0;
                // The 16 numbers lie row by row, so number 6 goes to row 1, column 2. They are 4
                // or 8 bytes wide by precision, and memcpy reads them without assuming alignment.
                for (size_t i = 0; i < 16; ++i) {
                    double d;
                    if (v.floatMatrix) {
                        float f;
                        std::memcpy(&f, p + 4 * i, 4);
                        d = f;
                    } else {
                        std::memcpy(&d, p + 8 * i, 8);
                    }
                    v.matrix.matrix[i / 4][i % 4] = d;
                }
            } else if (a->kind == AttrKind::Typed) {
                DataObject* d = storedData(p);
                if (!d) continue;
                v.kind = SceneValue::Kind::Data;
                // Refers to the object held in the slot, not to a copy, so a sink must only read
                // it.
                v.data = Ref<DataObject>(d);
            } else {
                continue;
            }
            if (!m_sink.value(node->name, plugPath(node, a, element), v, Location{})) return false;
        }
        return true;
    }

  private:
    // Data objects are compared by identity, not content: an equal string in another object counts
    // as different, and null counts as default because there is nothing to write. Other leaves are
    // compared byte by byte, so -0.0 differs from 0.0.
    static bool sameAsDefault(const Attribute* root, const Leaf& leaf, const unsigned char* bytes) {
        const Attribute* a = leaf.attribute;
        const unsigned char* d = root->defaults.data() + leaf.offset;
        const unsigned char* p = bytes + leaf.offset;
        if (a->kind == AttrKind::Typed) return storedData(p) == storedData(d) || !storedData(p);
        return std::memcmp(p, d, a->size) == 0;
    }

    SceneSink& m_sink;
};

}  // namespace

bool captureScene(const Graph& graph, const ShadingAssignments& shading, const Registry& registry,
                  SceneSink& sink) {
    const auto& nodes = graph.nodes();

    // Needs are gathered from the whole scene before any is emitted, because the last node may
    // still turn a data-only plug-in into a required one.
    Requirements req(registry);
    for (const auto& n : nodes) {
        req.node(n->type);
        for (const auto& a : n->dynamicAttributes()) declaredDataTypes(a.get(), req);
        for (Attribute* root : storageRoots(n.get())) {
            if (root->dataOffsets.empty()) continue;
            const Slot* slot = n->slotFor(root);
            if (!slot) continue;
            auto look = [&](const std::vector<unsigned char>& bytes) {
                for (uint32_t off : root->dataOffsets) {
                    DataObject* d = bytes.empty() ? nullptr : storedData(bytes.data() + off);
                    if (d && d->kind == DataKind::Plugin) req.value(*static_cast<PluginData*>(d));
                }
            };
            // Array values sit in the elements and plain ones in the slot's own bytes. Looking at
            // both avoids asking which kind the root is, and empty bytes are passed over.
            look(slot->data);
            for (const Element& e : slot->elements) look(e.data);
        }
    }
    if (!req.emit(sink)) return false;

    for (const auto& n : nodes)
        if (!sink.node(n->type->name, n->name, Location{})) return false;

    // First parents in each parent's order of children, then the further
    // parents of each instanced node in its instance order.
    for (const auto& n : nodes)
        for (NodeImpl* child : dag::childrenOf(n.get()))
            if (dag::parentOf(child) == n.get() &&
                !sink.parent(child->name, n->name, false, Location{}))
                return false;
    for (const auto& n : nodes) {
        const std::vector<NodeImpl*> parents = dag::parentsOf(n.get());
        // Parent 0 is the first parent, already written by the loop above, so further parents
        // start at 1.
        for (size_t i = 1; i < parents.size(); ++i)
            if (!sink.parent(n->name, parents[i]->name, true, Location{})) return false;
    }

    for (const auto& n : nodes) {
        for (const auto& a : n->dynamicAttributes()) {
            AttrDecl d = describeAttribute(*a);
            nameDataTypes(d, registry);
            if (!sink.attribute(n->name, d, Location{})) return false;
        }
    }

    ValueWalker values(sink);
    for (const auto& n : nodes) {
        NodeImpl* node = n.get();
        for (Attribute* root : storageRoots(node)) {
            if (!storable(root) || root->computed || root->size == 0) continue;
            const Slot* slot = node->slotFor(root);
            if (!slot) continue;
            if (root->isArray()) {
                // Elements are named by their own index, not their position, so a sparse array
                // with elements 0 and 5 keeps its gap.
                for (const Element& e : slot->elements)
                    if (!values.unit(node, root, static_cast<int>(e.index), e.data.data()))
                        return false;
            } else if (!slot->data.empty()) {
                // The index -1 marks a value that is not an array element, which lets unit() leave
                // out defaults.
                if (!values.unit(node, root, -1, slot->data.data())) return false;
            }
        }
    }

    for (const auto& n : nodes) {
        // Only incoming lists are walked; taking the sources' side as well would hand out
        // connections twice.
        for (const Connection* c : n->incoming) {
            if (!sink.connection(plugName(PlugRef{c->src, c->srcAttr, c->srcIndex}),
                                 plugName(PlugRef{c->dst, c->dstAttr, c->dstIndex}), Location{}))
                return false;
        }
    }

    for (const auto& n : nodes)
        if (NodeImpl* group = shading.groupOf(n.get()))
            if (!sink.shading(n->name, group->name, Location{})) return false;
    return true;
}

}  // namespace zinnor::io
