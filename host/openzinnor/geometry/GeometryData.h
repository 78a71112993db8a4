// Typed data values for NURBS curves, NURBS surfaces and point arrays, held by
// typed attributes the way MeshData holds a mesh.
#pragma once

#include "dg/Data.h"
#include "geometry/NurbsCurve.h"
#include "geometry/NurbsSurface.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>

#include <optional>
#include <vector>

namespace zinnor {

/// A curve value. A new data object is empty (no curve) until one is created
/// in it. `worldMatrix` is set when the value is a curve shape's world-space
/// output: `curve` stays in the shape's own space and `transformedCurve` gives
/// the world-space geometry.
class NurbsCurveData : public DataObject {
  public:
    NurbsCurveData() : DataObject(DataKind::NurbsCurve) {}
    Ref<DataObject> clone() const override;

    /// The curve with the world matrix applied (a fresh geometry that a later
    /// copy keeps as it is), or the curve itself without a matrix. Nothing when
    /// the value is empty or the matrix moves a CV out of the finite range
    /// (`status` says which).
    std::optional<NurbsCurve> transformedCurve(ZStatus& status) const;

    std::optional<NurbsCurve> curve;
    std::optional<ZMatrix> worldMatrix;
};

/// A surface value; empty until a surface is created in it (an empty one is
/// a valid output, for example a loft of no curves).
class NurbsSurfaceData : public DataObject {
  public:
    NurbsSurfaceData() : DataObject(DataKind::NurbsSurface) {}
    Ref<DataObject> clone() const override;

    /// As NurbsCurveData::transformedCurve.
    std::optional<NurbsSurface> transformedSurface(ZStatus& status) const;

    std::optional<NurbsSurface> surface;
    std::optional<ZMatrix> worldMatrix;
};

/// An array of points (x, y, z, w) in the order given.
class PointArrayData : public DataObject {
  public:
    PointArrayData() : DataObject(DataKind::PointArray) {}
    Ref<DataObject> clone() const override;

    std::vector<ZPoint> points;
};

}  // namespace zinnor
