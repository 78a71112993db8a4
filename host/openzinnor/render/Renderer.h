// The renderer: primary rays through a camera, surfaces shaded by pulling their
// shading networks, lights gathered into each material's light data array,
// volumes along the ray's segment inside their object, displacement applied to
// mesh vertices before intersection.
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

struct RenderOptions {
    std::string camera = "persp";
    int width = 320;
    int height = 240;
    int samplesPerAxis = 2;  ///< anti-aliasing: n × n samples per pixel
    bool progress = true;    ///< a progress line on standard error for renders that take a while
};

struct RenderStats {
    double seconds = 0.0;
    uint64_t primaryRays = 0;
    uint64_t shadingSamples = 0;  ///< network evaluations
    uint64_t triangles = 0;
    unsigned lights = 0;
    std::vector<std::string> warnings;
};

/// Renders the scene of `graph`, its meshes shaded by the shading groups
/// `shading` assigns them, into `image` (width × height, linear RGBA). Fails
/// with kInvalidParameter for an image size or sample count out of range, and
/// with kFailure for a camera that is missing or not a camera.
ZStatus renderScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    Image& image, RenderStats& stats);

}  // namespace zinnor::render
