// ZFnNurbsCurve over curve data objects and curve shapes.
#include "api/DagSupport.h"
#include "api/Support.h"
#include "api/TypedData.h"
#include "base/Diagnostics.h"
#include "geometry/GeometryData.h"

#include <OpenZinnor/ZFnNurbsCurve.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Reads, builds and edits NURBS curves held either in a data object or in a DAG shape, with the
// same calls for both. m_object stores only a handle; each query or edit resolves it to a
// Geometry, which supplies the curve and the matrix for the requested space. Reads go through
// curveOf, edits through editCurve, and new curves through place, which also attaches the function
// set to the result. An object must be attached by setObject, create or copy before the other
// calls can succeed.
const NurbsCurve& curveOf(const Geometry& g) {
    return *static_cast<const NurbsCurveData*>(g.data.get())->curve;
}

/// Applies `edit` to the curve behind `object`: in place for a data object,
/// on a copy stored as the shape's own curve for a shape.
template <class Edit>
ZStatus editCurve(const ZObject& object, Edit edit) {
    Geometry g;
    ZStatus s = resolveGeometry(object, DataKind::NurbsCurve, g);
    if (!s) return s;
    // Without a shape the data object owns the curve, so the edit acts on it directly and there is
    // nothing to commit.
    if (!g.shape) return edit(*static_cast<NurbsCurveData*>(g.data.get())->curve, g);
    Ref<DataObject> copy = g.data->clone();
    auto* c = static_cast<NurbsCurveData*>(copy.get());
    // The copy becomes the shape's own geometry, so it must not carry along a world matrix from
    // the data it was cloned from. The edit still gets g, so space conversions use the geometry as
    // it was resolved.
    c->worldMatrix.reset();
    s = edit(*c->curve, g);
    // A failed edit returns before the commit, so only the discarded copy was touched and the
    // shape keeps its curve.
    if (!s) return s;
    return commitShapeGeometry(g.shape, DataKind::NurbsCurve, copy.get());
}

/// Puts a built curve where a creation call's parent says.
ZObject place(ZObject& self, NurbsCurve curve, const ZObject& parent, ZStatus* status) {
    // Cleared first, so each failure below leaves the function set attached to nothing.
    self = ZObject();
    DataObject* data = nullptr;
    NodeImpl* transform = nullptr;
    ZStatus s = creationParent(parent, DataKind::NurbsCurve, data, transform);
    if (s && data) {
        auto* c = static_cast<NurbsCurveData*>(data);
        c->curve = std::move(curve);
        // Any matrix in the data object belonged to its former content and would misplace the new
        // curve.
        c->worldMatrix.reset();
        self = parent;
    } else if (s) {
        // With no data object to fill, the curve goes into fresh data and a shape is made for it;
        // makeShapeFor then sets self.
        Ref<NurbsCurveData> fresh(new NurbsCurveData);
        fresh->curve = std::move(curve);
        s = makeShapeFor(DataKind::NurbsCurve, fresh.get(), transform, "curve", self);
    }
    setStatus(status, s);
    return s ? self : ZObject();
}

// Converts CVs with the given matrix and keeps their order. Only x, y and z are transformed and
// the weight is carried over: scaling by 2 turns (1, 2, 3) with w 0.5 into (2, 4, 6) with w still
// 0.5.
std::vector<ZPoint> inSpace(const ZPointArray& cvs, const ZMatrix& toObject) {
    std::vector<ZPoint> out;
    out.reserve(cvs.length());
    for (const ZPoint& p : cvs) {
        ZPoint q = ZPoint(p.x, p.y, p.z) * toObject;
        q.w = p.w;
        out.push_back(q);
    }
    return out;
}

// Resolves the object, reports the status, and runs f only on success. A fallback such as 0 may
// therefore mean failure, which only the status tells apart.
template <class T, class F>
T query(const ZObject& o, ZStatus* status, T fallback, F f) {
    Geometry g;
    ZStatus s = resolveGeometry(o, DataKind::NurbsCurve, g);
    setStatus(status, s);
    return s ? f(curveOf(g)) : fallback;
}

}  // namespace

ZFnNurbsCurve::ZFnNurbsCurve() = default;
ZFnNurbsCurve::ZFnNurbsCurve(const ZObject& curve, ZStatus* status) {
    setStatus(status, setObject(curve));
}
ZFnNurbsCurve::ZFnNurbsCurve(const ZDagPath& path, ZStatus* status) {
    setStatus(status, setObject(path));
}
ZFnNurbsCurve::~ZFnNurbsCurve() = default;

ZStatus ZFnNurbsCurve::setObject(const ZDagPath& given) {
    // Works on a copy, so the caller's path is not altered by attachToKind. The node is taken from
    // the end of the path after that call.
    ZDagPath path = given;
    if (!attachToKind(path, ZFn::kNurbsCurve)) {
        m_object = ZObject();
        return ZStatus(ZS::kInvalidParameter, "not a NURBS curve");
    }
    return setObject(handleOf(endOf(path)));
}

ZStatus ZFnNurbsCurve::setObject(const ZObject& curve) {
    Geometry g;
    // Resolving is used purely as a test here. The geometry is dropped and only the handle is
    // kept, and a failure also detaches the previous curve.
    ZStatus s = resolveGeometry(curve, DataKind::NurbsCurve, g);
    m_object = s ? curve : ZObject();
    return s;
}

ZObject ZFnNurbsCurve::create(const ZPointArray& controlVertices, const ZDoubleArray& knots,
                              unsigned degree, Form form, bool create2D, bool createRational,
                              const ZObject& parentOrOwner, ZStatus* status) {
    m_object = ZObject();
    // Must come before the cast to NurbsForm below, which relies on both enums using the same
    // numbers. It also turns away kInvalid.
    if (form != kOpen && form != kClosed && form != kPeriodic) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "form " + std::to_string(static_cast<int>(form)) +
                                      " is not a curve form (1 open, 2 closed, 3 periodic)"));
        return ZObject();
    }
    // create2D is purely a check: each z must be exactly 0, and the first CV that breaks this is
    // named in the error. The flag is not passed on to the curve.
    if (create2D)
        for (unsigned i = 0; i < controlVertices.length(); ++i)
            if (controlVertices[i].z != 0.0) {
                setStatus(status, ZStatus(ZS::kInvalidParameter,
                                          "a 2D curve needs z = 0; CV " + std::to_string(i) +
                                              " has z = " + nurbs::number(controlVertices[i].z)));
                return ZObject();
            }
    // Checked while still unsigned, since a huge value such as 4294967295 would become -1 when
    // cast to int.
    if (degree > static_cast<unsigned>(nurbs::kMaxDegree)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "degree " + std::to_string(degree) +
                                                             " is above the most, " +
                                                             std::to_string(nurbs::kMaxDegree)));
        return ZObject();
    }
    ZStatus s;
    std::optional<NurbsCurve> curve = NurbsCurve::create(
        std::vector<ZPoint>(controlVertices.begin(), controlVertices.end()),
        std::vector<double>(knots.begin(), knots.end()), static_cast<int>(degree),
        static_cast<NurbsForm>(form), createRational, s);
    if (!curve) {
        setStatus(status, s);
        return ZObject();
    }
    return place(m_object, std::move(*curve), parentOrOwner, status);
}

ZObject ZFnNurbsCurve::copy(const ZObject& source, const ZObject& parentOrOwner, ZStatus* status) {
    Geometry g;
    ZStatus s = resolveGeometry(source, DataKind::NurbsCurve, g);
    if (!s) {
        m_object = ZObject();
        setStatus(status, s);
        return ZObject();
    }
    // The curve is passed by value, so the new object gets its own copy and later edits to it do
    // not reach the source.
    return place(m_object, curveOf(g), parentOrOwner, status);
}

int ZFnNurbsCurve::numCVs(ZStatus* status) const {
    return query(m_object, status, 0, [](const NurbsCurve& c) { return c.numCVs(); });
}
int ZFnNurbsCurve::degree(ZStatus* status) const {
    return query(m_object, status, 0, [](const NurbsCurve& c) { return c.degree(); });
}
int ZFnNurbsCurve::numKnots(ZStatus* status) const {
    return query(m_object, status, 0, [](const NurbsCurve& c) { return c.numKnots(); });
}
int ZFnNurbsCurve::numSpans(ZStatus* status) const {
    return query(m_object, status, 0, [](const NurbsCurve& c) { return c.numSpans(); });
}
ZFnNurbsCurve::Form ZFnNurbsCurve::form(ZStatus* status) const {
    return query(m_object, status, kInvalid,
                 [](const NurbsCurve& c) { return static_cast<Form>(c.form()); });
}
bool ZFnNurbsCurve::isRational(ZStatus* status) const {
    return query(m_object, status, false, [](const NurbsCurve& c) { return c.isRational(); });
}

ZStatus ZFnNurbsCurve::getCVs(ZPointArray& cvs, ZSpace::Space space) const {
    // Named fault point: it lets a failure be forced before anything is resolved or written.
    if (faults().shouldFail("getCVs")) return ZStatus(ZS::kFailure, Faults::message("getCVs"));
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    if (!s) return s;
    const ZMatrix m = g.toSpace(space);
    const std::vector<ZPoint>& from = curveOf(g).cvs();
    // Emptied only once resolving has succeeded, so a failed call leaves the caller's array as it
    // was.
    cvs.clear();
    cvs.reserve(static_cast<unsigned>(from.size()));
    for (const ZPoint& p : from) {
        ZPoint q = ZPoint(p.x, p.y, p.z) * m;
        q.w = p.w;
        cvs.append(q);
    }
    return ZS::kSuccess;
}

ZStatus ZFnNurbsCurve::setCVs(const ZPointArray& cvs, ZSpace::Space space) {
    if (faults().shouldFail("setCVs")) return ZStatus(ZS::kFailure, Faults::message("setCVs"));
    ZStatus s = checkSpace(space);
    if (!s) return s;
    return editCurve(m_object, [&](NurbsCurve& c, const Geometry& g) {
        // Incoming CVs are in the caller's space, so they go through the inverse of the matrix
        // that getCVs applies. Reading and writing back in the same space therefore restores the
        // positions, up to rounding.
        return c.setCVs(inSpace(cvs, g.toSpace(space).inverse()));
    });
}

ZStatus ZFnNurbsCurve::getCV(int index, ZPoint& cv, ZSpace::Space space) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    if (!s) return s;
    // Valid indices run from 0 to numCVs - 1: with 4 CVs, both -1 and 4 are refused and cv is left
    // unwritten.
    if (index < 0 || index >= curveOf(g).numCVs())
        return ZStatus(ZS::kInvalidParameter, "no CV " + std::to_string(index));
    const ZPoint& p = curveOf(g).cv(index);
    cv = ZPoint(p.x, p.y, p.z) * g.toSpace(space);
    cv.w = p.w;
    return ZS::kSuccess;
}

ZStatus ZFnNurbsCurve::setCV(int index, const ZPoint& cv, ZSpace::Space space) {
    ZStatus s = checkSpace(space);
    if (!s) return s;
    return editCurve(m_object, [&](NurbsCurve& c, const Geometry& g) -> ZStatus {
        // The range is tested inside the edit because the curve is known only there. An error
        // returned here also stops editCurve from committing to a shape.
        if (index < 0 || index >= c.numCVs())
            return ZStatus(ZS::kInvalidParameter, "no CV " + std::to_string(index));
        ZPoint q = ZPoint(cv.x, cv.y, cv.z) * g.toSpace(space).inverse();
        q.w = cv.w;
        return c.setCV(index, q);
    });
}

ZStatus ZFnNurbsCurve::getKnots(ZDoubleArray& knots) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    if (!s) return s;
    knots.clear();
    for (double k : curveOf(g).knots()) knots.append(k);
    return ZS::kSuccess;
}

double ZFnNurbsCurve::knot(int index, ZStatus* status) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    // The curve is read only if resolving worked, which the order of this condition ensures.
    if (s && (index < 0 || index >= curveOf(g).numKnots()))
        s = ZStatus(ZS::kInvalidParameter, "no knot " + std::to_string(index));
    setStatus(status, s);
    return s ? curveOf(g).knots()[static_cast<size_t>(index)] : 0.0;
}

ZStatus ZFnNurbsCurve::getKnotDomain(double& start, double& end) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    if (!s) return s;
    start = curveOf(g).rangeStart();
    end = curveOf(g).rangeEnd();
    return ZS::kSuccess;
}

ZStatus ZFnNurbsCurve::getPointAtParam(double param, ZPoint& point, ZSpace::Space space) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    if (!s) return s;
    point = curveOf(g).point(param) * g.toSpace(space);
    // The result is a plain position, so its weight is set to 1 even on a rational curve.
    point.w = 1.0;
    return ZS::kSuccess;
}

ZVector ZFnNurbsCurve::tangent(double param, ZSpace::Space space, ZStatus* status) const {
    ZStatus s = checkSpace(space);
    Geometry g;
    if (s) s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    setStatus(status, s);
    if (!s) return ZVector();
    ZVector t = curveOf(g).tangent(param) * g.toSpace(space);
    // Scaling in the matrix changes the length: a unit tangent along x scaled by 3 becomes (3, 0,
    // 0), so it is made unit length after the transform.
    t.normalize();
    return t;
}

// Takes no space, so the length is that of the stored curve, without the shape's transforms. The
// status may come from resolving or from the measurement, and 0 is returned in either case of
// failure.
double ZFnNurbsCurve::length(double tolerance, ZStatus* status) const {
    Geometry g;
    ZStatus s = resolveGeometry(m_object, DataKind::NurbsCurve, g);
    double result = 0.0;
    if (s) s = curveOf(g).length(tolerance, result);
    setStatus(status, s);
    return s ? result : 0.0;
}

// Edits are already stored when setCV or setCVs returns, so there is nothing left to do here. Only
// a forced fault makes it fail.
ZStatus ZFnNurbsCurve::updateCurve() {
    if (faults().shouldFail("updateCurve"))
        return ZStatus(ZS::kFailure, Faults::message("updateCurve"));
    return ZS::kSuccess;
}
