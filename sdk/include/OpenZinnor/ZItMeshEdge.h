// ZItMeshEdge: walks the edges of a mesh, all of them or those of a component.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

namespace zinnor::api {
class MeshElementWalk;
}

/// An iterator over the edges of one mesh shape, reading where they are
/// (edges are not moved through it: move their vertices with ZItMeshVertex).
///
/// What it walks: on a path (a mesh shape, or a transform with one directly
/// under it) and a null component, every edge in index order; with a
/// component of kind ZFn::kMeshEdgeComponent (as a selection holds "NAME.e[i]"),
/// exactly its edges, in the order the component holds them. The edges'
/// numbering is the host's: edges are numbered as the mesh lists them: each pair of vertices joined
/// by a face side once, in the order the faces first use them.
///
/// Construction fails, and the iterator is then done at once, with
/// kInvalidParameter "not a mesh" for a path to anything else (a curve, a
/// surface), "the component holds ..., not mesh edges" for a component of
/// another kind, or a message naming a edge the mesh does not have; with
/// kFailure when the mesh holds no geometry.
///
/// Spaces: kObject and kTransform are the mesh's own coordinates; kWorld
/// applies the world matrix of the path given, taken when the iterator is made.
/// The geometry is read as it is when the iterator is made.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZItMeshEdge {
  public:
    /// An iterator on the first edge of the mesh at `path`; `status` (when
    /// not null) receives kSuccess or the refusal above.
    explicit ZItMeshEdge(const ZDagPath& path, const ZObject& component = ZObject::kNullObj,
                         ZStatus* status = nullptr);
    ~ZItMeshEdge();
    ZItMeshEdge(const ZItMeshEdge&) = delete;
    ZItMeshEdge& operator=(const ZItMeshEdge&) = delete;

    /// Whether every edge has been visited.
    bool isDone(ZStatus* status = nullptr) const;
    /// Moves to the next edge. Fails with kFailure "the iteration is done" past the end.
    ZStatus next();
    /// Back to the first edge.
    ZStatus reset();
    /// The number of edges visited.
    int count(ZStatus* status = nullptr) const;
    /// The current edge's index in the mesh (count() past the end).
    int index(ZStatus* status = nullptr) const;
    /// A component holding the current edge alone (kind ZFn::kMeshEdgeComponent), to add
    /// to a selection list with the path; null with kFailure "the iteration is
    /// done" past the end.
    ZObject edge(ZStatus* status = nullptr) const;
    /// Where the current edge is: its midpoint, halfway between its two vertices, in `space` (w =
    /// 1). The origin with kFailure "the iteration is done" past the end, or kInvalidParameter
    /// "unknown space N".
    ZPoint center(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;

  private:
    zinnor::api::MeshElementWalk* m_walk;
};
