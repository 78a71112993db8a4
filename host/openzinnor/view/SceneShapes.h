// What a view draws and picks: the visible shapes of the scene by route, with
// their geometry, the points along them and the positions of their components.
#pragma once

#include "dag/Dag.h"
#include "geometry/Mesh.h"
#include "geometry/NurbsCurve.h"
#include "geometry/NurbsSurface.h"
#include "select/Selection.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <OpenZinnor/ZFn.h>

#include <utility>
#include <vector>

namespace zinnor::view {

struct SceneShape {
    enum class Kind { Mesh, Curve, Surface, Locator, PluginLocator };
    Kind kind = Kind::Mesh;
    dag::Path route;  ///< from the top node down to the shape
    NodeImpl* shape = nullptr;
    ZMatrix world;  ///< the route's world matrix
    const MeshGeometry* mesh = nullptr;
    const NurbsCurve* curve = nullptr;
    const NurbsSurface* surface = nullptr;
};

/// Every shape the views show, one per route, in depth-first order: meshes,
/// NURBS curves and surfaces that hold geometry, the host's locators and the
/// plug-ins' locator nodes, each with every node of its route visible.
std::vector<SceneShape> visibleShapes(const Graph& graph);

/// The curve a NURBS curve shape holds in its own space, or null.
const NurbsCurve* curveGeometry(NodeImpl* curveShape);

/// Lines along a shape, in world space, as drawn: a mesh's edges, a curve
/// sampled along each span, a surface's grid lines at its knots (isoparms),
/// the three arms of a locator. `points` are the vertices, `segments` index
/// pairs into them.
struct Wire {
    std::vector<ZPoint> points;
    std::vector<std::pair<int, int>> segments;
};
void wireOf(const SceneShape& shape, Wire& out);

/// The elements of one component kind of a shape, and their world positions:
/// CVs and vertices where they are, edges at their midpoints and faces at the
/// mean of their corners. Edges are numbered as MeshGeometry::edges lists
/// them; surface CVs are (u, v) pairs. Nothing for a kind the shape lacks.
void componentPositions(const SceneShape& shape, ZFn::Type kind,
                        std::vector<ComponentImpl::Element>& elements,
                        std::vector<ZPoint>& positions);

/// The route of a selection item's node with `route` as its prefix: whether an
/// object item (at a transform, or at the shape itself) covers this shape.
bool covers(const SelectionItem& item, const dag::Path& route);

}  // namespace zinnor::view
