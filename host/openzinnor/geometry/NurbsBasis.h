// What NURBS curves and surfaces share: knot-vector checks, the uniform clamped
// knot vector, span search and de Boor's algorithm on homogeneous points.
//
// Knot convention: a direction with n CVs of degree d has n + d - 1 knots
// k[0] .. k[n+d-2]. The textbook vector t has two more, one at each end; they
// never influence the geometry, so t[i] = k[i - 1] and the pad knots are never
// read. The parameter range is [k[d-1], k[n-1]].
#pragma once

#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>

#include <string>
#include <vector>

namespace zinnor {

/// The form codes of curves and surface directions.
enum class NurbsForm : int {
    Open = 1,
    Closed = 2,   ///< the geometry ends where it starts
    Periodic = 3  ///< the last `degree` CVs repeat the first ones and the knot spacing repeats
};

namespace nurbs {

/// The evaluator's fixed-size buffers bound the degree.
constexpr int kMaxDegree = 32;

/// A homogeneous point (w·x, w·y, w·z, w).
struct HPoint {
    double x = 0, y = 0, z = 0, w = 0;
};

inline HPoint homogeneous(const ZPoint& p) {
    return {p.x * p.w, p.y * p.w, p.z * p.w, p.w};
}
inline ZPoint cartesian(const HPoint& h) {
    return ZPoint(h.x / h.w, h.y / h.w, h.z / h.w, 1.0);
}
inline HPoint lerp(const HPoint& a, const HPoint& b, double t) {
    const double s = 1.0 - t;
    return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w};
}

/// Shortest text that reads back as the same double, for messages.
std::string number(double v);

/// Checks a degree, a CV count and a knot vector; `what` names the direction in
/// messages ("" for curves, "u" or "v" for surfaces). Degree >= 1 (at most
/// kMaxDegree), CVs >= degree + 1, knots = CVs + degree - 1, every knot finite,
/// knots non-decreasing, their spread finite, and a parameter range of non-zero
/// length.
ZStatus checkKnots(int degree, long long numCVs, const std::vector<double>& knots,
                   const std::string& what);

/// Checks a CV: finite coordinates, and for a rational geometry a finite
/// positive weight. `name` is used in the message ("CV 3", "CV (1, 2)").
ZStatus checkCV(const ZPoint& p, bool rational, const std::string& name);

/// The uniform clamped knot vector of `numCVs` CVs of degree `degree`:
/// degree zeros, 1 .. numCVs - degree - 1, then numCVs - degree `degree` times.
/// The range is [0, numCVs - degree]. Empty when numCVs < degree + 1 or degree < 1.
std::vector<double> uniformClampedKnots(int numCVs, int degree);

/// The textbook span index k (degree <= k <= n - 1) with t[k] <= t < t[k+1],
/// for t inside the range; the last non-empty span for t at the range's end.
int findSpan(const std::vector<double>& knots, int degree, int numCVs, double t);

/// Evaluates span k at t: `local` holds P[k-d] .. P[k] on entry and is used as
/// scratch. Returns the homogeneous point; with `derivative` set, also the
/// homogeneous first derivative.
HPoint deBoor(HPoint* local, const std::vector<double>& knots, int degree, int span, double t,
              HPoint* derivative);

/// The degree + 1 basis functions that are non-zero on span k, at t, into
/// `values`, and their first derivatives into `derivatives` (may be null):
/// the point of span k is the sum of values[r] · P[k - d + r].
void basisFunctions(const std::vector<double>& knots, int degree, int span, double t,
                    double* values, double* derivatives);

/// The Bézier control points (degree + 1, homogeneous) of span k, from its
/// local CVs P[k-d] .. P[k] (blossoms at the span's end knots).
void bezierOfSpan(const HPoint* local, const std::vector<double>& knots, int degree, int span,
                  HPoint* bezier);

/// The point and first derivative in Cartesian space from homogeneous ones.
void rationalize(const HPoint& h, const HPoint& dh, ZPoint& p, ZVector& d);

/// Whether two points (x, y, z and w) coincide to within 1e-10 of their size.
bool coincide(const ZPoint& a, const ZPoint& b);

/// Whether the knot spacing outside the range repeats the spacing inside it,
/// as a periodic direction needs.
bool knotSpacingIsPeriodic(const std::vector<double>& knots, int degree, int numCVs);

}  // namespace nurbs
}  // namespace zinnor
