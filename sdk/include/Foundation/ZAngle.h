// ZAngle: an angle with a unit.
#pragma once

#include <Foundation/ZApi.h>

/// An angle: a double with a unit. The host works in radians; other units are
/// converted on request. A plain value; it can be used on any thread.
///
/// Conversions go through degrees (π/180 per degree, 60 minutes per degree, 60
/// seconds per minute); between minutes, seconds and degrees the factor is a
/// whole number, applied once. An invalid unit on either side of a conversion
/// gives 0.
///
/// Example:
/// \code
///     ZAngle a(90.0, ZAngle::kDegrees);
///     const double r = a.asRadians();  // 1.5707963267948966 (π/2)
///     a.setUnit(ZAngle::kAngMinutes);  // a.value() is now 5400
/// \endcode
class ZAPI ZAngle {
  public:
    /// The units; the codes are part of the API.
    enum Unit {
        /// No unit: conversions to or from it give 0.
        kInvalid = 0,
        /// Radians, the host's unit.
        kRadians = 1,
        /// Degrees.
        kDegrees = 2,
        /// Minutes of arc (1/60 degree).
        kAngMinutes = 3,
        /// Seconds of arc (1/3600 degree).
        kAngSeconds = 4
    };

    /// Zero radians.
    ZAngle() : m_value(0.0), m_unit(kRadians) {}
    /// `value` in `unit`, stored as given.
    explicit ZAngle(double value, Unit unit = kRadians) : m_value(value), m_unit(unit) {}

    /// The unit the value is stored in.
    Unit unit() const { return m_unit; }
    /// The value in its stored unit.
    double value() const { return m_value; }
    /// Converts the stored value to `unit` and keeps it in that unit. With
    /// kInvalid (on either side) the value becomes 0.
    void setUnit(Unit unit) {
        m_value = as(unit);
        m_unit = unit;
    }
    /// Replaces the value, keeping the unit (no conversion).
    void setValue(double value) { m_value = value; }
    /// The angle in `unit`: the stored value untouched when it is the stored
    /// unit, 0 when either unit is kInvalid.
    double as(Unit unit) const;
    /// The angle in radians.
    double asRadians() const { return as(kRadians); }
    /// The angle in degrees.
    double asDegrees() const { return as(kDegrees); }

  private:
    double m_value;
    Unit m_unit;
};
