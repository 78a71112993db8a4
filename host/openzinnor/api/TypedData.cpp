// Typed data shared by the SDK classes: kind checks, copy-on-write, and the
// geometry behind a handle.
#include "api/TypedData.h"

#include "HostState.h"
#include "dag/Dag.h"
#include "dag/Shapes.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"
#include "plugin/Registry.h"

#include <cctype>

namespace zinnor::api {

// DataKind::None reads as "any" because an attribute of that kind accepts all data. The type id
// matters only for plug-in data.
std::string dataKindName(DataKind kind, unsigned pluginTypeId) {
    if (kind == DataKind::None) return "any";
    if (kind == DataKind::Plugin) return "plug-in type " + hexId(pluginTypeId);
    return dataKindWord(kind);
}

std::string describeData(const DataObject* data) {
    if (!data) return "no data";
    if (auto* p = dynamic_cast<const PluginData*>(data))
        return "data of " + dataKindName(DataKind::Plugin, p->typeId);
    return dataKindName(data->kind) + " data";
}

bool dataFits(const Attribute* a, const DataObject* data, std::string& why) {
    if (!data || a->dataKind == DataKind::None) return true;
    // Equal kinds settle it except for plug-in data, where two different plug-in types share one
    // kind and the ids have to be compared as well. The text in why is written only on a refusal.
    bool fits = data->kind == a->dataKind;
    if (fits && a->dataKind == DataKind::Plugin) {
        auto* p = dynamic_cast<const PluginData*>(data);
        fits = p && p->typeId == a->dataTypeId;
    }
    if (!fits)
        why = "'" + a->longName + "' holds " + dataKindName(a->dataKind, a->dataTypeId) +
              " data, not " + describeData(data);
    return fits;
}

DataObject* ownData(unsigned char* p) {
    DataObject* d = storedData(p);
    // A count of 1 means the value at p is the sole holder, so the object can be edited in place.
    // With a second holder, such as a handle given out earlier, the count is 2 and the value gets
    // a clone.
    if (!d || d->refCount() <= 1) return d;
    Ref<DataObject> copy = d->clone();
    if (!copy) return d;
    storeData(p, copy.get());
    // The local reference ends with this call; from then on the clone lives through the value at
    // p, so the returned pointer must not outlive what is stored there.
    return copy.get();
}

// --- geometry behind a handle ---------------------------------------------------

namespace {

const char* kindText(DataKind kind) {
    switch (kind) {
        case DataKind::Mesh:
            return "a mesh";
        case DataKind::NurbsCurve:
            return "a NURBS curve";
        case DataKind::NurbsSurface:
            return "a NURBS surface";
        default:
            return "geometry";
    }
}

// kInvalid marks a data kind that has no shape; shapeFor relies on it to give up early.
ZFn::Type shapeKind(DataKind kind) {
    switch (kind) {
        case DataKind::Mesh:
            return ZFn::kMesh;
        case DataKind::NurbsCurve:
            return ZFn::kNurbsCurve;
        case DataKind::NurbsSurface:
            return ZFn::kNurbsSurface;
        default:
            return ZFn::kInvalid;
    }
}

const char* shapeNoun(DataKind kind) {
    switch (kind) {
        case DataKind::Mesh:
            return "mesh";
        case DataKind::NurbsCurve:
            return "curve";
        case DataKind::NurbsSurface:
            return "surface";
        default:
            return "geometry";
    }
}

// These strings are lookup keys for the node type registry in makeShapeFor, so they must match the
// registered type names. The words from shapeNoun go only into messages.
const char* shapeTypeName(DataKind kind) {
    switch (kind) {
        case DataKind::Mesh:
            return "mesh";
        case DataKind::NurbsCurve:
            return "nurbsCurve";
        case DataKind::NurbsSurface:
            return "nurbsSurface";
        default:
            return "";
    }
}

/// Whether a data object holds geometry (a made but unfilled one does not).
bool holdsGeometry(const DataObject* d) {
    switch (d->kind) {
        case DataKind::Mesh:
            return !static_cast<const MeshData*>(d)->empty;
        case DataKind::NurbsCurve:
            return static_cast<const NurbsCurveData*>(d)->curve.has_value();
        case DataKind::NurbsSurface:
            return static_cast<const NurbsSurfaceData*>(d)->surface.has_value();
        default:
            return true;
    }
}

// Compares the type's apiType exactly and does not ask hasFn. The node itself is preferred; under
// a transform the first living child of the kind wins, in child order, and deeper levels are not
// searched.
NodeImpl* shapeFor(NodeImpl* n, DataKind kind) {
    const ZFn::Type want = shapeKind(kind);
    if (!n || want == ZFn::kInvalid) return nullptr;
    if (n->type->apiType == want) return n;
    if (!dag::isTransform(n)) return nullptr;
    for (NodeImpl* c : dag::childrenOf(n))
        if (c->alive() && c->type->apiType == want) return c;
    return nullptr;
}

}  // namespace

const ShapeSlots* shapeSlots(DataKind kind) {
    // Function-local statics, so the returned pointers stay valid after the call and callers can
    // keep them without owning anything.
    static const ShapeSlots mesh{"inMesh", "outMesh"};
    static const ShapeSlots nurbs{"create", "local"};
    switch (kind) {
        case DataKind::Mesh:
            return &mesh;
        case DataKind::NurbsCurve:
        case DataKind::NurbsSurface:
            return &nurbs;
        default:
            return nullptr;
    }
}

ZMatrix Geometry::toSpace(ZSpace::Space space) const {
    // Only a shape has a place in the world; coordinates of a bare data object are returned
    // unchanged even when world space is asked for.
    if (shape && space == ZSpace::kWorld) return dag::worldMatrix(shape);
    return ZMatrix();
}

ZStatus resolveGeometry(const ZObject& object, DataKind kind, Geometry& out) {
    // Cleared first so that a failed call leaves neither data nor a shape from an earlier use of
    // out.
    out = Geometry();
    ObjectImpl* o = ApiAccess::impl(object);
    const std::string notIt = std::string("not ") + kindText(kind);
    if (!o) return ZStatus(ZS::kInvalidParameter, notIt + " (a null handle)");
    // A data object is answered directly, without any evaluation, and leaves out.shape null. That
    // null is how a caller tells it from geometry that belongs to a shape.
    if (auto* d = dynamic_cast<DataObject*>(o)) {
        if (d->kind != kind) return ZStatus(ZS::kInvalidParameter, notIt + ": " + describeData(d));
        if (!holdsGeometry(d))
            return ZStatus(ZS::kInvalidParameter,
                           "the " + dataKindName(kind) + " data holds no " + dataKindName(kind));
        out.data = d;
        return ZS::kSuccess;
    }
    NodeImpl* shape = shapeFor(nodeFromObject(object), kind);
    if (!shape) return ZStatus(ZS::kInvalidParameter, notIt);
    // shapeSlots returns null for kinds without geometry, but shapeFor has already returned null
    // for those, so the pointer can be used here without a test.
    Attribute* a = shape->findAttribute(shapeSlots(kind)->output);
    if (!a) return ZStatus(ZS::kInvalidParameter, notIt);
    // The output has to be evaluated before its bytes are read, or the pointer would lead to a
    // result from before the last change.
    shape->evaluate(a, -1);
    const unsigned char* p = shape->valuePtr(a, -1, false);
    DataObject* d = p ? storedData(p) : nullptr;
    // The handle was of the right sort but the shape has nothing to show at present, hence
    // kFailure here and kInvalidParameter for a wrong handle.
    if (!d || d->kind != kind || !holdsGeometry(d))
        return ZStatus(ZS::kFailure, "'" + shape->name + "' holds no " + shapeNoun(kind));
    // The reference keeps this result alive for the caller even if the shape later stores another
    // one. It is still the shape's own object, so edits belong on a copy that goes through
    // commitShapeGeometry.
    out.data = d;
    out.shape = shape;
    return ZS::kSuccess;
}

ZStatus commitShapeGeometry(NodeImpl* shape, DataKind kind, DataObject* data) {
    const ShapeSlots* slots = shapeSlots(kind);
    Attribute* in = slots ? shape->findAttribute(slots->input) : nullptr;
    if (!in) return ZStatus(ZS::kFailure, "'" + shape->name + "' keeps no geometry of its own");
    // A connected input takes its value from the source plug, so geometry stored here would not
    // last. The test comes before any write, and a refusal leaves the shape untouched.
    if (hostState().graph.incomingTo(PlugRef{shape, in, -1}))
        return ZStatus(ZS::kFailure, "'" + shape->name + "." + in->longName +
                                         "' is connected; its geometry comes from elsewhere");
    unsigned char* p = shape->valuePtr(in, -1, true);
    if (!p) return ZStatus(ZS::kFailure, "'" + shape->name + "' has no storage for geometry");
    storeData(p, data);
    // Runs after the store, so whatever reacts to the change finds the new geometry in place.
    propagateChange(shape, in, -1);
    return ZS::kSuccess;
}

ZStatus checkSpace(ZSpace::Space space) {
    if (space == ZSpace::kTransform || space == ZSpace::kObject || space == ZSpace::kWorld)
        return ZS::kSuccess;
    return ZStatus(ZS::kInvalidParameter, "space " + std::to_string(static_cast<int>(space)) +
                                              " is not a space (1 transform, 2 object, 4 world)");
}

ZStatus creationParent(const ZObject& parent, DataKind kind, DataObject*& data,
                       NodeImpl*& transform) {
    // On success at most one of the two outputs is set: data for a data parent, transform for a
    // transform. Both stay null for a null handle, which tells the caller to make a new transform
    // and shape.
    data = nullptr;
    transform = nullptr;
    ObjectImpl* o = ApiAccess::impl(parent);
    if (!o) return ZS::kSuccess;
    if (auto* d = dynamic_cast<DataObject*>(o)) {
        if (d->kind != kind)
            return ZStatus(ZS::kInvalidParameter, "the parent is " + describeData(d) + ", not " +
                                                      dataKindName(kind) + " data");
        data = d;
        return ZS::kSuccess;
    }
    NodeImpl* n = nodeFromObject(parent);
    // A shape node is refused as a parent, since only a transform can take the new shape under it.
    if (n && dag::isTransform(n)) {
        transform = n;
        return ZS::kSuccess;
    }
    return ZStatus(ZS::kInvalidParameter,
                   "the parent must be " + dataKindName(kind) + " data, a transform or null");
}

ZStatus makeShapeFor(DataKind kind, DataObject* data, NodeImpl* transform, const char* base,
                     ZObject& made) {
    HostState& h = hostState();
    NodeImpl* t = transform;
    NodeImpl* s = nullptr;
    // Without a given transform, createShape makes both nodes and fills t and s. Otherwise only
    // the shape is made, and it is parented by hand below.
    if (!t) {
        ZStatus st = dag::createShape(h.registry, h.graph, shapeTypeName(kind), "", base, t, s);
        if (!st) return st;
    } else {
        NodeType* type = h.registry.nodeType(shapeTypeName(kind));
        if (!type) return ZStatus(ZS::kFailure, "no shape type for " + dataKindName(kind));
        std::string stem = t->name, digits;
        // Moves trailing digits behind the word Shape: "arm12" splits into "arm" and "12" and
        // gives "armShape12", while "arm" gives "armShape". Inserting at the front keeps the
        // digits in order. The cast is needed because isdigit is undefined for negative char
        // values.
        while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) {
            digits.insert(digits.begin(), stem.back());
            stem.pop_back();
        }
        Ref<NodeImpl> node;
        ZStatus st = h.graph.create(type, h.graph.uniqueName(stem + "Shape" + digits), node);
        if (!st) return st;
        s = node.get();
        dag::setParent(s, t);
    }
    ZStatus st = commitShapeGeometry(s, kind, data);
    if (!st) return st;
    // Tests the transform parameter and not t, because t is set in both cases by now.
    made = handleOf(transform ? s : t);
    return ZS::kSuccess;
}

}  // namespace zinnor::api
