// ZFnNurbsCurveData: empty curve data objects.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "geometry/GeometryData.h"

#include <OpenZinnor/ZFnNurbsCurveData.h>

using namespace zinnor;
using namespace zinnor::api;

// Wraps a curve data object and can create an empty one to serve as the owner in
// ZFnNurbsCurve::create or copy, which then put the curve into it. Both queries simply return
// false when no data is attached.
ZFnNurbsCurveData::ZFnNurbsCurveData() = default;
ZFnNurbsCurveData::ZFnNurbsCurveData(const ZObject& data, ZStatus* status) {
    if (!dynamic_cast<NurbsCurveData*>(ApiAccess::impl(data))) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not NURBS curve data"));
        return;
    }
    m_data = data;
    setStatus(status, ZS::kSuccess);
}
ZFnNurbsCurveData::~ZFnNurbsCurveData() = default;

ZObject ZFnNurbsCurveData::create(ZStatus* status) {
    m_data = ZObject();
    if (faults().shouldFail("createData")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createData")));
        return ZObject();
    }
    // The new object holds no curve yet, so hasCurve() is false until one is placed in it.
    m_data = handleOf(new NurbsCurveData);
    setStatus(status, ZS::kSuccess);
    return m_data;
}

bool ZFnNurbsCurveData::hasCurve() const {
    auto* d = dynamic_cast<NurbsCurveData*>(ApiAccess::impl(m_data));
    return d && d->curve;
}

// Creating or copying a curve into this data clears its matrix, after which this returns false.
bool ZFnNurbsCurveData::hasWorldMatrix() const {
    auto* d = dynamic_cast<NurbsCurveData*>(ApiAccess::impl(m_data));
    return d && d->worldMatrix;
}
