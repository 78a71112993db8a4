// Writing a double in text so that it reads back as exactly the same value.
#pragma once

#include <ostream>

namespace blind {

/// Writes `value` in the shortest decimal form that reads back exactly (at most
/// 17 significant digits): 3.2 as "3.2", 1.0 / 3.0 as "0.3333333333333333", an
/// infinity as "1e999" or "-1e999". A NaN, which no text form reads back, is
/// written "nan"; the types refuse to hold one.
void writeExact(std::ostream& out, double value);

}  // namespace blind
