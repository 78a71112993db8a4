// ZFnPluginData over the host's plug-in data values.
#include "HostState.h"
#include "api/Support.h"
#include "plugin/DataValues.h"

#include <OpenZinnor/ZFnPluginData.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Gives access to values of plug-in data types, either by attaching to an existing value or by
// creating one from a registered type. The handle is checked again on every access through
// pluginData, which wants a data object of kind Plugin. A value whose type is not loaded is held
// raw: it still has a type id, but no ZPxData to hand out.
PluginData* pluginData(const ZObject& o) {
    auto* d = objectAs<DataObject>(o);
    return d && d->kind == DataKind::Plugin ? static_cast<PluginData*>(d) : nullptr;
}

ZStatus notPluginData() {
    return ZStatus(ZS::kInvalidParameter, "not plug-in data");
}

ZStatus notLoaded(const PluginData& d) {
    // Raw data may come without a type name, and then the hex id identifies it in the message.
    const std::string name = d.typeName.empty() ? hexId(d.typeId) : "'" + d.typeName + "'";
    return ZStatus(ZS::kFailure,
                   "data type " + name + " is not loaded; the value is kept as it was");
}

}  // namespace

ZFnPluginData::ZFnPluginData() = default;
ZFnPluginData::ZFnPluginData(const ZObject& data, ZStatus* status) {
    setStatus(status, setObject(data));
}
ZFnPluginData::~ZFnPluginData() = default;

ZStatus ZFnPluginData::setObject(const ZObject& data) {
    if (!pluginData(data)) {
        // A failed attach also drops the previous data, so later calls report an error instead of
        // working on the old value.
        m_data = ZObject();
        return notPluginData();
    }
    m_data = data;
    return ZS::kSuccess;
}

ZObject ZFnPluginData::create(const ZTypeId& typeId, ZStatus* status) {
    m_data = ZObject();
    const DataTypeEntry* type = hostState().registry.dataType(typeId.id());
    if (!type) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "data type " + hexId(typeId.id()) + " is not registered"));
        return ZObject();
    }
    std::string error;
    // The Ref holds the new value until m_data has its own handle to it.
    Ref<PluginData> value = newPluginValue(*type, error);
    if (!value) {
        setStatus(status, ZStatus(ZS::kFailure, error));
        return ZObject();
    }
    m_data = handleOf(value.get());
    setStatus(status, ZS::kSuccess);
    return m_data;
}

ZTypeId ZFnPluginData::typeId(ZStatus* status) const {
    PluginData* d = pluginData(m_data);
    setStatus(status, d ? ZStatus(ZS::kSuccess) : notPluginData());
    return d ? ZTypeId(d->typeId) : ZTypeId();
}

const ZPxData* ZFnPluginData::constData(ZStatus* status) const {
    PluginData* d = pluginData(m_data);
    if (!d) {
        setStatus(status, notPluginData());
        return nullptr;
    }
    // A raw value gives kFailure, while a wrong or missing object gives kInvalidParameter, so
    // callers can tell the two apart.
    if (d->isRaw()) {
        setStatus(status, notLoaded(*d));
        return nullptr;
    }
    setStatus(status, ZS::kSuccess);
    return d->value;
}

ZPxData* ZFnPluginData::data(ZStatus* status) {
    // Shares constData's checks and status; the cast only drops the const that constData adds.
    return const_cast<ZPxData*>(constData(status));
}
