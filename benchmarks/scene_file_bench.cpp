// Saving and opening scenes of 10^3 to 10^5 nodes in both forms, per node and
// per byte, each against what it costs without the file: saving against
// walking the scene into a sink that keeps nothing, opening against building
// the same statements straight into a graph. Both should grow linearly in the
// number of nodes (a flat ns/node across the sizes).
#include "support/RatioReporter.h"

#include "HostState.h"
#include "io/Builder.h"
#include "io/Capture.h"
#include "io/SceneFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zinnor;

/// A statement sink that keeps nothing.
class NullSink : public io::SceneSink {
  public:
    // Every statement is accepted unread by returning true. Recorder inherits this method and
    // shading(), so requirements and shading assignments are neither recorded nor replayed.
    bool require(const io::Requirement&, const io::Location&) override { return true; }
    bool node(const std::string&, const std::string&, const io::Location&) override { return true; }
    bool parent(const std::string&, const std::string&, bool, const io::Location&) override {
        return true;
    }
    bool attribute(const std::string&, const io::AttrDecl&, const io::Location&) override {
        return true;
    }
    bool value(const std::string&, const std::string&, const io::SceneValue&,
               const io::Location&) override {
        return true;
    }
    bool connection(const std::string&, const std::string&, const io::Location&) override {
        return true;
    }
    bool shading(const std::string&, const std::string&, const io::Location&) override {
        return true;
    }
};

/// Statements kept in memory, to be built again and again without a file.
class Recorder : public NullSink {
  public:
    // Holds copies of the strings, so the record doesn't depend on the references passed in during
    // the capture.
    struct Node {
        std::string type, name;
    };
    struct Value {
        std::string node, plug;
        io::SceneValue value;
    };
    bool node(const std::string& type, const std::string& name, const io::Location&) override {
        nodes.push_back({type, name});
        return true;
    }
    // The flag isn't kept; replay() passes false for every parent.
    bool parent(const std::string& child, const std::string& parent, bool,
                const io::Location&) override {
        parents.emplace_back(child, parent);
        return true;
    }
    bool attribute(const std::string& node, const io::AttrDecl& decl,
                   const io::Location&) override {
        attributes.emplace_back(node, decl);
        return true;
    }
    bool value(const std::string& node, const std::string& plug, const io::SceneValue& v,
               const io::Location&) override {
        values.push_back({node, plug, v});
        return true;
    }
    bool connection(const std::string& s, const std::string& d, const io::Location&) override {
        connections.emplace_back(s, d);
        return true;
    }
    // Sends the statements grouped by kind, each kind in the order it was recorded. Nodes come
    // first because all the others name them, and attributes come before values because a value
    // may belong to an added attribute: holder3 must exist and have its weight before 0.75 can be
    // set on it. The sink's answers are not looked at.
    void replay(io::SceneSink& sink) const {
        // One default location serves every statement, as none comes from a file.
        const io::Location at;
        for (const Node& n : nodes) sink.node(n.type, n.name, at);
        for (const auto& p : parents) sink.parent(p.first, p.second, false, at);
        for (const auto& a : attributes) sink.attribute(a.first, a.second, at);
        for (const Value& v : values) sink.value(v.node, v.plug, v.value, at);
        for (const auto& c : connections) sink.connection(c.first, c.second, at);
    }
    // One list per kind of statement, filled in order of arrival, which replay() relies on.
    std::vector<Node> nodes;
    std::vector<std::pair<std::string, std::string>> parents;
    std::vector<std::pair<std::string, io::AttrDecl>> attributes;
    std::vector<Value> values;
    std::vector<std::pair<std::string, std::string>> connections;
};

/// A scene of about `n` nodes: groups of four, a transform with a mesh shape
/// (a cube), a transform with a dynamic attribute, and two uv placements
/// connected to each other, every value set away from its default.
void buildScene(int n) {
    HostState& h = hostState();
    h.clearScene();
    // Undo is suspended while the script runs, so building a large scene doesn't pile up undo
    // records. It is resumed before the result is checked, so a script that reports an error
    // leaves it resumed too.
    h.undo.suspend();
    std::string script;
    // The loop runs n / 4 times, 250 for n = 1000. The size is approximate, which is why
    // counters() divides by the node count of the graph itself.
    script += "for ($i = 0; $i < " + std::to_string(n / 4) + "; $i++) {";
    script += "  string $c[] = `polyCube -n (\"box\" + $i)`;";
    // The first name polyCube returns is used here, and the later lines likewise use returned
    // names instead of putting them together again.
    script += "  setAttr ($c[0] + \".translate\") $i 1.5 -2;";
    script += "  string $t = `createNode transform -n (\"holder\" + $i)`;";
    script += "  addAttr -ln weight -at double $t; setAttr ($t + \".weight\") (0.25 * $i);";
    script += "  string $a = `createNode place2dTexture -n (\"uvA\" + $i)`;";
    script += "  string $b = `createNode place2dTexture -n (\"uvB\" + $i)`;";
    script += "  setAttr ($a + \".repeatUV\") 2 3;";
    script += "  connectAttr ($a + \".outUV\") ($b + \".uvCoord\");";
    script += "}";
    lang::ExecResult r = h.interpreter.execute(script, "scene_file_bench");
    h.undo.resume();
    // A failure is only printed; the benchmarks then run on whatever was built.
    if (!r.ok) std::fprintf(stderr, "building the scene failed: %s\n", r.error.c_str());
}

// The names are fixed, so saving, opening and the clean-up in main all arrive at the same path.
std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// The size the host's scene was last built for; -1 matches no registered size, so the first call
// builds.
int g_builtFor = -1;
// Reusing the scene is possible because the benchmarks only read the host's graph: the open rows
// build into a Graph of their own. Anything that changed the host's scene in between would have to
// reset g_builtFor.
void ensureScene(int n) {
    if (g_builtFor == n) return;
    buildScene(n);
    g_builtFor = n;
}

void counters(benchmark::State& state, size_t bytes) {
    // Counted in the host's graph for the open rows too, since their own graphs are gone by now
    // and were built from this one.
    const double nodes = static_cast<double>(hostState().graph.nodes().size());
    state.counters["nodes"] = nodes;
    state.counters["ns/node"] = benchmark::Counter(
        nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Zero bytes means the row used no file, and the column is left out.
    if (bytes) state.counters["bytes/node"] = static_cast<double>(bytes) / nodes;
}

// Each iteration writes to the same path, and the file's size is read once after the loop.
void saveFile(benchmark::State& state, int n, io::SceneForm form) {
    ensureScene(n);
    HostState& h = hostState();
    const std::string path = tempPath(form == io::SceneForm::Text ? "bench.zs" : "bench.zb");
    for (auto _ : state) {
        ZStatus s = io::saveScene(path, form, h.graph, h.shading, h.registry);
        if (!s) state.SkipWithError(s.errorString().asChar());
    }
    counters(state, std::filesystem::file_size(path));
}

// The form is unused, since the walk is the same for both. It is in the signature so that this row
// can be registered with the same arguments as saveFile.
void saveWalk(benchmark::State& state, int n, io::SceneForm) {
    ensureScene(n);
    HostState& h = hostState();
    for (auto _ : state) {
        NullSink sink;
        io::captureScene(h.graph, h.shading, h.registry, sink);
    }
    counters(state, 0);
}

void openFile(benchmark::State& state, int n, io::SceneForm form) {
    ensureScene(n);
    HostState& h = hostState();
    const std::string path = tempPath(form == io::SceneForm::Text ? "bench.zs" : "bench.zb");
    // The file is written here, outside the timing, so this row doesn't depend on a save row
    // having run before it, for instance under a benchmark filter.
    io::saveScene(path, form, h.graph, h.shading, h.registry);
    for (auto _ : state) {
        Graph scene;
        // The host's hooks are copied before anything is read, so that creating and removing nodes
        // in this graph calls the same code as in the host's.
        scene.onCreate = h.graph.onCreate;
        scene.onRemove = h.graph.onRemove;
        ShadingAssignments shading;
        std::vector<std::string> warnings;
        ZStatus s = io::readScene(path, scene, shading, h.registry, &h.loader, warnings);
        if (!s) state.SkipWithError(s.errorString().asChar());
        // Taking the nodes down is no part of opening, so it happens with the clock stopped. What
        // is destroyed at the end of the iteration is then an empty graph. openBuild does the
        // same, which keeps the two comparable.
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
    counters(state, std::filesystem::file_size(path));
}

void openBuild(benchmark::State& state, int n, io::SceneForm) {
    ensureScene(n);
    HostState& h = hostState();
    Recorder recorded;
    // The scene is captured once before the loop, so the walk isn't counted as building.
    io::captureScene(h.graph, h.shading, h.registry, recorded);
    for (auto _ : state) {
        Graph scene;
        scene.onCreate = h.graph.onCreate;
        scene.onRemove = h.graph.onRemove;
        ShadingAssignments shading;
        // The builder works on this iteration's scene and shading, so it is declared after them
        // and destroyed before them.
        io::SceneBuilder builder(scene, shading, h.registry, &h.loader);
        recorded.replay(builder);
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
    counters(state, 0);
}

// Gives 3 sizes x 2 forms x 4 rows = 24 benchmarks. The size is the outer loop, so that the eight
// rows of one size follow each other and share the scene ensureScene() built.
void registerAll() {
    for (int n : {1000, 10000, 100000}) {
        for (io::SceneForm form : {io::SceneForm::Text, io::SceneForm::Binary}) {
            const std::string label = std::string(form == io::SceneForm::Text ? "text" : "binary") +
                                      " " + std::to_string(n) + " nodes";
            // The rows pair up by name, as in "save text 1000 nodes/file" and "save text 1000
            // nodes/scene". The scene rows do the same work for either form and are registered
            // twice so that each file row has its partner.
            benchmark::RegisterBenchmark(("save " + label + "/file").c_str(), saveFile, n, form);
            benchmark::RegisterBenchmark(("save " + label + "/scene").c_str(), saveWalk, n, form);
            benchmark::RegisterBenchmark(("open " + label + "/file").c_str(), openFile, n, form);
            benchmark::RegisterBenchmark(("open " + label + "/scene").c_str(), openBuild, n, form);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    zbench::RatioReporter reporter(
        "file", "scene", "with the file / without it (save: walking the scene; open: building it)");
    // The status is kept so that the files can be removed after the last benchmark. Removing a
    // file that a filtered run never wrote just returns false.
    const int status = zbench::runWithRatios(argc, argv, &reporter);
    std::filesystem::remove(tempPath("bench.zs"));
    std::filesystem::remove(tempPath("bench.zb"));
    return status;
}
