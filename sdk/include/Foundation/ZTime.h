// ZTime: a time value with a unit.
#pragma once

#include <Foundation/ZApi.h>

/// A point in time: a double with a unit. Unit code 3 is seconds and code 6 is
/// film frames (24 per second); these codes are part of the API.
class ZAPI ZTime {
  public:
    enum Unit {
        kInvalid = 0,
        kHours = 1,
        kMinutes = 2,
        kSeconds = 3,
        kMilliseconds = 4,
        kGames = 5,      ///< 15 per second
        kFilm = 6,       ///< 24 per second
        kPALFrame = 7,   ///< 25 per second
        kNTSCFrame = 8,  ///< 30 per second
        kShowScan = 9,   ///< 48 per second
        kPALField = 10,  ///< 50 per second
        kNTSCField = 11  ///< 60 per second
    };

    ZTime() : m_value(0.0), m_unit(kFilm) {}
    explicit ZTime(double value, Unit unit = kFilm) : m_value(value), m_unit(unit) {}

    Unit unit() const { return m_unit; }
    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    /// Changes the unit, converting the value.
    void setUnit(Unit unit);
    /// The time in `unit`.
    double as(Unit unit) const;
    /// Number of units of `unit` in one second (0 for kInvalid).
    static double unitsPerSecond(Unit unit);

    ZTime operator+(const ZTime& t) const { return ZTime(m_value + t.as(m_unit), m_unit); }
    ZTime operator-(const ZTime& t) const { return ZTime(m_value - t.as(m_unit), m_unit); }
    bool operator==(const ZTime& t) const { return m_value == t.as(m_unit); }
    bool operator!=(const ZTime& t) const { return !(*this == t); }
    bool operator<(const ZTime& t) const { return m_value < t.as(m_unit); }
    bool operator<=(const ZTime& t) const { return m_value <= t.as(m_unit); }
    bool operator>(const ZTime& t) const { return m_value > t.as(m_unit); }
    bool operator>=(const ZTime& t) const { return m_value >= t.as(m_unit); }

  private:
    double m_value;
    Unit m_unit;
};
