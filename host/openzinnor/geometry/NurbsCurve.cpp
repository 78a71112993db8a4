#include "geometry/NurbsCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zinnor {

using nurbs::HPoint;

namespace {

ZPoint withWeight(const ZPoint& p, bool rational) {
    return ZPoint(p.x, p.y, p.z, rational ? p.w : 1.0);
}

// Whether the curve has the form it claims.
bool hasForm(const NurbsCurve& c, NurbsForm form) {
    switch (form) {
        case NurbsForm::Open:
            return true;
        case NurbsForm::Closed:
            return nurbs::coincide(c.point(c.rangeStart()), c.point(c.rangeEnd()));
        case NurbsForm::Periodic: {
            const int period = c.numCVs() - c.degree();
            for (int i = 0; i < c.degree(); ++i)
                if (!nurbs::coincide(c.cv(i), c.cv(i + period))) return false;
            return nurbs::knotSpacingIsPeriodic(c.knots(), c.degree(), c.numCVs());
        }
    }
    return false;
}

const char* formName(NurbsForm f) {
    return f == NurbsForm::Closed ? "closed" : "periodic";
}

// The length of one Bézier piece (homogeneous control points) to within `tol`:
// its length lies between its chord and its control polygon, so any estimate
// inside that bracket is within the bracket's width of the truth.
double pieceLength(const HPoint* b, int degree, double tol, int depth) {
    ZPoint p[nurbs::kMaxDegree + 1];
    for (int i = 0; i <= degree; ++i) p[i] = nurbs::cartesian(b[i]);
    const double chord = p[0].distanceTo(p[degree]);
    double polygon = 0;
    for (int i = 0; i < degree; ++i) polygon += p[i].distanceTo(p[i + 1]);
    if (polygon - chord <= tol || depth >= 64)
        return (2.0 * chord + (degree - 1) * polygon) / (degree + 1);
    // Halve by de Casteljau in homogeneous space.
    HPoint left[nurbs::kMaxDegree + 1], right[nurbs::kMaxDegree + 1], work[nurbs::kMaxDegree + 1];
    std::copy(b, b + degree + 1, work);
    for (int r = 0; r <= degree; ++r) {
        left[r] = work[0];
        right[degree - r] = work[degree - r];
        for (int i = 0; i < degree - r; ++i) work[i] = nurbs::lerp(work[i], work[i + 1], 0.5);
    }
    auto polygonOf = [&](const HPoint* q) {
        double sum = 0;
        ZPoint prev = nurbs::cartesian(q[0]);
        for (int i = 1; i <= degree; ++i) {
            const ZPoint next = nurbs::cartesian(q[i]);
            sum += prev.distanceTo(next);
            prev = next;
        }
        return sum;
    };
    // Share the tolerance in proportion to the halves' polygons (their sum is kept).
    const double pl = polygonOf(left), pr = polygonOf(right);
    const double share = (pl + pr > 0) ? pl / (pl + pr) : 0.5;
    return pieceLength(left, degree, tol * share, depth + 1) +
           pieceLength(right, degree, tol * (1.0 - share), depth + 1);
}

}  // namespace

std::optional<NurbsCurve> NurbsCurve::create(const std::vector<ZPoint>& cvs,
                                             const std::vector<double>& knots, int degree,
                                             NurbsForm form, bool rational, ZStatus& status) {
    status = nurbs::checkKnots(degree, static_cast<long long>(cvs.size()), knots, "");
    if (!status) return std::nullopt;
    if (form != NurbsForm::Open && form != NurbsForm::Closed && form != NurbsForm::Periodic) {
        status = ZStatus(ZS::kInvalidParameter, "unknown curve form " +
                                                    std::to_string(static_cast<int>(form)) +
                                                    " (1 open, 2 closed, 3 periodic)");
        return std::nullopt;
    }
    for (size_t i = 0; i < cvs.size(); ++i) {
        status = nurbs::checkCV(cvs[i], rational, "CV " + std::to_string(i));
        if (!status) return std::nullopt;
    }
    NurbsCurve c;
    c.m_degree = degree;
    c.m_rational = rational;
    c.m_knots = knots;
    c.m_cvs.reserve(cvs.size());
    for (const ZPoint& p : cvs) c.m_cvs.push_back(withWeight(p, rational));
    if (!hasForm(c, form)) {
        status =
            ZStatus(ZS::kInvalidParameter,
                    std::string("the CVs and knots do not make a ") + formName(form) + " curve" +
                        (form == NurbsForm::Closed
                             ? " (it must end where it starts)"
                             : " (the last degree CVs must repeat the first ones and the "
                               "knot spacing must repeat)"));
        return std::nullopt;
    }
    c.m_form = form;
    status = ZS::kSuccess;
    return c;
}

std::optional<NurbsCurve> NurbsCurve::createClamped(const std::vector<ZPoint>& cvs, int degree,
                                                    bool rational, ZStatus& status) {
    const int n = static_cast<int>(std::min(cvs.size(), size_t(1) << 30));
    std::vector<double> knots = nurbs::uniformClampedKnots(n, degree);
    if (knots.empty()) {
        status = nurbs::checkKnots(degree, static_cast<long long>(cvs.size()), knots, "");
        return std::nullopt;
    }
    return create(cvs, knots, degree, NurbsForm::Open, rational, status);
}

int NurbsCurve::numSpans() const {
    int count = 0;
    for (int k = m_degree; k < numCVs(); ++k)
        if (m_knots[static_cast<size_t>(k - 1)] < m_knots[static_cast<size_t>(k)]) ++count;
    return count;
}

void NurbsCurve::updateForm() {
    if (m_form != NurbsForm::Open && !hasForm(*this, m_form)) m_form = NurbsForm::Open;
}

ZStatus NurbsCurve::setCV(int i, const ZPoint& p) {
    if (i < 0 || i >= numCVs())
        return ZStatus(ZS::kInvalidParameter, "CV index " + std::to_string(i) +
                                                  " is out of range (" + std::to_string(numCVs()) +
                                                  " CVs)");
    ZStatus s = nurbs::checkCV(p, m_rational, "CV " + std::to_string(i));
    if (!s) return s;
    m_cvs[static_cast<size_t>(i)] = withWeight(p, m_rational);
    updateForm();
    return ZS::kSuccess;
}

ZStatus NurbsCurve::setCVs(const std::vector<ZPoint>& cvs) {
    if (cvs.size() != m_cvs.size())
        return ZStatus(ZS::kInvalidParameter, "the curve has " + std::to_string(m_cvs.size()) +
                                                  " CVs but " + std::to_string(cvs.size()) +
                                                  " were given");
    for (size_t i = 0; i < cvs.size(); ++i) {
        ZStatus s = nurbs::checkCV(cvs[i], m_rational, "CV " + std::to_string(i));
        if (!s) return s;
    }
    for (size_t i = 0; i < cvs.size(); ++i) m_cvs[i] = withWeight(cvs[i], m_rational);
    updateForm();
    return ZS::kSuccess;
}

void NurbsCurve::local(int span, HPoint* out) const {
    for (int j = 0; j <= m_degree; ++j)
        out[j] = nurbs::homogeneous(m_cvs[static_cast<size_t>(span - m_degree + j)]);
}

ZPoint NurbsCurve::point(double t) const {
    const int k = nurbs::findSpan(m_knots, m_degree, numCVs(), t);
    t = std::clamp(std::isnan(t) ? rangeStart() : t, rangeStart(), rangeEnd());
    HPoint l[nurbs::kMaxDegree + 1];
    local(k, l);
    return nurbs::cartesian(nurbs::deBoor(l, m_knots, m_degree, k, t, nullptr));
}

void NurbsCurve::derivative(double t, ZPoint& p, ZVector& d1) const {
    const int k = nurbs::findSpan(m_knots, m_degree, numCVs(), t);
    t = std::clamp(std::isnan(t) ? rangeStart() : t, rangeStart(), rangeEnd());
    HPoint l[nurbs::kMaxDegree + 1];
    local(k, l);
    HPoint dh;
    const HPoint h = nurbs::deBoor(l, m_knots, m_degree, k, t, &dh);
    nurbs::rationalize(h, dh, p, d1);
}

ZVector NurbsCurve::tangent(double t) const {
    ZPoint p;
    ZVector d;
    derivative(t, p, d);
    d.normalize();
    return d;
}

ZStatus NurbsCurve::length(double tolerance, double& result) const {
    if (!(tolerance > 0))
        return ZStatus(ZS::kInvalidParameter,
                       "the length tolerance must be a positive number (got " +
                           nurbs::number(tolerance) + ")");
    // Bézier pieces of the non-empty spans, with their control polygons.
    const size_t stride = static_cast<size_t>(m_degree) + 1;
    std::vector<HPoint> bezier;
    std::vector<double> polygons;
    bezier.reserve(static_cast<size_t>(numSpans()) * stride);
    polygons.reserve(static_cast<size_t>(numSpans()));
    double total = 0;
    HPoint l[nurbs::kMaxDegree + 1];
    for (int k = m_degree; k < numCVs(); ++k) {
        if (!(m_knots[static_cast<size_t>(k - 1)] < m_knots[static_cast<size_t>(k)])) continue;
        local(k, l);
        const size_t at = bezier.size();
        bezier.resize(at + stride);
        nurbs::bezierOfSpan(l, m_knots, m_degree, k, &bezier[at]);
        double polygon = 0;
        for (size_t i = 0; i + 1 < stride; ++i)
            polygon +=
                nurbs::cartesian(bezier[at + i]).distanceTo(nurbs::cartesian(bezier[at + i + 1]));
        total += polygon;
        polygons.push_back(polygon);
    }
    const double tol = std::max(tolerance, 1e-10 * total);
    double sum = 0;
    for (size_t p = 0; p < polygons.size(); ++p) {
        if (polygons[p] == 0) continue;  // a piece of coincident points has no length
        sum += pieceLength(&bezier[p * stride], m_degree, tol * (polygons[p] / total), 0);
    }
    result = sum;
    return ZS::kSuccess;
}

ZStatus NurbsCurve::transform(const ZMatrix& m) {
    std::vector<ZPoint> moved;
    moved.reserve(m_cvs.size());
    for (size_t i = 0; i < m_cvs.size(); ++i) {
        const ZPoint& p = m_cvs[i];
        const ZPoint q = ZPoint(p.x, p.y, p.z, 1.0) * m;
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
            return ZStatus(ZS::kInvalidParameter, "the matrix moves CV " + std::to_string(i) +
                                                      " to a point that is not finite");
        moved.emplace_back(q.x, q.y, q.z, p.w);
    }
    m_cvs = std::move(moved);
    updateForm();
    return ZS::kSuccess;
}

ZStatus NurbsCurve::sample(int segmentsPerSpan, std::vector<ZPoint>& points,
                           size_t maxPoints) const {
    if (segmentsPerSpan < 1)
        return ZStatus(ZS::kInvalidParameter,
                       "a curve needs at least one sample segment per span (got " +
                           std::to_string(segmentsPerSpan) + ")");
    const long long segments = (m_degree == 1) ? 1 : segmentsPerSpan;
    const unsigned long long count =
        static_cast<unsigned long long>(numSpans()) * static_cast<unsigned long long>(segments) + 1;
    if (count > maxPoints)
        return ZStatus(ZS::kInvalidParameter,
                       "sampling the curve would give " + std::to_string(count) +
                           " points, more than the limit of " + std::to_string(maxPoints));
    points.clear();
    points.reserve(static_cast<size_t>(count));
    HPoint l[nurbs::kMaxDegree + 1];
    for (int k = m_degree; k < numCVs(); ++k) {
        const double a = m_knots[static_cast<size_t>(k - 1)], b = m_knots[static_cast<size_t>(k)];
        if (!(a < b)) continue;
        for (long long s = 0; s < segments; ++s) {
            local(k, l);
            const double t = a + (b - a) * (static_cast<double>(s) / static_cast<double>(segments));
            points.push_back(nurbs::cartesian(nurbs::deBoor(l, m_knots, m_degree, k, t, nullptr)));
        }
    }
    points.push_back(point(rangeEnd()));
    return ZS::kSuccess;
}

}  // namespace zinnor
