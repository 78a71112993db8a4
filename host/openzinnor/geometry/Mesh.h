// Polygon mesh geometry: what mesh data values hold and shapes draw and render.
#pragma once

#include "dg/Data.h"

#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <string>
#include <utility>
#include <vector>

namespace zinnor {

/// Faces as vertex-index lists (faceCounts / faceConnects), optional uv
/// coordinates per face-vertex and optional normals per face-vertex.
struct MeshGeometry {
    std::vector<ZPoint> points;
    std::vector<int> faceCounts;
    std::vector<int> faceConnects;
    std::vector<float> u, v;
    std::vector<int> uvIds;        ///< per face-vertex, into u/v (empty: no uvs)
    std::vector<ZVector> normals;  ///< per face-vertex (empty: smooth normals from the faces)

    /// Checks counts, indices in range and at least three corners per face
    /// (degenerate faces are allowed). Sets `error` on failure.
    bool validate(std::string& error) const;
    /// Smooth vertex normals: area-weighted face normals summed per vertex.
    std::vector<ZVector> vertexNormals() const;
    /// Per face-vertex normals: the stored ones, or the smooth vertex normals.
    std::vector<ZVector> faceVertexNormals() const;
    int numFaceVertices() const { return static_cast<int>(faceConnects.size()); }
    int numVertices() const { return static_cast<int>(points.size()); }
    int numPolygons() const { return static_cast<int>(faceCounts.size()); }

    /// A mesh from the arrays a mesh creation call passes: the vertex count
    /// must match the vertex array, the polygon count the counts array, every
    /// coordinate must be finite, and the result must validate. On failure `status` says why and
    /// `out` is left as it was.
    static ZStatus create(int numVertices, int numPolygons, std::vector<ZPoint> vertices,
                          std::vector<int> polygonCounts, std::vector<int> polygonConnects,
                          MeshGeometry& out);

    /// The edges of a valid mesh: each unordered vertex pair joined by consecutive
    /// corners of a face (the last corner joins the first), once, numbered in
    /// the order faces and corners first meet them. A degenerate corner pair
    /// (the same vertex twice) is no edge.
    std::vector<std::pair<int, int>> edges() const;
};

class MeshData : public DataObject {
  public:
    MeshData() : DataObject(DataKind::Mesh) {}
    Ref<DataObject> clone() const override {
        auto* m = new MeshData;
        m->geometry = geometry;
        m->empty = empty;
        return Ref<DataObject>(m);
    }
    MeshGeometry geometry;
    /// A data object made to receive a mesh that has not been built in it yet
    /// (it holds no mesh, not a mesh of no vertices).
    bool empty = false;
};

/// Primitives for scenes, centred on the origin, with uvs in [0, 1].
MeshGeometry makeSphere(double radius, int segmentsAround, int segmentsHigh);
MeshGeometry makePlane(double width, double height, int segmentsX,
                       int segmentsZ);  ///< in the XZ plane, facing +Y
MeshGeometry makeCube(double width, double height, double depth, int segments);

}  // namespace zinnor
