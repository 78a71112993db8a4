#include "blinddata/exactDouble.h"

#include <charconv>
#include <cmath>

namespace blind {

void writeExact(std::ostream& out, double value) {
    if (std::isnan(value)) {
        out << "nan";
        return;
    }
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, r.ptr - buffer);
}

}  // namespace blind
