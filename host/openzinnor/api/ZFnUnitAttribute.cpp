// ZFnUnitAttribute: angles, distances and times.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFnUnitAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

// Creates unit attributes and edits their defaults and limits through one held handle,
// m_attribute. The handle comes from the constructor, for an existing attribute, or from create,
// for a new one; the other calls resolve it again through attr each time and report a missing
// attribute. The ZAngle and ZTime overloads convert to radians or to kFilm units and then go
// through the plain double versions.
ZFnUnitAttribute::ZFnUnitAttribute() = default;
ZFnUnitAttribute::ZFnUnitAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    // The null test must come before the kind test. A refused object leaves m_attribute unset, so
    // the function set does not hold an attribute of the wrong kind.
    if (!a || a->kind != AttrKind::Unit) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a unit attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnUnitAttribute::~ZFnUnitAttribute() = default;

ZObject ZFnUnitAttribute::create(const ZString& longName, const ZString& shortName, Type type,
                                 double defaultValue, ZStatus* status) {
    // The old handle is dropped first, so a failed create leaves no attribute instead of the one
    // held before.
    m_attribute = ZObject();
    // The range test relies on the enum order: kDistance must stay the first unit type and kTime
    // the last. An empty short name is accepted.
    if (longName.isEmpty() || type < kDistance || type > kTime) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "a unit attribute needs a long name and a unit type"));
        return ZObject();
    }
    if (faults().shouldFail("createAttribute")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createAttribute")));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Unit, longName.str(), shortName.str());
    a->unitKind = type;
    a->numericType = ZFnNumericData::kDouble;
    a->defaultValue = defaultValue;
    m_attribute = handleOf(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZObject ZFnUnitAttribute::create(const ZString& longName, const ZString& shortName,
                                 const ZAngle& defaultValue, ZStatus* status) {
    // An angle of 180 degrees is stored as about 3.14159.
    return create(longName, shortName, kAngle, defaultValue.asRadians(), status);
}

ZObject ZFnUnitAttribute::create(const ZString& longName, const ZString& shortName,
                                 const ZTime& defaultValue, ZStatus* status) {
    return create(longName, shortName, kTime, defaultValue.as(ZTime::kFilm), status);
}

ZFnUnitAttribute::Type ZFnUnitAttribute::unitType() const {
    Attribute* a = attr(m_attribute);
    return a ? static_cast<Type>(a->unitKind) : kInvalid;
}

// The number is taken as it is, in the unit the attribute stores: radians for an angle, kFilm
// units for a time.
ZStatus ZFnUnitAttribute::setDefault(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->defaultValue = value;
    // Called after the store, so that it works from the new default.
    defaultsChanged(a);
    return ZS::kSuccess;
}

ZStatus ZFnUnitAttribute::setDefault(const ZAngle& value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    // Without this test a number of radians would be stored as a distance or a time.
    if (a->unitKind != kAngle)
        return ZStatus(ZS::kInvalidParameter, "'" + a->longName + "' is not an angle");
    return setDefault(value.asRadians());
}

ZStatus ZFnUnitAttribute::setDefault(const ZTime& value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    if (a->unitKind != kTime)
        return ZStatus(ZS::kInvalidParameter, "'" + a->longName + "' is not a time");
    return setDefault(value.as(ZTime::kFilm));
}

ZStatus ZFnUnitAttribute::setMin(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMin = true;
    // A unit attribute holds one number, so only slot 0 is written; hasMin marks it as set. The
    // limit is in the stored unit, like the plain double default.
    a->minValue[0] = value;
    return ZS::kSuccess;
}

ZStatus ZFnUnitAttribute::setMax(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMax = true;
    a->maxValue[0] = value;
    return ZS::kSuccess;
}
