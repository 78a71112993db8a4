// Picking from the screen: what lies in a port rectangle or under a port
// point, through the view's projection.
#pragma once

#include "select/Selection.h"
#include "view/Projection.h"
#include "view/SceneShapes.h"
#include "view/SelectMode.h"

#include <vector>

namespace zinnor::view {

/// How near (in pixels) a point pick must come to what it picks.
constexpr double kPickRadius = 4.0;

/// The items in the rectangle between two port corners given in any order, both
/// included: a shape in object mode is picked (by the route of the transform
/// above it) when any point along it lies in a pixel of the rectangle; a shape
/// in component mode gives one item per component kind with the elements whose
/// positions lie inside.
SelectionList pickRectangle(const Projection& projection, const std::vector<SceneShape>& shapes,
                            const SelectMode& mode, int x1, int y1, int x2, int y2);

/// The one item nearest to the centre of pixel (x, y) within kPickRadius: the
/// object whose drawn lines or points come nearest, or the component element
/// whose position does. Empty when nothing is that near.
SelectionList pickPoint(const Projection& projection, const std::vector<SceneShape>& shapes,
                        const SelectMode& mode, int x, int y);

/// The route an object pick of `shape` selects: the transform above the shape.
dag::Path objectRoute(const SceneShape& shape);

}  // namespace zinnor::view
