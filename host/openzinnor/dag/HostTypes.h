// The host's own node types: their type ids and their registration.
#pragma once

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

class ZDataBlock;
class ZPlug;
class ZPxNode;

namespace zinnor {

class Registry;

/// Type ids of the host's own node types (outside the plug-ins' ranges).
namespace hostTypes {
constexpr unsigned kTransform = 0x100001;
constexpr unsigned kMesh = 0x100002;
constexpr unsigned kCamera = 0x100003;
constexpr unsigned kDirectionalLight = 0x100004;
constexpr unsigned kPointLight = 0x100005;
constexpr unsigned kAmbientLight = 0x100006;
constexpr unsigned kShadingEngine = 0x100007;
constexpr unsigned kLightList = 0x100008;
constexpr unsigned kPlace2dTexture = 0x100009;
constexpr unsigned kWorld = 0x10000A;
constexpr unsigned kNurbsSurface = 0x10000B;
constexpr unsigned kNurbsCurve = 0x10000C;
constexpr unsigned kLocator = 0x10000D;
}  // namespace hostTypes

/// Registers the host's node types (once, when the host starts): world,
/// transform, mesh, camera, the directional, point and ambient lights,
/// shadingEngine, place2dTexture and lightList, and the geometry shapes of
/// registerGeometryShapeTypes. A registration that fails (a name or id taken
/// twice) is reported as a host warning.
void registerHostNodeTypes(Registry& registry);

/// The shapes that hold NURBS geometry and the locator: "nurbsSurface" and
/// "nurbsCurve" (input "create"; output "local", the geometry in the shape's
/// own space; output array "worldSpace", whose element 0 carries the geometry
/// with the world matrix of the transforms above the shape) and "locator".
void registerGeometryShapeTypes(Registry& registry);

/// Adds a transform's attributes to the type being initialised: "translate",
/// "rotate" (angles), "scale", "rotateOrder", "rotatePivot", "scalePivot",
/// "visibility", the computed local "matrix" (returned) and the DAG's own. The
/// host's kinds of transform (joints, IK handles, effectors) start with these.
ZObject addTransformAttributes();
/// A transform kind's compute of its "matrix" output.
ZStatus computeTransformMatrix(ZPxNode& node, const ZObject& matrix, const ZPlug& plug,
                               ZDataBlock& block);

/// Adds what every DAG node type has ("instObjGroups", an array with one
/// element per instance, for the sets the instances belong to). Called from
/// the initialize of each host DAG type.
void addDagAttributes();

}  // namespace zinnor
