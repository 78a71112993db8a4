// ZItMeshVertex: walks the vertices of a mesh, all of them or those of a component.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

namespace zinnor::api {
class ComponentWalk;
}

/// An iterator over the vertices of one mesh, reading and moving them in place.
///
/// What it walks:
/// - on a path (a mesh shape, or a transform with one directly under it) and a
///   null component, every vertex in index order 0, 1, 2, ...; with a
///   mesh-vertex component (kind ZFn::kMeshVertComponent), exactly its
///   vertices, in the order the component holds them;
/// - on a handle: a mesh data object, a mesh shape or a transform above one,
///   every vertex. On a data object `setPosition` changes that very object (no
///   copy is made: a data object obtained from an output handle is already the
///   output's own, see ZDataHandle::asMesh).
///
/// Construction fails, and the iterator is then done at once, as ZItCurveCV's
/// does, with "not a mesh" for anything that is not a mesh (a curve or a
/// surface), a component of another kind (edges, faces) or naming a vertex the
/// mesh does not have; on a handle, with the refusal ZFnMesh::setObject would
/// give.
///
/// Spaces: kObject and kTransform are the mesh's own coordinates; kWorld
/// applies the world matrix of the path given (of the shape's first path for a
/// handle), taken when the iterator is made; a data object has only its own
/// space. Positions have w = 1.
///
/// Moves on a shape are stored as the shape's own mesh at once and dirty what
/// depends on it; the first move copies the mesh and later ones change that
/// copy while nothing else holds it, so moving every vertex costs one copy. A
/// move fails with kFailure when the shape's "inMesh" is connected (its mesh
/// comes from elsewhere), changing nothing. `updateSurface` brings the shape's
/// outputs up to date once the moves are made. The host's fault injection can
/// make `setPosition`, `translateBy` and `updateSurface` fail.
///
/// The vertices to visit are fixed when the iterator is made; do not rebuild
/// the mesh while walking it (a vertex that has gone fails to read or move).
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
    /// An iterator on the first vertex of `component` (every vertex when null)
    /// of the mesh `path` names. `status`, when not null, receives kSuccess or
    /// the refusal (see the class notes).
    explicit ZItMeshVertex(const ZDagPath& path, const ZObject& component = ZObject::kNullObj,
                           ZStatus* status = nullptr);
    ~ZItMeshVertex();
    ZItMeshVertex(const ZItMeshVertex&) = delete;
    ZItMeshVertex& operator=(const ZItMeshVertex&) = delete;

    /// Whether the iterator has passed the last vertex (at once for a mesh
    /// without vertices or a failed construction).
    bool isDone() const;
    /// Moves to the next vertex. Fails with kFailure "the iteration is done"
    /// when already past the last.
    ZStatus next();
    /// Back to the first vertex.
    ZStatus reset();
    /// The current vertex's index on the mesh; once done, count().
    int index() const;
    /// Number of vertices walked.
    int count() const;
    /// A mesh-vertex component holding the current vertex alone (for a
    /// selection list); a null handle past the last.
    ZObject vertex(ZStatus* status = nullptr) const;

    /// The current vertex's position in `space` (w = 1). Past the end, or with
    /// a bad space, the origin, and `status` receives kFailure "the iteration
    /// is done" or kInvalidParameter.
    ZPoint position(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;
    /// Moves the current vertex to `point` (x, y, z; w is ignored). Fails with
    /// kFailure "the iteration is done" past the end, kInvalidParameter for a
    /// bad space or a position that is not finite, or kFailure when a shape's
    /// mesh is connected.
    ZStatus setPosition(const ZPoint& point, ZSpace::Space space = ZSpace::kObject);
    /// Moves the current vertex by `offset` given in `space` (in kWorld a
    /// direction: the world matrix's translation does not apply). Fails as
    /// setPosition does.
    ZStatus translateBy(const ZVector& offset, ZSpace::Space space = ZSpace::kObject);
    /// Brings the mesh shape's outputs up to date after moves. Fails with
    /// kFailure only by the host's fault injection.
    ZStatus updateSurface();

  private:
    zinnor::api::ComponentWalk* m_walk;
};
