#include "api/TypeTable.h"

#include "api/DagSupport.h"
#include "base/Object.h"
#include "dg/Attribute.h"
#include "dg/Node.h"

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

/// A function set and the kind its constructor takes. The node sets whose
/// shapes a transform stands for (camera, light, surface) attach through it;
/// ZFnTransform takes transforms only.
struct FunctionSet {
    const char* name;
    ZFn::Type kind;
};

constexpr FunctionSet kNodeSets[] = {
    {"ZFnDependencyNode", ZFn::kDependencyNode},
    {"ZFnDagNode", ZFn::kDagNode},
    {"ZFnTransform", ZFn::kTransform},
    {"ZFnCamera", ZFn::kCamera},
    {"ZFnLight", ZFn::kLight},
    {"ZFnNurbsSurface", ZFn::kNurbsSurface},
};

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
        for (const FunctionSet& f : kNodeSets) {
            const bool takes = f.kind == ZFn::kTransform ? dag::isTransform(n) : n->hasFn(f.kind);
            if (takes) out.emplace_back(f.name);
        }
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
        return out;
    }
    if (object.apiType() == ZFn::kPlugin) out.emplace_back("ZFnPlugin");
    return out;
}

}  // namespace zinnor::api
