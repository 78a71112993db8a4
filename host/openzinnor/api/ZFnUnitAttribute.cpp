// ZFnUnitAttribute: angles, distances and times.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFnUnitAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

#include <OpenZinnor/ZFnUnitAttribute.h>

ZFnUnitAttribute::ZFnUnitAttribute() = default;
ZFnUnitAttribute::ZFnUnitAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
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
    m_attribute = ZObject();
    if (longName.isEmpty() || type < kDistance || type > kTime) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "a unit attribute needs a long name and a unit type"));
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

ZFnUnitAttribute::Type ZFnUnitAttribute::unitType() const {
    Attribute* a = attr(m_attribute);
    return a ? static_cast<Type>(a->unitKind) : kInvalid;
}

ZStatus ZFnUnitAttribute::setDefault(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->defaultValue = value;
    defaultsChanged(a);
    return ZS::kSuccess;
}

ZStatus ZFnUnitAttribute::setMin(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMin = true;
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
