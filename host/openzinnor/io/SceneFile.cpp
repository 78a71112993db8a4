/*
 * Picks a form for a scene path, saves a scene in that form and reads either form back. Saving
 * runs capture, finish, flush and commit in that order, and a failure at one step returns before
 * the commit. Loading takes the whole file into memory and passes it to a parser chosen by the
 * first byte, so the extension plays no part in reading.
 */
#include "io/SceneFile.h"

#include "base/AtomicFile.h"
#include "io/Builder.h"
#include "io/Capture.h"
#include "io/Forms.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zinnor::io {

SceneForm formForPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // The dot must follow the last slash, so a dot in a folder name does not count: "my.zb/scene"
    // is text and "a/b.zb" is binary. Case matters, so "b.ZB" is text.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
        path.substr(dot) == ".zb")
        return SceneForm::Binary;
    return SceneForm::Text;
}

ZStatus saveScene(const std::string& path, SceneForm form, const Graph& graph,
                  const ShadingAssignments& shading, const Registry& registry) {
    const std::string prefix = "cannot save '" + path + "': ";
    AtomicFile file(path, "saveScene");
    std::string message;
    if (!file.open(message)) return ZStatus(ZS::kFailure, prefix + message);
    Output out(file.file());
    std::unique_ptr<SceneSink> writer;
    TextWriter* text = nullptr;
    BinaryWriter* binary = nullptr;
    if (form == SceneForm::Text)
        writer.reset(text = new TextWriter(out));
    else
        writer.reset(binary = new BinaryWriter(out));
    if (!captureScene(graph, shading, registry, *writer))
        return ZStatus(ZS::kFailure, prefix + writer->error);
    if (text) text->finish();
    if (binary) binary->finish();
    // Buffered output can fail as late as this, for example on a full disk, so the flush is
    // checked before the commit.
    if (!out.flush())
        return ZStatus(ZS::kFailure, prefix + "writing failed: " + std::strerror(errno));
    if (!file.commit(message)) return ZStatus(ZS::kFailure, prefix + message);
    return ZS::kSuccess;
}

ZStatus readSceneBytes(const std::string& name, const std::string& bytes, Graph& graph,
                       ShadingAssignments& shading, Registry& registry, Loader* loader,
                       std::vector<std::string>& warnings) {
    SceneBuilder builder(graph, shading, registry, loader);
    std::string error;
    // Empty input counts as text and is left to the text reader.
    const bool binary =
        bytes.size() >= 1 && static_cast<unsigned char>(bytes[0]) == kBinaryMagic[0];
    const bool ok = binary ? readBinaryScene(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             bytes.size(), builder, error)
                           : readTextScene(bytes.data(), bytes.size(), builder, error);
    if (!ok) return ZStatus(ZS::kFailure, "cannot open '" + name + "': " + error);
    // Replaces the caller's list, and only on success; a failed read leaves it alone.
    warnings = builder.warnings;
    return ZS::kSuccess;
}

ZStatus readScene(const std::string& path, Graph& graph, ShadingAssignments& shading,
                  Registry& registry, Loader* loader, std::vector<std::string>& warnings) {
    const std::string prefix = "cannot open '" + path + "': ";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ZStatus(ZS::kFailure, prefix + std::strerror(errno));
    struct stat st;
    // Asking the open handle rather than the path ties the check and the size to the file that is
    // then read.
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return ZStatus(ZS::kFailure, prefix + "not a regular file");
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // A file that shrank after fstat gives a short count without a read error.
    if (failed || got != bytes.size()) return ZStatus(ZS::kFailure, prefix + "reading failed");
    if (bytes.empty()) return ZStatus(ZS::kFailure, prefix + "the file is empty");
    return readSceneBytes(path, bytes, graph, shading, registry, loader, warnings);
}

}  // namespace zinnor::io
