// ZFnMesh: polygon meshes: creation, queries and moving vertices.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZFloatPointArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

/// Builds polygon meshes and reads and moves their vertices.
///
/// A mesh is a list of vertex positions and a list of polygons, each an
/// ordered list of vertex indices (at least three; a corner may repeat a
/// vertex, and all corners may coincide: degenerate faces are allowed).
/// Polygons are given as two arrays: `polygonCounts` (corners per polygon) and
/// `polygonConnects` (the vertex indices of every polygon, one after another).
///
/// What the function set works on (the constructor, `setObject`, or what
/// `create` made):
/// - a mesh data object holding a mesh (ZFnMeshData, ZDataHandle::asMesh);
/// - a mesh shape in the scene: its result is read, and edits are stored as the
///   shape's own mesh (they fail when the shape's "inMesh" is connected);
/// - a transform with a mesh shape directly under it (the first one).
/// Each call looks at the object anew, so a shape's current mesh is read.
///
/// Spaces: for a shape, kWorld applies the matrices of the transforms above it
/// and kObject and kTransform give the stored coordinates; a data object has
/// only its own space (every code gives the stored coordinates).
///
/// Positions are double precision in the calls; the host keeps them as
/// doubles, so a float given is read back exactly.
///
/// Calls on a function set that refers to nothing fail with kInvalidParameter
/// "not a mesh"; calls on an object that holds no mesh with "... holds no mesh".
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnMesh {
  public:
    /// A function set that refers to nothing.
    ZFnMesh();
    /// A function set on `mesh` (see the class comment for what it may be).
    /// `status` (when not null) receives kSuccess or the refusal of setObject.
    explicit ZFnMesh(const ZObject& mesh, ZStatus* status = nullptr);
    ~ZFnMesh();

    /// Makes the function set refer to `mesh`. Fails with kInvalidParameter
    /// "not a mesh" (a null handle, another kind of object, a transform with
    /// no mesh shape) or "the mesh data holds no mesh"; the function set then
    /// refers to nothing.
    ZStatus setObject(const ZObject& mesh);
    /// What the function set refers to (null when nothing).
    ZObject object() const { return m_object; }

    /// Builds a mesh of `numVertices` vertices and `numPolygons` polygons.
    /// Checked before anything changes, each refusal with kInvalidParameter and
    /// a message naming the first problem:
    /// - `numVertices` equals the length of `vertexArray`, `numPolygons` the
    ///   length of `polygonCounts`, both non-negative;
    /// - every count is at least 3 and the counts add up to the length of
    ///   `polygonConnects`;
    /// - every index in `polygonConnects` is a vertex (0 ≤ i < numVertices);
    /// - every coordinate is finite.
    ///
    /// Where the mesh goes, by `parentOrOwner`:
    /// - a mesh data object (ZFnMeshData::create): the mesh is built inside it,
    ///   replacing what it held; that data object is returned;
    /// - null: a new transform and mesh shape are made ("polySurface1",
    ///   "polySurfaceShape1", numbered to be unique) with the mesh as the
    ///   shape's own; the transform is returned;
    /// - a transform: a new mesh shape is made under it; the shape is returned.
    /// Other objects are refused (kInvalidParameter). On any failure nothing is
    /// made or changed and null is returned. The function set refers to what
    /// is returned.
    ZObject create(int numVertices, int numPolygons, const ZFloatPointArray& vertexArray,
                   const ZIntArray& polygonCounts, const ZIntArray& polygonConnects,
                   const ZObject& parentOrOwner = ZObject::kNullObj, ZStatus* status = nullptr);
    /// The same with double-precision positions (w is ignored).
    ZObject create(int numVertices, int numPolygons, const ZPointArray& vertexArray,
                   const ZIntArray& polygonCounts, const ZIntArray& polygonConnects,
                   const ZObject& parentOrOwner = ZObject::kNullObj, ZStatus* status = nullptr);

    /// Number of vertices; 0 and the refusal in `status` when there is no mesh.
    int numVertices(ZStatus* status = nullptr) const;
    /// Number of polygons; as numVertices.
    int numPolygons(ZStatus* status = nullptr) const;
    /// Number of polygon corners (the length of the connects); as numVertices.
    int numFaceVertices(ZStatus* status = nullptr) const;
    /// Number of edges (vertex pairs joined by consecutive corners of a
    /// polygon, each counted once); as numVertices.
    int numEdges(ZStatus* status = nullptr) const;

    /// Replaces `vertexArray` with every vertex position in `space`, in vertex
    /// order (w = 1).
    ZStatus getPoints(ZPointArray& vertexArray, ZSpace::Space space = ZSpace::kObject) const;
    /// The same in single precision.
    ZStatus getPoints(ZFloatPointArray& vertexArray, ZSpace::Space space = ZSpace::kObject) const;
    /// Moves every vertex: `vertexArray` must have one position per vertex
    /// (kInvalidParameter otherwise, nothing moved). The polygons stay. A
    /// position given in kWorld is taken back through the inverse of the
    /// shape's world matrix.
    ZStatus setPoints(const ZPointArray& vertexArray, ZSpace::Space space = ZSpace::kObject);
    /// One vertex's position. Fails with kInvalidParameter "no vertex N" out of range.
    ZStatus getPoint(int vertexId, ZPoint& position, ZSpace::Space space = ZSpace::kObject) const;
    /// Moves one vertex; fails as getPoint, or for a position that is not finite.
    ZStatus setPoint(int vertexId, const ZPoint& position, ZSpace::Space space = ZSpace::kObject);
    /// Brings a mesh shape's outputs up to date after its vertices or polygons
    /// changed (the host updates shapes as they are edited, so this is a
    /// refresh). Fails with the refusal when the set is on nothing, or by the
    /// host's fault injection ("updateSurface").
    ZStatus updateSurface();

    /// Replaces `vertexList` with the vertex indices of polygon `polygonId`, in
    /// corner order. Fails with kInvalidParameter "no polygon N" out of range.
    ZStatus getPolygonVertices(int polygonId, ZIntArray& vertexList) const;
    /// Number of corners of polygon `polygonId`; 0 and the refusal when out of range.
    int polygonVertexCount(int polygonId, ZStatus* status = nullptr) const;
    /// Replaces both arrays with the polygon counts and connects, as `create` takes them.
    ZStatus getVertices(ZIntArray& polygonCounts, ZIntArray& polygonConnects) const;

  private:
    ZObject m_object;
};
