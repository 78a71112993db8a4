// The geometry and animation commands at growing sizes, each against the same
// work done inline in the same run:
// - "polyPrimitive" and "helix" per command, against creating the same mesh
//   or curve straight through the function set (what the command adds to the
//   creation itself);
// - "surfaceTwist" on patches of growing CV count, per CV, against the twist's
//   arithmetic on an array of points;
// - "translate" over 10^3 to 10^5 selected vertices, per vertex, against
//   adding the vector to an array of points;
// - "motionTrace" over frames x animated nodes, per sample, against
//   evaluating the nodes' keys inline.
// A figure per element that stays flat as the size grows is linear growth.
#include "support/RatioReporter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "anim/AnimCurve.h"
#include "dag/Dag.h"

#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZFloatPointArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnNurbsCurve.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

void loadAll() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (const char* p : {"meshPrimitiveCommand", "coilCommand", "twistCommand",
                          "spiralKeysCommand", "pathTraceCommand", "nudgeCommand"})
        zbench::run(std::string("loadPlugin \"" ZINNOR_PLUGIN_DIR "/") + p + ".so\";");
}

/// Runs `text` through the interpreter (a benchmark aborts on a failure).
void command(const std::string& text) {
    zinnor::lang::ExecResult r = zinnor::hostState().interpreter.execute(text, "bench");
    if (!r.ok) {
        std::fprintf(stderr, "commands_bench: %s: %s\n", text.c_str(), r.error.c_str());
        std::abort();
    }
}

/// Counters per element for a figure that should not move as the size grows.
void perElement(benchmark::State& state, double elements, const char* name) {
    state.counters[name] = benchmark::Counter(
        elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Empties the scene outside the timing, so that what the creation
/// benchmarks make does not pile up.
void emptyNow(benchmark::State& state) {
    state.PauseTiming();
    command("file -new;");
    state.ResumeTiming();
}

// --- creation commands -----------------------------------------------------------------

void primitiveCommand(benchmark::State& state, int type) {
    loadAll();
    command("file -new;");
    const std::string text = "polyPrimitive " + std::to_string(type) + ";";
    int made = 0;
    for (auto _ : state) {
        command(text);
        if (++made % 500 == 0) emptyNow(state);
    }
    perElement(state, 1, "ns/command");
}

/// The icosahedron's or cylinder's arrays made once, created through ZFnMesh.
void primitiveCreate(benchmark::State& state, int type) {
    loadAll();
    command("file -new; polyPrimitive " + std::to_string(type) + ";");
    ZFnMesh made(zinnor::handleOf(zbench::node("polySurface1")));
    ZFloatPointArray points;
    ZIntArray counts, connects;
    made.getPoints(points);
    made.getVertices(counts, connects);
    int n = 0;
    for (auto _ : state) {
        ZStatus s;
        ZFnMesh().create(static_cast<int>(points.length()), static_cast<int>(counts.length()),
                         points, counts, connects, ZObject::kNullObj, &s);
        if (++n % 500 == 0) emptyNow(state);
    }
    perElement(state, 1, "ns/command");
}

void helixCommand(benchmark::State& state) {
    loadAll();
    command("file -new;");
    int made = 0;
    for (auto _ : state) {
        command("helix -p 1 -r 2;");
        if (++made % 500 == 0) emptyNow(state);
    }
    perElement(state, 1, "ns/command");
}

void helixCreate(benchmark::State& state) {
    loadAll();
    command("file -new;");
    int made = 0;
    for (auto _ : state) {
        ZPointArray cvs;
        for (int i = 0; i < 20; ++i) cvs.append(ZPoint(2 * std::cos(i), i, 2 * std::sin(i)));
        ZDoubleArray knots;
        for (int i = 0; i < 22; ++i) knots.append(i);
        ZStatus s;
        ZFnNurbsCurve().create(cvs, knots, 3, ZFnNurbsCurve::kOpen, false, false, ZObject::kNullObj,
                               &s);
        if (++made % 500 == 0) emptyNow(state);
    }
    perElement(state, 1, "ns/command");
}

// --- surfaceTwist ----------------------------------------------------------------------

/// A patch of (spans + 3)^2 CVs, lifted so that every CV turns.
double patch(int spans) {
    loadAll();
    command("file -new; nurbsPlane -n patch -w 10 -u " + std::to_string(spans) + " -v " +
            std::to_string(spans) + "; setAttr patch.translateY 1; select patch;");
    return static_cast<double>((spans + 3) * (spans + 3));
}

void twistCommand(benchmark::State& state, int spans) {
    const double cvs = patch(spans);
    for (auto _ : state) command("surfaceTwist;");
    state.counters["CVs"] = cvs;
    perElement(state, cvs, "ns/CV");
}

/// The twist's arithmetic per CV: to world space and back, the rotation.
void twistInline(benchmark::State& state, int spans) {
    const double cvs = patch(spans);
    std::vector<ZPoint> points(static_cast<size_t>(cvs), ZPoint(1, 1, 1));
    ZMatrix world;
    world[3][1] = 1;
    const ZMatrix inverse = world.inverse();
    for (auto _ : state) {
        for (ZPoint& p : points) {
            const ZPoint w = p * world;
            const double a = 0.5 * w.y;
            const double rows[4][4] = {{std::cos(a), 0, std::sin(a), 0},
                                       {0, 1, 0, 0},
                                       {-std::sin(a), 0, std::cos(a), 0},
                                       {0, 0, 0, 1}};
            p = (w * ZMatrix(rows)) * inverse;
        }
        benchmark::DoNotOptimize(points.data());
    }
    perElement(state, cvs, "ns/CV");
}

// --- translate ---------------------------------------------------------------------------

/// A grid of (n + 1)^2 vertices, all selected as an object.
double grid(int n) {
    loadAll();
    command("file -new; polyPlane -n grid -sx " + std::to_string(n) + " -sy " + std::to_string(n) +
            "; select grid;");
    return static_cast<double>((n + 1) * (n + 1));
}

void translateCommand(benchmark::State& state, int n) {
    const double vertices = grid(n);
    for (auto _ : state) command("translate 0 0.001 0;");
    state.counters["vertices"] = vertices;
    perElement(state, vertices, "ns/vertex");
}

void translateInline(benchmark::State& state, int n) {
    const double vertices = grid(n);
    std::vector<ZPoint> points(static_cast<size_t>(vertices));
    const ZVector by(0, 0.001, 0);
    for (auto _ : state) {
        for (ZPoint& p : points) p = p + by;
        benchmark::DoNotOptimize(points.data());
    }
    perElement(state, vertices, "ns/vertex");
}

// --- motionTrace ---------------------------------------------------------------------------

/// `nodes` transforms keyed by spiralAnimCurve (120 keys on x and z each).
void animated(int nodes) {
    loadAll();
    command("file -new;");
    std::string select = "select";
    for (int i = 0; i < nodes; ++i) {
        command("createNode transform -n n" + std::to_string(i) + ";");
        select += " n" + std::to_string(i);
    }
    command(select + "; spiralAnimCurve;");
}

/// Takes the traced curves and their transforms out of the scene again.
void removeCurves() {
    zinnor::HostState& h = zinnor::hostState();
    std::vector<zinnor::NodeImpl*> gone;
    for (const auto& n : h.graph.nodes())
        if (n->type->apiType == ZFn::kNurbsCurve) gone.push_back(n.get());
    for (zinnor::NodeImpl* shape : gone) {
        zinnor::NodeImpl* transform = zinnor::dag::transformOf(shape);
        h.graph.destroy(shape);
        if (transform && transform != shape) h.graph.destroy(transform);
    }
}

void traceCommand(benchmark::State& state, int frames, int nodes) {
    animated(nodes);
    const std::string text = "motionTrace -s 1 -e " + std::to_string(frames) + ";";
    for (auto _ : state) {
        command(text);
        state.PauseTiming();
        removeCurves();
        state.ResumeTiming();
    }
    state.counters["samples"] = frames * nodes;
    perElement(state, frames * nodes, "ns/sample");
}

/// The same samples' values straight from the keys: two curves a node.
void traceInline(benchmark::State& state, int frames, int nodes) {
    animated(nodes);
    const std::vector<zinnor::anim::Key>& x = *zinnor::anim::keysOf(zbench::node("n0_translateX"));
    const std::vector<zinnor::anim::Key>& z = *zinnor::anim::keysOf(zbench::node("n0_translateZ"));
    std::vector<ZPoint> points;
    points.reserve(static_cast<size_t>(frames) * static_cast<size_t>(nodes));
    for (auto _ : state) {
        points.clear();
        for (int f = 1; f <= frames; ++f)
            for (int n = 0; n < nodes; ++n)
                points.emplace_back(zinnor::anim::evaluateKeys(x, f), 0.0,
                                    zinnor::anim::evaluateKeys(z, f));
        benchmark::DoNotOptimize(points.data());
    }
    perElement(state, frames * nodes, "ns/sample");
}

void registerAll() {
    for (int type : {1, 7}) {
        const std::string label = "polyPrimitive " + std::to_string(type);
        benchmark::RegisterBenchmark((label + "/measure").c_str(), primitiveCommand, type);
        benchmark::RegisterBenchmark((label + "/baseline").c_str(), primitiveCreate, type);
    }
    benchmark::RegisterBenchmark("helix/measure", helixCommand);
    benchmark::RegisterBenchmark("helix/baseline", helixCreate);
    for (int spans : {8, 32, 128}) {
        const std::string label = "surfaceTwist " + std::to_string(spans) + " spans";
        benchmark::RegisterBenchmark((label + "/measure").c_str(), twistCommand, spans)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((label + "/baseline").c_str(), twistInline, spans)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int n : {31, 99, 315}) {
        const std::string label = "translate " + std::to_string((n + 1) * (n + 1)) + " vertices";
        benchmark::RegisterBenchmark((label + "/measure").c_str(), translateCommand, n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((label + "/baseline").c_str(), translateInline, n)
            ->Unit(benchmark::kMicrosecond);
    }
    const struct { int frames, nodes; } traces[] = {{25, 100}, {100, 10}, {100, 100}};
    for (const auto& t : traces) {
        const std::string label = "motionTrace " + std::to_string(t.frames) + " frames x " +
                                  std::to_string(t.nodes) + " nodes";
        benchmark::RegisterBenchmark((label + "/measure").c_str(), traceCommand, t.frames, t.nodes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((label + "/baseline").c_str(), traceInline, t.frames, t.nodes)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    zinnor::Host::instance().runStartupScripts();
    registerAll();
    zbench::RatioReporter reporter("measure", "baseline",
                                   "command / the same work inline or through the function set");
    return zbench::runWithRatios(argc, argv, &reporter);
}
