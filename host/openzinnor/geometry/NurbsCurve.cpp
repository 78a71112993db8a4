/*
 * Builds, edits and measures a NURBS curve kept as plain CVs plus knots. Input enters through
 * create, which checks the knots, the form code and every CV before storing them, so evaluation
 * can index without further tests. Evaluation follows one path: findSpan picks a span, local
 * copies that span's CVs into homogeneous form, deBoor blends them in place, and the result is
 * projected back to Cartesian space. Edits check first, store second and finish with updateForm,
 * which drops a closed or periodic form the new CVs no longer have. Length integrates the speed
 * found the same way.
 */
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
            // Only positions are compared here, because point returns w = 1 at both ends; the end
            // weights of a rational curve may differ.
            return nurbs::coincide(c.point(c.rangeStart()), c.point(c.rangeEnd()));
        case NurbsForm::Periodic: {
            // With 7 CVs of degree 3 the period is 4, so CVs 0, 1 and 2 are compared with CVs 4, 5
            // and 6, weights included.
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

// Gauss-Kronrod nodes and weights on [-1, 1]: 15 Kronrod points, of which the
// odd-numbered ones and the centre are the 7 Gauss points.
constexpr double kNodes[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
constexpr double kKronrod[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kGauss[4] = {
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// The speed |dC/dt| on one span, integrated over parts of it.
class SpanLength {
  public:
    SpanLength(const HPoint* local, const std::vector<double>& knots, int degree, int span)
        : m_local(local), m_knots(knots), m_degree(degree), m_span(span) {}

    struct Estimate {
        double kronrod = 0, gauss = 0;
    };
    // Maps the rule from [-1, 1] to [a, b] by the centre c and half-width h. The nodes are
    // symmetric, so each one is used at c - x and c + x with one weight, and both rules share the
    // same 15 speed evaluations.
    Estimate estimate(double a, double b) const {
        const double c = 0.5 * (a + b), h = 0.5 * (b - a);
        const double fc = speed(c);
        Estimate e{kKronrod[7] * fc, kGauss[3] * fc};
        for (int j = 0; j < 7; ++j) {
            const double x = h * kNodes[j];
            const double f = speed(c - x) + speed(c + x);
            e.kronrod += kKronrod[j] * f;
            // Odd j are the Gauss nodes: j = 1, 3, 5 take kGauss[0], [1], [2], and the centre took
            // kGauss[3] above.
            if (j % 2 == 1) e.gauss += kGauss[j / 2] * f;
        }
        e.kronrod *= h;
        e.gauss *= h;
        return e;
    }
    // Halves [a, b] until the two rules agree to within `tol`; the shares of
    // the halves add up to `tol`.
    double refine(double a, double b, const Estimate& e, double tol, int depth) const {
        // The depth limit ends the recursion where the two rules cannot agree, for instance when
        // rounding noise exceeds a tiny tolerance; the 15-point value is then kept as it is.
        if (std::fabs(e.kronrod - e.gauss) <= tol || depth >= 50) return e.kronrod;
        const double m = 0.5 * (a + b);
        // When a and b are neighbouring doubles the midpoint rounds to one of them, and halving
        // would repeat the same interval.
        if (!(a < m && m < b)) return e.kronrod;  // no room left to halve
        const Estimate left = estimate(a, m), right = estimate(m, b);
        const double sum = left.kronrod + right.kronrod;
        // The tolerance is split by length: halves of 3 and 1 get 0.75 and 0.25 of it. If both
        // halves measure zero it is split evenly, which avoids dividing by zero.
        const double share = sum > 0 ? left.kronrod / sum : 0.5;
        return refine(a, m, left, tol * share, depth + 1) +
               refine(m, b, right, tol * (1.0 - share), depth + 1);
    }

  private:
    double speed(double t) const {
        HPoint l[nurbs::kMaxDegree + 1];
        // deBoor uses its CV array as scratch, so every evaluation works on a copy and m_local
        // stays intact for the next node.
        std::copy(m_local, m_local + m_degree + 1, l);
        HPoint dh;
        const HPoint h = nurbs::deBoor(l, m_knots, m_degree, m_span, t, &dh);
        ZPoint p;
        ZVector d;
        nurbs::rationalize(h, dh, p, d);
        return d.length();
    }
    // Both the CV pointer and the knot reference are borrowed, so an instance must not outlive the
    // arrays it was built from.
    const HPoint* m_local;
    const std::vector<double>& m_knots;
    int m_degree, m_span;
};

}  // namespace

std::optional<NurbsCurve> NurbsCurve::create(const std::vector<ZPoint>& cvs,
                                             const std::vector<double>& knots, int degree,
                                             NurbsForm form, bool rational, ZStatus& status) {
    // The knots come first: hasForm later evaluates the curve with buffers sized for kMaxDegree
    // and indexes the knots by degree and CV count, which is valid only after these checks.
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
    // The object is complete except for its form before hasForm runs, because that test calls
    // point, cv and knots on it. m_form stays Open until the claimed form is confirmed.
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
    // The cap keeps the cast to int in range. An array longer than that gets too few knots, and
    // create then refuses the mismatch.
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
    // Span k runs from m_knots[k - 1] to m_knots[k]. Five CVs of degree 3 with knots 0 0 0 1 2 2 2
    // have spans k = 3 (0 to 1) and k = 4 (1 to 2), so the count is two.
    for (int k = m_degree; k < numCVs(); ++k)
        if (m_knots[static_cast<size_t>(k - 1)] < m_knots[static_cast<size_t>(k)]) ++count;
    return count;
}

void NurbsCurve::updateForm() {
    // This goes one way: a form lost by an edit is not restored when a later edit closes the curve
    // again. Moving one of a periodic curve's repeated CVs alone therefore opens it.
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
    // findSpan and the span loops give span >= degree, so the first index, span - degree, is not
    // negative. For degree 3 and span 4 this copies CVs 1 to 4.
    for (int j = 0; j <= m_degree; ++j)
        out[j] = nurbs::homogeneous(
            m_cvs[static_cast<size_t>(span - m_degree) + static_cast<size_t>(j)]);
}

ZPoint NurbsCurve::point(double t) const {
    const int k = nurbs::findSpan(m_knots, m_degree, numCVs(), t);
    // std::clamp would hand NaN back unchanged, so NaN is replaced by the range start first.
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
    // Written as a negated comparison so that NaN is refused too.
    if (!(tolerance > 0))
        return ZStatus(ZS::kInvalidParameter,
                       "the length tolerance must be a positive number (got " +
                           nurbs::number(tolerance) + ")");
    // Per non-empty span: local CVs, a first estimate, and the rigorous bounds
    // of its Bézier piece (chord below, control polygon above).
    const size_t stride = static_cast<size_t>(m_degree) + 1;
    std::vector<int> spans;
    std::vector<HPoint> locals;
    std::vector<SpanLength::Estimate> firsts;
    spans.reserve(static_cast<size_t>(numSpans()));
    locals.reserve(spans.capacity() * stride);
    firsts.reserve(spans.capacity());
    double estimate = 0, lower = 0, upper = 0;
    HPoint l[nurbs::kMaxDegree + 1], bezier[nurbs::kMaxDegree + 1];
    for (int k = m_degree; k < numCVs(); ++k) {
        const double a = m_knots[static_cast<size_t>(k - 1)], b = m_knots[static_cast<size_t>(k)];
        if (!(a < b)) continue;
        local(k, l);
        nurbs::bezierOfSpan(l, m_knots, m_degree, k, bezier);
        ZPoint prev = nurbs::cartesian(bezier[0]);
        lower += prev.distanceTo(nurbs::cartesian(bezier[m_degree]));
        for (int i = 1; i <= m_degree; ++i) {
            const ZPoint next = nurbs::cartesian(bezier[i]);
            upper += prev.distanceTo(next);
            prev = next;
        }
        if (m_degree > 1) {
            spans.push_back(k);
            locals.insert(locals.end(), l, l + stride);
            firsts.push_back(SpanLength(l, m_knots, m_degree, k).estimate(a, b));
            estimate += firsts.back().kronrod;
        }
    }
    if (!std::isfinite(upper) || !std::isfinite(estimate))
        return ZStatus(ZS::kInvalidParameter,
                       "the curve is too large to measure: its extent overflows a double");
    if (m_degree == 1) {  // straight segments: the chords are the length
        result = lower;
        return ZS::kSuccess;
    }
    // For an estimated length of 1000, a requested tolerance of 1e-15 becomes 1e-9; asking for
    // less could drive refine to its depth limit over rounding noise.
    const double tol = std::max(tolerance, 1e-12 * estimate);
    double sum = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const SpanLength::Estimate& first = firsts[i];
        // Skipping these also keeps the division below valid: the estimate is zero only when every
        // span's own estimate is zero.
        if (first.kronrod == 0) continue;  // a span of coincident points
        const int k = spans[i];
        const double a = m_knots[static_cast<size_t>(k - 1)], b = m_knots[static_cast<size_t>(k)];
        sum += SpanLength(&locals[i * stride], m_knots, m_degree, k)
                   .refine(a, b, first, tol * (first.kronrod / estimate), 0);
    }
    result = std::clamp(sum, lower, upper);
    return ZS::kSuccess;
}

ZStatus NurbsCurve::transform(const ZMatrix& m) {
    std::vector<ZPoint> moved;
    moved.reserve(m_cvs.size());
    for (size_t i = 0; i < m_cvs.size(); ++i) {
        const ZPoint& p = m_cvs[i];
        // w = 1 applies the matrix's translation in full; the weight is put back afterwards.
        // Results collect in a separate vector, so a refusal part way leaves the CVs unchanged.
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
    // Both factors fit in 31 bits, so the 64-bit product cannot overflow. Two spans with 4
    // segments give 2 · 4 + 1 = 9 points.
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
        // Each span leaves out its end, which the next span emits as its start; the last end is
        // added after the loop. Otherwise every interior knot would give a duplicate point.
        for (long long s = 0; s < segments; ++s) {
            // Reloaded for every sample because deBoor overwrites the array.
            local(k, l);
            const double t = a + (b - a) * (static_cast<double>(s) / static_cast<double>(segments));
            points.push_back(nurbs::cartesian(nurbs::deBoor(l, m_knots, m_degree, k, t, nullptr)));
        }
    }
    points.push_back(point(rangeEnd()));
    return ZS::kSuccess;
}

}  // namespace zinnor
