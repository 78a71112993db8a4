/*
 * Brings plug-in libraries into the process and takes them out again, keeping a list of records
 * for those that are loaded. Loading runs from a name to a resolved path, a check of the ELF file,
 * dlopen, the symbol and version checks, and then the plug-in's own initialisation, with its
 * record already listed. Unloading asks the plug-in to deregister itself, and the registry's list
 * of what it still owns decides whether the library may close. Both directions end in one closing
 * routine, which destroys what depends on the plug-in's code before the library is unmapped.
 */
#include "plugin/Loader.h"

#include "base/Diagnostics.h"

#include <Foundation/ZApi.h>
#include <OpenZinnor/ZObject.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zinnor {

namespace {

// Both entry points of a plug-in share this signature. The addresses come untyped from dlsym, so
// nothing checks that the library's functions really match it.
typedef ZStatus (*EntryPoint)(ZObject);

// Follows symbolic links, so a link to a regular file counts, while a folder or a dangling link
// does not.
bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is kept.
// "/opt/p/foo.so" gives "foo"; a file called just ".so" keeps its name, because the size must
// exceed 3.
std::string baseName(const std::string& path) {
    std::string b = path.substr(path.find_last_of('/') + 1);
    if (b.size() > 3 && b.compare(b.size() - 3, 3, ".so") == 0) b.resize(b.size() - 3);
    return b;
}

#if defined(__x86_64__)
constexpr unsigned kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kHostMachine = EM_AARCH64;
#else
#error "the plug-in file check needs this machine's ELF code"
#endif

/// Whether the bytes [offset, offset + size) lie inside a file of `fileSize` bytes.
bool inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
    // Subtracts instead of adding, since offset + size from a damaged header could wrap round and
    // seem small. With offset 900, size 200 and a file of 1000 bytes, 900 <= 1000 holds but 200 <=
    // 100 does not, so the range is refused.
    return offset <= fileSize && size <= fileSize - offset;
}

// Reads exactly `size` bytes or fails. pread may deliver less than asked, so the loop goes on from
// where it stopped; a result of 0 means the file ended early and counts as failure.
bool readAt(int fd, void* into, size_t size, uint64_t offset) {
    char* p = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

/// Checks that a file is a shared library for this machine whose program
/// headers and loadable segments all lie inside the file. The dynamic loader
/// maps segments without comparing them with the file's size, and touching a
/// page past the end of a file kills the process (SIGBUS); a copy cut short
/// is refused here instead. Returns "" or why the file is not usable.
std::string checkSharedLibrary(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("it cannot be read: ") + std::strerror(errno);
    // Closes the descriptor on each return below. The returned text is built before this
    // destructor runs, so strerror still sees the errno of the call that failed.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::string("it cannot be read: ") + std::strerror(errno);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const std::string sizeText = " of the file's " + std::to_string(size);
    Elf64_Ehdr eh;
    // The size is tested first, so a file shorter than the ELF header is reported as not ELF
    // instead of as a read error.
    if (size < sizeof eh || !readAt(fd, &eh, sizeof eh, 0) ||
        std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
        return "it is not a shared library (not an ELF file)";
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_machine != kHostMachine)
        return "it is a library for another kind of machine";
    if (eh.e_type != ET_DYN) return "it is an ELF file but not a shared library";
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0)
        return "its program headers are damaged";
    // Widened to 64 bits before multiplying. Nine headers of 56 bytes take 504 bytes; starting at
    // offset 64 they end at byte 568, which the file must reach.
    const uint64_t tableSize = uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr);
    if (!inside(eh.e_phoff, tableSize, size))
        return "the file is cut short (its program headers end past byte " +
               std::to_string(eh.e_phoff + tableSize) + sizeText + ")";
    std::vector<Elf64_Phdr> headers(eh.e_phnum);
    if (!readAt(fd, headers.data(), tableSize, eh.e_phoff))
        return std::string("it cannot be read: ") + std::strerror(errno);
    for (const Elf64_Phdr& ph : headers) {
        if (ph.p_type != PT_LOAD && ph.p_type != PT_DYNAMIC) continue;
        // A segment may be larger in memory than in the file, the rest being filled with zeros,
        // but never the reverse. That is why the range check below uses p_filesz and not p_memsz.
        if (ph.p_type == PT_LOAD && ph.p_filesz > ph.p_memsz)
            return "its program headers are damaged";
        if (!inside(ph.p_offset, ph.p_filesz, size))
            return std::string("the file is cut short (a ") +
                   (ph.p_type == PT_LOAD ? "loadable segment" : "dynamic section") +
                   " ends at byte " + std::to_string(ph.p_offset + ph.p_filesz) + sizeText + ")";
    }
    return "";
}

// Resolves links so that one file has one path, which the duplicate check in load relies on. Falls
// back to the path as given when it cannot be resolved.
std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

}  // namespace

Loader::Loader(Registry& registry) : m_registry(registry) {}

Loader::~Loader() = default;

// Returns a resolved path, or "" with `error` set. Anything containing a slash is taken as a path
// and never looked up in the search path, so a plug-in in the current folder needs "./foo.so".
std::string Loader::locate(const std::string& nameOrPath, std::string& error) const {
    if (nameOrPath.empty()) {
        error = "no plug-in name given";
        return "";
    }
    if (nameOrPath.find('/') != std::string::npos) {
        if (isFile(nameOrPath)) return realPath(nameOrPath);
        error = "no plug-in file '" + nameOrPath + "'";
        return "";
    }
    // A bare name is a file name in the search path, with or without ".so".
    const bool hasExt =
        nameOrPath.size() > 3 && nameOrPath.compare(nameOrPath.size() - 3, 3, ".so") == 0;
    // The first folder that has the file wins, so the order of searchPath matters.
    for (const std::string& dir : searchPath) {
        std::string candidate = dir + "/" + nameOrPath + (hasExt ? "" : ".so");
        if (isFile(candidate)) return realPath(candidate);
    }
    std::string dirs;
    for (const std::string& d : searchPath) dirs += (dirs.empty() ? "" : ":") + d;
    error = "cannot find plug-in '" + nameOrPath + "' in the plug-in path (" +
            (dirs.empty() ? "empty" : dirs) + ")";
    return "";
}

// Matches the short name or the stored path, which is the resolved one; a path through a symbolic
// link does not match. The pointer is borrowed from the list, so a caller that may remove the
// plug-in must hold its own Ref.
PluginRecord* Loader::find(const std::string& name) const {
    for (auto& p : m_plugins)
        if (p->name == name || p->path == name) return p.get();
    return nullptr;
}

// Shared end of a failed load, a normal unload and a forced one. The record stays in m_plugins;
// the caller removes it.
void Loader::close(PluginRecord* plugin) {
    // The order matters: first the objects made by the plug-in's code go, then the retired node
    // types those instances may still refer to, and only then the library. Closing it earlier
    // would leave destructors and creators pointing at unmapped code.
    if (releaseCode) releaseCode(plugin);
    plugin->retired.clear();
    if (plugin->handle) {
        const std::string path = plugin->path;
        ::dlclose(plugin->handle);
        plugin->handle = nullptr;
        // The library must really go, so that its statics are rebuilt on the next load.
        void* still = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD maps nothing and returns a handle only if the library is still resident.
        // That handle adds a reference of its own, so it is given back at once.
        if (still) {
            ::dlclose(still);
            diagnostics().warn("plug-in library '" + path + "' is still mapped after unloading");
        }
    }
    plugin->loaded = false;
    plugin->initialized = false;
}

// Writes `name` only on success. Until the record is made, a refusal just closes the handle; after
// that, the registrations and the record have to be undone as well.
ZStatus Loader::load(const std::string& nameOrPath, std::string& name) {
    if (faults().shouldFail("loadPlugin"))
        return ZStatus(ZS::kFailure, Faults::message("loadPlugin"));
    std::string error;
    const std::string path = locate(nameOrPath, error);
    if (path.empty()) return ZStatus(ZS::kFailure, error);
    // Taken from the resolved path, so a link a.so pointing to b.so loads as plug-in "b".
    const std::string pluginName = baseName(path);
    // Names must be unique as well as paths: a second foo.so from another folder is refused, since
    // find and unload go by name.
    for (auto& p : m_plugins)
        if (p->path == path || p->name == pluginName)
            return ZStatus(ZS::kFailure,
                           "plug-in '" + pluginName + "' is already loaded (from " + p->path + ")");

    if (const std::string why = checkSharedLibrary(path); !why.empty())
        return ZStatus(ZS::kFailure, "'" + path + "' is not a usable plug-in: " + why);
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call.
    // RTLD_LOCAL keeps one plug-in's symbols from satisfying those of libraries loaded after it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return ZStatus(ZS::kFailure,
                       "cannot load '" + path + "': " + (why ? why : "unknown error"));
    }
    auto refuse = [&](const std::string& why) {
        ::dlclose(handle);
        return ZStatus(ZS::kFailure, "'" + path + "' is not a usable plug-in: " + why);
    };
    auto init = reinterpret_cast<EntryPoint>(::dlsym(handle, "initializePlugin"));
    auto uninit = reinterpret_cast<EntryPoint>(::dlsym(handle, "uninitializePlugin"));
    auto* version = static_cast<const char*>(::dlsym(handle, "ZApiVersion"));
    if (!init) return refuse("it has no initializePlugin");
    if (!uninit) return refuse("it has no uninitializePlugin");
    if (!version) return refuse("it has no ZApiVersion");
    // The symbol is the text itself, not a pointer to it. The scan stops after 32 bytes, so a text
    // of at most 31 characters passes and a missing terminator cannot make it run on.
    const size_t vlen = ::strnlen(version, 32);
    if (vlen == 32) return refuse("its ZApiVersion is not a text");
    if (std::string(version, vlen) != Z_API_VERSION_TEXT)
        return refuse("it was built for API version '" + std::string(version, vlen) +
                      "', this host provides " + Z_API_VERSION_TEXT);

    Ref<PluginRecord> record(new PluginRecord);
    record->name = pluginName;
    record->path = path;
    record->handle = handle;
    record->loaded = true;
    // Listed before initializePlugin runs, so the plug-in can already be found while it registers
    // its types.
    m_plugins.push_back(record);

    ZStatus status;
    // An exception is turned into a failed status here, so it takes the same clean-up path and
    // does not leave the host with a half-loaded plug-in.
    try {
        status = init(handleOf(record.get()));
    } catch (...) {
        status = ZStatus(ZS::kFailure, "initializePlugin threw an exception");
    }
    if (!status) {
        // Nothing of a plug-in that failed to initialise stays behind.
        std::vector<std::string> removed = m_registry.removeAllOwnedBy(record.get());
        for (const std::string& r : removed)
            diagnostics().warn("removing " + r + " left by the failed initialisation of '" +
                               pluginName + "'");
        // Comes after removeAllOwnedBy, which moved the node types into the record's retired list;
        // close destroys them while the library is still mapped.
        close(record.get());
        m_plugins.erase(std::remove(m_plugins.begin(), m_plugins.end(), record), m_plugins.end());
        return ZStatus(ZS::kFailure, "initializePlugin of '" + pluginName +
                                         "' failed: " + status.errorString().str());
    }
    record->initialized = true;
    name = pluginName;
    return ZS::kSuccess;
}

ZStatus Loader::unload(const std::string& name) {
    if (faults().shouldFail("unloadPlugin"))
        return ZStatus(ZS::kFailure, Faults::message("unloadPlugin"));
    PluginRecord* plugin = find(name);
    if (!plugin) return ZStatus(ZS::kFailure, "plug-in '" + name + "' is not loaded");
    // Keeps the record alive after the list drops its reference, because `plugin` is used until
    // the end of this method.
    Ref<PluginRecord> keep(plugin);
    auto uninit = reinterpret_cast<EntryPoint>(::dlsym(plugin->handle, "uninitializePlugin"));
    ZStatus status;
    try {
        status = uninit(handleOf(plugin));
    } catch (...) {
        status = ZStatus(ZS::kFailure, "uninitializePlugin threw an exception");
    }
    // What is still registered decides, not the returned status. With leftovers the library must
    // stay, since the registry holds pointers to its creators; with none, even a failed
    // uninitializePlugin leads to a close and just a warning.
    std::vector<std::string> left = m_registry.ownedBy(plugin);
    if (!left.empty()) {
        std::string list;
        for (const std::string& l : left) list += (list.empty() ? "" : ", ") + l;
        return ZStatus(ZS::kFailure, "plug-in '" + plugin->name + "' still has registrations (" +
                                         list + "); the library stays loaded");
    }
    if (!status)
        diagnostics().warn("uninitializePlugin of '" + plugin->name + "' failed (" +
                           status.errorString().str() +
                           "); nothing of it is registered, so it is unloaded");
    close(plugin);
    m_plugins.erase(std::remove_if(m_plugins.begin(), m_plugins.end(),
                                   [&](auto& p) { return p.get() == plugin; }),
                    m_plugins.end());
    return ZS::kSuccess;
}

void Loader::unloadAll() {
    // Each pass removes one record, through unload or by the forced path below, so the loop ends.
    // The Ref keeps the record usable after unload has erased it.
    while (!m_plugins.empty()) {
        Ref<PluginRecord> p = m_plugins.back();
        ZStatus s = unload(p->name);
        if (!s) {
            // At exit a plug-in that keeps registrations is removed by force.
            m_registry.removeAllOwnedBy(p.get());
            close(p.get());
            m_plugins.pop_back();
        }
    }
}

}  // namespace zinnor
