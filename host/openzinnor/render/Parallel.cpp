#include "render/Parallel.h"

#include <oneapi/tbb/global_control.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace zinnor::render {

unsigned availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void parallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
    if (count == 0) return;
    grain = std::max<size_t>(1, grain);
    const size_t chunks = (count + grain - 1) / grain;
    const size_t threads = std::min<size_t>(availableCores(), chunks);
    if (threads <= 1) {
        body(0, count);
        return;
    }
    // Chunks are taken in turn from a shared counter, so uneven ones balance out.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;)
            body(c * grain, std::min(count, (c + 1) * grain));
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        for (size_t i = 1; i < threads; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running (and this one) take every chunk.
    }
    work();
    for (std::thread& t : pool) t.join();
}

void stopBuildThreads() {
    // Waits for the library's threads to end; a no-op when none runs.
    oneapi::tbb::task_scheduler_handle handle{oneapi::tbb::attach{}};
    if (handle) oneapi::tbb::finalize(handle, std::nothrow);
}

}  // namespace zinnor::render
