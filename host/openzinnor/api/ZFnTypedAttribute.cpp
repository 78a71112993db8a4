// ZFnTypedAttribute: attributes of data objects, host kinds or plug-in data types.
#include "HostState.h"
#include "api/Support.h"
#include "api/TypedData.h"
#include "base/Diagnostics.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZFnTypedAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Creates and inspects attributes that hold data objects, either of a host kind or of a plug-in
// data type named by its id. The create overloads go through makeHost or makePlugin, which check
// the type, and then through make, which builds the attribute, checks its default and attaches the
// function set. A failed create leaves the function set detached. Defaults pass the same check at
// creation and in setDefault.
bool hostKind(ZFnData::Type t) {
    return t >= ZFnData::kString && t <= ZFnData::kVectorArray;
}

/// Checks a default against the attribute's kind; null always fits.
ZStatus checkDefault(const Attribute* a, const ZObject& data, DataObject*& out) {
    // Cleared at once, so out is null for a null default as well as for a wrong object. The status
    // tells the two apart.
    out = nullptr;
    if (data.isNull()) return ZS::kSuccess;
    out = dynamic_cast<DataObject*>(ApiAccess::impl(data));
    if (!out) return ZStatus(ZS::kInvalidParameter, "the default is not a data object");
    std::string why;
    if (!dataFits(a, out, why)) return ZStatus(ZS::kInvalidParameter, why);
    return ZS::kSuccess;
}

ZObject make(ZObject& self, const ZString& longName, const ZString& shortName, DataKind kind,
             unsigned typeId, const ZObject& defaultData, ZStatus* status) {
    // self is the calling function set's own handle; clearing it here means each error return
    // below leaves it empty.
    self = ZObject();
    if (longName.isEmpty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "an attribute needs a long name"));
        return ZObject();
    }
    if (faults().shouldFail("createAttribute")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createAttribute")));
        return ZObject();
    }
    // Held by a Ref so that the attribute is released if the default is refused.
    Ref<Attribute> a(new Attribute(AttrKind::Typed, longName.str(), shortName.str()));
    // The kind and type id must be set before checkDefault, which passes the attribute to dataFits
    // to compare with the data.
    a->dataKind = kind;
    a->dataTypeId = typeId;
    DataObject* d = nullptr;
    ZStatus s = checkDefault(a.get(), defaultData, d);
    if (!s) {
        setStatus(status, s);
        return ZObject();
    }
    a->defaultData = d;
    self = handleOf(a.get());
    setStatus(status, ZS::kSuccess);
    return self;
}

ZObject makeHost(ZObject& self, const ZString& l, const ZString& s, ZFnData::Type type,
                 const ZObject& defaultData, ZStatus* status) {
    // Kinds outside the range from kString to kVectorArray are turned away here, since a plug-in
    // type cannot be told from its kind alone and needs its id.
    if (!hostKind(type)) {
        self = ZObject();
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "data type " + std::to_string(static_cast<int>(type)) +
                                      " is not a host data kind; give a plug-in data type by "
                                      "its type id"));
        return ZObject();
    }
    // The cast needs ZFnData::Type and DataKind to number their kinds alike, and attrType casts
    // back the same way. Change the two enums together. Host kinds carry type id 0.
    return make(self, l, s, static_cast<DataKind>(type), 0, defaultData, status);
}

ZObject makePlugin(ZObject& self, const ZString& l, const ZString& s, const ZTypeId& id,
                   const ZObject& defaultData, ZStatus* status) {
    // The type has to be registered at this moment; an id that is merely reserved for later is
    // refused.
    if (!hostState().registry.dataType(id.id())) {
        self = ZObject();
        setStatus(status, ZStatus(ZS::kFailure, "no data type with id " + hexId(id.id())));
        return ZObject();
    }
    return make(self, l, s, DataKind::Plugin, id.id(), defaultData, status);
}

}  // namespace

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
                                  ZFnData::Type type, ZStatus* status) {
    // The null ZObject stands for no default, which checkDefault accepts for any kind.
    return makeHost(m_attribute, longName, shortName, type, ZObject(), status);
}

ZObject ZFnTypedAttribute::create(const ZString& longName, const ZString& shortName,
                                  ZFnData::Type type, const ZObject& defaultData, ZStatus* status) {
    return makeHost(m_attribute, longName, shortName, type, defaultData, status);
}

ZObject ZFnTypedAttribute::create(const ZString& longName, const ZString& shortName,
                                  const ZTypeId& id, ZStatus* status) {
    return makePlugin(m_attribute, longName, shortName, id, ZObject(), status);
}

ZObject ZFnTypedAttribute::create(const ZString& longName, const ZString& shortName,
                                  const ZTypeId& id, const ZObject& defaultData, ZStatus* status) {
    return makePlugin(m_attribute, longName, shortName, id, defaultData, status);
}

ZFnData::Type ZFnTypedAttribute::attrType() const {
    Attribute* a = attr(m_attribute);
    return a ? static_cast<ZFnData::Type>(a->dataKind) : ZFnData::kInvalid;
}

ZTypeId ZFnTypedAttribute::dataTypeId() const {
    Attribute* a = attr(m_attribute);
    // Id 0 means a host kind or no attribute, as only plug-in kinds carry a type id.
    return ZTypeId(a && a->dataKind == DataKind::Plugin ? a->dataTypeId : 0);
}

ZStatus ZFnTypedAttribute::setDefault(const ZObject& data) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    DataObject* d = nullptr;
    ZStatus s = checkDefault(a, data, d);
    // A refused default returns here, with the old one still in place.
    if (!s) return s;
    a->defaultData = d;
    // Called after the assignment, so whatever reacts to the change finds the new default.
    defaultsChanged(a);
    return ZS::kSuccess;
}

ZObject ZFnTypedAttribute::getDefault(ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    setStatus(status, a ? ZStatus(ZS::kSuccess) : noAttribute());
    return a ? handleOf(a->defaultData.get()) : ZObject();
}
