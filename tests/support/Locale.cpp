/*
 * Switches the whole process to a locale with a decimal comma and back again. The constructor
 * saves the current locale's name before it tries candidates, and restore acts only once, so an
 * early call and the destructor can both run.
 */
#include "support/Locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace ztest {

namespace {

bool useCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
            return true;
    }
    // The locale compiled by the build (tests/CMakeLists.txt), found through LOCPATH.
    const char* built = ZINNOR_TEST_LOCALE_DIR;
    if (*built == '\0') return false;
    // LOCPATH is set for this one lookup only, so later locale changes search the usual places.
    setenv("LOCPATH", built, 1);
    const bool found = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
                       std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    unsetenv("LOCPATH");
    return found;
}

}  // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because later setlocale calls may overwrite the returned string.
    m_saved = previous ? previous : "C";
    m_active = useCommaLocale();
    // A failed search may have left a candidate without a comma in force.
    if (!m_active) std::setlocale(LC_ALL, m_saved.c_str());
}

DecimalCommaLocale::~DecimalCommaLocale() {
    restore();
}

void DecimalCommaLocale::restore() {
    if (!m_active) return;
    std::setlocale(LC_ALL, m_saved.c_str());
    m_active = false;
}

}  // namespace ztest
