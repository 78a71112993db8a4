// ZFnPointArrayData: arrays of points held by typed attributes.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "geometry/GeometryData.h"

#include <OpenZinnor/ZFnPointArrayData.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Reads and writes the points held by a point-array data object. Each access goes through
// pointsOf, which gives null for a detached handle or another kind of data, and the methods turn
// that into an error status or a zero length.
PointArrayData* pointsOf(const ZObject& o) {
    return dynamic_cast<PointArrayData*>(ApiAccess::impl(o));
}
ZStatus noData() {
    return ZStatus(ZS::kInvalidParameter, "the function set has no data");
}
}  // namespace

ZFnPointArrayData::ZFnPointArrayData() = default;
ZFnPointArrayData::ZFnPointArrayData(const ZObject& data, ZStatus* status) {
    if (!pointsOf(data)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not point-array data"));
        return;
    }
    m_data = data;
    setStatus(status, ZS::kSuccess);
}
ZFnPointArrayData::~ZFnPointArrayData() = default;

ZObject ZFnPointArrayData::create(const ZPointArray& points, ZStatus* status) {
    // Dropped first, so a failed create leaves the function set without data.
    m_data = ZObject();
    if (faults().shouldFail("createData")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createData")));
        return ZObject();
    }
    auto* d = new PointArrayData;
    d->points.assign(points.begin(), points.end());
    m_data = handleOf(d);
    setStatus(status, ZS::kSuccess);
    return m_data;
}

ZStatus ZFnPointArrayData::set(const ZPointArray& points) {
    PointArrayData* d = pointsOf(m_data);
    if (!d) return noData();
    // Replaces the whole content of the held object in place; no new data object is made, and the
    // old points do not remain.
    d->points.assign(points.begin(), points.end());
    return ZS::kSuccess;
}

ZPointArray ZFnPointArrayData::array(ZStatus* status) const {
    PointArrayData* d = pointsOf(m_data);
    setStatus(status, d ? ZStatus(ZS::kSuccess) : noData());
    // The result is a copy, so changing it leaves the data alone; set writes it back. Without data
    // it is empty.
    ZPointArray out;
    if (d)
        for (const ZPoint& p : d->points) out.append(p);
    return out;
}

// Gives 0 both for an empty array and for a missing one; array's status tells them apart.
unsigned ZFnPointArrayData::length() const {
    PointArrayData* d = pointsOf(m_data);
    return d ? static_cast<unsigned>(d->points.size()) : 0;
}
