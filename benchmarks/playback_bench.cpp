// Playback through the host: 48 frames of the tour's animation (the time node
// driving the circle, jitter, sine, circular-offset and cube nodes, which
// drive transforms and a mesh) against the same arithmetic done inline per
// frame; and a 48-frame render sequence of the shell (render -s 1 -e 48), its
// scale animated, against the same sequence of the shell held still, which the
// render cache sets up once (what changed geometry costs a frame).
#include "support/RatioReporter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "anim/Time.h"
#include "geometry/Mesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The number of frames playbackHost steps through, playbackInline computes and the render command
// is given as its -e. The inline arithmetic has its period of 48 as a literal, as do the benchmark
// names, so a change here doesn't reach them.
constexpr int kFrames = 48;

// Called by both scene builders, so whichever benchmark runs first does the loading, ahead of its
// timed loop. The flag is static, and later calls return at once.
void loadOnce() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    zinnor::Host::instance().runStartupScripts();
    for (const char* p : {"orbitNode", "shakeNode", "waveNode", "orbitOffset", "pulsingCube",
                          "seashellMesh", "matteSurface"})
        zbench::run(std::string("loadPlugin \"") + ZINNOR_PLUGIN_DIR + "/" + p + ".so\";");
}

/// The tour's animated scene: every value reaches a transform or a shape.
void animationScene() {
    // The plug-ins have to be loaded before the script below creates nodes of their types.
    loadOnce();
    zbench::run(
        "file -new;"
        "createNode animCube -n pulse; connectAttr time1.outTime pulse.time;"
        "createNode transform -n cube; createNode mesh -n cubeShape -p cube;"
        "connectAttr pulse.outputMesh cubeShape.inMesh;"
        "createNode circle -n orbit; connectAttr time1.outTime orbit.input;"
        "createNode transform -n ball;"
        "connectAttr orbit.sineOutput ball.translateX; connectAttr orbit.cosineOutput "
        "ball.translateZ;"
        "createNode jitter -n shake; connectAttr time1.outTime shake.time;"
        "connectAttr shake.output ball.translateY;"
        "createNode sine -n wave; connectAttr orbit.sineOutput wave.input;"
        "createNode transform -n marker; connectAttr wave.output marker.translateY;"
        "createNode transCircle -n lift; connectAttr time1.outTime lift.input;"
        "createNode transform -n box; connectAttr lift.outputTranslate box.translate;");
}

// The scene is built before the loop, so only the frame steps are timed.
void playbackHost(benchmark::State& state) {
    animationScene();
    zinnor::Graph& graph = zinnor::hostState().graph;
    for (auto _ : state)
        for (int f = 1; f <= kFrames; ++f) {
            // The time is set first because the evaluation reads it. It differs at every step,
            // also from 48 back to 1 between two iterations, so no frame repeats the one before
            // it.
            zinnor::anim::setCurrentTime(graph, f);
            zinnor::anim::evaluateConnected(graph);
        }
    // Rate and invert together give elapsed time / (48 x iterations), in seconds: an iteration of
    // 96 µs gives 2e-6 per frame.
    state.counters["ns/frame"] = benchmark::Counter(
        kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same values per frame, computed directly: what the nodes themselves do.
double wichmannHill(int d) {
    // Three generators run side by side, each seeded from d. For d = 48 the seeds are 48, 816 %
    // 256 = 48 and 1104 % 256 = 80.
    int s1 = d, s2 = (17 * d) % 256, s3 = (23 * d) % 256;
    double r = 0;
    for (int i = 0; i < 5; ++i) {
        // This is 171 * s1 mod 30269 without forming the full product, since 30269 = 171 * 177 +
        // 2. For s1 = 200 it gives 171 * 23 - 2 * 1 = 3931, and 34200 - 30269 is 3931 too. The two
        // lines like it below split 30307 and 30323 the same way.
        s1 = 171 * (s1 % 177) - 2 * (s1 / 177);
        // The difference can fall below zero and is then moved up by one modulus: s1 = 177 gives
        // -2, which becomes 30267.
        if (s1 < 0) s1 += 30269;
        s2 = 172 * (s2 % 176) - 35 * (s2 / 176);
        if (s2 < 0) s2 += 30307;
        s3 = 170 * (s3 % 178) - 63 * (s3 / 178);
        if (s3 < 0) s3 += 30323;
        const double x = s1 / 30269.0 + s2 / 30307.0 + s3 / 30323.0;
        // Each quotient lies in [0, 1), so the sum is below 3 and dropping its whole part leaves a
        // value in [0, 1).
        r = x - std::trunc(x);
    }
    // Each round overwrites r, so this is the fifth round's value.
    return r;
}

void playbackInline(benchmark::State& state) {
    for (auto _ : state)
        for (int f = 1; f <= kFrames; ++f) {
            // The division is done in float, the product in double, and the result is rounded to
            // float again. Frame 12 gives 0.25 of a turn, so the sine below is about 10 and the
            // cosine about 0.
            const float angle = static_cast<float>(static_cast<float>(f) / 48.0f * 6.2831853);
            const float so = static_cast<float>(std::sin(static_cast<double>(angle)) * 10.0);
            const float co = static_cast<float>(std::cos(static_cast<double>(angle)) * 10.0);
            const float jitter =
                static_cast<float>(static_cast<float>(wichmannHill(f % 256)) - 0.5);
            // The input is the scaled sine, as in the scene where orbit.sineOutput drives
            // wave.input, so the argument runs between -10 and 10 radians.
            const float wave = static_cast<float>(std::sin(static_cast<double>(so)) * 10.0);
            const double a = f / 48.0 * 6.2831853;
            // Kept in double throughout, unlike the circle above; the middle component stays at 1.
            const double lift[3] = {std::sin(a) * 10.0, 1.0, std::cos(a) * 10.0};
            // Half the cube's edge, repeating every ten frames: frame 13 gives 3 * 0.5 = 1.5. At
            // frames 10, 20, 30 and 40 it is 0 and all eight corners coincide.
            const float h = static_cast<float>(std::fmod(f, 10.0) * 0.5);
            zinnor::MeshGeometry cube;
            // Eight points and six faces of four corners each, hence 24 indices. The mesh is built
            // anew each frame because its points depend on h.
            zinnor::MeshGeometry::create(
                8, 6,
                {{-h, -h, -h},
                 {h, -h, -h},
                 {h, -h, h},
                 {-h, -h, h},
                 {-h, h, -h},
                 {-h, h, h},
                 {h, h, h},
                 {h, h, -h}},
                std::vector<int>(6, 4),
                {0, 1, 2, 3, 4, 5, 6, 7, 3, 2, 6, 5, 0, 3, 5, 4, 0, 4, 7, 1, 1, 7, 6, 2}, cube);
            // Nothing else reads these results, so without these calls the compiler could drop the
            // arithmetic. The sum depends on all four values, so one call covers them.
            benchmark::DoNotOptimize(so + co + jitter + wave);
            benchmark::DoNotOptimize(lift);
            benchmark::DoNotOptimize(cube);
        }
    state.counters["ns/frame"] = benchmark::Counter(
        kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// The shell under a light; animated, its scale follows the time round a
/// circular offset: 0.03 + 0.005 cos(2π frame / 48).
void shellScene(bool animated) {
    loadOnce();
    zbench::run(
        "file -new; camera -n cam; viewPlace cam -eye 3.5 7.5 6.5 -lookAt 0.6 -0.1 -0.9;"
        "directionalLight -n key; setAttr key.rotate -40 30 0;"
        "createNode matteSurface -n grey; sets -renderable true -empty -name greySG;"
        "connectAttr grey.outColor greySG.surfaceShader;"
        "createNode shell -n seashell; createNode transform -n shellObject;"
        "createNode mesh -n shellObjectShape -p shellObject;"
        "connectAttr seashell.outMesh shellObjectShape.inMesh; sets -e -forceElement greySG "
        "shellObject;");
    // With this branch the scale runs from 0.025 at frame 24 to 0.035 at frame 48. Without it the
    // script connects nothing to the time, and the geometry stays the same in every frame.
    if (animated)
        zbench::run(
            "createNode transCircle -n pulse; setAttr pulse.scale 0.005;"
            "setAttr pulse.inputTranslateZ 0.03; connectAttr time1.outTime pulse.input;"
            "connectAttr pulse.outputTranslateZ seashell.scale;");
}

void renderSequence(benchmark::State& state, bool animated) {
    shellScene(animated);
    // The process id keeps the images of two runs at the same time apart.
    const std::string stem = "/tmp/playback_bench_" + std::to_string(::getpid()) + ".";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        zbench::run("render -camera cam -w 160 -h 120 -aa 1 -s 1 -e " + std::to_string(kFrames) +
                    " -o \"" + stem + "##.png\" -quiet;");
        // The whole sequence is timed by hand and divided by the frame count, so the row reads as
        // time per frame: 2.4 s is reported as 50 ms. This needs UseManualTime at registration.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
            kFrames);
    }
    // The images are removed after the timed loop. The two-digit names match the ## in the output
    // pattern.
    for (int f = 1; f <= kFrames; ++f) {
        // Room for seven characters and the terminator, which is enough up to frame 999.
        char name[8];
        std::snprintf(name, sizeof name, "%02d.png", f);
        std::remove((stem + name).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The two rows of a pair have the same name up to the slash; the last part is one of the two
    // words handed to the reporter below.
    benchmark::RegisterBenchmark("playback 48 frames, per frame/measure", playbackHost)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("playback 48 frames, per frame/baseline", playbackInline)
        ->Unit(benchmark::kMicrosecond);
    // One iteration is already 48 renders, so the count is fixed at one.
    benchmark::RegisterBenchmark("shell 48-frame render sequence, per frame/measure",
                                 renderSequence, true)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("shell 48-frame render sequence, per frame/baseline",
                                 renderSequence, false)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    zbench::RatioReporter reporter(
        "measure", "baseline",
        "playback / the nodes' arithmetic inline; animated renders / renders held still");
    return zbench::runWithRatios(argc, argv, &reporter);
}
