// What the mesh edge and face iterators share: the mesh of one shape, the
// edges or faces to visit, and where each one is.
#pragma once

#include "dag/Dag.h"
#include "geometry/Mesh.h"
#include "select/Selection.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

#include <utility>
#include <vector>

namespace zinnor::api {

/// A read-only walk over the edges (kMeshEdgeComponent) or faces
/// (kMeshPolygonComponent) of a mesh shape, taken as it is when opened.
class MeshElementWalk {
  public:
    ZStatus open(const ZDagPath& path, const ZObject& component, ZFn::Type kind);

    bool done() const { return m_at >= m_elements.size(); }
    size_t size() const { return m_elements.size(); }
    void next() { ++m_at; }
    void reset() { m_at = 0; }
    int index() const { return done() ? static_cast<int>(size()) : m_elements[m_at]; }
    /// The current element alone, as a component.
    ZObject currentComponent() const;
    /// The edge's midpoint or the face's mean corner, in `space`.
    ZStatus center(ZSpace::Space space, ZPoint& out) const;

  private:
    ZFn::Type m_kind = ZFn::kInvalid;
    MeshGeometry m_mesh;
    std::vector<std::pair<int, int>> m_edges;
    std::vector<size_t> m_faceStarts;  ///< where each face's corners start
    ZMatrix m_world;
    std::vector<int> m_elements;
    size_t m_at = 0;
};

}  // namespace zinnor::api
