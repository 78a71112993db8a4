// ZFnNurbsSurfaceData: NURBS surface data objects, the values of surface attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

/// Makes NURBS surface data objects: the values that typed attributes of
/// ZFnData::kNurbsSurface hold, and the parents ZFnNurbsSurface::create builds
/// a surface in.
///
/// A new surface data object holds no surface until one is built in it; an
/// empty one is a valid attribute value (a loft of no curves gives one). A
/// surface shape's world-space output carries the shape's world matrix, as for
/// curves (see ZFnNurbsCurveData).
///
/// Ownership: reference counted, as every data object (see ZFnMeshData).
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnNurbsSurfaceData {
  public:
    /// A function set that refers to no data object.
    ZFnNurbsSurfaceData();
    /// A function set on NURBS surface data. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not NURBS surface data" for
    /// anything else (the function set then refers to none).
    explicit ZFnNurbsSurfaceData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnNurbsSurfaceData();

    /// Makes a new surface data object holding no surface and returns it; the
    /// function set refers to it. Fails only by fault injection ("createData"):
    /// null, and `status` receives kFailure "injected failure of createData".
    ZObject create(ZStatus* status = nullptr);
    /// The data object the function set refers to; null when none.
    ZObject object() const { return m_data; }
    /// Whether it holds a surface.
    bool hasSurface() const;

  private:
    ZObject m_data;
};
