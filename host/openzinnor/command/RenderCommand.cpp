// The render command: renders the scene through a camera into an image file.
#include "HostState.h"
#include "command/Words.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/SceneGather.h"

#include <cmath>
#include <cstdlib>

namespace zinnor {

namespace {

lang::CommandOutcome renderCommand(HostState& h, const std::vector<lang::Word>& words) {
    Words w(words, {{"-camera", 1},
                    {"-cam", 1},
                    {"-w", 1},
                    {"-width", 1},
                    {"-h", 1},
                    {"-height", 1},
                    {"-aa", 1},
                    {"-o", 1},
                    {"-output", 1},
                    {"-n", 1},
                    {"-quiet", 0}});
    render::RenderOptions options;
    if (const lang::Value* c = w.value("-camera", "-cam")) options.camera = c->asString();
    const double width = w.number("-w", "-width", options.width),
                 height = w.number("-h", "-height", options.height);
    const double aa = w.number("-aa", nullptr, options.samplesPerAxis);
    if (!w.problem.empty()) return {false, {}, w.problem};
    if (!w.positional.empty())
        return {false, {}, "unexpected argument '" + w.positional[0].asString() + "'"};
    if (!(width >= 0 && width <= 1e6 && height >= 0 && height <= 1e6 && aa >= 0 && aa <= 1e6))
        return {false, {}, "the image size and samples must be whole numbers"};
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
    options.samplesPerAxis = static_cast<int>(aa);
    options.progress = !w.has("-quiet");
    // Worker processes: a whole number from 1 up; by default one per core.
    if (const lang::Value* n = w.value("-n")) {
        const std::string text = n->asString();
        char* end = nullptr;
        const double v = n->isNumber() ? n->asFloat() : std::strtod(text.c_str(), &end);
        if ((!n->isNumber() && (text.empty() || *end)) || !(v >= 1) ||
            v > render::kMaxRenderWorkers || v != std::floor(v))
            return {false,
                    {},
                    "flag '-n' needs a whole number of workers from 1 to " +
                        std::to_string(render::kMaxRenderWorkers) + ", not '" + text + "'"};
        options.workers = static_cast<int>(v);
    }
    const lang::Value* out = w.value("-o", "-output");
    const std::string path = out ? out->asString() : "render.png";
    render::Image image;
    render::RenderStats stats;
    if (!h.renderCache) h.renderCache = std::make_shared<render::RenderCache>();
    ZStatus s = render::renderScene(h.graph, h.shading, options, image, stats, h.renderCache.get());
    if (!s) return {false, {}, s.errorString().str()};
    s = render::writeImage(image, path);
    if (!s) return {false, {}, s.errorString().str()};
    return {true, lang::Value::fromString(path), {}};
}

}  // namespace

void registerRenderCommand(HostState& host) {
    host.dispatcher.addBuiltin("render", [&host](auto& w) { return renderCommand(host, w); });
}

}  // namespace zinnor
