#include "FuzzHost.h"

#include "HostState.h"
#include "base/Diagnostics.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// The host's internals are linked into the program, and the plug-ins it loads
// bring the host library too, whose copies of the same globals nothing uses
// (see host/CMakeLists.txt): not a violation of the one-definition rule.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook
extern "C" const char* __asan_default_options() {
    return "detect_odr_violation=0";
}

namespace zfuzz {

namespace {
std::string g_scratch;

void removeScratch() {
    std::error_code ignored;
    if (!g_scratch.empty()) std::filesystem::remove_all(g_scratch, ignored);
}
}  // namespace

void setUp() {
    if (!g_scratch.empty()) return;
    std::string dir = (std::filesystem::temp_directory_path() / "zinnor-fuzz-XXXXXX").string();
    if (!::mkdtemp(dir.data())) broken("cannot make a scratch folder");
    g_scratch = dir;
    std::atexit(removeScratch);
    if (::chdir(g_scratch.c_str()) != 0) broken("cannot enter the scratch folder");
    zinnor::HostState& h = zinnor::hostState();
    zinnor::diagnostics().setEcho(false);
    h.interpreter.setReportErrors(false);
    // What scripts print would only slow the fuzzer down.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
}

const std::string& scratch() {
    return g_scratch;
}

void emptyScratch() {
    DIR* d = ::opendir(g_scratch.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::error_code ignored;
        std::filesystem::remove_all(g_scratch + "/" + name, ignored);
    }
    ::closedir(d);
}

void loadPlugins(std::initializer_list<const char*> names) {
    zinnor::HostState& h = zinnor::hostState();
    for (const char* name : names) {
        std::string loaded;
        ZStatus s = h.loader.load(std::string(ZINNOR_FUZZ_PLUGIN_DIR) + "/" + name + ".so", loaded);
        if (!s) broken("cannot load " + std::string(name) + ": " + s.errorString().str());
    }
    // From now on nothing more is looked for outside the scratch folder.
    h.loader.searchPath = {g_scratch};
}

std::string writeScratch(const std::string& name, const unsigned char* data, size_t size) {
    std::string path = g_scratch + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) broken("cannot write " + path);
    if (size > 0 && std::fwrite(data, 1, size, f) != size) broken("cannot write " + path);
    std::fclose(f);
    return path;
}

void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace zfuzz
