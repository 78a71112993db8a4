/*
 * Checks NURBS knots and CVs and evaluates single spans of a curve. Knot vectors hold numCVs +
 * degree - 1 values, without the extra knot at each end that textbooks use, hence the shifts by
 * one in the indexing. `findSpan` picks the interval for a parameter, and `deBoor`,
 * `basisFunctions` and `bezierOfSpan` then work on that span and the degree + 1 CVs from span -
 * degree to span. They do no checks of their own and expect knots that `checkKnots` accepts and a
 * span that is not empty.
 */
#include "geometry/NurbsBasis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zinnor::nurbs {

std::string number(double v) {
    // `to_chars` writes the shortest text that reads back as the same double, which fits well
    // within 32 characters.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

ZStatus checkKnots(int degree, long long numCVs, const std::vector<double>& knots,
                   const std::string& what) {
    const std::string in = what.empty() ? "" : "in " + what + ": ";
    auto fail = [&](const std::string& text) { return ZStatus(ZS::kInvalidParameter, in + text); };
    if (degree < 1)
        return fail("the degree must be at least 1 (got " + std::to_string(degree) + ")");
    if (degree > kMaxDegree)
        return fail("the degree must be at most " + std::to_string(kMaxDegree) + " (got " +
                    std::to_string(degree) + ")");
    if (numCVs < degree + 1)
        return fail("degree " + std::to_string(degree) + " needs at least " +
                    std::to_string(degree + 1) + " CVs (got " + std::to_string(numCVs) + ")");
    // For example, 4 CVs of degree 3 need 6 knots. The count has to be right before the range ends
    // below are indexed.
    const long long want = numCVs + degree - 1;
    if (static_cast<long long>(knots.size()) != want)
        return fail(std::to_string(numCVs) + " CVs of degree " + std::to_string(degree) + " need " +
                    std::to_string(want) + " knots (got " + std::to_string(knots.size()) + ")");
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]))
            return fail("knot " + std::to_string(i) + " is not a finite number");
        if (i > 0 && knots[i] < knots[i - 1])
            return fail("knots must not decrease, but knot " + std::to_string(i) + " (" +
                        number(knots[i]) + ") is less than knot " + std::to_string(i - 1) + " (" +
                        number(knots[i - 1]) + ")");
    }
    // Finite ends are not enough: from -1e308 to 1e308 the difference overflows to infinity and
    // would spoil every interpolation ratio.
    if (!std::isfinite(knots.back() - knots.front()))
        return fail("the knots span more than a double can hold");
    // The curve is defined only between these two knots. For 4 CVs of degree 3 with knots 0 0 0 1
    // 1 1 they are knots 2 and 3, giving [0, 1].
    const double lo = knots[static_cast<size_t>(degree - 1)];
    const double hi = knots[static_cast<size_t>(numCVs - 1)];
    if (!(lo < hi))
        return fail("the knots leave an empty parameter range [" + number(lo) + ", " + number(hi) +
                    "]");
    return ZS::kSuccess;
}

ZStatus checkCV(const ZPoint& p, bool rational, const std::string& name) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return ZStatus(ZS::kInvalidParameter, name + " has a coordinate that is not finite");
    // The negated form also turns away a NaN weight. Without `rational`, w is not examined.
    if (rational && !(std::isfinite(p.w) && p.w > 0))
        return ZStatus(ZS::kInvalidParameter, name + " has weight " + number(p.w) +
                                                  "; the weights of a rational geometry must be "
                                                  "finite and positive");
    return ZS::kSuccess;
}

std::vector<double> uniformClampedKnots(int numCVs, int degree) {
    std::vector<double> k;
    if (degree < 1 || numCVs < degree + 1) return k;
    k.reserve(static_cast<size_t>(numCVs + degree - 1));
    // For 6 CVs of degree 3 the three loops give 0 0 0, then 1 2, then 3 3 3: 8 knots, one unit
    // per span. Arguments that allow no curve return an empty vector.
    for (int i = 0; i < degree; ++i) k.push_back(0.0);
    for (int i = 1; i < numCVs - degree; ++i) k.push_back(static_cast<double>(i));
    for (int i = 0; i < degree; ++i) k.push_back(static_cast<double>(numCVs - degree));
    return k;
}

// Returns a span from degree to numCVs - 1 with knots[span - 1] <= t < knots[span], except at the
// end of the range. With knots 0 0 0 1 2 3 3 3 and degree 3, t = 1 gives span 4. A t outside the
// range is clamped for the search only; the caller's value is unchanged.
int findSpan(const std::vector<double>& knots, int degree, int numCVs, double t) {
    const double lo = knots[static_cast<size_t>(degree - 1)];
    const double hi = knots[static_cast<size_t>(numCVs - 1)];
    if (!(t > lo)) t = lo;  // also NaN
    if (t >= hi) {
        // At the end no knot lies above t, so the last span is used, stepping back past empty ones
        // to keep the divisions in the evaluators away from zero.
        int k = numCVs - 1;
        while (k > degree && knots[static_cast<size_t>(k - 1)] >= knots[static_cast<size_t>(k)])
            --k;
        return k;
    }
    // The first host knot above t among k[d-1] .. k[n-1]; its index is the span.
    auto first = knots.begin() + (degree - 1);
    auto last = knots.begin() + numCVs;
    return static_cast<int>(std::upper_bound(first, last, t) - knots.begin());
}

// Overwrites `local` level by level; the last entry ends up as the point. `local` must hold the
// CVs in homogeneous form, and a caller that needs them again has to keep a copy.
HPoint deBoor(HPoint* local, const std::vector<double>& knots, int degree, int span, double t,
              HPoint* derivative) {
    // Textbook knot t[i] is knots[i - 1].
    for (int r = 1; r <= degree; ++r) {
        // Just before the last level, the two remaining points are those of degree - 1, and their
        // difference times degree / h is the derivative. The next step overwrites one of them, so
        // it must be read now.
        if (derivative && r == degree) {
            const double h =
                knots[static_cast<size_t>(span)] - knots[static_cast<size_t>(span - 1)];
            const double s = degree / h;
            const HPoint& a = local[degree - 1];
            const HPoint& b = local[degree];
            *derivative = {s * (b.x - a.x), s * (b.y - a.y), s * (b.z - a.z), s * (b.w - a.w)};
        }
        // Runs downwards so that local[j - 1] still holds the previous level's value when local[j]
        // is replaced.
        for (int j = degree; j >= r; --j) {
            const int i = span - degree + j;
            const double a = knots[static_cast<size_t>(i - 1)];
            const double b = knots[static_cast<size_t>(i + degree - r)];
            local[j] = lerp(local[j - 1], local[j], (t - a) / (b - a));
        }
    }
    return local[degree];
}

void basisFunctions(const std::vector<double>& knots, int degree, int span, double t,
                    double* values, double* derivatives) {
    // Textbook knot t[i] is knots[i - 1]; the triangular scheme of Cox and de Boor.
    auto knot = [&](int i) { return knots[static_cast<size_t>(i - 1)]; };
    // The fixed arrays are the reason the degree may not exceed kMaxDegree. `values`, and
    // `derivatives` if given, need room for degree + 1 numbers.
    double left[kMaxDegree + 1], right[kMaxDegree + 1], lower[kMaxDegree + 1];
    values[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        if (j == degree)
            for (int r = 0; r < degree; ++r) lower[r] = values[r];  // degree d - 1
        left[j] = t - knot(span + 1 - j);
        right[j] = knot(span + j) - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // With degree 2, knots 0 0 1 1, span 2 and t = 0.5 the values become 0.5 0.5 and then
            // 0.25 0.5 0.25, summing to 1 at each level. The derivatives below come out as -1, 0,
            // 1.
            const double temp = values[r] / (right[r + 1] + left[j - r]);
            values[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        values[j] = saved;
    }
    if (!derivatives) return;
    // N'[i, d] = d (N[i, d-1] / (t[i+d] - t[i]) - N[i+1, d-1] / (t[i+d+1] - t[i+1])), with
    // lower[r] = N[k-d+1+r, d-1].
    for (int r = 0; r <= degree; ++r) {
        const int i = span - degree + r;
        double d = 0.0;
        // These two conditions also keep the knot lookups in bounds: the first function would need
        // a knot before the start of the vector, and the last could need one past its end.
        if (r > 0) {
            const double h = knot(i + degree) - knot(i);
            if (h > 0) d += lower[r - 1] / h;
        }
        if (r < degree) {
            const double h = knot(i + degree + 1) - knot(i + 1);
            if (h > 0) d -= lower[r] / h;
        }
        derivatives[r] = degree * d;
    }
}

void bezierOfSpan(const HPoint* local, const std::vector<double>& knots, int degree, int span,
                  HPoint* bezier) {
    const double a = knots[static_cast<size_t>(span - 1)];
    const double b = knots[static_cast<size_t>(span)];
    HPoint scratch[kMaxDegree + 1];
    for (int j = 0; j <= degree; ++j) {
        // Bézier point j is the blossom at (a × (d - j), b × j).
        std::copy(local, local + degree + 1, scratch);
        for (int r = 1; r <= degree; ++r) {
            // The first degree - j levels use the span's start and the rest its end. So j = 0
            // gives the curve point at the start, j = degree the one at the end.
            const double u = (r <= degree - j) ? a : b;
            for (int m = degree; m >= r; --m) {
                const int i = span - degree + m;
                const double ta = knots[static_cast<size_t>(i - 1)];
                const double tb = knots[static_cast<size_t>(i + degree - r)];
                scratch[m] = lerp(scratch[m - 1], scratch[m], (u - ta) / (tb - ta));
            }
        }
        bezier[j] = scratch[degree];
    }
}

void rationalize(const HPoint& h, const HPoint& dh, ZPoint& p, ZVector& d) {
    p = cartesian(h);
    // The quotient rule for h / h.w, using the already projected p. With h.x = 2, h.w = 2, dh.x =
    // 3 and dh.w = 1, p.x is 1 and d.x is (3 - 1) / 2 = 1. h.w must not be zero.
    d = ZVector((dh.x - dh.w * p.x) / h.w, (dh.y - dh.w * p.y) / h.w, (dh.z - dh.w * p.z) / h.w);
}

bool coincide(const ZPoint& a, const ZPoint& b) {
    const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x),
                                   std::fabs(b.y), std::fabs(b.z)});
    // The tolerance grows with the coordinates: near the origin it is about 1e-10, at coordinates
    // around 1000 about 1e-7. The weight is compared on its own scale.
    const double tol = 1e-10 * (1.0 + scale);
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
           std::fabs(a.z - b.z) <= tol && std::fabs(a.w - b.w) <= 1e-10 * (1.0 + std::fabs(a.w));
}

// Compares each knot spacing with the one numCVs - degree places later. For 6 CVs of degree 3,
// evenly spaced knots pass, while 0 0 0 1 2 3 3 3 fails at once, since its first spacing is 0 and
// the one three places on is 1. The CVs are not considered.
bool knotSpacingIsPeriodic(const std::vector<double>& knots, int degree, int numCVs) {
    const size_t period = static_cast<size_t>(numCVs - degree);
    const double range =
        knots[static_cast<size_t>(numCVs - 1)] - knots[static_cast<size_t>(degree - 1)];
    const double tol = 1e-10 * (1.0 + std::fabs(range) + std::fabs(knots.back()));
    for (size_t i = 0; i + 1 + period < knots.size(); ++i) {
        const double inside = knots[i + 1] - knots[i];
        const double outside = knots[i + 1 + period] - knots[i + period];
        if (!(std::fabs(inside - outside) <= tol)) return false;
    }
    return true;
}

}  // namespace zinnor::nurbs
