// Per-sample cost of shading nodes through the host (sample inputs set, the
// network dirtied, the output pulled — the renderer's path) against the same
// arithmetic inlined in a loop; and the heap allocations per sample.
#include "support/AllocationCounter.h"
#include "support/RatioReporter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"

#include <Foundation/ZFloatVector.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kTable = 64;

/// Unit normals and uv coordinates that vary from sample to sample.
struct Inputs {
    std::vector<ZFloatVector> normals;
    std::vector<float> u, v;
    Inputs() {
        for (int i = 0; i < kTable; ++i) {
            const float a = 0.1f * static_cast<float>(i), b = 0.05f * static_cast<float>(i);
            ZFloatVector n(std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b));
            n.normalize();
            normals.push_back(n);
            u.push_back(0.013f * static_cast<float>(i * 7 % kTable));
            v.push_back(0.017f * static_cast<float>(i * 11 % kTable));
        }
    }
};
const Inputs& inputs() {
    static Inputs in;
    return in;
}

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    zinnor::Host::instance().runStartupScripts();
    zbench::run("loadPlugin \"" ZINNOR_PLUGIN_DIR
                "/matteSurface.so\";"
                "loadPlugin \"" ZINNOR_PLUGIN_DIR
                "/uvChecker.so\";"
                "createNode matteSurface -n matte1; createNode matteSurface -n matte4;"
                "createNode CheckerNode -n checker;");
}

const float kLights[4][10] = {
    {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1, 1, 0, 0},
    {0.6f, 0.0f, 0.8f, 0.5f, 0.4f, 0.3f, 0, 1, 1, 0},
    {0.0f, 0.6f, 0.8f, 0.2f, 0.2f, 0.9f, 1, 1, 0, 0},
    {-0.6f, 0.0f, 0.8f, 0.3f, 0.6f, 0.3f, 0, 1, 0, 0},
};

void matteHost(benchmark::State& state, unsigned lights) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node(lights == 1 ? "matte1" : "matte4")});
    for (unsigned k = 0; k < lights; ++k) {
        const float* l = kLights[k];
        d.setLight(k, {l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]});
    }
    zinnor::Attribute* normal = d.input("normalCamera");
    zinnor::Attribute* out = d.output("outColor");
    const Inputs& in = inputs();
    d.evaluate(out);  // first evaluation makes whatever it needs
    const uint64_t before = zbench::allocations();
    int i = 0;
    for (auto _ : state) {
        const ZFloatVector& n = in.normals[static_cast<size_t>(i++ & (kTable - 1))];
        d.set(normal, {n.x, n.y, n.z});
        benchmark::DoNotOptimize(d.evaluate(out)[0]);
    }
    state.counters["allocs/sample"] = static_cast<double>(zbench::allocations() - before) /
                                      static_cast<double>(state.iterations());
}

// The same Lambert arithmetic with the light records in a plain array.
void matteInline(benchmark::State& state, unsigned lights) {
    const Inputs& in = inputs();
    const ZFloatVector color(0.0f, 0.58824f, 0.644f), incandescence(0, 0, 0);
    const float kd = 0.8f;
    int i = 0;
    for (auto _ : state) {
        const ZFloatVector n = in.normals[static_cast<size_t>(i++ & (kTable - 1))];
        benchmark::DoNotOptimize(n);
        ZFloatVector a(0, 0, 0);
        for (unsigned k = 0; k < lights; ++k) {
            const float* l = kLights[k];
            const ZFloatVector intensity(l[3], l[4], l[5]);
            if (l[6] != 0) a += intensity;
            if (l[7] != 0) {
                const float s = ZFloatVector(l[0], l[1], l[2]) * n;
                if (s > 0.0f) a += intensity * (s * kd);
            }
        }
        for (unsigned c = 0; c < 3; ++c) a[c] = color[c] * a[c] + incandescence[c];
        benchmark::DoNotOptimize(a);
    }
    state.counters["allocs/sample"] = 0;
}

void checkerHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("checker")});
    zinnor::Attribute* uv = d.input("uvCoord");
    zinnor::Attribute* out = d.output("outColor");
    const Inputs& in = inputs();
    d.evaluate(out);
    const uint64_t before = zbench::allocations();
    int i = 0;
    for (auto _ : state) {
        const size_t k = static_cast<size_t>(i++ & (kTable - 1));
        d.set(uv, {in.u[k], in.v[k]});
        benchmark::DoNotOptimize(d.evaluate(out)[0]);
    }
    state.counters["allocs/sample"] = static_cast<double>(zbench::allocations() - before) /
                                      static_cast<double>(state.iterations());
}

void checkerInline(benchmark::State& state) {
    const Inputs& in = inputs();
    const ZFloatVector a(0, 0, 0), b(1, 1, 1);
    int i = 0;
    for (auto _ : state) {
        const size_t k = static_cast<size_t>(i++ & (kTable - 1));
        float u = in.u[k], v = in.v[k], bu = 0.5f, bv = 0.5f;
        benchmark::DoNotOptimize(u);
        benchmark::DoNotOptimize(v);
        if (!(bu > 0.0f)) bu = 0.001f;
        if (!(bv > 0.0f)) bv = 0.001f;
        u -= std::trunc(u);
        v -= std::trunc(v);
        ZFloatVector r = ((u > bu && v > bv) || (u < bu && v < bv)) ? a : b;
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs/sample"] = 0;
}

}  // namespace

BENCHMARK_CAPTURE(matteHost, 1, 1u)->Name("matteSurface 1 light/host");
BENCHMARK_CAPTURE(matteInline, 1, 1u)->Name("matteSurface 1 light/inline");
BENCHMARK_CAPTURE(matteHost, 4, 4u)->Name("matteSurface 4 lights/host");
BENCHMARK_CAPTURE(matteInline, 4, 4u)->Name("matteSurface 4 lights/inline");
BENCHMARK(checkerHost)->Name("uvChecker/host");
BENCHMARK(checkerInline)->Name("uvChecker/inline");

int main(int argc, char** argv) {
    return zbench::runWithRatios(argc, argv);
}
