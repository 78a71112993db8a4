// ZPlug: reading and setting angles and times with their units.
#include "api/Support.h"

#include <OpenZinnor/ZPlug.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

/// Refuses an attribute that is not a unit attribute of `unitKind`.
ZStatus checkUnit(const ZObject& attribute, int unitKind, const char* what) {
    // Only the attribute is checked; a null or wrong node is reported by the number overload
    // called next.
    Attribute* a = attr(attribute);
    if (!a) return ZStatus(ZS::kInvalidParameter, "the plug is null");
    if (a->kind != AttrKind::Unit || a->unitKind != unitKind)
        return ZStatus(ZS::kInvalidParameter, "'" + a->longName + "' is not " + what);
    return ZS::kSuccess;
}

}  // namespace

ZStatus ZPlug::getValue(ZAngle& value) const {
    // The kind is checked before the read, or any plain number would be taken for radians.
    ZStatus s = checkUnit(m_attribute, 2, "an angle");
    double radians = 0.0;
    if (s) s = getValue(radians);
    if (s) value = ZAngle(radians, ZAngle::kRadians);
    return s;
}

ZStatus ZPlug::getValue(ZTime& value) const {
    ZStatus s = checkUnit(m_attribute, 3, "a time");
    double frames = 0.0;
    if (s) s = getValue(frames);
    // The stored number counts frames at the kFilm rate, so setValue has to convert to that same
    // unit before it stores.
    if (s) value = ZTime(frames, ZTime::kFilm);
    return s;
}

ZStatus ZPlug::setValue(const ZAngle& value) {
    ZStatus s = checkUnit(m_attribute, 2, "an angle");
    // The angle is stored in radians whatever unit it was made in: 180 degrees is stored as about
    // 3.14159.
    return s ? setValue(value.asRadians()) : s;
}

ZStatus ZPlug::setValue(const ZTime& value) {
    ZStatus s = checkUnit(m_attribute, 3, "a time");
    return s ? setValue(value.as(ZTime::kFilm)) : s;
}
