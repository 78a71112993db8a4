// ZFnData: the codes of the data kinds a typed attribute holds.
#pragma once

#include <Foundation/ZApi.h>

/// The kinds of data object a typed attribute (ZFnTypedAttribute) can hold.
/// The codes are part of the API and never change.
///
/// A data object is a reference-counted host value: a mesh, a NURBS curve or
/// surface, a point array, a matrix, a text, or a value of a plug-in data
/// type. It is made by the `create` call of its function set (ZFnMeshData,
/// ZFnNurbsCurveData, ZFnNurbsSurfaceData, ZFnPointArrayData, ZFnMatrixData)
/// and lives as long as a handle or an attribute value holds it.
///
/// The class has no members of its own here: it is the home of the codes, used
/// as `ZFnData::kMesh`.
class ZAPI ZFnData {
  public:
    enum Type {
        /// No data kind: what a typed attribute without one answers.
        kInvalid = 0,
        /// A text (ZDataHandle::asString, ZPlug::getValue(ZString&)).
        kString = 1,
        /// A 4×4 double matrix (ZFnMatrixData).
        kMatrix = 2,
        /// A polygon mesh (ZFnMeshData, ZFnMesh).
        kMesh = 3,
        /// A NURBS curve (ZFnNurbsCurveData, ZFnNurbsCurve).
        kNurbsCurve = 4,
        /// A NURBS surface (ZFnNurbsSurfaceData, ZFnNurbsSurface).
        kNurbsSurface = 5,
        /// A lattice.
        kLattice = 6,
        /// An array of points (ZFnPointArrayData).
        kPointArray = 7,
        /// An array of doubles.
        kDoubleArray = 8,
        /// An array of 32-bit integers.
        kIntArray = 9,
        /// An array of texts.
        kStringArray = 10,
        /// An array of vectors.
        kVectorArray = 11,
        /// A value of a plug-in data type (ZPxData), named by its type id.
        kPlugin = 100
    };
};
