// Rendering on every core without breaking the plug-in contract (plug-in code
// runs on one thread of its process): the image is cut into tiles dealt out
// from a shared counter, and each tile is shaded on the main thread of a
// worker process forked after set-up, which sees the scene copy-on-write with
// its plug-ins loaded and writes its pixels into shared memory.
#pragma once

#include <Foundation/ZStatus.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zinnor::render {

struct RenderStats;

/// What one worker reports while it runs (it may live in shared memory).
struct WorkerState {
    std::atomic<int> shading{-1};  ///< the tile being shaded, -1 between tiles
    std::atomic<int> tilesDone{0};
    std::atomic<uint64_t> primaryRays{0};
    std::atomic<uint64_t> shadingSamples{0};
    std::atomic<int> finished{0};  ///< set when every tile it took is done
    bool inWorker = false;         ///< a forked worker process, not the host itself
};

/// The overall progress line on standard error, for renders that take a while.
class ProgressLine {
  public:
    explicit ProgressLine(bool enabled);
    void update(int done, int total);
    /// Ends the line, if one was shown.
    void finish(int total);

  private:
    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_start, m_last;
};

/// The rendering of an image's tiles.
class TileWork {
  public:
    virtual ~TileWork() = default;
    virtual int tileCount() const = 0;
    /// The pixels [x0, x1) × [y0, y1) of a tile.
    virtual void tileRect(int tile, int& x0, int& y0, int& x1, int& y1) const = 0;
    /// Renders tiles taken from `next` until none is left into `pixels` (the
    /// whole image, RGBA floats), on the calling thread and tracing threads it
    /// makes itself; counts in `state`, shows progress on `progress` if given.
    virtual ZStatus run(std::atomic<int>& next, float* pixels, WorkerState& state,
                        ProgressLine* progress) = 0;
};

/// Runs `work` in `workers` processes forked from this one (at least 2) and
/// waits for them, one progress line for all. The pixels land in `pixels`
/// (`floats` floats) only when every worker succeeded; the workers' ray and
/// sample counts go to `stats`, and the warnings, errors and counters they
/// recorded to this process's diagnostics. A worker that dies or fails stops
/// the others; every worker is reaped before this returns, and the failure
/// names the tile the worker was shading.
ZStatus runInWorkers(TileWork& work, unsigned workers, float* pixels, size_t floats, bool progress,
                     RenderStats& stats);

}  // namespace zinnor::render
