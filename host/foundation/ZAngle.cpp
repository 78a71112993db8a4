// ZAngle: conversion between angle units.

#include <Foundation/ZAngle.h>

namespace {

const double kPi = 3.14159265358979323846;

// Units in one degree for the degree family; 0 for radians and invalid units.
double perDegree(ZAngle::Unit unit) {
    switch (unit) {
        case ZAngle::kDegrees:
            return 1.0;
        case ZAngle::kAngMinutes:
            return 60.0;
        case ZAngle::kAngSeconds:
            return 3600.0;
        default:
            return 0.0;
    }
}

bool isValid(ZAngle::Unit unit) {
    return unit == ZAngle::kRadians || perDegree(unit) > 0.0;
}

// Between two units of the degree family the factor is a whole number (60 or
// 3600) one way or the other: multiplying or dividing by it rounds once.
double convertDegreeFamily(double value, ZAngle::Unit from, ZAngle::Unit to) {
    const double f = perDegree(from);
    const double t = perDegree(to);
    return t >= f ? value * (t / f) : value / (f / t);
}

}  // namespace

// Same unit: the stored value untouched. Radians go through degrees. An invalid
// unit on either side gives 0.
double ZAngle::as(Unit unit) const {
    if (!isValid(unit) || !isValid(m_unit)) return 0.0;
    if (unit == m_unit) return m_value;
    if (m_unit == kRadians) return convertDegreeFamily(m_value * 180.0 / kPi, kDegrees, unit);
    if (unit == kRadians) return convertDegreeFamily(m_value, m_unit, kDegrees) * kPi / 180.0;
    return convertDegreeFamily(m_value, m_unit, unit);
}
