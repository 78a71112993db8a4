// Numbers read from text: one grammar for the command language, command
// arguments and attribute values, read the same in every process locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace zinnor {

/// A number read from text: an integer when the text has neither a point nor an
/// exponent and fits in 64 bits, otherwise a double.
struct TextNumber {
    bool integral = false;
    int64_t integer = 0;
    double real = 0.0;  ///< the value, also set for an integer
};

/// Whether all of `text` is a decimal number, [+-] (digits [. digits] | . digits)
/// [(e|E) [+-] digits], and its value. Blanks, hexadecimal forms, "inf" and
/// "nan" are not numbers, and a decimal comma is never read as a point, whatever
/// the locale. A magnitude too large for a double reads as an infinity, one too
/// small as zero (with the text's sign). `out` is changed only on success.
bool parseNumber(std::string_view text, TextNumber& out);

/// The same, as a double.
bool parseNumber(std::string_view text, double& out);

}  // namespace zinnor
