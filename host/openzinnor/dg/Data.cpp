#include "dg/Data.h"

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

PluginData::PluginData(ZPxData* v, unsigned id, PluginRecord* o, ZCreatorFunction c)
    : DataObject(DataKind::Plugin), value(v), typeId(id), owner(o), creator(c) {}

PluginData::~PluginData() {
    delete value;
}

Ref<DataObject> PluginData::clone() const {
    if (!creator) return Ref<DataObject>();
    ZPxData* copy = nullptr;
    try {  // plug-in code: nothing it throws may leave the host
        copy = static_cast<ZPxData*>(creator());
        if (copy && value) copy->copyFrom(*value);
    } catch (...) {
        delete copy;
        return Ref<DataObject>();
    }
    if (!copy) return Ref<DataObject>();
    return Ref<DataObject>(new PluginData(copy, typeId, owner, creator));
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
