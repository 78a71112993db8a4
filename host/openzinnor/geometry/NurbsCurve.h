// NURBS curve geometry: what curve data values hold, curve shapes show and
// the curve function sets wrap.
#pragma once

#include "geometry/NurbsBasis.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <optional>
#include <vector>

namespace zinnor {

/// A NURBS curve: degree, CVs and knots (numCVs + degree - 1 of them, see
/// NurbsBasis.h), a form and a rational flag. Every NurbsCurve that exists has
/// passed the creation checks, and every change keeps them.
///
/// A CV is a ZPoint whose x, y, z are its position and whose w is its weight.
/// A non-rational curve stores every weight as 1 (the w of points given to it
/// is ignored); a rational one needs finite positive weights.
///
/// Parameters outside the range are clamped to it (NaN counts as the start).
class NurbsCurve {
  public:
    /// Builds a curve after checking degree >= 1, CVs >= degree + 1, knots =
    /// CVs + degree - 1, finite non-decreasing knots with a non-empty range,
    /// finite CVs (positive weights when rational), and for a closed or
    /// periodic form that the geometry has it. On failure `status` carries the
    /// reason (kInvalidParameter) and nothing is returned.
    static std::optional<NurbsCurve> create(const std::vector<ZPoint>& cvs,
                                            const std::vector<double>& knots, int degree,
                                            NurbsForm form, bool rational, ZStatus& status);
    /// A curve through `cvs` with the uniform clamped knot vector, open.
    static std::optional<NurbsCurve> createClamped(const std::vector<ZPoint>& cvs, int degree,
                                                   bool rational, ZStatus& status);

    int degree() const { return m_degree; }
    int numCVs() const { return static_cast<int>(m_cvs.size()); }
    int numKnots() const { return static_cast<int>(m_knots.size()); }
    /// Non-empty knot spans inside the range.
    int numSpans() const;
    /// The form the curve has now: an edit that breaks closure or periodicity
    /// makes the curve open.
    NurbsForm form() const { return m_form; }
    bool isRational() const { return m_rational; }
    const std::vector<ZPoint>& cvs() const { return m_cvs; }
    const std::vector<double>& knots() const { return m_knots; }
    /// The parameter range [k[degree-1], k[numCVs-1]].
    double rangeStart() const { return m_knots[static_cast<size_t>(m_degree - 1)]; }
    double rangeEnd() const { return m_knots[m_cvs.size() - 1]; }

    /// CV i (0 <= i < numCVs; outside that a programming error).
    const ZPoint& cv(int i) const { return m_cvs[static_cast<size_t>(i)]; }
    /// Replaces CV i; refuses an index out of range or a CV that fails the
    /// creation checks, leaving the curve unchanged.
    ZStatus setCV(int i, const ZPoint& p);
    /// Replaces every CV; the array must have numCVs entries, all valid.
    ZStatus setCVs(const std::vector<ZPoint>& cvs);

    /// The point at parameter t (w = 1).
    ZPoint point(double t) const;
    /// The point and first derivative dC/dt at t.
    void derivative(double t, ZPoint& point, ZVector& d1) const;
    /// The unit tangent at t; the zero vector where dC/dt vanishes.
    ZVector tangent(double t) const;

    /// The arc length of the whole curve, integrating |dC/dt| span by span
    /// with adaptive Gauss-Kronrod quadrature (7 and 15 points). Guarantee:
    /// every piece is halved until its two estimates agree to within its
    /// share of the tolerance (the shares add up to the tolerance, in
    /// proportion to length) and the 15-point value, far more accurate than
    /// that difference on these smooth integrands, is kept; so the error is
    /// within the tolerance as estimated, not as proven. What is proven: the
    /// result lies between the sum of the chords and the sum of the control
    /// polygons of the curve's Bézier pieces (also when rational with positive
    /// weights, as those pieces are variation diminishing). Degree-1 curves are
    /// exact. Tolerances below 1e-12 of the length are raised to that. A
    /// tolerance that is not a positive number, or a curve whose extent
    /// overflows a double, is refused.
    ZStatus length(double tolerance, double& result) const;

    /// Moves the CVs by a matrix, row vectors: (x, y, z, 1) · m, keeping
    /// each weight (the matrix is taken as affine: its last column is not
    /// used). A result that is not finite is refused and the curve kept.
    ZStatus transform(const ZMatrix& m);

    /// Points along the curve at `segmentsPerSpan` equal parameter steps in
    /// every span, both ends included (degree-1 curves give their span ends,
    /// which are exact). Refuses segmentsPerSpan < 1 or a result of more than
    /// `maxPoints` points.
    ZStatus sample(int segmentsPerSpan, std::vector<ZPoint>& points,
                   size_t maxPoints = size_t(1) << 24) const;

  private:
    NurbsCurve() = default;
    void updateForm();
    /// The local homogeneous CVs of span k.
    void local(int span, nurbs::HPoint* out) const;

    int m_degree = 1;
    NurbsForm m_form = NurbsForm::Open;
    bool m_rational = false;
    std::vector<ZPoint> m_cvs;
    std::vector<double> m_knots;
};

}  // namespace zinnor
