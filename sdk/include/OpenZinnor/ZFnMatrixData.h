// ZFnMatrixData: matrix data objects.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

/// Makes and reads matrix data objects: the values of typed attributes of
/// ZFnData::kMatrix (a world matrix handed between nodes, for example).
///
/// `matrix` returns a copy, so reading never changes what other plugs share;
/// `set` changes the data object it is called on (for an output's own data,
/// see ZFnPointArrayData). A matrix attribute made with ZFnMatrixAttribute
/// holds its matrix directly and needs no data object.
///
/// Ownership: reference counted, as every data object (see ZFnMeshData).
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnMatrixData {
  public:
    /// A function set that refers to no data object.
    ZFnMatrixData();
    /// A function set on matrix data. When `status` is not null it receives
    /// kSuccess, or kInvalidParameter "not matrix data" for anything else (the
    /// function set then refers to none).
    explicit ZFnMatrixData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnMatrixData();

    /// Makes a new data object holding `matrix` and returns it; the function
    /// set refers to it. Fails only by fault injection ("createData"): null,
    /// and `status` receives kFailure "injected failure of createData".
    ZObject create(const ZMatrix& matrix, ZStatus* status = nullptr);
    /// The data object the function set refers to; null when none.
    ZObject object() const { return m_data; }

    /// A copy of the matrix; the identity, with kInvalidParameter "the
    /// function set has no data" in `status`, when it refers to none.
    ZMatrix matrix(ZStatus* status = nullptr) const;
    /// Replaces the matrix; fails with kInvalidParameter "the function set has
    /// no data" when it refers to none.
    ZStatus set(const ZMatrix& matrix);

  private:
    ZObject m_data;
};
