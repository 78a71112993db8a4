/*
 * Creates shapes under transforms of their own and moves mesh and NURBS surface geometry in and
 * out of shape nodes. Setters store a new data object on the input attribute and propagate the
 * change; getters evaluate the output attribute first, then return a pointer into its stored data
 * rather than a copy.
 */
#include "dag/Shapes.h"

#include "dag/Dag.h"
#include "dg/Data.h"
#include "geometry/GeometryData.h"
#include "plugin/Registry.h"

#include <cctype>

namespace zinnor {

namespace dag {

// On failure `transform` and `shape` are left as the caller passed them.
ZStatus createShape(const Registry& registry, Graph& graph, const std::string& shapeType,
                    const std::string& name, const std::string& base, NodeImpl*& transform,
                    NodeImpl*& shape) {
    NodeType* tt = registry.nodeType("transform");
    NodeType* st = registry.nodeType(shapeType);
    if (!tt || !st) return ZStatus(ZS::kFailure, "unknown shape type '" + shapeType + "'");
    const std::string tname = graph.uniqueName(name.empty() ? base + "1" : name);
    Ref<NodeImpl> t, s;
    ZStatus status = graph.create(tt, tname, t);
    if (!status) return status;
    // Trailing digits move behind "Shape": "ball12" gives "ballShape12", and an empty name with
    // base "ball" gives "ball1" and "ballShape1", before uniqueName has its say.
    std::string stem = tname;
    std::string digits;
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) {
        digits.insert(digits.begin(), stem.back());
        stem.pop_back();
    }
    status = graph.create(st, graph.uniqueName(stem + "Shape" + digits), s);
    if (!status) {
        // The transform is already in the graph here, so it is taken out again rather than left
        // without a shape.
        graph.destroy(t.get());
        return status;
    }
    setParent(s.get(), t.get());
    transform = t.get();
    shape = s.get();
    return ZS::kSuccess;
}

}  // namespace dag

const MeshGeometry* meshGeometry(NodeImpl* meshShape) {
    Attribute* out = meshShape->findAttribute("outMesh");
    if (!out) return nullptr;
    meshShape->evaluate(out, -1);
    const unsigned char* p = meshShape->valuePtr(out, -1, false);
    auto* data = p ? dynamic_cast<MeshData*>(storedData(p)) : nullptr;
    return data ? &data->geometry : nullptr;
}

ZStatus setMeshGeometry(NodeImpl* meshShape, MeshGeometry geometry) {
    std::string error;
    // Checked before the node is touched, so a rejected mesh leaves the present geometry in place.
    if (!geometry.validate(error)) return ZStatus(ZS::kInvalidParameter, "bad mesh: " + error);
    Attribute* in = meshShape->findAttribute("inMesh");
    if (!in) return ZStatus(ZS::kInvalidParameter, "'" + meshShape->name + "' is not a mesh");
    auto* data = new MeshData;
    data->geometry = std::move(geometry);
    storeData(meshShape->valuePtr(in, -1, true), data);
    propagateChange(meshShape, in, -1);
    return ZS::kSuccess;
}

const NurbsSurface* nurbsSurfaceGeometry(NodeImpl* surfaceShape) {
    // The type has to be checked as well as the attribute, since NURBS curve shapes also have a
    // "local".
    if (surfaceShape->type->apiType != ZFn::kNurbsSurface) return nullptr;
    Attribute* out = surfaceShape->findAttribute("local");
    if (!out) return nullptr;
    surfaceShape->evaluate(out, -1);
    const unsigned char* p = surfaceShape->valuePtr(out, -1, false);
    auto* data = p ? dynamic_cast<NurbsSurfaceData*>(storedData(p)) : nullptr;
    // Null also when the data object is there but holds no surface.
    return data && data->surface ? &*data->surface : nullptr;
}

ZStatus setNurbsSurfaceGeometry(NodeImpl* surfaceShape, NurbsSurface surface) {
    Attribute* in = surfaceShape->findAttribute("create");
    if (surfaceShape->type->apiType != ZFn::kNurbsSurface || !in)
        return ZStatus(ZS::kInvalidParameter,
                       "'" + surfaceShape->name + "' is not a NURBS surface shape");
    auto* data = new NurbsSurfaceData;
    data->surface = std::move(surface);
    storeData(surfaceShape->valuePtr(in, -1, true), data);
    propagateChange(surfaceShape, in, -1);
    return ZS::kSuccess;
}

}  // namespace zinnor
