/*
 * Copies a mesh, its world matrix and a list of edge or face ids when opened, then steps through
 * that list, so later scene edits do not reach a walk in progress. open appends to its lists and
 * therefore expects a newly made walk. center and currentComponent read the element at m_at and
 * test done() before they index.
 */
#include "api/MeshElementWalk.h"

#include "api/DagSupport.h"
#include "dag/Shapes.h"
#include "select/Components.h"

namespace zinnor::api {

namespace {

const char* noun(ZFn::Type kind) {
    switch (kind) {
        case ZFn::kCurveCVComponent:
            return "curve CVs";
        case ZFn::kSurfaceCVComponent:
            return "surface CVs";
        case ZFn::kMeshVertComponent:
            return "mesh vertices";
        case ZFn::kMeshEdgeComponent:
            return "mesh edges";
        case ZFn::kMeshPolygonComponent:
            return "mesh faces";
        default:
            return "components";
    }
}

}  // namespace

ZStatus MeshElementWalk::open(const ZDagPath& path, const ZObject& component, ZFn::Type kind) {
    m_kind = kind;
    if (!endOf(path)) return emptyPath();
    // attachToKind tests only the end node for life, so the route above it is checked here, before
    // the world matrix is built from it.
    if (!dag::isLive(routeOf(path)))
        return ZStatus(ZS::kInvalidParameter, "the path's nodes are no longer in the scene");
    // Works on a copy because attachToKind may append a shape, and the caller's path must stay as
    // given.
    ZDagPath attached = path;
    if (!attachToKind(attached, ZFn::kMesh)) return ZStatus(ZS::kInvalidParameter, "not a mesh");
    const dag::Path route = routeOf(attached);
    NodeImpl* shape = route.back();
    const MeshGeometry* mesh = meshGeometry(shape);
    if (!mesh || mesh->points.empty())
        return ZStatus(ZS::kFailure, "'" + shape->name + "' holds no geometry");
    m_mesh = *mesh;
    m_world = dag::worldMatrix(route);
    if (kind == ZFn::kMeshEdgeComponent) m_edges = m_mesh.edges();
    // Running sum of the corner counts: faces with 4, 3 and 4 corners start at 0, 4 and 7 in
    // faceConnects.
    size_t corner = 0;
    for (int count : m_mesh.faceCounts) {
        m_faceStarts.push_back(corner);
        corner += static_cast<size_t>(count);
    }
    // A null handle means the whole mesh, so the ids run from 0 to the edge or face count less
    // one.
    if (component.isNull()) {
        const size_t n = kind == ZFn::kMeshEdgeComponent ? m_edges.size() : m_faceStarts.size();
        for (size_t i = 0; i < n; ++i) m_elements.push_back(static_cast<int>(i));
        return ZS::kSuccess;
    }
    auto* c = objectAs<ComponentImpl>(component);
    if (!c) return ZStatus(ZS::kInvalidParameter, "not a component");
    if (c->kind != kind)
        return ZStatus(ZS::kInvalidParameter,
                       std::string("the component holds ") + noun(c->kind) + ", not " + noun(kind));
    std::string why;
    // center indexes the mesh with these ids without a bounds check of its own, so a component
    // that does not fit the shape has to be refused before its ids are taken.
    if (!componentFits(shape, *c, why)) return ZStatus(ZS::kInvalidParameter, why);
    // Only the first number of an element is the id here; currentComponent puts -1 in the second.
    for (const ComponentImpl::Element& e : c->elements) m_elements.push_back(e[0]);
    return ZS::kSuccess;
}

ZObject MeshElementWalk::currentComponent() const {
    if (done()) return ZObject();
    auto* c = new ComponentImpl(m_kind);
    c->elements.push_back({m_elements[m_at], -1});
    return handleOf(c);
}

ZStatus MeshElementWalk::center(ZSpace::Space space, ZPoint& out) const {
    if (done()) return ZStatus(ZS::kFailure, "the iteration is done");
    if (!isSpace(space)) return badSpace(space);
    const auto i = static_cast<size_t>(m_elements[m_at]);
    double x = 0, y = 0, z = 0;
    int n = 0;
    auto take = [&](int vertex) {
        const ZPoint& p = m_mesh.points[static_cast<size_t>(vertex)];
        x += p.x;
        y += p.y;
        z += p.z;
        ++n;
    };
    if (m_kind == ZFn::kMeshEdgeComponent) {
        take(m_edges[i].first);
        take(m_edges[i].second);
    } else {
        const size_t start = m_faceStarts[i];
        for (int k = 0; k < m_mesh.faceCounts[i]; ++k)
            take(m_mesh.faceConnects[start + static_cast<size_t>(k)]);
    }
    out = ZPoint(x / n, y / n, z / n);
    // The mean is taken in the mesh's own coordinates and transformed once, which for an affine
    // matrix gives the same point as averaging transformed corners. An edge from (0,0,0) to
    // (2,0,0) yields (1,0,0) before this step. Object and transform space both keep that value.
    if (space == ZSpace::kWorld) {
        out *= m_world;
        out.w = 1.0;
    }
    return ZS::kSuccess;
}

}  // namespace zinnor::api
