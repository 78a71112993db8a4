// The render command: renders the scene through a camera into an image file,
// or a range of frames into a numbered file each.
#include "HostState.h"
#include "anim/Time.h"
#include "command/Commands.h"
#include "command/IkSolving.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/SceneGather.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zinnor {

namespace {

// A longer sequence is a typing error, not a request (as for play).
constexpr double kMostSequenceFrames = 1e6;
// The current time's range.
constexpr double kLatestFrame = 1e9;

/// A sequence's output name: where its frame number goes (the last run of '#').
struct FramePattern {
    std::string path;
    size_t at = std::string::npos, digits = 0;

    explicit FramePattern(std::string p) : path(std::move(p)) {
        const size_t last = path.find_last_of('#');
        if (last == std::string::npos) return;
        size_t first = last;
        while (first > 0 && path[first - 1] == '#') --first;
        at = first;
        digits = last - first + 1;
    }
    bool valid() const { return at != std::string::npos; }
    /// The name of frame `frame`: the run replaced by the frame number with
    /// leading zeros to as many digits as the run has (more when the number
    /// needs them), a minus sign before a negative one.
    std::string of(long long frame) const {
        std::string number = std::to_string(frame < 0 ? -frame : frame);
        if (number.size() < digits) number.insert(0, digits - number.size(), '0');
        if (frame < 0) number.insert(0, 1, '-');
        return path.substr(0, at) + number + path.substr(at + digits);
    }
};

/// The name's extension in lower case ("" when it has none).
std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

/// Whether the name ends in an extension writeImage takes.
bool writableImageName(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == ".png" || ext == ".exr";
}

/// `render ... -s START -e END [-by STEP] -o name.####.png`: for each frame the
/// current time is set, as currentTime sets it, and the frame is rendered and
/// written. Everything is checked before the first frame.
lang::CommandOutcome renderSequence(HostState& h, Words& w, render::RenderOptions options,
                                    const std::string& path, const render::ImageTags& tags) {
    if (!w.has("-s") || !w.has("-e"))
        return error("a frame sequence needs both -s START and -e END");
    const double start = w.number("-s", 0), end = w.number("-e", 0), by = w.number("-by", 1);
    if (!w.problem.empty()) return error(w.problem);
    for (const auto& [flag, v] : {std::pair{"-s", start}, {"-e", end}, {"-by", by}})
        if (!std::isfinite(v) || v != std::floor(v))
            return error(std::string("flag '") + flag + "' needs a whole frame number, not " +
                         lang::Value::fromFloat(v).asString());
    if (by <= 0)
        return error("the step '-by' must be at least 1, not " +
                     lang::Value::fromFloat(by).asString());
    if (end < start)
        return error("the end frame " + lang::Value::fromFloat(end).asString() +
                     " is before the start frame " + lang::Value::fromFloat(start).asString());
    if (std::fabs(start) > kLatestFrame || std::fabs(end) > kLatestFrame)
        return error("the frames of a sequence must lie within ±1e9");
    const double frames = std::floor((end - start) / by) + 1;
    if (frames > kMostSequenceFrames) return error("that is more than 1000000 frames");
    const FramePattern pattern(path);
    if (!pattern.valid())
        return error(
            "the output name of a frame sequence needs a run of '#' where the frame "
            "number goes (as in name.####.png), not '" +
            path + "'");
    if (!writableImageName(path))
        return error("the output '" + path + "' must be a .png or .exr file");

    // One line per frame in place of each render's progress line.
    const bool progress = options.progress;
    options.progress = false;
    std::vector<std::string> written;
    // The IK solves of every frame go on the undo queue as one item, as for play.
    IkUndoBatch solves;
    struct QueueSolves {
        HostState& h;
        IkUndoBatch& batch;
        ~QueueSolves() { batch.queue(h, "render"); }
    } queueAtEnd{h, solves};
    const long long count = static_cast<long long>(frames);
    for (long long i = 0; i < count; ++i) {
        const long long frame = static_cast<long long>(start) + i * static_cast<long long>(by);
        const std::string frameText = std::to_string(frame);
        ZStatus s = anim::setCurrentTime(h.graph, static_cast<double>(frame));
        if (s) solves.add(solveIk(h));
        render::Image image;
        render::RenderStats stats;
        if (s)
            s = render::renderScene(h.graph, h.shading, options, image, stats, h.renderCache.get());
        const std::string file = pattern.of(frame);
        if (s) s = render::writeImage(image, file, tags);
        if (!s) return error("frame " + frameText + ": " + s.errorString().str());
        written.push_back(file);
        if (progress) {
            std::fprintf(stderr, "render: frame %s (%lld of %lld) written to %s\n",
                         frameText.c_str(), i + 1, count, file.c_str());
            std::fflush(stderr);
        }
    }
    return ok(lang::Value::fromStringArray(std::move(written)));
}

/// Takes every `-tag NAME VALUE` out of `words` (the flag may be repeated,
/// which Words does not allow). False, with `problem` set, for a -tag without
/// its two values.
bool takeTags(std::vector<lang::Word>& words, render::ImageTags& tags, std::string& problem) {
    std::vector<lang::Word> rest;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!(words[i].isFlag && words[i].value.asString() == "-tag")) {
            rest.push_back(words[i]);
            continue;
        }
        if (i + 2 >= words.size() || words[i + 1].isFlag || words[i + 2].isFlag) {
            problem = "flag '-tag' needs 2 values (a name and a value)";
            return false;
        }
        tags.push_back({words[i + 1].value.asString(), words[i + 2].value.asString()});
        i += 2;
    }
    words = std::move(rest);
    return true;
}

lang::CommandOutcome renderCommand(HostState& h, const std::vector<lang::Word>& given) {
    std::vector<lang::Word> words = given;
    render::ImageTags tags;
    std::string tagProblem;
    if (!takeTags(words, tags, tagProblem)) return error(tagProblem);
    Words w(words, {{"-cam", "-camera", 1},
                    {"-w", "-width", 1},
                    {"-h", "-height", 1},
                    {"-aa", nullptr, 1},
                    {"-o", "-output", 1},
                    {"-n", nullptr, 1},
                    {"-s", "-start", 1},
                    {"-e", "-end", 1},
                    {"-by", nullptr, 1},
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
    const bool sequence = w.has("-s") || w.has("-e") || w.has("-by");
    const lang::Value* out = w.value("-o");
    const std::string path = out ? out->asString() : sequence ? "render.####.png" : "render.png";
    // Tags that cannot be written are refused before anything is rendered.
    if (const std::string problem = render::tagProblem(tags, lowerExtension(path) == ".exr");
        !problem.empty())
        return error(problem);
    if (!h.renderCache) h.renderCache = std::make_shared<render::RenderCache>();
    if (sequence) return renderSequence(h, w, options, path, tags);
    render::Image image;
    render::RenderStats stats;
    solveIkWithUndo(h, "render");  // the scene as evaluated, before it is gathered
    ZStatus s = render::renderScene(h.graph, h.shading, options, image, stats, h.renderCache.get());
    if (!s) return error(s.errorString().str());
    s = render::writeImage(image, path, tags);
    if (!s) return error(s.errorString().str());
    return ok(lang::Value::fromString(path));
}

}  // namespace

void registerRenderCommand(HostState& host) {
    host.dispatcher.addBuiltin(
        "render", [&host](auto& w) { return renderCommand(host, w); },
        "render [-camera CAMERA] [-w WIDTH] [-h HEIGHT] [-aa SAMPLES] [-n WORKERS] [-o PATH] "
        "[-s START -e END [-by STEP]] [-tag NAME VALUE]... [-quiet]");
}

}  // namespace zinnor
