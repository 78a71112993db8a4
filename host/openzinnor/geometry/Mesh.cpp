/*
 * Checks and builds polygon meshes, derives their edges and normals, and makes the sphere, plane
 * and cube primitives. Faces are runs of corners laid end to end in `faceConnects`, so the code
 * that walks them keeps a running offset and advances it by each face's count. `edges` and
 * `vertexNormals` index the arrays without checks and rely on a mesh that `validate` accepts. The
 * primitives fill the arrays directly, without going through `create`.
 */
#include "geometry/Mesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zinnor {

// The checks build on each other: counts of at least 3 make the sum meaningful, and the sum must
// equal the number of corners before the indices are looked at. Code that walks the faces depends
// on both, since a wrong total would carry its offset past the end of `faceConnects`.
bool MeshGeometry::validate(std::string& error) const {
    size_t total = 0;
    for (size_t f = 0; f < faceCounts.size(); ++f) {
        if (faceCounts[f] < 3) {
            error = "face " + std::to_string(f) + " has " + std::to_string(faceCounts[f]) +
                    " corners (at least 3 needed)";
            return false;
        }
        total += static_cast<size_t>(faceCounts[f]);
    }
    if (total != faceConnects.size()) {
        error = "the face counts add up to " + std::to_string(total) + " corners but " +
                std::to_string(faceConnects.size()) + " vertex indices are given";
        return false;
    }
    for (size_t i = 0; i < faceConnects.size(); ++i) {
        if (faceConnects[i] < 0 || static_cast<size_t>(faceConnects[i]) >= points.size()) {
            error = "vertex index " + std::to_string(faceConnects[i]) + " is out of range (" +
                    std::to_string(points.size()) + " vertices)";
            return false;
        }
    }
    // An empty `uvIds` means the mesh has no uvs, and `u` and `v` are then not examined.
    if (!uvIds.empty()) {
        if (uvIds.size() != faceConnects.size() || u.size() != v.size()) {
            error = "the uv indices do not match the faces";
            return false;
        }
        for (int id : uvIds)
            if (id < 0 || static_cast<size_t>(id) >= u.size()) {
                error = "uv index " + std::to_string(id) + " is out of range";
                return false;
            }
    }
    if (!normals.empty() && normals.size() != faceConnects.size()) {
        error = "there must be one normal per face-vertex";
        return false;
    }
    return true;
}

// The arrays are taken by value and moved into a local mesh. `out` is assigned only after
// everything has passed, which is what leaves it untouched on failure.
ZStatus MeshGeometry::create(int numVertices, int numPolygons, std::vector<ZPoint> vertices,
                             std::vector<int> polygonCounts, std::vector<int> polygonConnects,
                             MeshGeometry& out) {
    if (numVertices < 0 || static_cast<size_t>(numVertices) != vertices.size())
        return ZStatus(ZS::kInvalidParameter, "bad mesh: " + std::to_string(numVertices) +
                                                  " vertices announced but " +
                                                  std::to_string(vertices.size()) + " given");
    if (numPolygons < 0 || static_cast<size_t>(numPolygons) != polygonCounts.size())
        return ZStatus(ZS::kInvalidParameter,
                       "bad mesh: " + std::to_string(numPolygons) + " polygons announced but " +
                           std::to_string(polygonCounts.size()) + " counts given");
    // `validate` does not look at coordinate values, so non-finite vertices have to be caught
    // here.
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ZPoint& p = vertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return ZStatus(ZS::kInvalidParameter,
                           "bad mesh: vertex " + std::to_string(i) + " is not finite");
    }
    MeshGeometry g;
    g.points = std::move(vertices);
    g.faceCounts = std::move(polygonCounts);
    g.faceConnects = std::move(polygonConnects);
    std::string error;
    if (!g.validate(error)) return ZStatus(ZS::kInvalidParameter, "bad mesh: " + error);
    out = std::move(g);
    return ZS::kSuccess;
}

// Walks each face's corners in order and keeps a pair the first time it appears. For quads 0 1 2 3
// and 1 4 5 2 the first gives (0,1), (1,2), (2,3), (0,3) and the second adds (1,4), (4,5), (2,5).
// Its last side, 2 to 1, is already known, so there are 7 edges.
std::vector<std::pair<int, int>> MeshGeometry::edges() const {
    std::vector<std::pair<int, int>> result;
    std::unordered_set<unsigned long long> seen;
    size_t at = 0;
    for (int count : faceCounts) {
        for (int i = 0; i < count; ++i) {
            int a = faceConnects[at + static_cast<size_t>(i)];
            int b = faceConnects[at + static_cast<size_t>((i + 1) % count)];
            if (a == b) continue;
            // Ordering the pair makes both directions of a shared edge produce the same key, with
            // the smaller index in the upper 32 bits and the larger in the lower.
            if (a > b) std::swap(a, b);
            const unsigned long long key =
                (static_cast<unsigned long long>(static_cast<unsigned>(a)) << 32) |
                static_cast<unsigned>(b);
            if (seen.insert(key).second) result.emplace_back(a, b);
        }
        at += static_cast<size_t>(count);
    }
    return result;
}

std::vector<ZVector> MeshGeometry::vertexNormals() const {
    std::vector<ZVector> n(points.size());
    size_t at = 0;
    for (int count : faceCounts) {
        // Newell's method: robust for non-planar polygons; its length is twice the area.
        ZVector fn;
        for (int i = 0; i < count; ++i) {
            const ZPoint& a =
                points[static_cast<size_t>(faceConnects[at + static_cast<size_t>(i)])];
            const ZPoint& b = points[static_cast<size_t>(
                faceConnects[at + static_cast<size_t>((i + 1) % count)])];
            // Each term pairs a corner with the next one, wrapping at the end. The square (0,0,0),
            // (1,0,0), (1,1,0), (0,1,0) sums to (0, 0, 2): the direction its corners turn
            // counterclockwise about, and twice its area of 1.
            fn.x += (a.y - b.y) * (a.z + b.z);
            fn.y += (a.z - b.z) * (a.x + b.x);
            fn.z += (a.x - b.x) * (a.y + b.y);
        }
        // The face vector is added without normalising it, which is what weights larger faces
        // more. Only the finished sums are brought to unit length.
        for (int i = 0; i < count; ++i)
            n[static_cast<size_t>(faceConnects[at + static_cast<size_t>(i)])] += fn;
        at += static_cast<size_t>(count);
    }
    for (ZVector& normal : n) normal.normalize();
    return n;
}

std::vector<ZVector> MeshGeometry::faceVertexNormals() const {
    if (!normals.empty()) return normals;
    // Corners that share a vertex get the same smooth normal here; hard edges are possible only
    // through stored normals.
    std::vector<ZVector> vn = vertexNormals();
    std::vector<ZVector> out(faceConnects.size());
    for (size_t i = 0; i < faceConnects.size(); ++i)
        out[i] = vn[static_cast<size_t>(faceConnects[i])];
    return out;
}

namespace {

// The vertex index doubles as the uv index, so callers must append one u and one v for every point
// they add.
void addQuad(MeshGeometry& g, int a, int b, int c, int d) {
    g.faceCounts.push_back(4);
    for (int i : {a, b, c, d}) {
        g.faceConnects.push_back(i);
        g.uvIds.push_back(i);
    }
}

}  // namespace

MeshGeometry makeSphere(double radius, int around, int high) {
    // Fewer than 3 columns or 2 rows would enclose no volume, so smaller requests are raised to
    // these values.
    around = std::max(3, around);
    high = std::max(2, high);
    MeshGeometry g;
    // A grid of (around + 1) × (high + 1) vertices so that the uv seam and the poles
    // have their own uvs; duplicated positions share exact coordinates.
    const double pi = 3.14159265358979323846;
    for (int j = 0; j <= high; ++j) {
        const double v = static_cast<double>(j) / high;
        const double theta = pi * v;  // from the south pole
        for (int i = 0; i <= around; ++i) {
            const double u = static_cast<double>(i) / around;
            const double phi = 2.0 * pi * u;
            const double s = std::sin(theta);
            // Column 0 faces +Z and the columns turn towards +X, while the rows climb from -Y to
            // +Y. With 4 around and 2 high this makes 5 x 3 = 15 vertices and 8 quads.
            g.points.emplace_back(radius * s * std::sin(phi), -radius * std::cos(theta),
                                  radius * s * std::cos(phi));
            g.u.push_back(static_cast<float>(u));
            g.v.push_back(static_cast<float>(v));
        }
    }
    const int row = around + 1;
    // The corners run counterclockwise seen from outside. In the rows at the poles two corners of
    // a quad lie at the same place but keep separate indices, so every face still has four
    // corners.
    for (int j = 0; j < high; ++j)
        for (int i = 0; i < around; ++i)
            addQuad(g, j * row + i, j * row + i + 1, (j + 1) * row + i + 1, (j + 1) * row + i);
    // Exact normals of the sphere, so that shading is smooth across the seam too.
    for (int idx : g.faceConnects) {
        // The sphere is centred on the origin, so the direction to a point is also its normal.
        ZVector n(g.points[static_cast<size_t>(idx)].x, g.points[static_cast<size_t>(idx)].y,
                  g.points[static_cast<size_t>(idx)].z);
        n.normalize();
        g.normals.push_back(n);
    }
    return g;
}

MeshGeometry makePlane(double width, double height, int sx, int sz) {
    sx = std::max(1, sx);
    sz = std::max(1, sz);
    MeshGeometry g;
    for (int j = 0; j <= sz; ++j)
        for (int i = 0; i <= sx; ++i) {
            const double u = static_cast<double>(i) / sx, v = static_cast<double>(j) / sz;
            // z falls as v grows. This makes the quads below turn counterclockwise seen from
            // above, in agreement with the +Y normals.
            g.points.emplace_back((u - 0.5) * width, 0.0, (0.5 - v) * height);
            g.u.push_back(static_cast<float>(u));
            g.v.push_back(static_cast<float>(v));
        }
    const int row = sx + 1;
    for (int j = 0; j < sz; ++j)
        for (int i = 0; i < sx; ++i)
            addQuad(g, j * row + i, j * row + i + 1, (j + 1) * row + i + 1, (j + 1) * row + i);
    // Needs the finished faces, as there must be one normal per corner.
    g.normals.assign(g.faceConnects.size(), ZVector(0, 1, 0));
    return g;
}

MeshGeometry makeCube(double w, double h, double d, int segments) {
    segments = std::max(1, segments);
    MeshGeometry g;
    // Six faces, each its own grid (corners are not shared, so normals stay flat).
    struct Side {
        // `origin` is the corner where u and v are 0, and the two axes span the whole side. Each
        // uAxis x vAxis points along `normal`; a side that broke this would have its winding
        // disagree with its normals.
        ZVector origin, uAxis, vAxis, normal;
    };
    const double hw = w / 2, hh = h / 2, hd = d / 2;
    const Side sides[6] = {
        {{-hw, -hh, hd}, {w, 0, 0}, {0, h, 0}, {0, 0, 1}},    // front
        {{hw, -hh, -hd}, {-w, 0, 0}, {0, h, 0}, {0, 0, -1}},  // back
        {{hw, -hh, hd}, {0, 0, -d}, {0, h, 0}, {1, 0, 0}},    // right
        {{-hw, -hh, -hd}, {0, 0, d}, {0, h, 0}, {-1, 0, 0}},  // left
        {{-hw, hh, hd}, {w, 0, 0}, {0, 0, -d}, {0, 1, 0}},    // top
        {{-hw, -hh, -hd}, {w, 0, 0}, {0, 0, d}, {0, -1, 0}},  // bottom
    };
    for (const Side& s : sides) {
        // Taken before the side's points are added, so that its quads index its own grid. With 1
        // segment the cube has 6 x 4 = 24 vertices and 6 quads; with 2 it has 54 and 24.
        const int base = static_cast<int>(g.points.size());
        for (int j = 0; j <= segments; ++j)
            for (int i = 0; i <= segments; ++i) {
                const double u = static_cast<double>(i) / segments,
                             v = static_cast<double>(j) / segments;
                ZVector p = s.origin + s.uAxis * u + s.vAxis * v;
                g.points.emplace_back(p.x, p.y, p.z);
                g.u.push_back(static_cast<float>(u));
                g.v.push_back(static_cast<float>(v));
            }
        const int row = segments + 1;
        for (int j = 0; j < segments; ++j)
            for (int i = 0; i < segments; ++i) {
                addQuad(g, base + j * row + i, base + j * row + i + 1, base + (j + 1) * row + i + 1,
                        base + (j + 1) * row + i);
                for (int k = 0; k < 4; ++k) g.normals.push_back(s.normal);
            }
    }
    return g;
}

}  // namespace zinnor
