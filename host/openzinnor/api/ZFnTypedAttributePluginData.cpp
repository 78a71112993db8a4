// ZFnTypedAttribute: typed attributes of plug-in data types.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Data.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZFnTypedAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

// Creates typed attributes for plug-in data types and attaches to existing typed ones. The create
// method checks the name, the type id and the default before it builds anything, and a failure
// leaves the function set detached. It does not ask the registry, so the type need not be
// registered yet.
ZFnTypedAttribute::ZFnTypedAttribute() = default;
ZFnTypedAttribute::ZFnTypedAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (!a || a->kind != AttrKind::Typed) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a typed attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnTypedAttribute::~ZFnTypedAttribute() = default;

ZObject ZFnTypedAttribute::create(const ZString& longName, const ZString& shortName,
                                  const ZTypeId& typeId, const ZObject& defaultData,
                                  ZStatus* status) {
    m_attribute = ZObject();
    if (longName.isEmpty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "an attribute needs a long name"));
        return ZObject();
    }
    if (typeId.id() == 0) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "type id 0 names no data type"));
        return ZObject();
    }
    // Null both for a null handle and for an object that is not data, which is why the test below
    // asks defaultData itself whether it is null.
    auto* given = objectAs<DataObject>(defaultData);
    // A null default passes. Otherwise both the kind and the type id must match: string data fails
    // on the kind, and a value of another plug-in type fails on the id.
    if (!defaultData.isNull() && !(given && given->kind == DataKind::Plugin &&
                                   static_cast<PluginData*>(given)->typeId == typeId.id())) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "the default is not a value of data type " + hexId(typeId.id())));
        return ZObject();
    }
    if (faults().shouldFail("createAttribute")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createAttribute")));
        return ZObject();
    }
    // Built after the last check, so no error return has an attribute to release.
    auto* a = new Attribute(AttrKind::Typed, longName.str(), shortName.str());
    a->dataKind = DataKind::Plugin;
    a->dataTypeId = typeId.id();
    a->defaultData = Ref<ObjectImpl>(given);
    m_attribute = handleOf(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}
