// The renderer's cost per pixel against the shading cost alone (its own
// overhead as a ratio), and how it grows with the mesh's triangle count: a
// 512 x 512 render of a checker -> Lambert sphere under one light.
#include "support/RatioReporter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kSize = 512;

void scene(int around, int high) {
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        zinnor::Host::instance().runStartupScripts();
        zbench::run("loadPlugin \"" ZINNOR_PLUGIN_DIR
                    "/matteSurface.so\";"
                    "loadPlugin \"" ZINNOR_PLUGIN_DIR "/uvChecker.so\";");
    }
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

struct Measured {
    double secondsPerPixel = 0;
    double samplesPerPixel = 0;
};

Measured renderOnce() {
    zinnor::render::RenderOptions o;
    o.camera = "cam";
    o.width = o.height = kSize;
    o.samplesPerAxis = 1;
    o.progress = false;
    zinnor::render::Image image;
    zinnor::render::RenderStats stats;
    const auto start = std::chrono::steady_clock::now();
    zinnor::render::renderScene(zinnor::hostState().graph, zinnor::hostState().shading, o, image,
                                stats);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {s / (kSize * kSize), static_cast<double>(stats.shadingSamples) / (kSize * kSize)};
}

// The whole render, per pixel.
void renderPerPixel(benchmark::State& state, int around, int high) {
    scene(around, high);
    for (auto _ : state) state.SetIterationTime(renderOnce().secondsPerPixel);
    state.counters["triangles"] = 2.0 * around * high;
}

// The shading alone, per pixel: the same network evaluated through the host as
// often per pixel as the render evaluates it.
void shadingPerPixel(benchmark::State& state, int around, int high) {
    scene(around, high);
    const double samplesPerPixel = renderOnce().samplesPerPixel;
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

}  // namespace

BENCHMARK_CAPTURE(renderPerPixel, 1k, 32, 16)
    ->Name("sphere 1k triangles/render")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(shadingPerPixel, 1k, 32, 16)
    ->Name("sphere 1k triangles/shading")
    ->UseManualTime();
BENCHMARK_CAPTURE(renderPerPixel, 100k, 320, 160)
    ->Name("sphere 100k triangles/render")
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(shadingPerPixel, 100k, 320, 160)
    ->Name("sphere 100k triangles/shading")
    ->UseManualTime();
BENCHMARK_CAPTURE(renderPerPixel, 1M, 1000, 500)
    ->Name("sphere 1M triangles/render")
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(shadingPerPixel, 1M, 1000, 500)
    ->Name("sphere 1M triangles/shading")
    ->UseManualTime();

int main(int argc, char** argv) {
    zbench::RatioReporter reporter("render", "shading", "512 x 512 render, per pixel");
    return zbench::runWithRatios(argc, argv, &reporter);
}
