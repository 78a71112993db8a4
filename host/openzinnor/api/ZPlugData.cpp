// ZPlug::setValue of a plug-in data value: the host takes the value over.
#include "HostState.h"
#include "api/Support.h"
#include "plugin/DataValues.h"

#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxData.h>

#include <memory>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Takes over a plug-in's ZPxData value and stores it in a typed attribute. A unique_ptr with this
// deleter owns the value from the start of setValue, so every refusal deletes it; after the type
// checks wrapPluginValue receives it. Exceptions from the value's deletion or from dataTypeId are
// caught and do not reach the caller.
struct Deleter {
    void operator()(ZPxData* d) const {
        try {  // plug-in code
            delete d;
        } catch (...) {
        }
    }
};

}  // namespace

ZStatus ZPlug::setValue(ZPxData* data) {
    std::unique_ptr<ZPxData, Deleter> taken(data);  // deleted unless stored
    NodeImpl* node = nodeFromObject(m_node);
    Attribute* a = attr(m_attribute);
    if (!node || !a || !node->owns(a)) return ZStatus(ZS::kInvalidParameter, "the plug is null");
    if (!data) return ZStatus(ZS::kInvalidParameter, "no data");
    if (a->kind != AttrKind::Typed)
        return ZStatus(ZS::kInvalidParameter, "'" + a->longName + "' is not typed data");
    if (a->isArray() && m_index < 0)
        return ZStatus(ZS::kInvalidParameter, "'" + a->longName + "' is an array");
    unsigned id = 0;
    try {
        id = data->dataTypeId().id();
    } catch (...) {
        return ZStatus(ZS::kFailure, "dataTypeId threw an exception");
    }
    // An attribute of kind None takes data of any registered type. Otherwise the kind must be
    // Plugin and the type ids must be equal.
    if (a->dataKind != DataKind::None && (a->dataKind != DataKind::Plugin || a->dataTypeId != id))
        return ZStatus(
            ZS::kInvalidParameter,
            "'" + a->longName + "' holds data of type " +
                (a->dataKind == DataKind::Plugin ? hexId(a->dataTypeId) : a->typeName()) +
                ", not " + hexId(id));
    const DataTypeEntry* type = hostState().registry.dataType(id);
    if (!type)
        return ZStatus(ZS::kInvalidParameter, "data type " + hexId(id) + " is not registered");
    unsigned char* p = node->valuePtr(a, m_index, true);
    if (!p) return ZStatus(ZS::kFailure, "no storage");
    // The pointer is released only here, with no refusal left to come, so the deleter and the
    // wrapper never both own it. The local Ref keeps the wrapper alive until storeData has run.
    Ref<PluginData> value = wrapPluginValue(*type, taken.release());
    storeData(p, value.get());
    propagateChange(node, a, m_index);
    return ZS::kSuccess;
}

ZStatus ZPlug::getValue(ZObject& data, const ZDGContext&) const {
    return getValue(data);
}
