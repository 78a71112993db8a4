// The render command: renders the scene through a camera into an image file.
#include "HostState.h"
#include "command/Commands.h"
#include "command/IkSolving.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/SceneGather.h"

#include <cmath>
#include <cstdlib>

namespace zinnor {

namespace {

lang::CommandOutcome renderCommand(HostState& h, const std::vector<lang::Word>& words) {
    Words w(words, {{"-cam", "-camera", 1},
                    {"-w", "-width", 1},
                    {"-h", "-height", 1},
                    {"-aa", nullptr, 1},
                    {"-o", "-output", 1},
                    {"-n", nullptr, 1},
                    {"-quiet", nullptr, 0}});
    render::RenderOptions options;
    if (const lang::Value* c = w.value("-cam")) options.camera = c->asString();
    const double width = w.number("-w", options.width), height = w.number("-h", options.height);
    const double aa = w.number("-aa", options.samplesPerAxis);
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty())
        return error("unexpected argument '" + w.positional[0].asString() + "'");
    if (!(width >= 0 && width <= 1e6 && height >= 0 && height <= 1e6 && aa >= 0 && aa <= 1e6))
        return error("the image size and samples must be whole numbers");
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
    options.samplesPerAxis = static_cast<int>(aa);
    options.progress = !w.has("-quiet");
    // Worker processes: a whole number from 1 up; by default one per core.
    if (const lang::Value* n = w.value("-n")) {
        double v = 0;
        const bool number = numberFrom(*n, v);
        if (!number || !(v >= 1) || v > render::kMaxRenderWorkers || v != std::floor(v))
            return error("flag '-n' needs a whole number of workers from 1 to " +
                         std::to_string(render::kMaxRenderWorkers) + ", not '" + n->asString() +
                         "'");
        options.workers = static_cast<int>(v);
    }
    const lang::Value* out = w.value("-o");
    const std::string path = out ? out->asString() : "render.png";
    render::Image image;
    render::RenderStats stats;
    solveIkWithUndo(h, "render");  // the scene as evaluated, before it is gathered
    if (!h.renderCache) h.renderCache = std::make_shared<render::RenderCache>();
    ZStatus s = render::renderScene(h.graph, h.shading, options, image, stats, h.renderCache.get());
    if (!s) return error(s.errorString().str());
    s = render::writeImage(image, path);
    if (!s) return error(s.errorString().str());
    return ok(lang::Value::fromString(path));
}

}  // namespace

void registerRenderCommand(HostState& host) {
    host.dispatcher.addBuiltin(
        "render", [&host](auto& w) { return renderCommand(host, w); },
        "render [-camera CAMERA] [-w WIDTH] [-h HEIGHT] [-aa SAMPLES] [-n WORKERS] [-o PATH] "
        "[-quiet]");
}

}  // namespace zinnor
