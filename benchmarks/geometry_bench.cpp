// The geometry kernels' costs as ratios to plain evaluation in the same run:
// a curve's arc length against sampling it at 8 points per span (how cost
// grows with the CV count and the tolerance), a surface's tessellation
// against evaluating its points on the same grid (the cost per vertex of the
// derivatives, normals and storage), and the shell node's cached
// re-evaluation after a shape change against a first build of its mesh, at
// growing grid sizes (the cost per vertex of each, and what the cache saves).
#include "support/RatioReporter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "dg/Data.h"
#include "geometry/Mesh.h"
#include "geometry/NurbsCurve.h"
#include "geometry/NurbsSurface.h"

#include <OpenZinnor/ZPlug.h>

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
    cvs.reserve(static_cast<size_t>(numCVs));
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

// --- the shell node ----------------------------------------------------------------

/// A shell node with the grid steps given (degrees); its mesh built once.
zinnor::NodeImpl* shellNode(double spiralStep, double sectionStep) {
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        zbench::run("loadPlugin \"" ZINNOR_PLUGIN_DIR "/seashellMesh.so\";");
    }
    zbench::run("file -new; createNode shell -n sh; setAttr sh.spiralAngleStep " +
                std::to_string(spiralStep) + "; setAttr sh.sectionAngleStep " +
                std::to_string(sectionStep) + ";");
    return zbench::node("sh");
}

size_t evaluateShell(zinnor::NodeImpl* n, zinnor::Attribute* out) {
    n->evaluate(out, -1);
    auto* m =
        dynamic_cast<const zinnor::MeshData*>(zinnor::storedData(n->valuePtr(out, -1, false)));
    return m ? m->geometry.points.size() : 0;
}

/// Each iteration changes `attribute` between two values and evaluates the
/// mesh: a grid angle rebuilds it (the first build of a mesh of that size), a
/// shape parameter moves the vertices of the mesh held.
void shell(benchmark::State& state, double spiralStep, double sectionStep, const char* attribute,
           double a, double b) {
    zinnor::NodeImpl* n = shellNode(spiralStep, sectionStep);
    zinnor::Attribute* out = n->findAttribute("outMesh");
    ZPlug p(zinnor::handleOf(n), zinnor::handleOf(n->findAttribute(attribute)));
    size_t vertices = evaluateShell(n, out);
    bool flip = false;
    for (auto _ : state) {
        p.setValue((flip = !flip) ? b : a);
        vertices = evaluateShell(n, out);
    }
    if (vertices == 0) state.SkipWithError("the shell made no mesh");
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["ns/vertex"] = benchmark::Counter(
        static_cast<double>(vertices),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    // Grids from the default 300 × 23 up to 2400 × 381.
    const double kDegree = 3.14159265358979323846 / 180.0;
    const struct { double spiral, section; } grids[] = {{4, 17}, {2, 4}, {1, 1}, {0.5, 1}};
    for (const auto& g : grids) {
        char label[64];
        std::snprintf(label, sizeof label, "shell steps %g, %g", g.spiral, g.section);
        benchmark::RegisterBenchmark((std::string(label) + "/measure").c_str(), shell, g.spiral,
                                     g.section, "scale", 0.03, 0.031)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(label) + "/baseline").c_str(), shell, g.spiral,
                                     g.section, "spiralStartAngle", 0.0, 1e-4 * kDegree)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    zinnor::Host::instance().runStartupScripts();
    registerAll();
    zbench::RatioReporter reporter(
        "measure", "baseline",
        "length / 8 points a span; tessellation / points; shell moved / built");
    return zbench::runWithRatios(argc, argv, &reporter);
}
