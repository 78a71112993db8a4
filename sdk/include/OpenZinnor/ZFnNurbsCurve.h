// ZFnNurbsCurve: NURBS curves: creation, evaluation, length, CVs and copies.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

/// Builds, evaluates and edits NURBS curves.
///
/// A curve of degree d has n ≥ d + 1 control vertices (CVs) and n + d − 1
/// knots k[0] … k[n+d−2], non-decreasing; its parameter range is
/// [k[d−1], k[n−1]]. (The textbook knot vector has one more knot at each end;
/// those never change the curve, so the host leaves them out.) A uniform
/// clamped cubic of 4 CVs, for example, has the knots 0 0 0 1 1 1.
///
/// A rational curve keeps a weight per CV in the CV's w (positive and finite);
/// a non-rational one ignores the w given and reports 1. Points on the curve
/// are found by de Boor's algorithm on the weighted CVs.
///
/// What the function set works on (the constructor, `setObject`, or what
/// `create` and `copy` made):
/// - a NURBS curve data object holding a curve (ZFnNurbsCurveData,
///   ZDataHandle::asNurbsCurve, asNurbsCurveTransformed);
/// - a curve shape ("nurbsCurve") in the scene: its result ("local") is read,
///   and edits are stored as the shape's own curve ("create"; they fail when
///   that input is connected);
/// - a transform with a curve shape directly under it.
///
/// Spaces: for a shape, kWorld applies the matrices of the transforms above
/// it; kObject and kTransform give the stored coordinates. A data object has
/// only its own space: every code gives the stored coordinates (a curve shape's
/// world-space data included: use ZDataHandle::asNurbsCurveTransformed to have
/// its matrix applied).
///
/// Calls on a function set that refers to nothing fail with kInvalidParameter
/// "not a NURBS curve"; on an empty data object with "... holds no
/// nurbsCurve".
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnNurbsCurve {
  public:
    /// The form codes; part of the API. Any other number is refused where a form
    /// is taken.
    enum Form : int {
        /// No form (what an empty function set answers).
        kInvalid = 0,
        /// The ends are free.
        kOpen = 1,
        /// The curve ends where it starts.
        kClosed = 2,
        /// The last `degree` CVs repeat the first ones and the knot spacing
        /// repeats, so the curve joins itself smoothly.
        kPeriodic = 3
    };

    /// A function set that refers to nothing.
    ZFnNurbsCurve();
    /// A function set on `curve`; `status` (when not null) receives kSuccess or
    /// the refusal of setObject.
    explicit ZFnNurbsCurve(const ZObject& curve, ZStatus* status = nullptr);
    /// A function set on the curve shape a path ends at, or on the first curve
    /// shape directly under the transform it ends at; `status` as above.
    explicit ZFnNurbsCurve(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnNurbsCurve();

    /// Makes the function set refer to `curve`. Fails with kInvalidParameter
    /// "not a NURBS curve" or "the nurbsCurve data holds no nurbsCurve"; it then
    /// refers to nothing.
    ZStatus setObject(const ZObject& curve);
    /// The same for a path (see the constructor): kInvalidParameter "not a
    /// NURBS curve" for a path that names no curve shape.
    ZStatus setObject(const ZDagPath& path);
    /// What the function set refers to (null when nothing).
    ZObject object() const { return m_object; }

    /// Builds a curve. Checked before anything changes, each refusal with
    /// kInvalidParameter and a message naming the first problem: degree ≥ 1,
    /// CVs ≥ degree + 1, knots = CVs + degree − 1, finite non-decreasing knots
    /// with a range of non-zero length, finite CVs (positive weights when
    /// `createRational`), a closed or periodic form only when the CVs and knots
    /// have it, and with `create2D` every CV's z equal to 0.
    ///
    /// Where the curve goes, by `parentOrOwner`:
    /// - a curve data object (ZFnNurbsCurveData::create): built inside it,
    ///   replacing what it held; that data object is returned;
    /// - null: a new transform and curve shape are made ("curve1",
    ///   "curveShape1", numbered to be unique) with the curve as the shape's
    ///   own; the transform is returned;
    /// - a transform: a new curve shape is made under it and returned.
    /// On failure nothing is made or changed and null is returned. The function
    /// set refers to what is returned.
    ZObject create(const ZPointArray& controlVertices, const ZDoubleArray& knots, unsigned degree,
                   Form form, bool create2D, bool createRational,
                   const ZObject& parentOrOwner = ZObject::kNullObj, ZStatus* status = nullptr);
    /// A copy of the curve `source` (any object this function set works on):
    /// its CVs (in the source's own space), knots, degree, form and rational
    /// flag, put where `parentOrOwner` says as for `create`. Fails with the
    /// refusal of setObject for `source`, or of `parentOrOwner`.
    ZObject copy(const ZObject& source, const ZObject& parentOrOwner = ZObject::kNullObj,
                 ZStatus* status = nullptr);

    /// Number of CVs; 0 and the refusal in `status` when there is no curve.
    int numCVs(ZStatus* status = nullptr) const;
    /// The degree; 0 and the refusal when there is no curve.
    int degree(ZStatus* status = nullptr) const;
    /// Number of knots (CVs + degree − 1); 0 and the refusal when there is none.
    int numKnots(ZStatus* status = nullptr) const;
    /// Number of non-empty knot spans in the range; 0 and the refusal when none.
    int numSpans(ZStatus* status = nullptr) const;
    /// The form the curve has now; kInvalid and the refusal when there is none.
    Form form(ZStatus* status = nullptr) const;
    /// Whether the curve keeps weights; false and the refusal when there is none.
    bool isRational(ZStatus* status = nullptr) const;

    /// Replaces `cvs` with every CV in `space`, in order (the weight in w).
    ZStatus getCVs(ZPointArray& cvs, ZSpace::Space space = ZSpace::kObject) const;
    /// Replaces every CV. `cvs` must have numCVs entries that pass the creation
    /// checks (kInvalidParameter otherwise, nothing changed); a closed or
    /// periodic curve whose CVs no longer have that form becomes open. A
    /// position given in kWorld is taken back through the inverse of the
    /// shape's world matrix.
    ZStatus setCVs(const ZPointArray& cvs, ZSpace::Space space = ZSpace::kObject);
    /// CV `index` in `space`. Fails with kInvalidParameter "no CV N" out of range.
    ZStatus getCV(int index, ZPoint& cv, ZSpace::Space space = ZSpace::kObject) const;
    /// Replaces CV `index`; fails as getCV or for a CV that fails the checks.
    ZStatus setCV(int index, const ZPoint& cv, ZSpace::Space space = ZSpace::kObject);
    /// Replaces `knots` with the knot vector (numKnots values).
    ZStatus getKnots(ZDoubleArray& knots) const;
    /// Knot `index`; 0 and kInvalidParameter "no knot N" out of range.
    double knot(int index, ZStatus* status = nullptr) const;
    /// The parameter range: k[degree − 1] and k[numCVs − 1].
    ZStatus getKnotDomain(double& start, double& end) const;

    /// The point at parameter `param` (clamped to the range; NaN counts as the
    /// start), in `space`, with w = 1.
    ZStatus getPointAtParam(double param, ZPoint& point,
                            ZSpace::Space space = ZSpace::kObject) const;
    /// The unit tangent at `param` in `space`; the zero vector where the curve
    /// has no direction. `status` as for getPointAtParam.
    ZVector tangent(double param, ZSpace::Space space = ZSpace::kObject,
                    ZStatus* status = nullptr) const;

    /// The arc length of the whole curve (in object space for a shape), by
    /// adaptive Gauss-Kronrod quadrature over each knot span, to within
    /// `tolerance` as estimated: each piece is halved until its 7- and
    /// 15-point values agree within its share of the tolerance. Degree-1
    /// curves are exact (the sum of the segments). The result always lies
    /// between the sum of the chords and the sum of the control polygons of the
    /// curve's Bézier pieces. Fails (returning 0) with kInvalidParameter for a
    /// tolerance that is not a positive number, or for a curve too large to
    /// measure in doubles, and with the refusal when there is no curve.
    double length(double tolerance = 1.0e-3, ZStatus* status = nullptr) const;

    /// Kept for plug-ins that call it after editing CVs; the host updates
    /// curves as they are edited, so this does nothing and succeeds. The host's
    /// fault injection ("updateCurve") can make it fail, as it can `getCVs`
    /// ("getCVs") and `setCVs` ("setCVs"), which then change nothing.
    ZStatus updateCurve();

  private:
    ZObject m_object;
};
