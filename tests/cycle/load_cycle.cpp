// Loads every deliverable the build made, exercises what each registers (a
// node of each type, every output pulled; each command run once; a value of
// each data type written), and unloads it, CYCLES times in one process. Then
// checks that the process holds as many file descriptors and mapped files as
// before the first load and, unless an allocator that keeps freed memory aside
// runs it (AddressSanitizer, valgrind), as many mappings and about as much heap
// as after the first cycle (when the allocator's first-use set-up is done).
// Leaks and memory errors are left to AddressSanitizer's leak check (the
// sanitizer build) and to valgrind (scripts/valgrind-cycle.sh).
//
//   load_cycle [CYCLES]      (default 100)
#include "support/HostFixture.h"

#include "Host.h"
#include "HostState.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"
#include "plugin/DataValues.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// The deliverables switched on in the suite's table.
std::vector<std::string> builtDeliverables() {
    std::ifstream table(std::string(ZINNOR_SOURCE_DIR) + "/deliverables.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string name, source, helpers, gl, built;
        if (!(fields >> name >> source >> helpers >> gl >> built) || name[0] == '#') continue;
        if (built == "on") names.push_back(name);
    }
    return names;
}

size_t openDescriptors() {
    size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
        --n;  // the one opendir holds
    }
    return n;
}

/// The mapped files (libraries among them), by name, and the number of mappings.
std::multiset<std::string> mappedFiles(size_t& mappings) {
    std::ifstream maps("/proc/self/maps");
    std::multiset<std::string> files;
    mappings = 0;
    for (std::string line; std::getline(maps, line);) {
        ++mappings;
        const size_t slash = line.find('/');
        if (slash != std::string::npos) files.insert(line.substr(slash));
    }
    return files;
}

/// Whether an allocator that keeps freed memory aside (to catch late uses)
/// runs the process: AddressSanitizer's, or valgrind's. Its mappings grow.
bool checkingAllocator(const std::multiset<std::string>& files) {
#if defined(__SANITIZE_ADDRESS__)
    (void)files;
    return true;
#else
    for (const std::string& f : files)
        if (f.find("vgpreload") != std::string::npos) return true;
    return false;
#endif
}

struct Counts {
    size_t nodeTypes = 0, nodes = 0, pulls = 0, commands = 0, dataValues = 0;
};

/// What each loaded plug-in registered, made and run once.
void exercise(zinnor::HostState& h, zinnor::PluginRecord* plugin, Counts& counts) {
    for (const auto& type : h.registry.nodeTypes()) {
        if (type->owner.plugin != plugin) continue;
        ++counts.nodeTypes;
        zinnor::Ref<zinnor::NodeImpl> node;
        if (!h.graph.create(type.get(), "", node)) continue;
        ++counts.nodes;
        for (const auto& a : type->attributes) {
            if (a->parent || a->isArray()) continue;
            node->evaluate(a.get(), -1);
            ++counts.pulls;
        }
    }
    for (const std::string& name : h.registry.ownedBy(plugin)) {
        // "command 'scanDag'": each runs once, on a selected transform.
        const std::string prefix = "command '";
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string command = name.substr(prefix.size(), name.size() - prefix.size() - 1);
        h.interpreter.execute("catch(`" + command + "`);", "cycle");
        ++counts.commands;
    }
    for (const zinnor::DataTypeEntry& t : h.registry.dataTypes()) {
        if (t.owner.plugin != plugin) continue;
        std::string error, text;
        zinnor::Ref<zinnor::PluginData> v = zinnor::newPluginValue(t, error);
        if (v) zinnor::writeValueText(*v, text, error);
        ++counts.dataValues;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 100;
    if (cycles < 1) {
        std::fprintf(stderr, "usage: load_cycle [CYCLES]\n");
        return 2;
    }
    const std::vector<std::string> names = builtDeliverables();
    zinnor::HostState& h = zinnor::hostState();
    zinnor::diagnostics().setEcho(false);
    h.interpreter.setReportErrors(false);
    // What the deliverables print goes nowhere.
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    auto quiet = [&](bool on) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(on ? null : savedOut, STDOUT_FILENO);
        ::dup2(on ? null : savedErr, STDERR_FILENO);
    };
    size_t mapsAtStart = 0;
    const std::multiset<std::string> filesAtStart = mappedFiles(mapsAtStart);
    const size_t fdsAtStart = openDescriptors();

    size_t fdsBefore = 0, mapsBefore = 0, heapBefore = 0;
    Counts counts;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        quiet(true);
        h.newScene();
        h.interpreter.execute("createNode transform -n picked; select picked;", "cycle");
        std::vector<zinnor::PluginRecord*> loaded;
        for (const std::string& name : names) {
            std::string as;
            ZStatus s = h.loader.load(ztest::pluginPath(name), as);
            if (!s) {
                quiet(false);
                std::fprintf(stderr, "load_cycle: cycle %d: %s\n", cycle + 1,
                             s.errorString().asChar());
                return 1;
            }
            loaded.push_back(h.loader.find(as));
        }
        if (cycle > 0) counts = Counts();  // what one cycle does
        for (zinnor::PluginRecord* p : loaded) exercise(h, p, counts);
        h.newScene();  // the nodes go, and the undo queue with them
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            ZStatus s = h.loader.unload(*it);
            if (!s) {
                quiet(false);
                std::fprintf(stderr, "load_cycle: cycle %d: %s\n", cycle + 1,
                             s.errorString().asChar());
                return 1;
            }
        }
        // The host's logs of what happened (commands run, registrations made,
        // diagnostics) grow with every cycle by design; they are not what is
        // measured here.
        h.dispatcher.clearHistory();
        h.registry.clearEvents();
        h.undo.clearJournal();
        zinnor::diagnostics().clear();
        quiet(false);
        if (!h.loader.plugins().empty()) {
            std::fprintf(stderr, "load_cycle: plug-ins still loaded after cycle %d\n", cycle + 1);
            return 1;
        }
        if (cycle == 0) {
            fdsBefore = openDescriptors();
            mappedFiles(mapsBefore);
            heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
        }
    }
    size_t mapsAfter = 0;
    const std::multiset<std::string> filesAfter = mappedFiles(mapsAfter);
    const size_t fdsAfter = openDescriptors();
    const size_t heapAfter = mallinfo2().uordblks + mallinfo2().hblkhd;
    std::printf(
        "%d cycles of %zu deliverables, each: %zu node types, %zu nodes with %zu outputs "
        "pulled, %zu command runs, %zu data values\n"
        "before the first load: %zu file descriptors, %zu mappings\n"
        "after cycle 1 / after cycle %d: %zu / %zu file descriptors, %zu / %zu mappings, "
        "%zu / %zu bytes of heap in use\n",
        cycles, names.size(), counts.nodeTypes, counts.nodes, counts.pulls, counts.commands,
        counts.dataValues, fdsAtStart, mapsAtStart, cycles, fdsBefore, fdsAfter, mapsBefore,
        mapsAfter, heapBefore, heapAfter);
    int status = 0;
    // Descriptors and mapped files as before the first load; the number of
    // mappings (anonymous ones included, which the allocator makes on first
    // use) as after the first cycle.
    if (fdsAfter != fdsAtStart || fdsAfter != fdsBefore) {
        std::fprintf(stderr, "load_cycle: file descriptors went from %zu to %zu\n", fdsAtStart,
                     fdsAfter);
        status = 1;
    }
    const bool anonymousToo = !checkingAllocator(filesAfter);
    if (filesAfter != filesAtStart || (anonymousToo && mapsAfter != mapsBefore)) {
        std::fprintf(stderr, "load_cycle: the mappings changed (%zu to %zu):\n", mapsBefore,
                     mapsAfter);
        for (const std::string& f : filesAfter)
            if (filesAfter.count(f) > filesAtStart.count(f))
                std::fprintf(stderr, "  + %s\n", f.c_str());
        for (const std::string& f : filesAtStart)
            if (filesAtStart.count(f) > filesAfter.count(f))
                std::fprintf(stderr, "  - %s\n", f.c_str());
        status = 1;
    }
    // Heap use may move by what the allocator keeps; not by a cycle's worth.
    if (anonymousToo && heapAfter > heapBefore + size_t(256) * 1024) {
        std::fprintf(stderr, "load_cycle: the heap in use grew by %zu bytes\n",
                     heapAfter - heapBefore);
        status = 1;
    }
    zinnor::Host::instance().shutdown();
    return status;
}
