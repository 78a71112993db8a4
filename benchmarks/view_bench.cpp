// The 3D views: picking a rectangle's components from the screen over 10^4 and
// 10^5 mesh vertices (time per component) against projecting the same points
// alone; a full redraw of a 10^5-vertex mesh against redrawing the empty
// scene; and "viewCapture" of a 1920 x 1080 view (time and bytes) against
// writing as many bytes to a file alone.
#include "support/RatioReporter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "dag/Shapes.h"
#include "view/Gl.h"
#include "view/GlContext.h"
#include "view/SceneShapes.h"

#include <OpenZinnor/ZGlobal.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// SkipWithError marks the run but does not leave the benchmark, so callers must return at once
// when this gives false.
bool haveGl(benchmark::State& state) {
    if (zinnor::view::GlContext::instance().available()) return true;
    state.SkipWithError(
        ("no OpenGL context: " + zinnor::view::GlContext::instance().failure()).c_str());
    return false;
}

/// A plane of (segments + 1)^2 vertices filling most of the top view.
size_t buildPlane(int segments) {
    zinnor::HostState& h = zinnor::hostState();
    // Each run starts from a new scene, so that planes from earlier runs don't pile up. Object
    // mode is restored because pick() leaves component mode on.
    h.newScene();
    h.selectMode.setObjectMode();
    zbench::run("polyPlane -n p -w 25 -h 18 -sx " + std::to_string(segments) + " -sy " +
                std::to_string(segments) + "; view -camera top -w 640 -h 480;");
    return zinnor::meshGeometry(h.graph.find("pShape"))->points.size();
}

// The counter multiplies n by the iteration count, divides by the elapsed time and inverts the
// quotient, giving time per component.
void perComponent(benchmark::State& state, size_t n) {
    state.counters["ns/component"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void pick(benchmark::State& state, int segments) {
    const size_t n = buildPlane(segments);
    // Comes after buildPlane(), which switches to object mode.
    zbench::run("selectMode -component;");
    for (auto _ : state) {
        // The rectangle spans the whole 640 x 480 port. Replacing the list keeps one iteration's
        // picks from adding to the next.
        ZGlobal::selectFromScreen(0, 0, 639, 479, ZGlobal::kReplaceList);
        benchmark::DoNotOptimize(zinnor::hostState().selection.list.size());
    }
    perComponent(state, n);
}

/// The same vertices taken to the world and projected into the port, nothing else.
void project(benchmark::State& state, int segments) {
    const size_t n = buildPlane(segments);
    zinnor::HostState& h = zinnor::hostState();
    // Everything here is looked up before timing starts, so the loop holds only the transform, the
    // projection and the bounds test. front() relies on the plane being the first visible shape.
    const zinnor::view::Projection p = h.activeView->projection();
    const std::vector<zinnor::view::SceneShape> shapes = zinnor::view::visibleShapes(h.graph);
    const ZMatrix world = shapes.front().world;
    const std::vector<ZPoint>& points = zinnor::meshGeometry(h.graph.find("pShape"))->points;
    for (auto _ : state) {
        size_t inside = 0;
        for (const ZPoint& point : points) {
            ZPoint q = point;
            q *= world;
            double x = 0, y = 0;
            if (p.toPort(q, x, y) && x >= 0 && y >= 0 && x < 640 && y < 480) ++inside;
        }
        benchmark::DoNotOptimize(inside);
    }
    perComponent(state, n);
}

void redraw(benchmark::State& state, bool withMesh) {
    if (!haveGl(state)) return;
    // The mesh is built for both variants and deleted again for the baseline, so both go through
    // the same setup before that.
    buildPlane(316);
    zbench::run("view -camera persp -w 640 -h 480; select p;");
    if (!withMesh) zbench::run("delete p;");
    zinnor::view::View& v = *zinnor::hostState().activeView;
    for (auto _ : state) {
        v.refresh();
        // GL commands may return before they are carried out; glFinish waits, so each iteration's
        // time includes the drawing itself.
        glFinish();
    }
}

const std::string& capturePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "zinnor-view-bench.ppm").string();
    return path;
}

void capture(benchmark::State& state) {
    if (!haveGl(state)) return;
    // The benchmark library may call this function several times while it settles on an iteration
    // count; the flag loads the plugin once.
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        zbench::run("loadPlugin \"" ZINNOR_PLUGIN_DIR "/viewGrabCommand.so\";");
    }
    buildPlane(100);
    zbench::run("view -camera persp -w 1920 -h 1080;");
    const std::string text = "viewCapture \"" + capturePath() + "\";";
    for (auto _ : state) zbench::run(text);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(capturePath()));
    // One file's size times the iterations, as every capture goes to the same path.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(capturePath())));
}

/// As many bytes written to a file, a byte at a time as the picture writer does.
void writeBytes(benchmark::State& state) {
    // Three bytes for each of the 2073600 pixels plus 80 more, 6220880 in all.
    const size_t bytes = 1920u * 1080u * 3u + 80u;
    for (auto _ : state) {
        FILE* f = std::fopen(capturePath().c_str(), "wb");
        for (size_t i = 0; i < bytes; ++i) std::fputc(static_cast<int>(i & 0xff), f);
        std::fclose(f);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void registerAll() {
    // 99 segments give 100^2 = 10000 vertices and 316 give 317^2 = 100489, hence the rounded
    // label.
    for (int segments : {99, 316}) {
        const std::string label =
            "selectFromScreen " + std::string(segments == 99 ? "10^4" : "10^5") + " components";
        // Both names share the label up to the suffix, and the suffixes are the two words handed
        // to RatioReporter in main().
        benchmark::RegisterBenchmark((label + "/host").c_str(), pick, segments);
        benchmark::RegisterBenchmark((label + "/alone").c_str(), project, segments);
    }
    benchmark::RegisterBenchmark("redraw of a 10^5-vertex mesh/host", redraw, true);
    benchmark::RegisterBenchmark("redraw of a 10^5-vertex mesh/alone", redraw, false);
    benchmark::RegisterBenchmark("viewCapture 1920 x 1080/host", capture);
    benchmark::RegisterBenchmark("viewCapture 1920 x 1080/alone", writeBytes);
}

}  // namespace

int main(int argc, char** argv) {
    zinnor::Host::instance().runStartupScripts();
    registerAll();
    zbench::RatioReporter reporter(
        "host", "alone", "the host's work / the same points, the empty scene or the bytes alone");
    const int status = zbench::runWithRatios(argc, argv, &reporter);
    // remove() just returns false when there is no file, as when neither file benchmark ran.
    std::filesystem::remove(capturePath());
    return status;
}
