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

/// What one worker reports while it runs (it may live in shared memory; each
/// on its own cache line).
struct alignas(64) WorkerState {
    std::atomic<int> shading{-1};  ///< the tile being shaded, -1 between tiles
    std::atomic<int> tilesDone{0};
    std::atomic<uint64_t> primaryRays{0};
    std::atomic<uint64_t> shadingSamples{0};
    std::atomic<int> finished{0};  ///< set when every tile it took is done
    std::atomic<int> pid{0};       ///< its process, once started
    bool inWorker = false;         ///< a forked worker process, not the host itself
};

/// The overall progress line on standard error, for renders that take a while.
class ProgressLine {
  public:
    explicit ProgressLine(bool enabled);
    void update(int done, int total);
    /// Ends the line at 100 %, if one was shown.
    void finish(int total);
    /// Ends the line where it is (the render failed), if one was shown.
    void abandon();

  private:
    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_start, m_last;
};

/// Where a render's pixels go: into the image (row after row), or tile after
/// tile, each tile's pixels together, so that a worker writes to the memory
/// pages of its own tiles only.
struct PixelTarget {
    float* base = nullptr;
    bool byTile = false;
};

/// The rendering of an image's tiles.
class TileWork {
  public:
    virtual ~TileWork() = default;
    virtual int tileCount() const = 0;
    /// The pixels [x0, x1) × [y0, y1) of a tile.
    virtual void tileRect(int tile, int& x0, int& y0, int& x1, int& y1) const = 0;
    /// The floats of one tile in a target by tile (its full size, RGBA).
    virtual size_t tileFloats() const = 0;
    /// Copies pixels rendered by tile into the image.
    virtual void copyTiles(const float* byTile, float* image) const = 0;
    /// Renders tiles taken from `next` until none is left into `pixels`, on the
    /// calling thread and tracing threads it makes itself; counts in `state`,
    /// shows progress on `progress` if given.
    virtual ZStatus run(std::atomic<int>& next, PixelTarget pixels, WorkerState& state,
                        ProgressLine* progress) = 0;
};

/// Runs `work` in `workers` processes forked from this one (at least 2) and
/// waits for them, one progress line for all. The pixels land in `image`
/// (RGBA, row after row) only when every worker succeeded; the workers' ray and
/// sample counts go to `stats`, and the warnings, errors and counters they
/// recorded to this process's diagnostics. A worker that dies or fails stops
/// the others; every worker is reaped before this returns, and the failure
/// names the tile the worker was shading.
ZStatus runInWorkers(TileWork& work, unsigned workers, float* image, bool progress,
                     RenderStats& stats);

}  // namespace zinnor::render
