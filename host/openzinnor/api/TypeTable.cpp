#include "api/TypeTable.h"

#include "api/DagSupport.h"
#include "api/TypedData.h"
#include "base/Object.h"
#include "dg/Attribute.h"
#include "dg/Data.h"
#include "dg/Node.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"

namespace zinnor::api {

namespace {

struct Kind {
    ZFn::Type code;
    const char* name;
};

// One line per code of ZFn, in its order.
constexpr Kind kKinds[] = {
    {ZFn::kInvalid, "kInvalid"},
    {ZFn::kBase, "kBase"},
    {ZFn::kNamedObject, "kNamedObject"},
    {ZFn::kDependencyNode, "kDependencyNode"},
    {ZFn::kDagNode, "kDagNode"},
    {ZFn::kTransform, "kTransform"},
    {ZFn::kWorld, "kWorld"},
    {ZFn::kCamera, "kCamera"},
    {ZFn::kDeformableGeometry, "kDeformableGeometry"},
    {ZFn::kNurbsCurve, "kNurbsCurve"},
    {ZFn::kNurbsSurface, "kNurbsSurface"},
    {ZFn::kNurbsSurfaceGeom, "kNurbsSurfaceGeom"},
    {ZFn::kMesh, "kMesh"},
    {ZFn::kLight, "kLight"},
    {ZFn::kDirectionalLight, "kDirectionalLight"},
    {ZFn::kPointLight, "kPointLight"},
    {ZFn::kAmbientLight, "kAmbientLight"},
    {ZFn::kLocator, "kLocator"},
    {ZFn::kPluginLocatorNode, "kPluginLocatorNode"},
    {ZFn::kLattice, "kLattice"},
    {ZFn::kJoint, "kJoint"},
    {ZFn::kIkEffector, "kIkEffector"},
    {ZFn::kIkHandle, "kIkHandle"},
    {ZFn::kLatticeDeformer, "kLatticeDeformer"},
    {ZFn::kShadingEngine, "kShadingEngine"},
    {ZFn::kLambert, "kLambert"},
    {ZFn::kFileTexture, "kFileTexture"},
    {ZFn::kComponent, "kComponent"},
    {ZFn::kCurveCVComponent, "kCurveCVComponent"},
    {ZFn::kSurfaceCVComponent, "kSurfaceCVComponent"},
    {ZFn::kMeshEdgeComponent, "kMeshEdgeComponent"},
    {ZFn::kMeshPolygonComponent, "kMeshPolygonComponent"},
    {ZFn::kMeshVertComponent, "kMeshVertComponent"},
    {ZFn::kPluginDependNode, "kPluginDependNode"},
    {ZFn::kTime, "kTime"},
    {ZFn::kAnimCurve, "kAnimCurve"},
    {ZFn::kMotionPath, "kMotionPath"},
    {ZFn::kAttribute, "kAttribute"},
    {ZFn::kNumericAttribute, "kNumericAttribute"},
    {ZFn::kCompoundAttribute, "kCompoundAttribute"},
    {ZFn::kLightDataAttribute, "kLightDataAttribute"},
    {ZFn::kMatrixAttribute, "kMatrixAttribute"},
    {ZFn::kTypedAttribute, "kTypedAttribute"},
    {ZFn::kEnumAttribute, "kEnumAttribute"},
    {ZFn::kUnitAttribute, "kUnitAttribute"},
    {ZFn::kMessageAttribute, "kMessageAttribute"},
    {ZFn::kPlugin, "kPlugin"},
    {ZFn::kData, "kData"},
    {ZFn::kPluginData, "kPluginData"},
    {ZFn::kMeshData, "kMeshData"},
    {ZFn::kNurbsCurveData, "kNurbsCurveData"},
    {ZFn::kNurbsSurfaceData, "kNurbsSurfaceData"},
    {ZFn::kLatticeData, "kLatticeData"},
    {ZFn::kPointArrayData, "kPointArrayData"},
    {ZFn::kMatrixData, "kMatrixData"},
    {ZFn::kStringData, "kStringData"},
    {ZFn::kNumericData, "kNumericData"},
};

/// A function set of nodes and what its constructor accepts.
struct NodeSet {
    const char* name;
    bool (*accepts)(NodeImpl* node, const ZObject& object);
};

/// What the geometry sets accept (a shape holding that geometry, or a
/// transform directly above one) is what ZFnMesh and ZFnNurbsCurve resolve.
bool holds(const ZObject& object, DataKind kind) {
    Geometry g;
    return static_cast<bool>(resolveGeometry(object, kind, g));
}

// From the most general. The node sets whose shapes a transform stands for
// (camera, light, surface) attach through it; ZFnTransform takes transforms
// only; ZFnNurbsSurface attaches to a surface shape that holds no surface yet.
constexpr NodeSet kNodeSets[] = {
    {"ZFnDependencyNode", [](NodeImpl*, const ZObject&) { return true; }},
    {"ZFnDagNode", [](NodeImpl* n, const ZObject&) { return n->hasFn(ZFn::kDagNode); }},
    {"ZFnTransform", [](NodeImpl* n, const ZObject&) { return dag::isTransform(n); }},
    {"ZFnCamera", [](NodeImpl* n, const ZObject&) { return n->hasFn(ZFn::kCamera); }},
    {"ZFnLight", [](NodeImpl* n, const ZObject&) { return n->hasFn(ZFn::kLight); }},
    {"ZFnMesh", [](NodeImpl*, const ZObject& o) { return holds(o, DataKind::Mesh); }},
    {"ZFnNurbsCurve", [](NodeImpl*, const ZObject& o) { return holds(o, DataKind::NurbsCurve); }},
    {"ZFnNurbsSurface", [](NodeImpl* n, const ZObject&) { return n->hasFn(ZFn::kNurbsSurface); }},
};

/// The sets of a data object, tested as their constructors test: its class's
/// data set (which takes an empty object too), then the geometry set when the
/// object holds geometry.
void dataSets(DataObject* d, const ZObject& object, std::vector<std::string>& out) {
    if (dynamic_cast<MeshData*>(d)) {
        out.emplace_back("ZFnMeshData");
        if (holds(object, DataKind::Mesh)) out.emplace_back("ZFnMesh");
    } else if (dynamic_cast<NurbsCurveData*>(d)) {
        out.emplace_back("ZFnNurbsCurveData");
        if (holds(object, DataKind::NurbsCurve)) out.emplace_back("ZFnNurbsCurve");
    } else if (dynamic_cast<NurbsSurfaceData*>(d)) {
        out.emplace_back("ZFnNurbsSurfaceData");
        if (holds(object, DataKind::NurbsSurface)) out.emplace_back("ZFnNurbsSurface");
    } else if (dynamic_cast<MatrixData*>(d)) {
        out.emplace_back("ZFnMatrixData");
    } else if (dynamic_cast<PointArrayData*>(d)) {
        out.emplace_back("ZFnPointArrayData");
    } else if (d->kind == DataKind::Plugin) {
        out.emplace_back("ZFnPluginData");  // a value of a loaded type or one kept raw
    }
    // Texts and lattices have no function set.
}

}  // namespace

const char* typeName(ZFn::Type code) {
    for (const Kind& k : kKinds)
        if (k.code == code) return k.name;
    return "kUnknown";
}

bool isKnownType(ZFn::Type code) {
    for (const Kind& k : kKinds)
        if (k.code == code) return true;
    return false;
}

std::vector<std::string> functionSetsOf(const ZObject& object) {
    std::vector<std::string> out;
    if (!object.isAlive()) return out;
    if (NodeImpl* n = objectAs<NodeImpl>(object)) {
        for (const NodeSet& f : kNodeSets)
            if (f.accepts(n, object)) out.emplace_back(f.name);
        return out;
    }
    if (const Attribute* a = objectAs<Attribute>(object)) {
        // As the attribute function sets' constructors take them.
        out.emplace_back("ZFnAttribute");
        if (a->kind == AttrKind::Numeric || (a->kind == AttrKind::Compound && !a->lightData))
            out.emplace_back("ZFnNumericAttribute");
        if (a->lightData) out.emplace_back("ZFnLightDataAttribute");
        if (a->kind == AttrKind::Matrix) out.emplace_back("ZFnMatrixAttribute");
        if (a->kind == AttrKind::Unit) out.emplace_back("ZFnUnitAttribute");
        if (a->kind == AttrKind::Typed) out.emplace_back("ZFnTypedAttribute");
        if (a->kind == AttrKind::Enum) out.emplace_back("ZFnEnumAttribute");
        return out;
    }
    if (DataObject* d = objectAs<DataObject>(object)) {
        dataSets(d, object, out);
        return out;
    }
    if (object.apiType() == ZFn::kPlugin) out.emplace_back("ZFnPlugin");
    return out;
}

}  // namespace zinnor::api
