// The NURBS curve and surface shapes, and the world-space values that follow
// the transforms above a shape.
#pragma once

#include "dg/Node.h"

namespace zinnor {

class Registry;

namespace hostTypes {
constexpr unsigned kNurbsCurveShape = 0x100020;
constexpr unsigned kNurbsSurfaceShape = 0x100021;
}  // namespace hostTypes

/// Registers the shape types "nurbsCurve" and "nurbsSurface". Each has an
/// input "create" (its own geometry, or what a connection brings), an output
/// "local" (that geometry, in the shape's own space) and an output array
/// "worldSpace" whose element 0 carries the geometry with the world matrix
/// of the transforms above the shape (the one route a shape has; instances
/// would take further elements).
void registerGeometryShapeTypes(Registry& registry);

namespace dag {

/// Dirties the world-space outputs of every shape at or below `n` (after a
/// reparenting, say), and what depends on them.
void dirtyWorldSpace(NodeImpl* n);

}  // namespace dag
}  // namespace zinnor
