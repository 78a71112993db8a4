// A process locale with a decimal comma, for tests that numbers are read and
// written the same whatever the locale.
#pragma once

#include <string>

namespace ztest {

/// While alive, the process runs in a locale whose decimal point is a comma:
/// an installed one, or the one the build compiled for the tests. `active()`
/// is false when neither can be had (the test should then skip).
class DecimalCommaLocale {
  public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return m_active; }
    /// Goes back to the locale the process had.
    void restore();

  private:
    std::string m_saved;
    bool m_active = false;
};

}  // namespace ztest
