// Counts heap allocations made anywhere in the process (the host, the plug-ins).
#pragma once

#include <cstdint>

namespace zbench {

/// Allocations made since the process started.
uint64_t allocations();

}  // namespace zbench
