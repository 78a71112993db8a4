// ZFn: the host's object kind codes.
#pragma once

/// Kind codes of host objects, answered by ZObject::apiType and tested with
/// ZObject::hasFn. One table serves `apiType`, `hasFn` and the selection and
/// iteration filters. The numeric values are part of the API.
///
/// Kinds form a hierarchy: `hasFn(k)` is true for an object's own kind and every
/// kind above it (a NURBS surface answers kNurbsSurface and kNurbsSurfaceGeom,
/// every light answers kLight, every DAG node kDagNode and kDependencyNode).
namespace ZFn {
enum Type {
    kInvalid = 0,
    kBase = 1,
    kNamedObject = 2,
    kDependencyNode = 4,
    kDagNode = 107,
    kTransform = 106,
    kWorld = 110,
    kCamera = 241,
    kDeformableGeometry = 255,  ///< curves, surfaces, meshes, lattices (or a transform above one)
    kNurbsCurve = 257,
    kNurbsSurface = 283,
    kNurbsSurfaceGeom = 284,
    kMesh = 285,
    kLight = 291,
    kDirectionalLight = 292,
    kPointLight = 293,
    kAmbientLight = 294,
    kLocator = 300,
    kPluginLocatorNode = 301,
    kLattice = 302,
    kShadingEngine = 320,
    kLambert = 321,
    kFileTexture = 475,
    kComponent = 510,  ///< any item that carries a component
    kCurveCVComponent = 511,
    kSurfaceCVComponent = 517,
    kMeshEdgeComponent = 526,
    kMeshPolygonComponent = 527,
    kMeshVertComponent = 529,
    kPluginDependNode = 600,
    kTime = 601,
    kAttribute = 700,
    kNumericAttribute = 701,
    kCompoundAttribute = 702,
    kLightDataAttribute = 703,
    kMatrixAttribute = 704,
    kTypedAttribute = 705,
    kEnumAttribute = 706,
    kUnitAttribute = 707,
    kMessageAttribute = 708,
    kPlugin = 800,
    kData = 900,
    kPluginData = 901,
    kMeshData = 902,
    kNurbsCurveData = 903,
    kNurbsSurfaceData = 904,
    kLatticeData = 905,
    kPointArrayData = 906,
    kMatrixData = 907,
    kStringData = 908,
    kNumericData = 909
};
}  // namespace ZFn
