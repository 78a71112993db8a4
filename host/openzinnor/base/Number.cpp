#include "base/Number.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace zinnor {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decides, for a well-formed decimal number that from_chars rejected as out of
// range, whether it overflowed (true) or underflowed (false).
bool overflowsUpward(std::string_view digits) {
    long exponent = 0;
    const size_t e = digits.find_first_of("eE");
    const std::string_view mantissa = digits.substr(0, e);
    if (e != std::string_view::npos) {
        const char* first = digits.data() + e + 1;
        if (*first == '+') ++first;
        long parsed = 0;
        auto r = std::from_chars(first, digits.data() + digits.size(), parsed);
        // An exponent too large for long is itself decisive.
        if (r.ec == std::errc::result_out_of_range) return *first != '-';
        exponent = parsed;
    }
    // Magnitude of the mantissa: digits before the point, or minus the zeros after it.
    const size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const size_t firstNonZero = whole.find_first_not_of('0');
    long magnitude = 0;
    if (firstNonZero != std::string_view::npos) {
        magnitude = static_cast<long>(whole.size() - firstNonZero);
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(point + 1);
        const size_t nz = fraction.find_first_not_of('0');
        if (nz == std::string_view::npos) return false;
        magnitude = -static_cast<long>(nz);
    }
    return exponent + magnitude > 0;
}

}  // namespace

bool parseNumber(std::string_view text, TextNumber& out) {
    const size_t n = text.size();
    size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t signEnd = i;
    size_t mantissaDigits = 0;
    while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
    bool isFloat = false;
    if (i < n && text[i] == '.') {
        isFloat = true;
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        isFloat = true;
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < n && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != n) return false;

    const bool negative = signEnd > 0 && text[0] == '-';
    // from_chars takes a leading '-' but not '+'.
    const char* first = text.data() + (signEnd > 0 && text[0] == '+' ? 1 : 0);
    const char* last = text.data() + n;
    if (!isFloat) {
        int64_t v = 0;
        auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc() && r.ptr == last) {
            // "-0" is a negative zero as a real number.
            out = TextNumber{true, v, v == 0 && negative ? -0.0 : static_cast<double>(v)};
            return true;
        }
        // Too large for an integer: fall through to a float.
    }
    double d = 0.0;
    auto r = std::from_chars(first, last, d);
    if (r.ec == std::errc::result_out_of_range) {
        d = overflowsUpward(text.substr(signEnd)) ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) d = -d;
    } else if (r.ec != std::errc() || r.ptr != last) {
        return false;
    }
    out = TextNumber{false, 0, d};
    return true;
}

bool parseNumber(std::string_view text, double& out) {
    TextNumber n;
    if (!parseNumber(text, n)) return false;
    out = n.real;
    return true;
}

}  // namespace zinnor
