// ZFnNurbsSurface over surface data objects and surface shapes.
#include "api/DagSupport.h"
#include "api/Support.h"
#include "api/TypedData.h"
#include "geometry/GeometryData.h"

#include <OpenZinnor/ZFnNurbsSurface.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Reads, builds and edits NURBS surfaces held in a data object or in a DAG shape. m_geometry is
// the handle that the surface calls resolve afresh each time, while the ZFnDagNode base keeps its
// own target for node calls. setObject fills both for a shape, but gives the base an empty path
// for surface data, which has no node. Reads resolve the handle and use surfaceOf; edits go
// through editSurface, which treats data objects and shapes differently.
const NurbsSurface& surfaceOf(const Geometry& g) {
    return *static_cast<const NurbsSurfaceData*>(g.data.get())->surface;
}

// Applies the edit directly to a data object's surface, but to a clone for a shape. The clone is
// committed only if the edit succeeds, so a refused edit leaves the shape as it was.
template <class Edit>
ZStatus editSurface(const ZObject& object, Edit edit) {
    Geometry g;
    ZStatus s = resolveGeometry(object, DataKind::NurbsSurface, g);
    if (!s) return s;
    if (!g.shape) return edit(*static_cast<NurbsSurfaceData*>(g.data.get())->surface, g);
    Ref<DataObject> copy = g.data->clone();
    auto* d = static_cast<NurbsSurfaceData*>(copy.get());
    // The clone becomes the shape's own geometry and must not bring a world matrix with it. The
    // edit receives g instead, so conversions still use the geometry as resolved.
    d->worldMatrix.reset();
    s = edit(*d->surface, g);
    if (!s) return s;
    return commitShapeGeometry(g.shape, DataKind::NurbsSurface, copy.get());
}

// Runs f only when the handle resolves to a surface, and otherwise returns the fallback. The
// status is set in both cases, and callers need it to tell a real 0 or false from a failure.
template <class T, class F>
T query(const ZObject& o, ZStatus* status, T fallback, F f) {
    Geometry g;
    ZStatus s = resolveGeometry(o, DataKind::NurbsSurface, g);
    setStatus(status, s);
    return s ? f(surfaceOf(g)) : fallback;
}

// Guards the casts to NurbsForm in create. kInvalid, which formInU and formInV return on failure,
// is not accepted as input.
bool isForm(ZFnNurbsSurface::Form f) {
    return f == ZFnNurbsSurface::kOpen || f == ZFnNurbsSurface::kClosed ||
           f == ZFnNurbsSurface::kPeriodic;
}

// Transforms the position only and carries the weight across unchanged, so a CV keeps its
// influence on a rational surface in whichever space it is read or written.
ZPoint toSpace(const ZPoint& p, const ZMatrix& m) {
    ZPoint q = ZPoint(p.x, p.y, p.z) * m;
    q.w = p.w;
    return q;
}

}  // namespace

ZFnNurbsSurface::ZFnNurbsSurface() = default;
ZFnNurbsSurface::ZFnNurbsSurface(const ZObject& surface, ZStatus* status) {
    setStatus(status, setObject(surface));
}
ZFnNurbsSurface::ZFnNurbsSurface(const ZDagPath& path, ZStatus* status) {
    setStatus(status, setObject(path));
}
ZFnNurbsSurface::~ZFnNurbsSurface() = default;

ZStatus ZFnNurbsSurface::setObject(const ZDagPath& given) {
    ZDagPath path = given;
    // Cleared before the path is tried, so no failure below can leave the old surface attached.
    m_geometry = ZObject();
    if (!attachToKind(path, ZFn::kNurbsSurface)) {
        // The base is emptied too; otherwise node calls would still act on the previous shape
        // while surface calls fail.
        ZFnDagNode::setObject(ZDagPath());
        return ZStatus(ZS::kInvalidParameter, "not a NURBS surface");
    }
    ZStatus s = ZFnDagNode::setObject(path);
    // Set only after the base accepted the path, and taken from the path's end as attachToKind
    // left it.
    if (s) m_geometry = handleOf(endOf(path));
    return s;
}

ZStatus ZFnNurbsSurface::setObject(const ZObject& surface) {
    // Surface data: the geometry alone, no node.
    if (dynamic_cast<DataObject*>(ApiAccess::impl(surface))) {
        // Data has no place in the DAG, so the base must let go of any earlier node. This happens
        // even if the data then turns out not to hold a surface.
        ZFnDagNode::setObject(ZDagPath());
        Geometry g;
        ZStatus s = resolveGeometry(surface, DataKind::NurbsSurface, g);
        m_geometry = s ? surface : ZObject();
        return s;
    }
    // A node handle does not say which instance is meant, so the first path is used; pass a
    // ZDagPath to choose another. An object that is not a DAG node goes on as an empty path.
    NodeImpl* n = nodeFromObject(surface);
    return setObject(dag::isDag(n) ? firstPathOf(n) : ZDagPath());
}

ZObject ZFnNurbsSurface::create(const ZPointArray& controlVertices, const ZDoubleArray& uKnots,
                                const ZDoubleArray& vKnots, unsigned degreeInU, unsigned degreeInV,
                                Form formU, Form formV, bool createRational,
                                const ZObject& parentOrOwner, ZStatus* status) {
    m_geometry = ZObject();
    // s starts as success and carries the first failure through the rest of the method. Each later
    // stage runs only while it is still good, so no shape is made and no data object is changed
    // for input that was refused.
    ZStatus s;
    if (!isForm(formU) || !isForm(formV))
        s = ZStatus(ZS::kInvalidParameter, "a surface form is 1 open, 2 closed or 3 periodic");
    else if (degreeInU > static_cast<unsigned>(nurbs::kMaxDegree) ||
             degreeInV > static_cast<unsigned>(nurbs::kMaxDegree))
        s = ZStatus(ZS::kInvalidParameter,
                    "a degree is above the most, " + std::to_string(nurbs::kMaxDegree));
    std::optional<NurbsSurface> surface;
    if (s)
        surface = NurbsSurface::create(
            std::vector<ZPoint>(controlVertices.begin(), controlVertices.end()),
            std::vector<double>(uKnots.begin(), uKnots.end()),
            std::vector<double>(vKnots.begin(), vKnots.end()), static_cast<int>(degreeInU),
            static_cast<int>(degreeInV), static_cast<NurbsForm>(formU),
            static_cast<NurbsForm>(formV), createRational, s);
    DataObject* data = nullptr;
    NodeImpl* transform = nullptr;
    if (s) s = creationParent(parentOrOwner, DataKind::NurbsSurface, data, transform);
    if (s && data) {
        auto* d = static_cast<NurbsSurfaceData*>(data);
        // The caller's data object is filled in place and becomes the attached geometry. Its old
        // matrix is dropped with its old surface.
        d->surface = std::move(surface);
        d->worldMatrix.reset();
        m_geometry = parentOrOwner;
    } else if (s) {
        // With no data object given, the surface goes into fresh data and makeShapeFor builds a
        // shape around it, setting m_geometry.
        Ref<NurbsSurfaceData> fresh(new NurbsSurfaceData);
        fresh->surface = std::move(surface);
        s = makeShapeFor(DataKind::NurbsSurface, fresh.get(), transform, "nurbsSurface",
                         m_geometry);
    }
    setStatus(status, s);
    // makeShapeFor works directly on m_geometry, so it is cleared again on failure to make sure
    // that a null result and a detached function set go together.
    if (!s) m_geometry = ZObject();
    return m_geometry;
}

int ZFnNurbsSurface::numCVsInU(ZStatus* status) const {
    return query(m_geometry, status, 0, [](const NurbsSurface& s) { return s.numCVsU(); });
}
int ZFnNurbsSurface::numCVsInV(ZStatus* status) const {
    return query(m_geometry, status, 0, [](const NurbsSurface& s) { return s.numCVsV(); });
}
int ZFnNurbsSurface::numCVs(ZStatus* status) const {
    return query(m_geometry, status, 0, [](const NurbsSurface& s) { return s.numCVs(); });
}
int ZFnNurbsSurface::degreeU(ZStatus* status) const {
    return query(m_geometry, status, 0, [](const NurbsSurface& s) { return s.degreeU(); });
}
int ZFnNurbsSurface::degreeV(ZStatus* status) const {
    return query(m_geometry, status, 0, [](const NurbsSurface& s) { return s.degreeV(); });
}
// Knots are counted from the stored vector's size, so the result is the number of entries that
// getKnotsInU returns, with repeated knots counted separately.
int ZFnNurbsSurface::numKnotsInU(ZStatus* status) const {
    return query(m_geometry, status, 0,
                 [](const NurbsSurface& s) { return static_cast<int>(s.knotsU().size()); });
}
int ZFnNurbsSurface::numKnotsInV(ZStatus* status) const {
    return query(m_geometry, status, 0,
                 [](const NurbsSurface& s) { return static_cast<int>(s.knotsV().size()); });
}
int ZFnNurbsSurface::numSpansInU(ZStatus* status) const {
    return query(m_geometry, status, 0, [](const NurbsSurface& s) { return s.numSpansU(); });
}
int ZFnNurbsSurface::numSpansInV(ZStatus* status) const {
    return query(m_geometry, status, 0, [](const NurbsSurface& s) { return s.numSpansV(); });
}
ZFnNurbsSurface::Form ZFnNurbsSurface::formInU(ZStatus* status) const {
    return query(m_geometry, status, kInvalid,
                 [](const NurbsSurface& s) { return static_cast<Form>(s.formU()); });
}
ZFnNurbsSurface::Form ZFnNurbsSurface::formInV(ZStatus* status) const {
    return query(m_geometry, status, kInvalid,
                 [](const NurbsSurface& s) { return static_cast<Form>(s.formV()); });
}
bool ZFnNurbsSurface::isRational(ZStatus* status) const {
    return query(m_geometry, status, false, [](const NurbsSurface& s) { return s.isRational(); });
}

// The caller's array is replaced rather than extended, and only after the surface has resolved; on
// failure its contents stay.
ZStatus ZFnNurbsSurface::getKnotsInU(ZDoubleArray& knots) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_geometry, DataKind::NurbsSurface, g);
    if (!s) return s;
    knots.clear();
    for (double k : surfaceOf(g).knotsU()) knots.append(k);
    return ZS::kSuccess;
}

ZStatus ZFnNurbsSurface::getKnotsInV(ZDoubleArray& knots) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_geometry, DataKind::NurbsSurface, g);
    if (!s) return s;
    knots.clear();
    for (double k : surfaceOf(g).knotsV()) knots.append(k);
    return ZS::kSuccess;
}

// Gives the parameter range in each direction as the surface reports it. All four outputs are left
// alone if the handle does not resolve.
ZStatus ZFnNurbsSurface::getKnotDomain(double& startU, double& endU, double& startV,
                                       double& endV) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_geometry, DataKind::NurbsSurface, g);
    if (!s) return s;
    const NurbsSurface& f = surfaceOf(g);
    startU = f.rangeStartU();
    endU = f.rangeEndU();
    startV = f.rangeStartV();
    endV = f.rangeEndV();
    return ZS::kSuccess;
}

ZStatus ZFnNurbsSurface::getCVs(ZPointArray& cvs, ZSpace::Space space) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_geometry, DataKind::NurbsSurface, g);
    if (!s) return s;
    // The matrix is fetched once for the whole list, since it is the same for each CV.
    const ZMatrix m = g.toSpace(space);
    const std::vector<ZPoint>& from = surfaceOf(g).cvs();
    cvs.clear();
    cvs.reserve(static_cast<unsigned>(from.size()));
    for (const ZPoint& p : from) cvs.append(toSpace(p, m));
    return ZS::kSuccess;
}

ZStatus ZFnNurbsSurface::setCVs(const ZPointArray& cvs, ZSpace::Space space) {
    ZStatus s = checkSpace(space);
    if (!s) return s;
    return editSurface(m_geometry, [&](NurbsSurface& f, const Geometry& g) {
        // Takes the CVs from the caller's space back to object space with the inverse of the
        // matrix used by getCVs. The order is kept, so a list read by getCVs can be changed and
        // handed straight back.
        const ZMatrix back = g.toSpace(space).inverse();
        std::vector<ZPoint> local;
        local.reserve(cvs.length());
        for (const ZPoint& p : cvs) local.push_back(toSpace(p, back));
        // The count of CVs is not compared here; the status from the surface's own setCVs decides
        // whether a shape is updated.
        return f.setCVs(local);
    });
}

ZStatus ZFnNurbsSurface::getCV(int uIndex, int vIndex, ZPoint& cv, ZSpace::Space space) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_geometry, DataKind::NurbsSurface, g);
    if (!s) return s;
    const NurbsSurface& f = surfaceOf(g);
    // Each index is checked in its own direction. On a surface of 4 by 5 CVs, (3, 4) is the last
    // valid pair, and (4, 3) is refused even though it would fit the other way round.
    if (uIndex < 0 || vIndex < 0 || uIndex >= f.numCVsU() || vIndex >= f.numCVsV())
        return ZStatus(ZS::kInvalidParameter,
                       "no CV (" + std::to_string(uIndex) + ", " + std::to_string(vIndex) + ")");
    cv = toSpace(f.cv(uIndex, vIndex), g.toSpace(space));
    return ZS::kSuccess;
}

ZStatus ZFnNurbsSurface::setCV(int uIndex, int vIndex, const ZPoint& cv, ZSpace::Space space) {
    ZStatus s = checkSpace(space);
    if (!s) return s;
    return editSurface(m_geometry, [&](NurbsSurface& f, const Geometry& g) {
        // Unlike getCV, this does no index check of its own: the indices go to the surface's
        // setCV, and the status it returns is passed back through editSurface.
        return f.setCV(uIndex, vIndex, toSpace(cv, g.toSpace(space).inverse()));
    });
}

ZStatus ZFnNurbsSurface::getPointAtParam(double u, double v, ZPoint& point,
                                         ZSpace::Space space) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_geometry, DataKind::NurbsSurface, g);
    if (!s) return s;
    point = surfaceOf(g).point(u, v) * g.toSpace(space);
    // The result is a position and not a weighted CV, so w is set to 1 whatever the transform
    // gave.
    point.w = 1.0;
    return ZS::kSuccess;
}

// Example for the matrix choice: scale x by 2 and take normal (1, 1, 0) with surface direction (1,
// -1, 0). The direction becomes (2, -1, 0) and the inverse transpose gives (0.5, 1, 0), whose dot
// product is 0. The plain matrix would give (2, 1, 0), with dot product 3, which is no longer
// perpendicular.
ZVector ZFnNurbsSurface::normal(double u, double v, ZSpace::Space space, ZStatus* status) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_geometry, DataKind::NurbsSurface, g);
    setStatus(status, s);
    if (!s) return ZVector();
    // Normals go through the inverse transpose of the matrix points go through.
    ZVector n = surfaceOf(g).normal(u, v) * g.toSpace(space).inverse().transpose();
    // The inverse transpose does not keep lengths, so the unit length has to be restored last.
    n.normalize();
    return n;
}
