// ZFnNurbsSurface: NURBS surfaces: creation, evaluation, CVs, and a surface shape's layout.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

/// Builds, evaluates and edits tensor-product NURBS surfaces.
///
/// Each direction (u and v) follows the curve conventions of ZFnNurbsCurve: n
/// CVs of degree d have n + d − 1 knots, and the range is [k[d−1], k[n−1]].
/// The CVs are one array with u as the outer index: CV (i, j), u index i and v
/// index j, is at i · numCVsInV + j. A "row" is one u index walked along v; a
/// surface of 3 rows of 5 CVs has numCVsInU 3 and numCVsInV 5. Weights are
/// kept in w when the surface is rational, as for curves.
///
/// What the function set works on:
/// - a surface shape ("nurbsSurface"), or the transform directly above one (the
///   function set's path is then extended to the shape), given as a node or a
///   ZDagPath: its result ("local") is read, edits are stored as its own
///   "create" value (refused when that is connected), and the ZFnDagNode calls
///   answer for the shape. A shape that holds no surface yet can be attached;
///   its queries answer 0 with kFailure "'x' holds no surface";
/// - a surface data object holding a surface (ZFnNurbsSurfaceData,
///   ZDataHandle::asNurbsSurface); the ZFnDagNode calls then have no node.
/// Spaces as for curves: kWorld applies a shape's world matrix; a data object
/// has only its own space.
///
/// Counts follow the host's NURBS conventions in each direction: knots number
/// CVs + degree - 1, spans number CVs - degree for an open surface. A degree-3
/// plane of 2 by 3 spans has 5 by 6 CVs, 7 by 8 knots.
///
/// Calls on a function set that refers to nothing fail with kInvalidParameter
/// "not a NURBS surface"; on an empty data object with "... holds no
/// nurbsSurface".
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnNurbsSurface : public ZFnDagNode {
  public:
    /// The form codes of a direction; part of the API.
    enum Form : int { kInvalid = 0, kOpen = 1, kClosed = 2, kPeriodic = 3 };

    /// A function set that refers to nothing.
    ZFnNurbsSurface();
    /// A function set on `surface` (a shape, a transform above one, or surface
    /// data); `status` as for setObject.
    explicit ZFnNurbsSurface(const ZObject& surface, ZStatus* status = nullptr);
    /// A function set on the shape a path ends at, or the first surface shape
    /// under the transform it ends at; `status` as for setObject.
    explicit ZFnNurbsSurface(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnNurbsSurface() override;

    /// Makes the function set refer to `surface`. Fails with kInvalidParameter
    /// "not a NURBS surface" (not a surface shape, a transform above one, or
    /// surface data) or "the nurbsSurface data holds no nurbsSurface"; it then
    /// refers to nothing.
    ZStatus setObject(const ZObject& surface);
    /// The same with a path, as the path constructor attaches.
    ZStatus setObject(const ZDagPath& path);
    /// What the function set refers to: the shape, or the data object (null
    /// when nothing).
    ZObject object() const { return m_geometry; }

    /// Builds a surface. The CV counts come from the knots (numCVsInU =
    /// |knotsU| − degreeU + 1, likewise in v). Checked before anything
    /// changes, each refusal with kInvalidParameter naming the first problem:
    /// in each direction the checks of a curve (degree ≥ 1, at least degree + 1
    /// CVs, finite non-decreasing knots with a range of non-zero length); the
    /// product of the CV counts equal to the number of CVs given; finite CVs
    /// (positive weights when rational); a closed or periodic direction only
    /// when the surface has it. One row of CVs with three u knots, for
    /// example, is refused for degree 3 in u (one CV, four needed).
    ///
    /// Where the surface goes, by `parentOrOwner`: a surface data object
    /// (built inside it; returned), null (a new transform and surface shape,
    /// "nurbsSurface1" and "nurbsSurfaceShape1"; the transform is returned), or
    /// a transform (a new shape under it, returned). On failure nothing is
    /// made or changed and null is returned.
    ZObject create(const ZPointArray& controlVertices, const ZDoubleArray& uKnots,
                   const ZDoubleArray& vKnots, unsigned degreeInU, unsigned degreeInV, Form formU,
                   Form formV, bool createRational,
                   const ZObject& parentOrOwner = ZObject::kNullObj, ZStatus* status = nullptr);

    /// CV counts, degrees, knot counts and spans in each direction; 0 and the
    /// refusal in `status` when there is no surface.
    int numCVsInU(ZStatus* status = nullptr) const;
    int numCVsInV(ZStatus* status = nullptr) const;
    int numCVs(ZStatus* status = nullptr) const;
    int degreeU(ZStatus* status = nullptr) const;
    int degreeV(ZStatus* status = nullptr) const;
    int numKnotsInU(ZStatus* status = nullptr) const;
    int numKnotsInV(ZStatus* status = nullptr) const;
    int numSpansInU(ZStatus* status = nullptr) const;
    int numSpansInV(ZStatus* status = nullptr) const;
    /// The forms now; kInvalid and the refusal when there is no surface.
    Form formInU(ZStatus* status = nullptr) const;
    Form formInV(ZStatus* status = nullptr) const;
    /// Whether the surface keeps weights.
    bool isRational(ZStatus* status = nullptr) const;

    /// Replaces the array with the knots of one direction.
    ZStatus getKnotsInU(ZDoubleArray& knots) const;
    ZStatus getKnotsInV(ZDoubleArray& knots) const;
    /// The parameter ranges of both directions.
    ZStatus getKnotDomain(double& startU, double& endU, double& startV, double& endV) const;

    /// Replaces `cvs` with every CV in `space`, u outer (the weight in w).
    ZStatus getCVs(ZPointArray& cvs, ZSpace::Space space = ZSpace::kObject) const;
    /// Replaces every CV (numCVs of them, u outer, each passing the creation
    /// checks); kInvalidParameter otherwise, nothing changed.
    ZStatus setCVs(const ZPointArray& cvs, ZSpace::Space space = ZSpace::kObject);
    /// CV (u index, v index). Fails with kInvalidParameter "no CV (i, j)" out of range.
    ZStatus getCV(int uIndex, int vIndex, ZPoint& cv, ZSpace::Space space = ZSpace::kObject) const;
    /// Replaces CV (u index, v index); fails as getCV or for a CV that fails the checks.
    ZStatus setCV(int uIndex, int vIndex, const ZPoint& cv, ZSpace::Space space = ZSpace::kObject);

    /// The point at (u, v), each clamped to its range, in `space`, w = 1.
    ZStatus getPointAtParam(double u, double v, ZPoint& point,
                            ZSpace::Space space = ZSpace::kObject) const;
    /// The unit normal (dS/du × dS/dv) at (u, v) in `space`; where that
    /// vanishes (a collapsed edge) it is taken just inside the range, and the
    /// zero vector only when it vanishes there too.
    ZVector normal(double u, double v, ZSpace::Space space = ZSpace::kObject,
                   ZStatus* status = nullptr) const;

  private:
    ZObject m_geometry;  ///< the shape or the data object the calls work on
};
