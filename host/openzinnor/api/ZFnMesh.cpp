// ZFnMesh over mesh data objects and mesh shapes.
#include "api/Support.h"
#include "api/TypedData.h"
#include "base/Diagnostics.h"
#include "geometry/Mesh.h"

#include <OpenZinnor/ZFnMesh.h>

#include <cmath>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Creates, reads and edits polygon meshes held by a mesh data object or by a shape node. Queries
// and edits resolve m_object afresh through resolveGeometry(), and meshOf() may use a static_cast
// because its callers have asked for DataKind::Mesh and checked the status. Edits run through
// editMesh(), which writes to data objects directly but to shapes through a committed copy. Points
// are stored in the mesh's own space, so they are multiplied by toSpace() on the way out and by
// its inverse on the way in.
const MeshGeometry& meshOf(const Geometry& g) {
    return static_cast<const MeshData*>(g.data.get())->geometry;
}

/// Applies `edit` to the mesh behind `object`: in place for a data object, on
/// a copy stored as the shape's own mesh for a shape.
template <class Edit>
ZStatus editMesh(const ZObject& object, Edit edit) {
    Geometry g;
    ZStatus s = resolveGeometry(object, DataKind::Mesh, g);
    if (!s) return s;
    // There is no copy to throw away here, so an edit must finish its checks before it writes to
    // the mesh, or a failure would leave it half changed.
    if (!g.shape) return edit(static_cast<MeshData*>(g.data.get())->geometry, g);
    // A shape's resolved data is not written to; if the edit fails, the clone is dropped and the
    // shape keeps the mesh it had.
    Ref<DataObject> copy = g.data->clone();
    s = edit(static_cast<MeshData*>(copy.get())->geometry, g);
    if (!s) return s;
    return commitShapeGeometry(g.shape, DataKind::Mesh, copy.get());
}

// Refuses NaN as well as both infinities.
bool finite(const ZPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

ZStatus noVertex(int i) {
    return ZStatus(ZS::kInvalidParameter, "no vertex " + std::to_string(i));
}

// Shared by both create() overloads. self is the caller's m_object, so this function rebinds the
// function set as well as returning the new object.
ZObject createMesh(ZObject& self, int numVertices, int numPolygons, std::vector<ZPoint> points,
                   const ZIntArray& counts, const ZIntArray& connects, const ZObject& parent,
                   ZStatus* status) {
    self = ZObject();
    DataObject* data = nullptr;
    NodeImpl* transform = nullptr;
    // The parent decides the outcome: when data is set, the mesh goes into that existing data
    // object, otherwise a new shape is made for transform.
    ZStatus s = creationParent(parent, DataKind::Mesh, data, transform);
    MeshGeometry g;
    // The mesh is built in the local g, so bad counts or connects leave the parent's data as it
    // was. Skipping this step after a bad parent keeps the parent's error as the one reported.
    if (s)
        s = MeshGeometry::create(numVertices, numPolygons, std::move(points),
                                 std::vector<int>(counts.begin(), counts.end()),
                                 std::vector<int>(connects.begin(), connects.end()), g);
    if (!s) {
        setStatus(status, s);
        return ZObject();
    }
    if (data) {
        auto* m = static_cast<MeshData*>(data);
        m->geometry = std::move(g);
        // Clears the mark set by ZFnMeshData::create(), after which hasMesh() answers true.
        m->empty = false;
        // No new object is made in this case; the caller gets its own data object back, now
        // filled.
        self = parent;
    } else {
        // The Ref holds the new data during makeShapeFor() and gives up that hold on both the
        // failing and the normal exit.
        Ref<MeshData> fresh(new MeshData);
        fresh->geometry = std::move(g);
        s = makeShapeFor(DataKind::Mesh, fresh.get(), transform, "polySurface", self);
        if (!s) {
            setStatus(status, s);
            return ZObject();
        }
    }
    setStatus(status, ZS::kSuccess);
    return self;
}

}  // namespace

ZFnMesh::ZFnMesh() = default;
ZFnMesh::ZFnMesh(const ZObject& mesh, ZStatus* status) {
    setStatus(status, setObject(mesh));
}
ZFnMesh::~ZFnMesh() = default;

ZStatus ZFnMesh::setObject(const ZObject& mesh) {
    Geometry g;
    ZStatus s = resolveGeometry(mesh, DataKind::Mesh, g);
    // A failed call unbinds the set instead of keeping the earlier mesh.
    m_object = s ? mesh : ZObject();
    return s;
}

ZObject ZFnMesh::create(int numVertices, int numPolygons, const ZFloatPointArray& vertexArray,
                        const ZIntArray& polygonCounts, const ZIntArray& polygonConnects,
                        const ZObject& parentOrOwner, ZStatus* status) {
    std::vector<ZPoint> points;
    points.reserve(vertexArray.length());
    // Widens the floats to the ZPoint form that the mesh stores, so both overloads can share
    // createMesh().
    for (const ZFloatPoint& p : vertexArray) points.emplace_back(p.x, p.y, p.z);
    return createMesh(m_object, numVertices, numPolygons, std::move(points), polygonCounts,
                      polygonConnects, parentOrOwner, status);
}

ZObject ZFnMesh::create(int numVertices, int numPolygons, const ZPointArray& vertexArray,
                        const ZIntArray& polygonCounts, const ZIntArray& polygonConnects,
                        const ZObject& parentOrOwner, ZStatus* status) {
    std::vector<ZPoint> points;
    points.reserve(vertexArray.length());
    // Rebuilding each point from x, y and z carries over nothing else the input point may hold.
    for (const ZPoint& p : vertexArray) points.emplace_back(p.x, p.y, p.z);
    return createMesh(m_object, numVertices, numPolygons, std::move(points), polygonCounts,
                      polygonConnects, parentOrOwner, status);
}

namespace {
// f runs only when the geometry resolves. A failure returns 0, which an empty mesh can also give,
// so only the status separates them.
template <class F>
int countOf(const ZObject& o, ZStatus* status, F f) {
    Geometry g;
    ZStatus s = resolveGeometry(o, DataKind::Mesh, g);
    setStatus(status, s);
    return s ? f(meshOf(g)) : 0;
}
}  // namespace

int ZFnMesh::numVertices(ZStatus* status) const {
    return countOf(m_object, status, [](const MeshGeometry& m) { return m.numVertices(); });
}
int ZFnMesh::numPolygons(ZStatus* status) const {
    return countOf(m_object, status, [](const MeshGeometry& m) { return m.numPolygons(); });
}
int ZFnMesh::numFaceVertices(ZStatus* status) const {
    return countOf(m_object, status, [](const MeshGeometry& m) { return m.numFaceVertices(); });
}
int ZFnMesh::numEdges(ZStatus* status) const {
    return countOf(m_object, status,
                   [](const MeshGeometry& m) { return static_cast<int>(m.edges().size()); });
}

ZStatus ZFnMesh::getPoints(ZPointArray& vertexArray, ZSpace::Space space) const {
    // The space is checked first, so a bad space is reported even when the object is bad too.
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_object, DataKind::Mesh, g);
    if (!s) return s;
    const ZMatrix m = g.toSpace(space);
    // The caller's array is emptied only after every check has passed, so on failure it keeps its
    // contents.
    vertexArray.clear();
    vertexArray.reserve(static_cast<unsigned>(meshOf(g).points.size()));
    for (const ZPoint& p : meshOf(g).points) vertexArray.append(ZPoint(p.x, p.y, p.z) * m);
    return ZS::kSuccess;
}

ZStatus ZFnMesh::getPoints(ZFloatPointArray& vertexArray, ZSpace::Space space) const {
    ZPointArray points;
    // The transform is done by the ZPointArray overload and the result is narrowed to float only
    // at the end, so rounding happens once per coordinate.
    ZStatus s = getPoints(points, space);
    if (!s) return s;
    vertexArray.clear();
    vertexArray.reserve(points.length());
    for (const ZPoint& p : points)
        vertexArray.append(
            ZFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)));
    return ZS::kSuccess;
}

ZStatus ZFnMesh::setPoints(const ZPointArray& vertexArray, ZSpace::Space space) {
    ZStatus s = checkSpace(space);
    if (!s) return s;
    return editMesh(m_object, [&](MeshGeometry& mesh, const Geometry& g) -> ZStatus {
        // The polygons refer to points by index, so the count must stay the same: a mesh of 8
        // vertices takes exactly 8 positions.
        if (vertexArray.length() != mesh.points.size())
            return ZStatus(ZS::kInvalidParameter,
                           std::to_string(vertexArray.length()) + " positions given for " +
                               std::to_string(mesh.points.size()) + " vertices");
        // Inverted once, outside the loop, because the matrix is the same for every point.
        const ZMatrix back = g.toSpace(space).inverse();
        // Results gather in a separate vector, so if position 5 is refused, positions 0 to 4 have
        // not reached the mesh. That matters for data objects, which are edited in place.
        std::vector<ZPoint> moved(mesh.points.size());
        for (unsigned i = 0; i < vertexArray.length(); ++i) {
            const ZPoint& p = vertexArray[i];
            moved[i] = ZPoint(p.x, p.y, p.z) * back;
            // Tested after the transform, which catches bad input as well as values that stopped
            // being finite in the multiplication.
            if (!finite(moved[i]))
                return ZStatus(ZS::kInvalidParameter,
                               "position " + std::to_string(i) + " is not finite");
        }
        mesh.points = std::move(moved);
        return ZS::kSuccess;
    });
}

ZStatus ZFnMesh::getPoint(int vertexId, ZPoint& position, ZSpace::Space space) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_object, DataKind::Mesh, g);
    if (!s) return s;
    const MeshGeometry& mesh = meshOf(g);
    // Ids run from 0 to numVertices() - 1; the negative test must come before the cast to size_t,
    // which would turn -1 into a huge index.
    if (vertexId < 0 || vertexId >= mesh.numVertices()) return noVertex(vertexId);
    const ZPoint& p = mesh.points[static_cast<size_t>(vertexId)];
    position = ZPoint(p.x, p.y, p.z) * g.toSpace(space);
    return ZS::kSuccess;
}

ZStatus ZFnMesh::setPoint(int vertexId, const ZPoint& position, ZSpace::Space space) {
    ZStatus s = checkSpace(space);
    if (!s) return s;
    return editMesh(m_object, [&](MeshGeometry& mesh, const Geometry& g) -> ZStatus {
        if (vertexId < 0 || vertexId >= mesh.numVertices()) return noVertex(vertexId);
        const ZPoint p = ZPoint(position.x, position.y, position.z) * g.toSpace(space).inverse();
        // Must stay ahead of the write, since a data object has no copy to fall back on.
        if (!finite(p)) return ZStatus(ZS::kInvalidParameter, "the position is not finite");
        mesh.points[static_cast<size_t>(vertexId)] = p;
        return ZS::kSuccess;
    });
}

namespace {
/// The first corner of polygon `id` and its count; false out of range.
bool polygonAt(const MeshGeometry& m, int id, size_t& first, int& count) {
    if (id < 0 || id >= m.numPolygons()) return false;
    first = 0;
    // Corners of all polygons lie end to end, so the start is the sum of the earlier counts. With
    // counts 4, 3, 4 and id 2, first is 7 and count is 4, which covers corners 7 to 10. The cost
    // grows with id, so getVertices() suits a walk over the whole mesh better.
    for (int f = 0; f < id; ++f) first += static_cast<size_t>(m.faceCounts[static_cast<size_t>(f)]);
    count = m.faceCounts[static_cast<size_t>(id)];
    return true;
}
}  // namespace

ZStatus ZFnMesh::getPolygonVertices(int polygonId, ZIntArray& vertexList) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_object, DataKind::Mesh, g);
    if (!s) return s;
    size_t first = 0;
    int count = 0;
    if (!polygonAt(meshOf(g), polygonId, first, count))
        return ZStatus(ZS::kInvalidParameter, "no polygon " + std::to_string(polygonId));
    // Cleared only once the polygon is known to exist, so a bad id leaves the caller's list alone.
    vertexList.clear();
    for (int i = 0; i < count; ++i)
        vertexList.append(meshOf(g).faceConnects[first + static_cast<size_t>(i)]);
    return ZS::kSuccess;
}

int ZFnMesh::polygonVertexCount(int polygonId, ZStatus* status) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_object, DataKind::Mesh, g);
    size_t first = 0;
    int count = 0;
    // Testing s first keeps the resolver's own error and avoids calling meshOf() on geometry that
    // did not resolve.
    if (s && !polygonAt(meshOf(g), polygonId, first, count))
        s = ZStatus(ZS::kInvalidParameter, "no polygon " + std::to_string(polygonId));
    setStatus(status, s);
    return s ? count : 0;
}

ZStatus ZFnMesh::getVertices(ZIntArray& polygonCounts, ZIntArray& polygonConnects) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_object, DataKind::Mesh, g);
    if (!s) return s;
    polygonCounts.clear();
    polygonConnects.clear();
    // The two arrays are read together: a cube gives six counts of 4 and 24 connects, with each
    // count taking the next run of connects.
    for (int c : meshOf(g).faceCounts) polygonCounts.append(c);
    for (int c : meshOf(g).faceConnects) polygonConnects.append(c);
    return ZS::kSuccess;
}

// Changes nothing in the mesh, because editMesh() has already stored each edit; the result only
// says whether the object still resolves to a mesh.
ZStatus ZFnMesh::updateSurface() {
    if (faults().shouldFail("updateSurface"))
        return ZStatus(ZS::kFailure, Faults::message("updateSurface"));
    Geometry g;
    return resolveGeometry(m_object, DataKind::Mesh, g);
}
