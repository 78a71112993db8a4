// ZFn: the host's object kind codes.
#pragma once

/// Kind codes of host objects, answered by ZObject::apiType and tested with
/// ZObject::hasFn. One table serves `apiType`, `hasFn` and the selection and
/// iteration filters. The numeric values are part of the API and never change;
/// ZObject::apiTypeStr gives each code's name as written here ("kTransform").
///
/// Kinds form a hierarchy: `hasFn(k)` is true for an object's own kind and every
/// kind above it (a NURBS surface answers kNurbsSurface and kNurbsSurfaceGeom,
/// every light answers kLight, every DAG node kDagNode and kDependencyNode).
/// A transform also answers the kinds of the shapes directly under it, so a
/// filter for meshes finds the transform above a mesh.
///
/// Some codes name kinds this version of the host does not make yet (several
/// attribute and data kinds); they are listed so that plug-ins can test for
/// them. Components (curve CVs, surface CVs, mesh vertices, edges, faces)
/// are selection items' component objects (see ZSelectionList).
namespace ZFn {
enum Type {
    /// No object: what a null handle answers.
    kInvalid = 0,
    /// Every object answers this.
    kBase = 1,
    /// Every node answers this (nodes have names).
    kNamedObject = 2,
    /// Every node answers this; also the kind of host nodes with no kind of their
    /// own (the "place2dTexture" and "lightList" nodes).
    kDependencyNode = 4,
    /// Every node of the scene hierarchy (transforms, shapes, plug-in locators)
    /// answers this.
    kDagNode = 107,
    /// A "transform" node. Code 106.
    kTransform = 106,
    /// The root of the scene hierarchy: the node "world" of type "world", the
    /// first node ZItDag visits (see ZDagPath).
    kWorld = 110,
    /// A "camera" shape. Code 241.
    kCamera = 241,
    /// Deformable geometry: curves, surfaces, meshes, lattices (or a transform
    /// above one). Code 255.
    kDeformableGeometry = 255,
    /// A NURBS curve shape. Code 257.
    kNurbsCurve = 257,
    /// A NURBS surface shape. Code 283.
    kNurbsSurface = 283,
    /// NURBS surface geometry, answered by every NURBS surface. Code 284.
    kNurbsSurfaceGeom = 284,
    /// A polygon "mesh" shape; it also answers kDeformableGeometry. Code 285.
    kMesh = 285,
    /// Every light answers this. Code 291.
    kLight = 291,
    /// A "directionalLight" shape.
    kDirectionalLight = 292,
    /// A "pointLight" shape.
    kPointLight = 293,
    /// An "ambientLight" shape.
    kAmbientLight = 294,
    /// Every locator answers this (plug-in locators included).
    kLocator = 300,
    /// A node of a plug-in type registered as ZPxNode::kLocatorNode.
    kPluginLocatorNode = 301,
    /// A "lattice" shape: a grid of control points (ZFnLattice). Also answers
    /// kDeformableGeometry.
    kLattice = 302,
    /// A "joint" of a skeleton: a transform (it also answers kTransform) whose
    /// rotation turns what lies below it (ZFnIkJoint).
    kJoint = 310,
    /// An "ikEffector": a transform at the end of an IK chain, the point the
    /// chain's solver moves toward its handle (ZFnIkEffector).
    kIkEffector = 311,
    /// An "ikHandle": a transform whose position is the goal of an IK chain
    /// (ZFnIkHandle).
    kIkHandle = 312,
    /// A "latticeDeformer": moves the geometry inside its base lattice with
    /// its deformed lattice (ZFnLatticeDeformer).
    kLatticeDeformer = 313,
    /// A shading group ("shadingEngine" node).
    kShadingEngine = 320,
    /// A Lambert material.
    kLambert = 321,
    /// A file texture node. Code 475.
    kFileTexture = 475,
    /// Any item that carries a component (a selection item). Code 510.
    kComponent = 510,
    /// Control vertices of a curve. Code 511.
    kCurveCVComponent = 511,
    /// Control vertices of a surface. Code 517.
    kSurfaceCVComponent = 517,
    /// Edges of a mesh. Code 526.
    kMeshEdgeComponent = 526,
    /// Faces of a mesh. Code 527.
    kMeshPolygonComponent = 527,
    /// Vertices of a mesh. Code 529.
    kMeshVertComponent = 529,
    /// A node of a plug-in type registered as ZPxNode::kDependNode,
    /// kDeformerNode or kIkSolverNode.
    kPluginDependNode = 600,
    /// The time node.
    kTime = 601,
    /// An animation curve ("animCurve" node, see ZFnAnimCurve).
    kAnimCurve = 602,
    /// A motion path ("motionPath" node, see ZFnMotionPath).
    kMotionPath = 603,
    /// Every attribute answers this.
    kAttribute = 700,
    /// A numeric attribute (ZFnNumericAttribute::create of one number); numeric
    /// compounds answer it too.
    kNumericAttribute = 701,
    /// A compound attribute (a numeric compound included).
    kCompoundAttribute = 702,
    /// A light-data compound (ZFnLightDataAttribute).
    kLightDataAttribute = 703,
    /// A matrix attribute (ZFnMatrixAttribute).
    kMatrixAttribute = 704,
    /// A typed attribute, holding a data object.
    kTypedAttribute = 705,
    /// An enumeration attribute.
    kEnumAttribute = 706,
    /// A unit attribute (ZFnUnitAttribute).
    kUnitAttribute = 707,
    /// A message attribute (no value; used only for connections).
    kMessageAttribute = 708,
    /// A loaded plug-in (the object passed to the entry points).
    kPlugin = 800,
    /// Every data object answers this.
    kData = 900,
    /// A value of a plug-in data type (ZPxData).
    kPluginData = 901,
    /// Mesh data.
    kMeshData = 902,
    /// NURBS curve data.
    kNurbsCurveData = 903,
    /// NURBS surface data.
    kNurbsSurfaceData = 904,
    /// Lattice data.
    kLatticeData = 905,
    /// Point array data.
    kPointArrayData = 906,
    /// Matrix data (a matrix held by a typed attribute).
    kMatrixData = 907,
    /// String data (a text held by a typed attribute).
    kStringData = 908,
    /// Numeric data.
    kNumericData = 909
};
}  // namespace ZFn
