/*
 * Keeps one process-wide stop flag that is set, read and cleared without locks.
 */
#include "base/Interrupt.h"

#include <atomic>

namespace zinnor {

namespace {
std::atomic<bool> g_interrupt{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");
}  // namespace

void requestInterrupt() noexcept {
    // The flag publishes no other data, so relaxed ordering is enough.
    g_interrupt.store(true, std::memory_order_relaxed);
}

bool interruptRequested() noexcept {
    return g_interrupt.load(std::memory_order_relaxed);
}

void clearInterrupt() noexcept {
    g_interrupt.store(false, std::memory_order_relaxed);
}

}  // namespace zinnor
