/*
 * Reads fuzz bytes as a scene and, if that succeeds, checks for both the text and the binary form
 * that writing, reading and writing again gives the same bytes. Two writings are compared, never a
 * writing with the input, so an input laid out unlike the writer's own output can still pass. The
 * graphs are local to a run, while the registry and the graph callbacks are the host's.
 */
#include "SceneRead.h"

#include "FuzzHost.h"

#include "HostState.h"
#include "base/Diagnostics.h"
#include "io/Capture.h"
#include "io/Forms.h"
#include "io/SceneFile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zfuzz {

namespace {

/// The scene in one form, as bytes.
std::string written(zinnor::Graph& graph, const zinnor::ShadingAssignments& shading, bool text) {
    char* buffer = nullptr;
    size_t length = 0;
    FILE* f = ::open_memstream(&buffer, &length);
    if (!f) broken("open_memstream failed");
    bool ok = false;
    std::string error;
    {
        // The writers and `out` live in this block so that they are gone before the stream under
        // them is closed.
        zinnor::io::Output out(f);
        std::unique_ptr<zinnor::io::TextWriter> textWriter;
        std::unique_ptr<zinnor::io::BinaryWriter> binaryWriter;
        zinnor::io::SceneSink* sink = nullptr;
        if (text)
            sink = (textWriter = std::make_unique<zinnor::io::TextWriter>(out)).get();
        else
            sink = (binaryWriter = std::make_unique<zinnor::io::BinaryWriter>(out)).get();
        ok = zinnor::io::captureScene(graph, shading, zinnor::hostState().registry, *sink);
        // Copied here because the sink is destroyed with its writer at the end of the block.
        error = sink->error;
        if (ok && textWriter) textWriter->finish();
        if (ok && binaryWriter) binaryWriter->finish();
        ok = ok && out.flush();
    }
    // The buffer and length are settled only once the stream is flushed or closed, and the caller
    // frees the buffer; hence close, copy, free.
    std::fclose(f);
    std::string bytes(buffer, length);
    std::free(buffer);
    if (!ok) broken("a scene that was read cannot be written: " + error);
    return bytes;
}

/// Reads `bytes` into a graph of its own; the warnings go.
bool read(const std::string& bytes, zinnor::Graph& graph, zinnor::ShadingAssignments& shading,
          std::string* error) {
    zinnor::HostState& h = zinnor::hostState();
    // Nodes made or removed here go through the same callbacks as those of the host's graph.
    graph.onCreate = h.graph.onCreate;
    graph.onRemove = h.graph.onRemove;
    std::vector<std::string> warnings;
    ZStatus s =
        zinnor::io::readSceneBytes("fuzz", bytes, graph, shading, h.registry, nullptr, warnings);
    if (!s && error) *error = s.errorString().str();
    return static_cast<bool>(s);
}

}  // namespace

void setUpSceneReading() {
    setUp();
    // Their data types give the files custom values to read.
    loadPlugins({"shortDataCommand", "doubleDataCommand", "recordDataCommand"});
}

void readScene(const uint8_t* data, size_t size, bool binary) {
    // An empty input counts as text: the binary target returns, and the text target reads an empty
    // string.
    if ((size > 0 && data[0] == zinnor::io::kBinaryMagic[0]) != binary) return;
    zinnor::diagnostics().clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zinnor::Graph graph;
    zinnor::ShadingAssignments shading;
    if (read(bytes, graph, shading, nullptr)) {
        for (bool text : {true, false}) {
            const std::string first = written(graph, shading, text);
            zinnor::Graph again;
            zinnor::ShadingAssignments againShading;
            std::string error;
            if (!read(first, again, againShading, &error))
                broken(std::string("a scene written as ") + (text ? "text" : "binary") +
                       " does not read back: " + error);
            if (written(again, againShading, text) != first)
                broken(std::string("a scene read back from ") + (text ? "text" : "binary") +
                       " writes differently");
            again.clear();
        }
    }
    // Runs after a refused read too, which may have left part of a scene behind.
    graph.clear();
}

}  // namespace zfuzz
