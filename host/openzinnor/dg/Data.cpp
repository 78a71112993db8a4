#include "dg/Data.h"

#include "plugin/Registry.h"
#include "HostState.h"

#include <OpenZinnor/ZPxData.h>

#include <cstring>

namespace zinnor {

ZFn::Type DataObject::apiType() const {
    switch (kind) {
        case DataKind::String:
            return ZFn::kStringData;
        case DataKind::Matrix:
            return ZFn::kMatrixData;
        case DataKind::Mesh:
            return ZFn::kMeshData;
        case DataKind::NurbsCurve:
            return ZFn::kNurbsCurveData;
        case DataKind::NurbsSurface:
            return ZFn::kNurbsSurfaceData;
        case DataKind::Lattice:
            return ZFn::kLatticeData;
        case DataKind::PointArray:
            return ZFn::kPointArrayData;
        case DataKind::Plugin:
            return ZFn::kPluginData;
        default:
            return ZFn::kData;
    }
}

bool DataObject::hasFn(ZFn::Type type) const {
    return type == apiType() || type == ZFn::kData || type == ZFn::kBase;
}

PluginData::PluginData(ZPxData* v, unsigned id, PluginRecord* o)
    : DataObject(DataKind::Plugin), value(v), typeId(id), owner(o) {}

PluginData::~PluginData() {
    delete value;
}

Ref<DataObject> PluginData::clone() const {
    const DataTypeEntry* entry = hostState().registry.dataType(typeId);
    if (!entry) return Ref<DataObject>();
    auto* copy = static_cast<ZPxData*>(entry->creator());
    if (!copy) return Ref<DataObject>();
    if (value) copy->copyFrom(*value);
    return Ref<DataObject>(new PluginData(copy, typeId, entry->owner.plugin));
}

DataObject* storedData(const unsigned char* p) {
    ObjectImpl* o;
    std::memcpy(&o, p, sizeof(o));
    return static_cast<DataObject*>(o);
}

void storeData(unsigned char* p, DataObject* data) {
    ObjectImpl* old;
    std::memcpy(&old, p, sizeof(old));
    if (old == data) return;
    if (data) data->ref();
    if (old) old->unref();
    ObjectImpl* o = data;
    std::memcpy(p, &o, sizeof(o));
}

}  // namespace zinnor
