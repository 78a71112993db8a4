// ZFnNurbsCurveData: NURBS curve data objects, the values of curve attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

/// Makes NURBS curve data objects: the values that typed attributes of
/// ZFnData::kNurbsCurve hold, and the parents ZFnNurbsCurve::create and
/// `copy` build a curve in.
///
/// A new curve data object holds no curve until ZFnNurbsCurve builds one in
/// it. A curve shape's world-space output ("worldSpace[0]") is curve data that
/// also carries the shape's world matrix: ZDataHandle::asNurbsCurve gives the
/// curve in the shape's own space, asNurbsCurveTransformed with the matrix
/// applied. Data made here carries no matrix.
///
/// Ownership: reference counted, as every data object (see ZFnMeshData).
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnNurbsCurveData {
  public:
    /// A function set that refers to no data object.
    ZFnNurbsCurveData();
    /// A function set on NURBS curve data. When `status` is not null it receives
    /// kSuccess, or kInvalidParameter "not NURBS curve data" for anything else
    /// (the function set then refers to none).
    explicit ZFnNurbsCurveData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnNurbsCurveData();

    /// Makes a new curve data object holding no curve and returns it; the
    /// function set refers to it. Fails only by fault injection ("createData"):
    /// null, and `status` receives kFailure "injected failure of createData".
    ZObject create(ZStatus* status = nullptr);
    /// The data object the function set refers to; null when none.
    ZObject object() const { return m_data; }
    /// Whether it holds a curve.
    bool hasCurve() const;
    /// Whether it carries a world matrix (a curve shape's world-space output).
    bool hasWorldMatrix() const;

  private:
    ZObject m_data;
};
