// ZItMeshVertex: walks the vertices of a mesh in index order.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

namespace zinnor {
struct MeshVertexWalk;
}

/// An iterator over the vertices of one mesh, 0, 1, 2, ... in index order,
/// that reads and moves them in place.
///
/// It works on what ZFnMesh works on: a mesh data object, a mesh shape or a
/// transform above one. On a data object, `setPosition` changes that very
/// object (no copy is made: a data object obtained from an output handle is
/// already the output's own, see ZDataHandle::asMesh). On a shape, each move
/// is stored as the shape's own mesh and dirties what depends on it (it fails
/// when the shape's "inMesh" is connected).
///
/// The number of vertices is fixed when the iterator is made; do not rebuild
/// the mesh while walking it.
///
/// Example, moving every vertex of an output mesh up by one:
/// \code
///     ZItMeshVertex it(out.asMesh(), &status);
///     if (!status) return status;
///     for (; !it.isDone(); it.next()) {
///         ZPoint p = it.position();
///         p.y += 1.0;
///         it.setPosition(p);
///     }
/// \endcode
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZItMeshVertex {
  public:
    /// An iterator on the vertices of `mesh`, on vertex 0. When `status` is not
    /// null it receives kSuccess, or the refusal ZFnMesh::setObject would give
    /// (the iterator is then done at once).
    explicit ZItMeshVertex(const ZObject& mesh, ZStatus* status = nullptr);
    ~ZItMeshVertex();
    ZItMeshVertex(const ZItMeshVertex&) = delete;
    ZItMeshVertex& operator=(const ZItMeshVertex&) = delete;

    /// Whether the iterator has passed the last vertex (at once for a mesh
    /// without vertices or a failed construction).
    bool isDone() const;
    /// Moves to the next vertex. Fails with kFailure "the iteration is done"
    /// when already past the last.
    ZStatus next();
    /// Back to vertex 0.
    ZStatus reset();
    /// The current vertex index (the count once done).
    int index() const;
    /// Number of vertices walked.
    int count() const;

    /// The current vertex's position in `space` (w = 1). Past the end, or with
    /// a bad space, the origin, and `status` receives kFailure "the iteration
    /// is done" or kInvalidParameter.
    ZPoint position(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;
    /// Moves the current vertex to `point` (x, y, z; w is ignored). Fails with
    /// kFailure "the iteration is done" past the end, kInvalidParameter for a
    /// bad space or a position that is not finite, or kFailure when a shape's
    /// mesh is connected.
    ZStatus setPosition(const ZPoint& point, ZSpace::Space space = ZSpace::kObject);

  private:
    zinnor::MeshVertexWalk* m_walk;
};
