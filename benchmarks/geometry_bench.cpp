// The geometry kernels' costs as ratios to plain evaluation in the same run:
// a curve's arc length against sampling it at 8 points per span (how cost
// grows with the CV count and the tolerance), and a surface's tessellation
// against evaluating its points on the same grid (the cost per vertex of the
// derivatives, normals and storage).
#include "support/RatioReporter.h"

#include "geometry/NurbsCurve.h"
#include "geometry/NurbsSurface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zinnor;

// A clamped cubic through helix CVs one radian apart, as the helix command makes.
NurbsCurve helix(int numCVs) {
    std::vector<ZPoint> cvs;
    for (int i = 0; i < numCVs; ++i) cvs.emplace_back(4 * std::cos(i), 0.5 * i, 4 * std::sin(i));
    ZStatus s;
    return *NurbsCurve::createClamped(cvs, 3, false, s);
}

// The rippled bicubic patch of the surface-create command: 33 × 33 rational CVs.
NurbsSurface ripple() {
    std::vector<double> knots = {0.0, 0.0};
    for (int i = 0; i <= 30; ++i) knots.push_back(i);
    knots.push_back(31.0);
    knots.push_back(31.0);
    std::vector<ZPoint> cvs;
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j) {
            const double z = i * 0.30303030303030304 - 5.0, x = j * 0.30303030303030304 - 5.0;
            cvs.emplace_back(x, 4.0 * std::cos(std::sqrt(z * z + x * x)), z, 1.0);
        }
    ZStatus s;
    return *NurbsSurface::create(cvs, knots, knots, 3, 3, NurbsForm::Open, NurbsForm::Open, true,
                                 s);
}

void curveLength(benchmark::State& state, int numCVs, double tolerance) {
    const NurbsCurve c = helix(numCVs);
    double length = 0;
    for (auto _ : state) {
        c.length(tolerance, length);
        benchmark::DoNotOptimize(length);
    }
    state.counters["spans"] = c.numSpans();
    state.counters["ns/span"] = benchmark::Counter(
        c.numSpans(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void curveSampling(benchmark::State& state, int numCVs, double) {
    const NurbsCurve c = helix(numCVs);
    const double a = c.rangeStart(), b = c.rangeEnd();
    const int n = 8 * c.numSpans();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i <= n; ++i) sum += c.point(a + (b - a) * i / n).x;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns/span"] = benchmark::Counter(
        c.numSpans(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void tessellation(benchmark::State& state, int segments) {
    const NurbsSurface s = ripple();
    SurfaceTessellation t;
    for (auto _ : state) {
        tessellate(s, {segments, segments}, t);
        benchmark::DoNotOptimize(t.positions.data());
    }
    state.counters["vertices"] = t.numVertices();
    state.counters["ns/vertex"] =
        benchmark::Counter(t.numVertices(), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void pointGrid(benchmark::State& state, int segments) {
    const NurbsSurface s = ripple();
    SurfaceTessellation t;
    tessellate(s, {segments, segments}, t);
    for (auto _ : state) {
        double sum = 0;
        for (double u : t.uParams)
            for (double v : t.vParams) sum += s.point(u, v).y;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns/vertex"] =
        benchmark::Counter(t.numVertices(), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void registerAll() {
    for (int n : {100, 1000, 10000})
        for (double tol : {1e-3, 1e-6}) {
            char label[64];
            std::snprintf(label, sizeof label, "length %d CVs tol %g", n, tol);
            benchmark::RegisterBenchmark((std::string(label) + "/measure").c_str(), curveLength, n,
                                         tol);
            benchmark::RegisterBenchmark((std::string(label) + "/baseline").c_str(), curveSampling,
                                         n, tol);
        }
    for (int seg : {4, 16}) {
        const std::string label = "tessellate 30x30 spans, " + std::to_string(seg) + " per span";
        benchmark::RegisterBenchmark((label + "/measure").c_str(), tessellation, seg);
        benchmark::RegisterBenchmark((label + "/baseline").c_str(), pointGrid, seg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    zbench::RatioReporter reporter("measure", "baseline",
                                   "length / 8 points a span; tessellation / points");
    return zbench::runWithRatios(argc, argv, &reporter);
}
