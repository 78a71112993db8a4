/*
 * Builds a live node graph from the statements of a scene, one call per statement: required
 * plug-ins, nodes, parents, added attributes, values, connections and shading assignments.
 * Statements refer to nodes by name and look them up in the graph at once, so a node has to be
 * made before anything that mentions it. Likewise, what require() notes about a data type helps
 * only the values that come after it. A call returns false when it refuses its statement, while
 * problems that lose no data go to warnings and let the build carry on.
 */
#include "io/Builder.h"

#include "dag/Dag.h"
#include "dag/ShadingAssignments.h"
#include "dg/Graph.h"
#include "io/Text.h"
#include "plugin/DataValues.h"
#include "plugin/Loader.h"
#include "plugin/Registry.h"

#include <cstring>

namespace zinnor::io {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Tells which leaves value() may fill from a double. It has to pass before storageType() is used,
// because that function falls back on numericType for every kind it does not single out.
bool numberLike(const Attribute* a) {
    return a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum || a->kind == AttrKind::Unit;
}

ZFnNumericData::Type storageType(const Attribute* a) {
    if (a->kind == AttrKind::Enum) return ZFnNumericData::kShort;
    if (a->kind == AttrKind::Unit) return ZFnNumericData::kDouble;
    return a->numericType;
}

std::string plugText(const PlugRef& p) {
    return "'" + plugName(p) + "'";
}

}  // namespace

// The loader may be null; require() then still notes data types but accepts each plug-in without
// trying to load it.
SceneBuilder::SceneBuilder(Graph& graph, ShadingAssignments& shading, Registry& registry,
                           Loader* loader)
    : m_graph(graph), m_shading(shading), m_registry(registry), m_loader(loader) {}

// Leaves the message in error when the name is unknown, so callers just return false and must not
// overwrite it.
NodeImpl* SceneBuilder::find(const std::string& name) {
    NodeImpl* n = m_graph.find(name);
    if (!n) error = "no node named '" + name + "'";
    return n;
}

bool SceneBuilder::require(const Requirement& r, const Location&) {
    // What the file says of a data type is kept, so that values of it can be
    // written back with their type and plug-in while that plug-in is missing.
    if (isHostDataWord(r.dataType))
        return fail("a plug-in's data type cannot be called '" + r.dataType +
                    "', the name of the host's own kind of data");
    // Noted before the early returns below, so it happens with or without a loader. A type the
    // registry already knows needs no note, as storeDataValue() prefers the registry's entry.
    if (r.dataTypeId && !r.dataType.empty() && !m_registry.dataType(r.dataTypeId))
        noteDataType(r.dataTypeId, {r.dataType, r.plugin, r.version});
    if (!m_loader || m_loader->find(r.plugin)) return true;
    const std::string what = "plug-in '" + r.plugin + "'" +
                             (r.version.empty() ? std::string() : " (version " + r.version + ")");
    // A failed load is remembered by plug-in name. Two data-only requirements on the same missing
    // plug-in thus cause one load attempt and one warning, and a later requirement that is not
    // data-only fails with the stored reason.
    auto failed = m_unloadable.find(r.plugin);
    if (failed == m_unloadable.end()) {
        std::string loaded;
        ZStatus s = m_loader->load(r.plugin, loaded);
        if (s) return true;
        failed = m_unloadable.emplace(r.plugin, s.errorString().str()).first;
        if (r.dataOnly)
            warnings.push_back(
                "the scene's values of the data types of " + what +
                " are kept as they are, since it cannot be loaded: " + failed->second);
    }
    // A plug-in needed only for its data types may be absent, since values can be kept unread; any
    // other missing plug-in stops the build.
    if (r.dataOnly) return true;
    return fail("the scene needs " + what + ", which cannot be loaded: " + failed->second);
}

bool SceneBuilder::node(const std::string& typeName, const std::string& name, const Location&) {
    NodeType* type = m_registry.nodeType(typeName);
    if (!type) return fail("unknown node type '" + typeName + "'");
    // Tested before create(), so that a repeated name gets its own message instead of being taken
    // for an invalid one below.
    if (m_graph.find(name)) return fail("node name '" + name + "' is given twice");
    Ref<NodeImpl> made;
    ZStatus s = m_graph.create(type, name, made);
    if (!s) return fail("cannot make node '" + name + "': " + s.errorString().str());
    // create() can succeed and yet give the node another name. Later statements would not find it
    // under the name in the file, so the node is removed again before failing.
    if (made->name != name) {
        m_graph.destroy(made.get());
        return fail("'" + name + "' is not a valid node name");
    }
    return true;
}

bool SceneBuilder::parent(const std::string& childName, const std::string& parentName,
                          bool instance, const Location&) {
    NodeImpl* child = find(childName);
    // The parent is looked up only if the child was found, so error keeps the message about the
    // child and one null test covers both.
    NodeImpl* parent = child ? find(parentName) : nullptr;
    if (!parent) return false;
    // Only one statement without the instance flag may place a node. If a child is already under
    // A, a plain statement for B is refused, while an instance statement adds B as a further
    // parent.
    if (!instance && dag::parentOf(child))
        return fail("'" + childName + "' is given two first parents, '" +
                    dag::parentOf(child)->name + "' and '" + parentName + "'");
    ZStatus s = instance ? dag::addParent(child, parent) : dag::setParent(child, parent);
    if (!s) return fail(s.errorString().str());
    return true;
}

bool SceneBuilder::attribute(const std::string& nodeName, const AttrDecl& decl, const Location&) {
    NodeImpl* n = find(nodeName);
    if (!n) return false;
    if (decl.dataKind == DataKind::Plugin && isHostDataWord(decl.dataTypeName))
        return fail("attribute '" + decl.longName + "': a plug-in's data type cannot be called '" +
                    decl.dataTypeName + "', the name of the host's own kind of data");
    std::string why;
    Ref<Attribute> a = buildAttribute(decl, why);
    if (!a) return fail(why);
    ZStatus s = n->addDynamic(a.get());
    if (!s) return fail(s.errorString().str());
    return true;
}

bool SceneBuilder::value(const std::string& nodeName, const std::string& plug, const SceneValue& v,
                         const Location&) {
    NodeImpl* n = find(nodeName);
    if (!n) return false;
    std::string why;
    PlugRef p = resolveAttributePath(n, plug, why);
    if (!p.valid()) return fail(why);
    Attribute* a = p.attr;
    // A negative element means the path named no index. The first test covers the array itself,
    // the second a child whose storage lies within an array.
    if (a->isArray() && p.element < 0)
        return fail(plugText(p) + " is an array; a value goes to one of its elements");
    if (a->storageRoot && a->storageRoot->isArray() && p.element < 0)
        return fail(plugText(p) + " is inside an array; name the element");

    switch (v.kind) {
        case SceneValue::Kind::Numbers: {
            const auto& leaves = a->leaves;
            if (leaves.size() != v.numbers.size())
                return fail(plugText(p) + " (" + a->typeName() + ") takes " +
                            std::to_string(leaves.size()) + " value" +
                            (leaves.size() == 1 ? "" : "s") + ", the file gives " +
                            std::to_string(v.numbers.size()));
            // Every leaf is checked before the first write, so a refused value never leaves a
            // compound partly changed.
            for (const Leaf& leaf : leaves)
                if (!numberLike(leaf.attribute))
                    return fail(plugText(p) + " holds values that are not numbers");
            unsigned char* ptr = n->valuePtr(a, p.element, true);
            if (!ptr) return fail(plugText(p) + " has no storage");
            for (size_t i = 0; i < leaves.size(); ++i) {
                const Attribute* leaf = leaves[i].attribute;
                double d = v.numbers[i];
                // Only Unit leaves with unitKind 2 are converted, so 90 is stored as about 1.5708
                // there, while other leaves of the same value keep the number as given.
                if (v.degrees && leaf->kind == AttrKind::Unit && leaf->unitKind == 2)
                    d *= kRadiansPerDegree;
                writeNumber(ptr + leaves[i].offset, storageType(leaf), d);
            }
            break;
        }
        case SceneValue::Kind::Matrix: {
            // A Typed attribute holds a data object, not sixteen numbers in place, so the matrix
            // is wrapped and takes the same path as other data. An attribute of kind None accepts
            // it too.
            if (a->kind == AttrKind::Typed &&
                (a->dataKind == DataKind::Matrix || a->dataKind == DataKind::None)) {
                SceneValue data;
                auto* m = new MatrixData;
                m->value = v.matrix;
                data.kind = SceneValue::Kind::Data;
                data.data = Ref<DataObject>(m);
                if (!storeDataValue(n, p, data)) return false;
                break;
            }
            if (a->kind != AttrKind::Matrix) return fail(plugText(p) + " is not a matrix");
            unsigned char* ptr = n->valuePtr(a, p.element, true);
            if (!ptr) return fail(plugText(p) + " has no storage");
            // Elements are laid out row by row: i = 6 is row 1, column 2, and lands at byte 24 as
            // a float or byte 48 as a double. A matrixType of 0 selects float, which drops
            // precision.
            for (size_t i = 0; i < 16; ++i) {
                const double d = v.matrix.matrix[i / 4][i % 4];
                if (a->matrixType == 0) {
                    const float f = static_cast<float>(d);
                    std::memcpy(ptr + 4 * i, &f, 4);
                } else {
                    std::memcpy(ptr + 8 * i, &d, 8);
                }
            }
            break;
        }
        case SceneValue::Kind::Data:
            if (!storeDataValue(n, p, v)) return false;
            break;
    }
    // Runs once, after the whole value is written. storeDataValue() does not do this itself, so
    // its callers have to.
    propagateChange(n, a, p.element);
    return true;
}

// Checks a data object against the plug and stores it. For plug-in data it also completes the
// object in place, filling in its type id, names and version, so the object behind v changes
// although v is const.
bool SceneBuilder::storeDataValue(NodeImpl* n, const PlugRef& p, const SceneValue& v) {
    Attribute* a = p.attr;
    DataObject* d = v.data.get();
    if (!d) return fail(plugText(p) + ": no data");
    if (a->kind != AttrKind::Typed) return fail(plugText(p) + " does not hold data");
    if (d->kind == DataKind::Plugin) {
        auto* value = static_cast<PluginData*>(d);
        if (a->dataKind != DataKind::Plugin && a->dataKind != DataKind::None)
            return fail(plugText(p) + " holds " + a->typeName() + " data, not data of type '" +
                        value->typeName + "'");
        const DataTypeEntry* type = value->typeId ? m_registry.dataType(value->typeId)
                                                  : m_registry.dataType(value->typeName);
        // With no id in the value and no registered type of that name, the attribute's own id is
        // used. If that is zero as well, nothing identifies the type and the value is refused.
        if (!value->typeId) value->typeId = type ? type->id : a->dataTypeId;
        // A text value names its type only; one the plug gives an id to is that
        // id's type, so a name that differs is refused here as the binary form
        // (which has both) refuses it.
        if (!type && value->typeId) type = m_registry.dataType(value->typeId);
        if (!value->typeId) return fail("unknown data type '" + value->typeName + "'");
        // An attribute declared for one plug-in type takes only that id; one of kind None takes
        // any plug-in type.
        if (a->dataKind == DataKind::Plugin && value->typeId != a->dataTypeId)
            return fail(plugText(p) + " holds data of type " + hexId(a->dataTypeId) + ", not " +
                        hexId(value->typeId));
        if (type && type->name != value->typeName && !value->typeName.empty())
            return fail("data type " + hexId(type->id) + " is '" + type->name +
                        "' here, but the file names it '" + value->typeName + "'");
        // With the type registered, the value is read through its creator and then takes its names
        // and version from the registry, replacing those in the file.
        if (type) {
            std::string why;
            if (!value->resolve(type->creator, type->owner.plugin, why))
                return fail("the value of " + plugText(p) + " (data type '" + type->name +
                            "') cannot be read: " + why);
            value->typeName = type->name;
            value->pluginName = type->owner.plugin ? type->owner.plugin->name : std::string();
            value->pluginVersion = type->owner.version;
        } else {
            // The note from require() only fills gaps. The version is replaced together with the
            // plug-in name, so the two stay a pair.
            if (const DataTypeNote* note = dataTypeNote(value->typeId)) {
                if (value->typeName.empty()) value->typeName = note->name;
                if (value->pluginName.empty()) {
                    value->pluginName = note->plugin;
                    value->pluginVersion = note->version;
                }
            }
        }
        // insert() reports true only for a new name, so many values of one missing type give a
        // single warning. The name must be filled in from the note first, as it is the key.
        if (!type && m_missingTypes.insert(value->typeName).second) {
            warnings.push_back("data type '" + value->typeName + "' (" + hexId(value->typeId) +
                               ") is not loaded; its values are kept as they are");
        }
    } else if (a->dataKind != DataKind::None && a->dataKind != d->kind) {
        return fail(plugText(p) + " holds " + a->typeName() + " data, not this kind");
    }
    // Storage is fetched only after all checks, so a refused object leaves the old value in place.
    unsigned char* ptr = n->valuePtr(a, p.element, true);
    if (!ptr) return fail(plugText(p) + " has no storage");
    zinnor::storeData(ptr, d);
    return true;
}

bool SceneBuilder::connection(const std::string& source, const std::string& destination,
                              const Location&) {
    std::string why;
    // The source is resolved first, so if both paths are bad the message is about the source.
    // Whether the two plugs may be joined is left to connect().
    PlugRef src = resolvePlug(m_graph, source, why);
    if (!src.valid()) return fail(why);
    PlugRef dst = resolvePlug(m_graph, destination, why);
    if (!dst.valid()) return fail(why);
    ZStatus s = m_graph.connect(src, dst, false);
    if (!s) return fail(s.errorString().str());
    return true;
}

bool SceneBuilder::shading(const std::string& shapeName, const std::string& groupName,
                           const Location&) {
    NodeImpl* shape = find(shapeName);
    NodeImpl* group = shape ? find(groupName) : nullptr;
    if (!group) return false;
    // Both kinds are checked here because assign() is called without looking at any result.
    if (group->type->apiType != ZFn::kShadingEngine)
        return fail("'" + groupName + "' is not a shading group");
    if (!dag::isDag(shape)) return fail("'" + shapeName + "' is not a shape");
    m_shading.assign(shape, group);
    return true;
}

}  // namespace zinnor::io
