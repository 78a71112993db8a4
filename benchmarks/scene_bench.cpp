// The DAG scan ("scanDag") over scenes of 10^3, 10^4 and 10^5 nodes, its
// report written to a file: the time per node (constant when the scan grows
// linearly), depth and breadth first, against writing the same report's lines
// (each flushed, as the scan does) with nothing computed.
#include "support/RatioReporter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "dag/Dag.h"
#include "dag/Shapes.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string& reportPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "zinnor-scene-bench-scan.txt").string();
    return path;
}

/// A scene of about `nodes` DAG nodes: groups of 50 transforms, each with a
/// shape (mostly locators, one in ten a camera, one in ten a point light).
size_t buildScene(size_t nodes) {
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        zbench::run("loadPlugin \"" ZINNOR_PLUGIN_DIR "/sceneWalkCommand.so\";");
    }
    zinnor::HostState& h = zinnor::hostState();
    h.clearScene();
    const size_t perGroup = 50;
    const size_t units = nodes / (2 * perGroup + 1) * perGroup;
    zinnor::NodeImpl* group = nullptr;
    for (size_t i = 0; i < units; ++i) {
        if (i % perGroup == 0) {
            zinnor::Ref<zinnor::NodeImpl> g;
            h.graph.create(h.registry.nodeType("transform"), "group" + std::to_string(i), g);
            group = g.get();
        }
        const char* type = i % 10 == 0 ? "camera" : (i % 10 == 5 ? "pointLight" : "locator");
        zinnor::NodeImpl* t = nullptr;
        zinnor::NodeImpl* s = nullptr;
        zinnor::dag::createShape(h.registry, h.graph, type, "t" + std::to_string(i), "t", t, s);
        zinnor::dag::setParent(t, group);
    }
    return h.graph.nodes().size();
}

/// Standard output goes to the report file while alive, emptied each time.
class ToFile {
  public:
    ToFile() {
        std::fflush(stdout);
        m_saved = ::dup(1);
        m_fd = ::open(reportPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(m_fd, 1);
    }
    ~ToFile() {
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        ::close(m_fd);
    }
    void rewind() {
        std::fflush(stdout);
        if (::ftruncate(1, 0) != 0 || ::lseek(1, 0, SEEK_SET) != 0) std::abort();
    }

  private:
    int m_saved = -1, m_fd = -1;
};

void perNode(benchmark::State& state, size_t nodes) {
    state.counters["ns/node"] = benchmark::Counter(
        static_cast<double>(nodes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void scan(benchmark::State& state, size_t size, const char* flags) {
    const size_t nodes = buildScene(size);
    const std::string text = std::string("scanDag ") + flags + ";";
    ToFile file;
    for (auto _ : state) {
        file.rewind();
        zbench::run(text);
    }
    perNode(state, nodes);
}

/// The same report's lines written and flushed one by one.
void writeReport(benchmark::State& state, size_t size, const char* flags) {
    const size_t nodes = buildScene(size);
    {
        ToFile file;
        zbench::run(std::string("scanDag ") + flags + ";");
    }
    std::vector<std::string> lines;
    std::ifstream in(reportPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ToFile file;
    for (auto _ : state) {
        file.rewind();
        for (const std::string& line : lines) std::cout << line << std::endl;
    }
    perNode(state, nodes);
}

void registerAll() {
    for (size_t n : {size_t(1000), size_t(10000), size_t(100000)})
        for (const char* flags : {"-d", "-b"}) {
            const std::string label =
                "scanDag " + std::string(flags) + " " + std::to_string(n) + " nodes";
            benchmark::RegisterBenchmark((label + "/scan").c_str(), scan, n, flags);
            benchmark::RegisterBenchmark((label + "/write").c_str(), writeReport, n, flags);
        }
}

}  // namespace

int main(int argc, char** argv) {
    zinnor::Host::instance().runStartupScripts();
    registerAll();
    zbench::RatioReporter reporter("scan", "write", "scan / writing its report alone");
    return zbench::runWithRatios(argc, argv, &reporter);
}
