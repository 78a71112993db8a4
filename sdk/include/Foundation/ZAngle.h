// ZAngle: an angle with a unit.
#pragma once

#include <Foundation/ZApi.h>

/// An angle. The host works in radians; other units are converted on request.
class ZAPI ZAngle {
  public:
    enum Unit { kInvalid = 0, kRadians = 1, kDegrees = 2, kAngMinutes = 3, kAngSeconds = 4 };

    ZAngle() : m_value(0.0), m_unit(kRadians) {}
    explicit ZAngle(double value, Unit unit = kRadians) : m_value(value), m_unit(unit) {}

    Unit unit() const { return m_unit; }
    double value() const { return m_value; }
    void setUnit(Unit unit) {
        m_value = as(unit);
        m_unit = unit;
    }
    void setValue(double value) { m_value = value; }
    /// The angle in `unit`.
    double as(Unit unit) const;
    double asRadians() const { return as(kRadians); }
    double asDegrees() const { return as(kDegrees); }

  private:
    double m_value;
    Unit m_unit;
};
