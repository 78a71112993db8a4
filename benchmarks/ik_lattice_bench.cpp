// IK, lattice wobble, lattice deformation and file textures, as ratios
// measured side by side in one run:
//   ik solve per handle      a scene of 1000 single-bone arms whose goals all
//                            moved, solved by the host's driver through the
//                            single-bone solver, against the solver's
//                            arithmetic alone on the same positions
//   wobble N^3, per point    the wobble node's output for a lattice of N^3
//                            points at a new time (N = 5, 10, 20, 50)
//   deform 1e5, per vertex   a mesh of about 10^5 vertices deformed by a
//                            5 x 5 x 5 lattice through the deformer node,
//                            against the deformation alone on the same points
//   render 512x512           a card covered by a file texture (a 256 x 256 PNG)
//                            against the same card covered by the checker
//                            texture, one worker, one sample per pixel
// Run with --benchmark_repetitions=N: the summary uses the medians.
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "dag/Shapes.h"
#include "deform/Lattices.h"
#include "dg/Data.h"
#include "geometry/Lattice.h"
#include "ik/Ik.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/SceneGather.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns seconds as a double, the unit SetIterationTime takes.
double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every scene set-up here calls this first, so the startup scripts and plugins load inside the
// first benchmark that runs and not in main. The static flag makes later calls return at once.
void loadOnce() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    zinnor::Host::instance().runStartupScripts();
    for (const char* p : {"singleBoneSolver", "latticeWobble", "uvChecker"})
        zbench::run(std::string("loadPlugin \"") + ZINNOR_PLUGIN_DIR + "/" + p + ".so\";");
}

// --- IK -----------------------------------------------------------------------------

constexpr int kArms = 1000;

// Lays the arms out 40 to a row, 3 units apart, each with a bone of length 1 along x. Arm 85 is in
// column 5, row 2: joint s85 at (15, 6), effector e85 at (16, 6). Clearing the selection keeps an
// arm from depending on what the one before left selected.
void arms() {
    loadOnce();
    std::string text = "file -new;";
    for (int i = 0; i < kArms; ++i) {
        const std::string n = std::to_string(i), x = std::to_string(3 * (i % 40)),
                          y = std::to_string(3 * (i / 40));
        text += "select -cl; joint -n s" + n + " -p " + x + " " + y + " 0; joint -n e" + n +
                " -p " + std::to_string(3 * (i % 40) + 1) + " " + y + " 0; ikHandle -sj s" + n +
                " -ee e" + n + " -n h" + n + ";";
    }
    zbench::run(text);
}

void ikSolve(benchmark::State& state) {
    arms();
    zinnor::HostState& h = zinnor::hostState();
    std::vector<zinnor::NodeImpl*> handles;
    handles.reserve(kArms);
    // The lookups by name are done once, ahead of the loop. Index i must stay the arm's number,
    // because the goal positions below are worked out from it.
    for (int i = 0; i < kArms; ++i) handles.push_back(h.graph.find("h" + std::to_string(i)));
    int step = 0;
    for (auto _ : state) {
        // Every goal goes round its joint by a turn of 10 degrees.
        const double a = 0.1745 * ++step;
        // The goals move before the clock starts, so setting 1000 translates is not part of the
        // figure. Each goal lies 1 unit from its joint, exactly the bone's length, so it can be
        // reached: at step 1, arm 85 gets about (15.985, 6.174).
        for (int i = 0; i < kArms; ++i) {
            const int column = i % 40, row = i / 40;
            zinnor::dag::setTripleValue(
                handles[static_cast<size_t>(i)], "translate",
                ZVector(3 * column + std::cos(a), 3 * row + std::sin(a), 0));
        }
        const auto start = Clock::now();
        zinnor::ik::SolveReport report;
        zinnor::ik::solveHandles(h.registry, h.graph, {}, false, report);
        state.SetIterationTime(since(start));
        // The item count below assumes kArms solves per iteration. A pass that solved fewer would
        // make the time per handle look too low, so it is turned into an error, and Ratios drops
        // runs with errors.
        if (report.solved.size() != static_cast<size_t>(kArms))
            state.SkipWithError("not all solved");
    }
    state.SetItemsProcessed(state.iterations() * kArms);
}

// The solver's step on positions given directly: the in-plane angle with its
// sign, added to the joint's angle, the effector turned by forward kinematics.
void ikInline(benchmark::State& state) {
    // One arm in the plane: the fixed joint (sx, sy), the effector (ex, ey), the goal (hx, hy) and
    // the joint's accumulated angle in radians.
    struct Arm {
        double sx, sy, ex, ey, hx, hy, angle;
    };
    std::vector<Arm> all(kArms);
    for (int i = 0; i < kArms; ++i) {
        const int column = i % 40, row = i / 40;
        // The same layout as in arms(). The effector starts 1 unit along x, which agrees with the
        // starting angle of 0.
        all[static_cast<size_t>(i)] = {
            3.0 * column, 3.0 * row, 3.0 * column + 1, 3.0 * row, 0, 0, 0};
    }
    int step = 0;
    for (auto _ : state) {
        const double a = 0.1745 * ++step;
        for (Arm& r : all) r.hx = r.sx + std::cos(a), r.hy = r.sy + std::sin(a);
        const auto start = Clock::now();
        for (Arm& r : all) {
            const double ux = r.ex - r.sx, uy = r.ey - r.sy, wx = r.hx - r.sx, wy = r.hy - r.sy;
            // atan2 of the absolute cross product gives an unsigned turn from 0 to pi, and the
            // sign of the cross product then gives its direction. At step 1 the bone is (1, 0) and
            // the goal (0.985, 0.174), so cross is 0.174, dot 0.985 and the turn +0.1745.
            const double cross = ux * wy - uy * wx, dot = ux * wx + uy * wy;
            double turn = std::atan2(std::fabs(cross), dot);
            if (cross <= 0) turn = -turn;
            r.angle += turn;
            const double c = std::cos(r.angle), s = std::sin(r.angle);
            // The bone length of 1 is built in here. The effector lands on the goal, so the next
            // iteration starts from there and again has a turn of about 0.1745 to find.
            r.ex = r.sx + c, r.ey = r.sy + s;
        }
        // Makes the results count as used, so the compiler cannot drop the arithmetic being timed.
        benchmark::DoNotOptimize(all.data());
        state.SetIterationTime(since(start));
    }
    state.SetItemsProcessed(state.iterations() * kArms);
}

// --- the wobble -------------------------------------------------------------------------

void wobble(benchmark::State& state) {
    loadOnce();
    const unsigned n = static_cast<unsigned>(state.range(0));
    zbench::run(
        "file -new; createNode lattice -n cage; createNode latticeWobble -n w;"
        "connectAttr cage.latticeOutput w.input;");
    zinnor::LatticeGeometry g;
    if (!g.setDivisions(n, n, n)) std::abort();
    // The coordinates grow with the lattice: at N = 10, a coordinate of 0.5 becomes 5. The result
    // has to be written to the cage before the loop, since the wobble node reads it through the
    // connection.
    for (ZPoint& p : g.points()) p = ZPoint(p.x * n, p.y * n, p.z * n);
    zinnor::deform::writeLattice(zbench::node("cage"), g);
    zinnor::NodeImpl* w = zbench::node("w");
    zinnor::Attribute* time = w->findAttribute("time");
    zinnor::Attribute* out = w->findAttribute("output");
    double frame = 0;
    for (auto _ : state) {
        frame += 1;
        // The value is copied straight into the node's storage, so frame must stay a double.
        // propagateChange has to follow the write and come before evaluate, so that the output is
        // computed for the new time. Both steps stay outside the clock.
        std::memcpy(w->valuePtr(time, -1, true), &frame, sizeof frame);
        zinnor::propagateChange(w, time, -1);
        const auto start = Clock::now();
        w->evaluate(out, -1);
        state.SetIterationTime(since(start));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(g.size()));
    state.counters["points"] = static_cast<double>(g.size());
}

// --- deformation --------------------------------------------------------------------------

zinnor::NodeImpl* deformedSphere() {
    loadOnce();
    // 400 x 250 segments: 100 102 vertices.
    zbench::run("file -new; polySphere -n ball -r 2 -sx 400 -sy 250; lattice -d 5 5 5 ball;");
    return zbench::node("ballShape");
}

void deformHost(benchmark::State& state) {
    zinnor::NodeImpl* shape = deformedSphere();
    zinnor::NodeImpl* lattice = zbench::node("latticeShape1");
    size_t vertices = 0;
    // Drives the offset through 0.01 to 0.06 and then 0, so two successive iterations never write
    // the same point and each one has a real change to compute.
    int i = 0;
    for (auto _ : state) {
        // One lattice point moves: the deformer computes the mesh again.
        zinnor::deform::writeLatticePoint(lattice, 62, ZPoint(0.01 * (++i % 7), 0, 0));
        const auto start = Clock::now();
        // Asking for the shape's mesh is what pulls the new lattice point through the deformer, so
        // this call holds the work being measured.
        const zinnor::MeshGeometry* g = zinnor::meshGeometry(shape);
        vertices = g->points.size();
        state.SetIterationTime(since(start));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices));
    state.counters["vertices"] = static_cast<double>(vertices);
}

void deformInline(benchmark::State& state) {
    zinnor::NodeImpl* shape = deformedSphere();
    const std::vector<ZPoint> points = zinnor::meshGeometry(shape)->points;
    zinnor::LatticeGeometry g;
    if (!g.setDivisions(5, 5, 5)) std::abort();
    const ZMatrix base = zinnor::dag::worldMatrix(zbench::node("latticeBase1"));
    int i = 0;
    for (auto _ : state) {
        // Point (2, 2, 2) of a 5 x 5 x 5 lattice has index 2 * 25 + 2 * 5 + 2 = 62, the one
        // deformHost moves, and it takes the same offsets.
        g.point(2, 2, 2) = ZPoint(0.01 * (++i % 7), 0, 0);
        // deformPoints writes in place, so each iteration starts from a fresh copy; otherwise the
        // deformations would pile up. The copy is made before the clock starts, while prepare is
        // timed along with the deformation.
        std::vector<ZPoint> moved = points;
        const auto start = Clock::now();
        zinnor::LatticeDeformation d;
        if (!d.prepare(g, base, base, 1.0) || !zinnor::deformPoints(d, ZMatrix(), moved))
            std::abort();
        benchmark::DoNotOptimize(moved.data());
        state.SetIterationTime(since(start));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

// --- file texture against checker ------------------------------------------------------------

void card(bool fileTexture) {
    loadOnce();
    const std::string image = "/tmp/zinnor_bench_card.png";
    // The image is written once per process, and later calls reuse the file.
    static bool written = false;
    if (!written) {
        written = true;
        zinnor::render::Image im;
        im.resize(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                float* p = im.pixel(x, y);
                // Red ramps along x, green along y, and blue is the exclusive or of the two: pixel
                // (255, 0) gets (1, 0, 1), and blue is 0 wherever x equals y.
                p[0] = static_cast<float>(x) / 255.0f, p[1] = static_cast<float>(y) / 255.0f;
                p[2] = static_cast<float>((x ^ y) & 255) / 255.0f, p[3] = 1;
            }
        if (!zinnor::render::writeImage(im, image)) std::abort();
    }
    // The camera looks straight down the y axis, so its up vector has to be another axis, here -z.
    // An orthographic width of 1 matches the card's width, so the card fills the square image. The
    // two variants differ only in the texture node connected to the shading group.
    zbench::run(
        "file -new; polyPlane -n card -w 1 -h 1 -sx 1 -sy 1; camera -n cam -o -ow 1;"
        "viewPlace cam -eye 0 5 0 -lookAt 0 0 0 -up 0 0 -1; ambientLight -n fill;"
        "sets -renderable true -empty -name sg; sets -e -forceElement sg card;" +
        std::string(fileTexture
                        ? "createNode file -n tex; setAttr tex.fileTextureName -type string \"" +
                              image + "\"; connectAttr tex.outColor sg.surfaceShader;"
                        : "createNode CheckerNode -n tex; connectAttr tex.outColor "
                          "sg.surfaceShader;"));
}

void render(benchmark::State& state, bool fileTexture) {
    card(fileTexture);
    zinnor::render::RenderOptions o;
    o.camera = "cam";
    o.width = o.height = 512;
    o.samplesPerAxis = 1;
    o.progress = false;
    o.workers = 1;
    // Declared outside the loop, so all iterations share one cache, while the image and statistics
    // start afresh each time.
    zinnor::render::RenderCache cache;
    for (auto _ : state) {
        zinnor::render::Image image;
        zinnor::render::RenderStats stats;
        const auto start = Clock::now();
        ZStatus s = zinnor::render::renderScene(
            zinnor::hostState().graph, zinnor::hostState().shading, o, image, stats, &cache);
        state.SetIterationTime(since(start));
        if (!s) state.SkipWithError(s.errorString().str().c_str());
    }
}

/// The usual table, then each figure as a ratio of its partner.
class Ratios : public benchmark::ConsoleReporter {
  public:
    // Prints the usual table and stores one figure per benchmark name. With repetitions, the
    // median is reported after the single runs and overwrites their figure under the same key; the
    // other aggregates are skipped.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if ((r.run_type != Run::RT_Iteration && !median) || r.error_occurred) continue;
            // Per item where items are counted (handles, points, vertices), else per run.
            auto items = r.counters.find("items_per_second");
            // Two million items per second become 1e9 / 2e6 = 500 ns per item. Without an item
            // count the time comes in the benchmark's own unit, so the factor 1e6 holds only while
            // such benchmarks are registered in milliseconds.
            const double ns = items != r.counters.end() && items->second.value > 0
                                  ? 1e9 / items->second.value
                                  : r.GetAdjustedRealTime() * 1e6;  // the renders are in ms
            // The key is the registered name plus its argument, as in "wobble/5". It leaves out
            // the suffix the library adds for manual time, so Finalize can look up plain names.
            m_ns[r.run_name.function_name +
                 (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] = ns;
        }
    }
    // Runs after the last benchmark, when both partners of a pair are known whatever their order.
    // The names in the pairs must match the registered ones exactly.
    void Finalize() override {
        ConsoleReporter::Finalize();
        const struct {
            const char* label;
            const char* numerator;
            const char* denominator;
        } pairs[] = {
            {"ik solve per handle: host / arithmetic", "ik solve", "ik arithmetic"},
            {"deform 1e5, per vertex: host / deformation", "deform host", "deform inline"},
            {"render 512x512: file texture / checker", "render file texture", "render checker"},
        };
        std::printf("\n%-48s %12s %12s %8s\n", "same run", "ns", "ns", "ratio");
        for (const auto& p : pairs) {
            auto n = m_ns.find(p.numerator), d = m_ns.find(p.denominator);
            // A filter on the command line or an error can leave a partner out; the pair is then
            // omitted.
            if (n == m_ns.end() || d == m_ns.end()) continue;
            std::printf("%-48s %12.1f %12.1f %7.2fx\n", p.label, n->second, d->second,
                        n->second / d->second);
        }
        // The map sorts its keys as text, so the sizes print in the order 10, 20, 5, 50.
        for (const auto& [name, ns] : m_ns)
            if (name.rfind("wobble/", 0) == 0)
                std::printf("%-48s %12.1f ns per point\n", name.c_str(), ns);
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> m_ns;
};

}  // namespace

// Manual time makes the library use the values given to SetIterationTime, which leaves out the
// set-up done inside each loop. Every benchmark registered here must therefore set it in each
// iteration.
BENCHMARK(ikSolve)->Name("ik solve")->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(ikInline)->Name("ik arithmetic")->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(wobble)->Name("wobble")->Arg(5)->Arg(10)->Arg(20)->Arg(50)->UseManualTime()->Unit(
    benchmark::kNanosecond);
BENCHMARK(deformHost)->Name("deform host")->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(deformInline)->Name("deform inline")->UseManualTime()->Unit(benchmark::kNanosecond);
// The captured flag selects the texture, and Name replaces the generated name with the one
// Finalize looks up.
BENCHMARK_CAPTURE(render, file, true)
    ->Name("render file texture")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, checker, false)
    ->Name("render checker")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv first, so whatever remains is reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The host goes down last, because the benchmarks work on its scene until the run is over.
    zinnor::Host::instance().shutdown();
    return 0;
}
