// The renderer's cost per pixel against the shading and intersection costs
// alone (its own overhead as a ratio), how it grows with the mesh's triangle
// count, what set-up costs cold and warm, how it scales with worker processes,
// and what an unchanged scene costs frame after frame: a 512 x 512 render of a
// checker -> Lambert sphere under one light.
//
// Rows per sphere size, all per pixel:
//   render               a cold render (nothing cached) with the default workers
//   render 1 core        the same on one core: one worker, no tracing threads
//   render warm          the scene rendered again (set-up cached), default workers
//   render warm 1 core   the same on one core
//   shading              the network evaluated through the host as often as the render does
//   intersection         the render's rays (primary and shadow rays) traced, nothing shaded
// Run with --benchmark_repetitions=N: the summary tables use the medians.
#include "support/AllocationCounter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "render/Parallel.h"
#include "render/Renderer.h"
#include "render/SceneGather.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zinnor::render::RenderOptions;
using zinnor::render::RenderStats;

constexpr int kSize = 512;
constexpr double kPixels = double(kSize) * kSize;
constexpr int kFrames = 48;

std::shared_ptr<zinnor::render::RenderCache> g_cache;
int g_around = 0, g_high = 0;

void scene(int around, int high) {
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        zinnor::Host::instance().runStartupScripts();
        zbench::run("loadPlugin \"" ZINNOR_PLUGIN_DIR
                    "/matteSurface.so\";"
                    "loadPlugin \"" ZINNOR_PLUGIN_DIR "/uvChecker.so\";");
    }
    if (around == g_around && high == g_high) return;
    g_around = around;
    g_high = high;
    g_cache = std::make_shared<zinnor::render::RenderCache>();
    zbench::run(
        "file -new;"
        "polySphere -n ball -r 1 -sx " +
        std::to_string(around) + " -sy " + std::to_string(high) +
        ";"
        "sets -renderable true -empty -name ballSG;"
        "createNode matteSurface -n matte; createNode CheckerNode -n checker;"
        "connectAttr checker.outColor matte.color;"
        "connectAttr matte.outColor ballSG.surfaceShader;"
        "sets -e -forceElement ballSG ball;"
        "directionalLight -n sun; setAttr sun.rotate -30 20 0;"
        "camera -n cam; viewPlace cam -eye 0 0 3.2 -lookAt 0 0 0;");
}

struct How {
    bool warm = false;  ///< with the cache of earlier renders
    int workers = 0;    ///< 0: the default (every core)
    int tracingThreads = -1;
    bool shade = true;
    int aa = 1;  ///< samples per axis
};

RenderStats renderOnce(const How& how) {
    RenderOptions o;
    o.camera = "cam";
    o.width = o.height = kSize;
    o.samplesPerAxis = how.aa;
    o.progress = false;
    o.workers = how.workers;
    o.tracingThreads = how.tracingThreads;
    o.shade = how.shade;
    zinnor::render::Image image;
    RenderStats stats;
    const auto start = std::chrono::steady_clock::now();
    ZStatus s = zinnor::render::renderScene(zinnor::hostState().graph, zinnor::hostState().shading,
                                            o, image, stats, how.warm ? g_cache.get() : nullptr);
    stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!s) {
        std::fprintf(stderr, "render failed: %s\n", s.errorString().str().c_str());
        std::exit(1);
    }
    return stats;
}

// A render, per pixel.
// In this process (one worker) the allocations are counted too, per shading sample.
void renderPerPixel(benchmark::State& state, int around, int high, How how) {
    scene(around, high);
    if (how.warm) renderOnce(how);  // fills the cache
    uint64_t allocations = 0, samples = 0;
    for (auto _ : state) {
        const uint64_t before = zbench::allocations();
        const RenderStats s = renderOnce(how);
        allocations += zbench::allocations() - before;
        samples += s.shadingSamples;
        state.SetIterationTime(s.seconds / kPixels);
    }
    state.counters["triangles"] = 2.0 * around * high;
    if (how.workers == 1 && samples)
        state.counters["allocs/sample"] =
            static_cast<double>(allocations) / static_cast<double>(samples);
}

// The shading alone, per pixel: the same network evaluated through the host as
// often per pixel as the render evaluates it.
void shadingPerPixel(benchmark::State& state, int around, int high) {
    scene(around, high);
    How how;
    how.warm = true;
    const double samplesPerPixel = static_cast<double>(renderOnce(how).shadingSamples) / kPixels;
    zbench::SampleDriver d({zbench::node("matte"), zbench::node("checker")});
    zinnor::Attribute* out = d.output("outColor");
    zinnor::Attribute* normal = d.input("normalCamera");
    d.setLight(0, {0.3f, 0.4f, 0.866f, 1, 1, 1, 0, 1, 1, 0});
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const float z = 0.5f + 0.001f * static_cast<float>(i++ & 255);
        d.set(normal, {0.0f, 0.0f, z});
        benchmark::DoNotOptimize(d.evaluate(out)[0]);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s * samplesPerPixel);
    }
}

// Set-up alone (gathering, mesh conversion, ray tracing structures), per render.
void setupSeconds(benchmark::State& state, int around, int high, bool warm) {
    scene(around, high);
    How how;
    how.warm = warm;
    if (warm) renderOnce(how);
    for (auto _ : state) state.SetIterationTime(renderOnce(how).setupSeconds);
}

// A warm render of the 100k sphere with `workers` workers (0: every core) and
// `threads` tracing threads each (-1: as the cores allow), per render.
void scaling(benchmark::State& state, int workers, int threads, int aa) {
    scene(320, 160);
    How how;
    how.warm = true;
    how.workers = workers;
    how.tracingThreads = threads;
    how.aa = aa;
    renderOnce(how);
    for (auto _ : state) state.SetIterationTime(renderOnce(how).seconds);
}

// 48 frames of an unchanged scene against 48 times one warm frame's pixel work
// (its render less its set-up): a frame is a render of the same scene, without
// its file (playback_bench renders sequences through "render -s -e", files
// and all).
void playback(benchmark::State& state, bool sequence) {
    scene(320, 160);
    How how;
    how.warm = true;
    renderOnce(how);
    for (auto _ : state) {
        double seconds = 0;
        if (sequence) {
            for (int f = 1; f <= kFrames; ++f) seconds += renderOnce(how).seconds;
        } else {
            const RenderStats s = renderOnce(how);
            seconds = kFrames * (s.seconds - s.setupSeconds);
        }
        state.SetIterationTime(seconds);
    }
}

How make(bool warm, int workers, int threads, bool shade = true) {
    How h;
    h.warm = warm;
    h.workers = workers;
    h.tracingThreads = threads;
    h.shade = shade;
    return h;
}

struct Size {
    const char* label;
    int around, high;
    int iterations;
};
const Size kSizes[] = {{"sphere 1k triangles", 32, 16, 3},
                       {"sphere 100k triangles", 320, 160, 2},
                       {"sphere 1M triangles", 1000, 500, 1}};

void registerAll() {
    for (const Size& z : kSizes) {
        const std::string l = z.label;
        auto rows = {std::make_pair("render", make(false, 0, -1)),
                     std::make_pair("render 1 core", make(false, 1, 0)),
                     std::make_pair("render warm", make(true, 0, -1)),
                     std::make_pair("render warm 1 core", make(true, 1, 0)),
                     std::make_pair("intersection", make(true, 1, 0, false))};
        for (const auto& [name, how] : rows)
            benchmark::RegisterBenchmark((l + "/" + name).c_str(), renderPerPixel, z.around, z.high,
                                         how)
                ->UseManualTime()
                ->Iterations(z.iterations);
        benchmark::RegisterBenchmark((l + "/shading").c_str(), shadingPerPixel, z.around, z.high)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("sphere 1M triangles/set-up cold", setupSeconds, 1000, 500, false)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("sphere 1M triangles/set-up warm", setupSeconds, 1000, 500, true)
        ->UseManualTime()
        ->Iterations(1);
    // The 512 x 512 render, and the same with 3 x 3 samples per pixel (nine
    // times the work for the same cost of starting workers).
    const int all = static_cast<int>(zinnor::render::availableCores());
    for (int aa : {1, 3}) {
        const std::string prefix = aa == 1 ? "scaling/" : "scaling aa 3/";
        benchmark::RegisterBenchmark((prefix + "one core").c_str(), scaling, 1, 0, aa)
            ->UseManualTime()
            ->Iterations(aa == 1 ? 3 : 1);
        for (int n : {1, 2, 4, 8, all})
            if (n <= all)
                benchmark::RegisterBenchmark((prefix + "workers:" + std::to_string(n)).c_str(),
                                             scaling, n, -1, aa)
                    ->UseManualTime()
                    ->Iterations(aa == 1 ? 3 : 1);
    }
    benchmark::RegisterBenchmark("playback/48 frames", playback, true)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("playback/48 x pixel work", playback, false)
        ->UseManualTime()
        ->Iterations(3);
}

/// The usual table, then the summaries from the medians (or the single runs).
class Summary : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = r.run_name.function_name;
            if (median || !m_median.count(name)) {
                m_value[name] = r.GetAdjustedRealTime();
                auto it = r.counters.find("allocs/sample");
                if (it != r.counters.end()) m_allocs[name] = it->second.value;
            }
            if (median) m_median[name] = true;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Times are reported in ns: per pixel for the pixel rows, per run for the others.
        auto v = [&](const std::string& name) {
            auto it = m_value.find(name);
            return it == m_value.end() ? -1.0 : it->second;
        };
        std::printf(
            "\n512 x 512 render, ns per pixel (ratio: render / (shading + intersection))\n");
        std::printf("%-22s %9s %9s %9s %9s %9s %9s %8s %8s %8s %8s\n", "", "render", "1 core",
                    "warm", "warm 1c", "shading", "intersect", "cold", "cold 1c", "warm",
                    "warm 1c");
        for (const Size& z : kSizes) {
            const std::string l = std::string(z.label) + "/";
            const double base = v(l + "shading") + v(l + "intersection");
            std::printf("%-22s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %7.2fx %7.2fx %7.2fx %7.2fx\n",
                        z.label, v(l + "render"), v(l + "render 1 core"), v(l + "render warm"),
                        v(l + "render warm 1 core"), v(l + "shading"), v(l + "intersection"),
                        v(l + "render") / base, v(l + "render 1 core") / base,
                        v(l + "render warm") / base, v(l + "render warm 1 core") / base);
        }
        std::printf("\nAllocations per shading sample, warm render on one core:");
        for (const Size& z : kSizes) {
            auto it = m_allocs.find(std::string(z.label) + "/render warm 1 core");
            if (it != m_allocs.end()) std::printf("  %s %.5f", z.label, it->second);
        }
        std::printf("\n");
        std::printf("\n1M triangles: set-up of a cold render %.3f s, of a warm one %.6f s\n",
                    v("sphere 1M triangles/set-up cold") * 1e-9,
                    v("sphere 1M triangles/set-up warm") * 1e-9);
        // Speed-up against one worker (which traces on threads of its own), and
        // against the same render on one core (one worker, no tracing threads).
        for (const char* prefix : {"scaling/", "scaling aa 3/"}) {
            const std::string p = prefix;
            std::printf("\nScaling (100k sphere, 512 x 512, %s, warm)\n%-8s %10s %9s %11s %15s\n",
                        p == "scaling/" ? "1 sample per pixel" : "3 x 3 samples per pixel",
                        "workers", "time ms", "speed-up", "efficiency", "vs one core");
            const double one = v(p + "workers:1"), core = v(p + "one core");
            std::vector<std::pair<int, double>> rows;
            for (const auto& [name, t] : m_value)
                if (name.rfind(p + "workers:", 0) == 0)
                    rows.emplace_back(std::stoi(name.substr(p.size() + 8)), t);
            std::sort(rows.begin(), rows.end());
            std::printf("%-8s %10.2f\n", "one core", core * 1e-6);
            for (const auto& [n, t] : rows)
                std::printf("%-8d %10.2f %8.2fx %10.0f%% %14.2fx\n", n, t * 1e-6, one / t,
                            100.0 * one / t / n, core / t);
        }
        const double frames = v("playback/48 frames"), work = v("playback/48 x pixel work");
        std::printf(
            "\nPlayback (100k sphere): 48 frames %.3f s, 48 x one frame's pixel work %.3f s, "
            "ratio %.2fx\n",
            frames * 1e-9, work * 1e-9, frames / work);
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> m_value;
    std::map<std::string, bool> m_median;
    std::map<std::string, double> m_allocs;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
