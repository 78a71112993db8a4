/*
 * Replaces the global operator new and delete with malloc and free, counting requests on the way;
 * direct malloc calls go uncounted.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
uint64_t g_allocations = 0;  // the benchmarks run on one thread
}

namespace zbench {
uint64_t allocations() {
    return g_allocations;
}
}  // namespace zbench

void* operator new(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which would throw here, so zero bytes become one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Frees leave the count alone: it tells requests made, not blocks still live.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
