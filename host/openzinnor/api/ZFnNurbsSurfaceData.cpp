// ZFnNurbsSurfaceData: empty surface data objects.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "geometry/GeometryData.h"

#include <OpenZinnor/ZFnNurbsSurfaceData.h>

using namespace zinnor;
using namespace zinnor::api;

// Attaches to NURBS surface data after checking the object's type, makes new data objects through
// create, and tells through hasSurface whether the held data has a surface in it.
ZFnNurbsSurfaceData::ZFnNurbsSurfaceData() = default;
ZFnNurbsSurfaceData::ZFnNurbsSurfaceData(const ZObject& data, ZStatus* status) {
    if (!dynamic_cast<NurbsSurfaceData*>(ApiAccess::impl(data))) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not NURBS surface data"));
        return;
    }
    m_data = data;
    setStatus(status, ZS::kSuccess);
}
ZFnNurbsSurfaceData::~ZFnNurbsSurfaceData() = default;

ZObject ZFnNurbsSurfaceData::create(ZStatus* status) {
    // Cleared before the fault check, so a failed create leaves the function set detached instead
    // of still on its former data.
    m_data = ZObject();
    if (faults().shouldFail("createData")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createData")));
        return ZObject();
    }
    m_data = handleOf(new NurbsSurfaceData);
    setStatus(status, ZS::kSuccess);
    return m_data;
}

bool ZFnNurbsSurfaceData::hasSurface() const {
    auto* d = dynamic_cast<NurbsSurfaceData*>(ApiAccess::impl(m_data));
    // Detached and attached without a surface both give false.
    return d && d->surface;
}
