// Making shapes: a transform with a shape under it, and a mesh shape's geometry.
#pragma once

#include "dg/Graph.h"
#include "geometry/Mesh.h"
#include "geometry/NurbsSurface.h"

#include <Foundation/ZStatus.h>

#include <string>

namespace zinnor {

class Registry;

namespace dag {

/// Makes a transform with a shape of type `shapeType` under it: names `name` and
/// `name`+"Shape" (or the type's default names), unique.
ZStatus createShape(const Registry& registry, Graph& graph, const std::string& shapeType,
                    const std::string& name, const std::string& base, NodeImpl*& transform,
                    NodeImpl*& shape);

}  // namespace dag

/// A mesh shape's geometry (its evaluated "outMesh"), or null.
const MeshGeometry* meshGeometry(NodeImpl* meshShape);
/// Stores geometry as the shape's own mesh ("inMesh").
ZStatus setMeshGeometry(NodeImpl* meshShape, MeshGeometry geometry);

/// A NURBS surface shape's geometry in its own space (its evaluated "local"),
/// or null when it holds none or is not a surface shape.
const NurbsSurface* nurbsSurfaceGeometry(NodeImpl* surfaceShape);
/// Stores a surface as the shape's own ("create").
ZStatus setNurbsSurfaceGeometry(NodeImpl* surfaceShape, NurbsSurface surface);

}  // namespace zinnor
