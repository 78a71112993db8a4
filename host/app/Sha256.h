// SHA-256 of a byte string, for telling scene files apart.
#pragma once

#include <string>

namespace zinnor::app {

/// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256Hex(const std::string& bytes);

}  // namespace zinnor::app
