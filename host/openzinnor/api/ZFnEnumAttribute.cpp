// ZFnEnumAttribute: named 16-bit values.
#include "api/Support.h"
#include "base/Diagnostics.h"

#include <OpenZinnor/ZFnEnumAttribute.h>

#include <algorithm>

using namespace zinnor;
using namespace zinnor::api;

// Builds and queries enum attributes, whose fields pair a 16-bit value with a name. Attach to an
// existing attribute or call create first; the other methods work on m_attribute and report
// noAttribute without one. addField keeps names and values unique, and the lookups in both
// directions, as well as setDefault by name, rely on that.
ZFnEnumAttribute::ZFnEnumAttribute() = default;
ZFnEnumAttribute::ZFnEnumAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    // The kind is tested as well, because the other methods use enumFields without asking again.
    // On refusal m_attribute stays empty.
    if (!a || a->kind != AttrKind::Enum) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an enum attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnEnumAttribute::~ZFnEnumAttribute() = default;

ZObject ZFnEnumAttribute::create(const ZString& longName, const ZString& shortName,
                                 short defaultValue, ZStatus* status) {
    // Cleared first, so a create that fails leaves nothing attached, not even the earlier
    // attribute.
    m_attribute = ZObject();
    if (longName.isEmpty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "an attribute needs a long name"));
        return ZObject();
    }
    // Lets a failure be forced by name; it is asked before the allocation, so nothing has to be
    // released.
    if (faults().shouldFail("createAttribute")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createAttribute")));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Enum, longName.str(), shortName.str());
    a->numericType = ZFnNumericData::kShort;
    // No fields exist yet, so the default cannot be checked against them.
    a->defaultValue = defaultValue;
    m_attribute = handleOf(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZStatus ZFnEnumAttribute::addField(const ZString& name, short value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    if (name.isEmpty()) return ZStatus(ZS::kInvalidParameter, "a field needs a name");
    // Each field is tested for name and then value before the next one. With fields 0 "off" and 1
    // "on", adding "on" with value 0 fails on the value, because "off" is met first.
    for (const auto& [v, n] : a->enumFields) {
        if (n == name.str())
            return ZStatus(ZS::kInvalidParameter,
                           "enum '" + a->longName + "' already has a field named '" + n + "'");
        if (v == value)
            return ZStatus(ZS::kInvalidParameter, "enum '" + a->longName +
                                                      "' already has a field with value " +
                                                      std::to_string(value));
    }
    a->enumFields.emplace_back(value, name.str());
    return ZS::kSuccess;
}

ZString ZFnEnumAttribute::fieldName(short value, ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    if (!a) {
        setStatus(status, noAttribute());
        return ZString();
    }
    for (const auto& [v, n] : a->enumFields)
        if (v == value) {
            setStatus(status, ZS::kSuccess);
            return ZString(n);
        }
    setStatus(status,
              ZStatus(ZS::kInvalidParameter, "enum '" + a->longName + "' has no field with value " +
                                                 std::to_string(value)));
    return ZString();
}

short ZFnEnumAttribute::fieldIndex(const ZString& name, ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    if (!a) {
        setStatus(status, noAttribute());
        return 0;
    }
    for (const auto& [v, n] : a->enumFields)
        if (n == name.str()) {
            setStatus(status, ZS::kSuccess);
            // Returns the field's value, not its position: a first field "high" with value 5 gives
            // 5. The 0 returned on failure may also be a real value, so check the status.
            return v;
        }
    setStatus(status,
              ZStatus(ZS::kInvalidParameter,
                      "enum '" + a->longName + "' has no field named '" + name.str() + "'"));
    return 0;
}

namespace {
template <class Pick>
ZStatus extreme(const ZObject& o, short& out, Pick pick) {
    Attribute* a = attr(o);
    // Set before the checks, so the output is 0 on every failure.
    out = 0;
    if (!a) return noAttribute();
    if (a->enumFields.empty())
        return ZStatus(ZS::kFailure, "enum '" + a->longName + "' has no fields");
    // Starts from a real field and not from 0: with values 3 and 5, a start at 0 would make the
    // minimum 0 in place of 3.
    out = a->enumFields.front().first;
    for (const auto& f : a->enumFields) out = pick(out, f.first);
    return ZS::kSuccess;
}
}  // namespace

ZStatus ZFnEnumAttribute::getMin(short& minValue) const {
    // A lambda is passed because std::min is an overloaded template and cannot be deduced as Pick.
    return extreme(m_attribute, minValue, [](short a, short b) { return std::min(a, b); });
}

ZStatus ZFnEnumAttribute::getMax(short& maxValue) const {
    return extreme(m_attribute, maxValue, [](short a, short b) { return std::max(a, b); });
}

ZStatus ZFnEnumAttribute::setDefault(short value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    // Any value is taken, whether or not a field has it; only the overload by name requires a
    // field.
    a->defaultValue = value;
    // Must follow the assignment, so that whatever reacts to the change finds the new default.
    defaultsChanged(a);
    return ZS::kSuccess;
}

ZStatus ZFnEnumAttribute::setDefault(const ZString& name) {
    ZStatus s;
    const short v = fieldIndex(name, &s);
    // An unknown name returns here and leaves the old default in place.
    if (!s) return s;
    return setDefault(v);
}
