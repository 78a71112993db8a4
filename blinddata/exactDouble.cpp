#include "blinddata/exactDouble.h"

#include <charconv>
#include <cmath>

namespace blind {

void writeExact(std::ostream& out, double value) {
    if (std::isnan(value)) {
        out << "nan";
        return;
    }
    // An infinity as a number too large for a double, which reads back as one
    // (the readers take no "inf").
    if (std::isinf(value)) {
        out << (value < 0 ? "-1e999" : "1e999");
        return;
    }
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, r.ptr - buffer);
}

}  // namespace blind
