// ZTime: a time value with a unit.
#pragma once

#include <Foundation/ZApi.h>

/// A point in time: a double with a unit. Unit code 3 is seconds and code 6 is
/// film frames (24 per second); these codes are part of the API. A plain value;
/// it can be used on any thread.
///
/// Conversions multiply or divide by exact whole numbers where the two rates
/// allow it, rounding once: 48 film frames are exactly 2 seconds. An invalid
/// unit on either side of a conversion gives 0.
///
/// Arithmetic and comparisons convert the right-hand time to this time's unit
/// first; results are in this time's unit. Because the conversion can round,
/// a comparison of times in different units is made in the left-hand unit.
///
/// Example:
/// \code
///     ZTime t(48.0);                                  // 48 film frames
///     const double s = t.as(ZTime::kSeconds);         // exactly 2
///     ZTime later = t + ZTime(0.5, ZTime::kSeconds);  // 60 film frames
/// \endcode
class ZAPI ZTime {
  public:
    /// The units and their rates; the codes are part of the API.
    enum Unit {
        /// No unit: conversions to or from it give 0.
        kInvalid = 0,
        /// Hours.
        kHours = 1,
        /// Minutes.
        kMinutes = 2,
        /// Seconds.
        kSeconds = 3,
        /// Milliseconds.
        kMilliseconds = 4,
        /// 15 per second.
        kGames = 5,
        /// Film frames, 24 per second (the default unit).
        kFilm = 6,
        /// 25 per second.
        kPALFrame = 7,
        /// 30 per second.
        kNTSCFrame = 8,
        /// 48 per second.
        kShowScan = 9,
        /// 50 per second.
        kPALField = 10,
        /// 60 per second.
        kNTSCField = 11
    };

    /// Frame 0 (kFilm).
    ZTime() : m_value(0.0), m_unit(kFilm) {}
    /// `value` in `unit`, stored as given.
    explicit ZTime(double value, Unit unit = kFilm) : m_value(value), m_unit(unit) {}

    /// The unit the value is stored in.
    Unit unit() const { return m_unit; }
    /// The value in its stored unit.
    double value() const { return m_value; }
    /// Replaces the value, keeping the unit.
    void setValue(double value) { m_value = value; }
    /// Changes the unit, converting the value. kInvalid leaves the time unchanged.
    void setUnit(Unit unit);
    /// The time in `unit`: the stored value untouched when it is the stored
    /// unit, 0 when either unit is kInvalid.
    double as(Unit unit) const;
    /// Number of units of `unit` in one second (1/3600 for hours, 24 for film;
    /// 0 for kInvalid), for example to turn a frame count into a duration:
    /// `frames / ZTime::unitsPerSecond(ZTime::kFilm)` seconds.
    static double unitsPerSecond(Unit unit);

    /// The sum, in this time's unit.
    ZTime operator+(const ZTime& t) const { return ZTime(m_value + t.as(m_unit), m_unit); }
    /// The difference, in this time's unit.
    ZTime operator-(const ZTime& t) const { return ZTime(m_value - t.as(m_unit), m_unit); }
    /// Comparisons of this value with `t` converted to this time's unit.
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
