// Threads for the renderer's own work: set-up loops and ray tracing. They never
// run plug-in code, which the host calls on one thread only.
#pragma once

#include <cstddef>
#include <functional>

namespace zinnor::render {

/// The cores this process may run on (its CPU affinity), at least 1.
unsigned availableCores();

/// Calls `body(begin, end)` over [0, count) in chunks of about `grain` items,
/// on up to `availableCores()` threads (the caller's among them), and returns
/// when every chunk is done. Small counts run on the calling thread alone. The
/// body must not call plug-in code and must not throw.
void parallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body);

/// Stops the worker threads the ray tracing library builds its structures
/// with (they start again with the next build), so that the process runs on
/// one thread when it forks.
void stopBuildThreads();

}  // namespace zinnor::render
