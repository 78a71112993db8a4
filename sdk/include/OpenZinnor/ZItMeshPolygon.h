// ZItMeshPolygon: walks the faces of a mesh, all of them or those of a component.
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

/// An iterator over the faces of one mesh shape, reading where they are
/// (faces are not moved through it: move their vertices with ZItMeshVertex).
///
/// What it walks: on a path (a mesh shape, or a transform with one directly
/// under it) and a null component, every polygon in index order; with a
/// component of kind ZFn::kMeshPolygonComponent (as a selection holds "NAME.f[i]"),
/// exactly its faces, in the order the component holds them. The faces'
/// numbering is the host's: faces are numbered in the order the mesh holds them.
///
/// Construction fails, and the iterator is then done at once, with
/// kInvalidParameter "not a mesh" for a path to anything else (a curve, a
/// surface), "the component holds ..., not mesh faces" for a component of
/// another kind, or a message naming a polygon the mesh does not have; with
/// kFailure when the mesh holds no geometry.
///
/// Spaces: kObject and kTransform are the mesh's own coordinates; kWorld
/// applies the world matrix of the path given, taken when the iterator is made.
/// The geometry is read as it is when the iterator is made.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZItMeshPolygon {
  public:
    /// An iterator on the first polygon of the mesh at `path`; `status` (when
    /// not null) receives kSuccess or the refusal above.
    explicit ZItMeshPolygon(const ZDagPath& path, const ZObject& component = ZObject::kNullObj,
                            ZStatus* status = nullptr);
    ~ZItMeshPolygon();
    ZItMeshPolygon(const ZItMeshPolygon&) = delete;
    ZItMeshPolygon& operator=(const ZItMeshPolygon&) = delete;

    /// Whether every polygon has been visited.
    bool isDone(ZStatus* status = nullptr) const;
    /// Moves to the next polygon. Fails with kFailure "the iteration is done" past the end.
    ZStatus next();
    /// Back to the first polygon.
    ZStatus reset();
    /// The number of faces visited.
    int count(ZStatus* status = nullptr) const;
    /// The current polygon's index in the mesh (count() past the end).
    int index(ZStatus* status = nullptr) const;
    /// A component holding the current polygon alone (kind ZFn::kMeshPolygonComponent), to add
    /// to a selection list with the path; null with kFailure "the iteration is
    /// done" past the end.
    ZObject polygon(ZStatus* status = nullptr) const;
    /// Where the current polygon is: the mean of its corner vertices, in `space` (w = 1).
    /// The origin with kFailure "the iteration is done" past the end, or
    /// kInvalidParameter "unknown space N".
    ZPoint center(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;

  private:
    zinnor::api::MeshElementWalk* m_walk;
};
