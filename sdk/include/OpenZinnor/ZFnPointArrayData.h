// ZFnPointArrayData: point-array data objects.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

/// Makes and edits point-array data objects: the values of typed attributes
/// of ZFnData::kPointArray, for example a list of CV positions a node outputs.
///
/// `set` and `array` copy: the data object keeps its own points. `set` changes
/// the data object it is called on; to change an output's value, call it on
/// the data object of an output handle (ZDataHandle::data), which is the
/// output's own (copy on write), or store a new data object with
/// ZDataHandle::set.
///
/// Example, a typed attribute whose default is an empty point array:
/// \code
///     ZFnPointArrayData pointsFn;
///     ZObject empty = pointsFn.create(ZPointArray(), &status);
///     ZFnTypedAttribute t;
///     cvLocations = t.create("cvLocations", "cv", ZFnData::kPointArray, empty, &status);
/// \endcode
///
/// Ownership: reference counted, as every data object (see ZFnMeshData).
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnPointArrayData {
  public:
    /// A function set that refers to no data object.
    ZFnPointArrayData();
    /// A function set on point-array data. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not point-array data" for
    /// anything else (the function set then refers to none).
    explicit ZFnPointArrayData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnPointArrayData();

    /// Makes a new data object holding a copy of `points` and returns it; the
    /// function set refers to it. Fails only by fault injection ("createData"):
    /// null, and `status` receives kFailure "injected failure of createData".
    ZObject create(const ZPointArray& points, ZStatus* status = nullptr);
    /// The data object the function set refers to; null when none.
    ZObject object() const { return m_data; }

    /// Replaces the points with a copy of `points`. Fails with
    /// kInvalidParameter "the function set has no data" when it refers to none.
    ZStatus set(const ZPointArray& points);
    /// A copy of the points; empty, with the refusal in `status`, when the
    /// function set refers to none.
    ZPointArray array(ZStatus* status = nullptr) const;
    /// Number of points (0 when none).
    unsigned length() const;

  private:
    ZObject m_data;
};
