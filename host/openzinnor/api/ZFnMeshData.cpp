// ZFnMeshData: empty mesh data objects for ZFnMesh::create to fill.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "geometry/Mesh.h"

#include <OpenZinnor/ZFnMeshData.h>

using namespace zinnor;
using namespace zinnor::api;

// Makes or binds mesh data objects and reports whether they hold a mesh yet. create() hands out an
// object marked empty, which ZFnMesh::create() fills when given it as the parent, and hasMesh()
// reads that mark.
ZFnMeshData::ZFnMeshData() = default;
ZFnMeshData::ZFnMeshData(const ZObject& data, ZStatus* status) {
    if (!dynamic_cast<MeshData*>(ApiAccess::impl(data))) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not mesh data"));
        return;
    }
    m_data = data;
    setStatus(status, ZS::kSuccess);
}
ZFnMeshData::~ZFnMeshData() = default;

ZObject ZFnMeshData::create(ZStatus* status) {
    // A failed create() leaves the set unbound, so hasMesh() then answers false.
    m_data = ZObject();
    if (faults().shouldFail("createData")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createData")));
        return ZObject();
    }
    auto* d = new MeshData;
    // Stays set until a mesh is stored.
    d->empty = true;
    m_data = handleOf(d);
    setStatus(status, ZS::kSuccess);
    return m_data;
}

bool ZFnMeshData::hasMesh() const {
    auto* d = dynamic_cast<MeshData*>(ApiAccess::impl(m_data));
    // An unbound set and data still marked empty both answer false.
    return d && !d->empty;
}
