// ZItMeshVertex: the vertices of a mesh data object or mesh shape, in order.
#include "api/Support.h"
#include "api/TypedData.h"
#include "geometry/Mesh.h"

#include <OpenZinnor/ZItMeshVertex.h>

#include <cmath>

namespace zinnor {

/// What the iterator walks: a data object edited in place, or a shape whose
/// mesh is copied and stored again on each move.
struct MeshVertexWalk {
    ZObject object;
    Ref<MeshData> data;   ///< data objects
    Ref<NodeImpl> shape;  ///< shapes
    int count = 0;
    int index = 0;
};

}  // namespace zinnor

using namespace zinnor;
using namespace zinnor::api;

namespace {
ZStatus done() {
    return ZStatus(ZS::kFailure, "the iteration is done");
}
}  // namespace

ZItMeshVertex::ZItMeshVertex(const ZObject& mesh, ZStatus* status) : m_walk(new MeshVertexWalk) {
    Geometry g;
    ZStatus s = resolveGeometry(mesh, DataKind::Mesh, g);
    setStatus(status, s);
    if (!s) return;
    m_walk->object = mesh;
    if (g.shape)
        m_walk->shape = g.shape;
    else
        m_walk->data = static_cast<MeshData*>(g.data.get());
    m_walk->count = static_cast<const MeshData*>(g.data.get())->geometry.numVertices();
}

ZItMeshVertex::~ZItMeshVertex() {
    delete m_walk;
}

bool ZItMeshVertex::isDone() const {
    return m_walk->index >= m_walk->count;
}

ZStatus ZItMeshVertex::next() {
    if (isDone()) return done();
    ++m_walk->index;
    return ZS::kSuccess;
}

ZStatus ZItMeshVertex::reset() {
    m_walk->index = 0;
    return ZS::kSuccess;
}

int ZItMeshVertex::index() const {
    return m_walk->index;
}

int ZItMeshVertex::count() const {
    return m_walk->count;
}

ZPoint ZItMeshVertex::position(ZSpace::Space space, ZStatus* status) const {
    ZStatus s = isDone() ? done() : checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_walk->object, DataKind::Mesh, g);
    const MeshGeometry* mesh = s ? &static_cast<const MeshData*>(g.data.get())->geometry : nullptr;
    if (s && m_walk->index >= mesh->numVertices()) s = done();  // the mesh shrank meanwhile
    setStatus(status, s);
    if (!s) return ZPoint(0, 0, 0);
    const ZPoint& p = mesh->points[static_cast<size_t>(m_walk->index)];
    return ZPoint(p.x, p.y, p.z) * g.toSpace(space);
}

ZStatus ZItMeshVertex::setPosition(const ZPoint& point, ZSpace::Space space) {
    if (isDone()) return done();
    ZStatus s = checkSpace(space);
    if (!s) return s;
    const auto i = static_cast<size_t>(m_walk->index);
    if (m_walk->data) {
        MeshGeometry& mesh = m_walk->data->geometry;
        if (i >= mesh.points.size()) return done();
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            return ZStatus(ZS::kInvalidParameter, "the position is not finite");
        mesh.points[i] = ZPoint(point.x, point.y, point.z);
        return ZS::kSuccess;
    }
    Geometry g;
    s = resolveGeometry(m_walk->object, DataKind::Mesh, g);
    if (!s) return s;
    Ref<DataObject> copy = g.data->clone();
    MeshGeometry& mesh = static_cast<MeshData*>(copy.get())->geometry;
    if (i >= mesh.points.size()) return done();
    const ZPoint p = ZPoint(point.x, point.y, point.z) * g.toSpace(space).inverse();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return ZStatus(ZS::kInvalidParameter, "the position is not finite");
    mesh.points[i] = p;
    return commitShapeGeometry(g.shape, DataKind::Mesh, copy.get());
}
