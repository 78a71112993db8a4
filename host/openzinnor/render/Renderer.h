// The renderer: primary rays through a camera, surfaces shaded by pulling their
// shading networks, lights gathered into each material's light data array,
// volumes along the ray's segment inside their object, displacement applied to
// mesh vertices before intersection. NURBS surfaces are tessellated into meshes.
//
// Set-up (gathering the scene, converting meshes, building the ray tracing
// structures) happens in the host process, on every core, and what it made is
// kept in a RenderCache across renders. The image is then cut into tiles: rays
// are traced on threads (they run no plug-in code), and every tile is shaded on
// one thread of a worker process forked after set-up. One worker renders in the
// host process itself, without forking. The image is the same, bit for bit, for
// every number of workers and threads.
#pragma once

#include "render/Image.h"

#include <Foundation/ZStatus.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zinnor {
class Graph;
class ShadingAssignments;
}  // namespace zinnor

namespace zinnor::render {

class RenderCache;

struct RenderOptions {
    std::string camera = "persp";
    int width = 320;
    int height = 240;
    int samplesPerAxis = 2;  ///< anti-aliasing: n × n samples per pixel
    bool progress = true;    ///< a progress line on standard error for renders that take a while
    /// Worker processes that shade (0: one per core the process may run on). One
    /// renders in this process; more are forked. Never more than there are tiles.
    int workers = 0;
    /// Tracing threads per worker besides its shading thread (-1: enough to fill
    /// the cores the workers leave free).
    int tracingThreads = -1;
    /// False traces the same rays (primary rays and their shadow rays) and
    /// shades nothing: the image stays empty. For measuring.
    bool shade = true;
};

struct RenderStats {
    double seconds = 0.0;
    double setupSeconds = 0.0;  ///< gathering, conversion, tessellation, ray tracing structures
    uint64_t primaryRays = 0;
    uint64_t shadingSamples = 0;  ///< network evaluations
    uint64_t triangles = 0;       ///< of every rendered route
    unsigned lights = 0;
    /// Shape geometries (a mesh or a surface's tessellation, in world space for
    /// a shape with one route, in object space for an instanced one)
    /// converted and built for this render, and taken from the cache as they were.
    unsigned shapesConverted = 0;
    unsigned shapesReused = 0;
    unsigned workers = 0;  ///< worker processes that shaded (1: in this process)
    std::vector<std::string> warnings;
};

/// The largest worker count a render accepts.
constexpr int kMaxRenderWorkers = 1024;

/// Renders the scene of `graph`, its meshes and NURBS surfaces (every route of
/// an instanced one) shaded by the shading groups `shading` assigns them, into
/// `image` (width × height, linear RGBA). Geometry converted by an earlier
/// render into `cache` is reused where still current;
/// with no cache everything is set up for this render alone. Fails with
/// kInvalidParameter for an image size, sample count or worker count out of
/// range, and with kFailure for a camera that is missing or not a camera, or a
/// worker that died (the message names the tile it was shading).
ZStatus renderScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    Image& image, RenderStats& stats, RenderCache* cache = nullptr);

}  // namespace zinnor::render
