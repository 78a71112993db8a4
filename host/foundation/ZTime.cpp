// ZTime: conversion between time units.

#include <Foundation/ZTime.h>

#include <cmath>

namespace {

// Units per second as the exact fraction perSecond / seconds: an hour is 1 unit
// in 3600 seconds, film is 24 units in 1 second. Both are whole numbers, so a
// conversion multiplies and divides by exact values only.
struct Rate {
    double perSecond;
    double seconds;
};

Rate rate(ZTime::Unit unit) {
    switch (unit) {
        case ZTime::kHours:
            return {1.0, 3600.0};
        case ZTime::kMinutes:
            return {1.0, 60.0};
        case ZTime::kSeconds:
            return {1.0, 1.0};
        case ZTime::kMilliseconds:
            return {1000.0, 1.0};
        case ZTime::kGames:
            return {15.0, 1.0};
        case ZTime::kFilm:
            return {24.0, 1.0};
        case ZTime::kPALFrame:
            return {25.0, 1.0};
        case ZTime::kNTSCFrame:
            return {30.0, 1.0};
        case ZTime::kShowScan:
            return {48.0, 1.0};
        case ZTime::kPALField:
            return {50.0, 1.0};
        case ZTime::kNTSCField:
            return {60.0, 1.0};
        default:
            return {0.0, 1.0};
    }
}

}  // namespace

double ZTime::unitsPerSecond(Unit unit) {
    const Rate r = rate(unit);
    return r.perSecond / r.seconds;
}

// value [from] = value · from.seconds / from.perSecond seconds
//              = value · n / d [to], n = from.seconds · to.perSecond, d = from.perSecond ·
//              to.seconds.
// n and d are whole numbers. When one divides the other (every pair but a few
// frame rates) the value is multiplied or divided by their exact quotient and
// rounded once: 48 film frames are exactly 2 seconds. An invalid unit on either
// side gives 0.
double ZTime::as(Unit unit) const {
    const Rate from = rate(m_unit);
    const Rate to = rate(unit);
    if (from.perSecond == 0.0 || to.perSecond == 0.0) return 0.0;
    if (unit == m_unit) return m_value;
    const double n = from.seconds * to.perSecond;
    const double d = from.perSecond * to.seconds;
    if (std::fmod(n, d) == 0.0) return m_value * (n / d);
    if (std::fmod(d, n) == 0.0) return m_value / (d / n);
    return m_value * n / d;
}

// An invalid unit leaves the time unchanged.
void ZTime::setUnit(Unit unit) {
    if (rate(unit).perSecond == 0.0) return;
    m_value = as(unit);
    m_unit = unit;
}
