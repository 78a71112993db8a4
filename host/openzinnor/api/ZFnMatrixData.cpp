// ZFnMatrixData: matrices held by typed attributes.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Data.h"

#include <OpenZinnor/ZFnMatrixData.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Holds a matrix value in a MatrixData object, made by create() or bound by the constructor, and
// lets callers read or replace it. matrixOf() does the type check for the whole class: its
// dynamic_cast gives null for a null object as well as for data of another type, and each caller
// turns that into an error status.
MatrixData* matrixOf(const ZObject& o) {
    return dynamic_cast<MatrixData*>(ApiAccess::impl(o));
}
ZStatus noData() {
    return ZStatus(ZS::kInvalidParameter, "the function set has no data");
}
}  // namespace

ZFnMatrixData::ZFnMatrixData() = default;
ZFnMatrixData::ZFnMatrixData(const ZObject& data, ZStatus* status) {
    if (!matrixOf(data)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not matrix data"));
        return;
    }
    m_data = data;
    setStatus(status, ZS::kSuccess);
}
ZFnMatrixData::~ZFnMatrixData() = default;

ZObject ZFnMatrixData::create(const ZMatrix& matrix, ZStatus* status) {
    m_data = ZObject();
    // The forced failure is tested after the reset and before the allocation, so it leaves the set
    // unbound and nothing to free.
    if (faults().shouldFail("createData")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createData")));
        return ZObject();
    }
    auto* d = new MatrixData;
    d->value = matrix;
    m_data = handleOf(d);
    setStatus(status, ZS::kSuccess);
    return m_data;
}

ZMatrix ZFnMatrixData::matrix(ZStatus* status) const {
    MatrixData* d = matrixOf(m_data);
    setStatus(status, d ? ZStatus(ZS::kSuccess) : noData());
    // The matrix is returned by value, so changing the result does not alter the data; set() does
    // that.
    return d ? d->value : ZMatrix();
}

ZStatus ZFnMatrixData::set(const ZMatrix& matrix) {
    MatrixData* d = matrixOf(m_data);
    if (!d) return noData();
    // Overwrites the value inside the held object, so m_data keeps referring to the same object.
    d->value = matrix;
    return ZS::kSuccess;
}
