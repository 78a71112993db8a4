// ZFnNurbsSurface: a NURBS surface shape's geometry.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZFnDagNode.h>

/// Function set on a "nurbsSurface" shape, or on the transform directly above
/// one (the function set's path is then extended to the shape); the values
/// are those of the shape's geometry in its own space (its evaluated "local"
/// output).
///
/// Counts follow the host's NURBS conventions in each direction: knots number
/// CVs + degree - 1 (the evaluator pads one knot at each end), spans number
/// CVs - degree for an open surface. A degree-3 plane of 2 by 3 spans has 5 by
/// 6 CVs, 7 by 8 knots.
///
/// A shape that holds no surface yet (nothing created or connected) answers 0
/// for every count, with kFailure "'x' holds no surface".
///
/// Status codes: kInvalidParameter "not a NURBS surface" at construction (the
/// function set then refers to none), "the function set has no node".
///
/// Threading: the host's thread, like every SDK call.
///
/// Example:
/// \code
///     ZFnNurbsSurface surface(path, &status);
///     if (status)
///         std::cout << surface.numCVsInU() << " * " << surface.numCVsInV() << "\n";
/// \endcode
class ZAPI ZFnNurbsSurface : public ZFnDagNode {
  public:
    ZFnNurbsSurface();
    explicit ZFnNurbsSurface(const ZObject& surface, ZStatus* status = nullptr);
    explicit ZFnNurbsSurface(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnNurbsSurface() override;

    // --- queries of the surface's layout ---------------------------------------
    int numCVsInU(ZStatus* status = nullptr) const;
    int numCVsInV(ZStatus* status = nullptr) const;
    int numKnotsInU(ZStatus* status = nullptr) const;
    int numKnotsInV(ZStatus* status = nullptr) const;
    int numSpansInU(ZStatus* status = nullptr) const;
    int numSpansInV(ZStatus* status = nullptr) const;
    int degreeU(ZStatus* status = nullptr) const;
    int degreeV(ZStatus* status = nullptr) const;
};
