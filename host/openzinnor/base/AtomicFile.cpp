/*
 * Writes a target file by way of a temporary one in the same folder, so the final rename stays
 * within one file system. open creates the temporary file and its stream, the caller writes to
 * that stream, and commit flushes, syncs, closes and renames, in that order. A failure at any step
 * leaves m_committed false, and the destructor then unlinks the temporary file.
 */
#include "base/AtomicFile.h"

#include "base/Diagnostics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zinnor {

namespace {

std::string systemError(int code) {
    return std::strerror(code);
}

/// The process's file-creation mask, read without changing it.
mode_t currentUmask() {
    // umask() can report the mask only by replacing it, which other threads creating files could
    // notice, so the mask is taken from the text of /proc.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

}  // namespace

AtomicFile::AtomicFile(std::string target, std::string operation)
    : m_target(std::move(target)), m_operation(std::move(operation)) {}

AtomicFile::~AtomicFile() {
    // commit clears m_file once it has closed the stream, so the stream is not closed twice.
    if (m_file) std::fclose(m_file);
    if (!m_path.empty() && !m_committed) ::unlink(m_path.c_str());
}

bool AtomicFile::open(std::string& message) {
    const size_t slash = m_target.find_last_of('/');
    // "out/a.txt" gives folder "out", "/a.txt" gives "/", and a bare "a.txt" gives ".".
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : m_target.substr(0, slash));
    std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    if (base.size() > 200) base.resize(200);  // room for the suffix within a name's length limit
    std::string name = folder + "/." + base + ".XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, terminated copy of the name.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        message = "cannot create a file in folder '" + folder + "': " + systemError(errno);
        return false;
    }
    m_path = buffer.data();
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat existing;
    // mkstemp makes the file 0600 and fchmod ignores the mask, so the mask is applied by hand:
    // 0666 with 022 gives 0644.
    const mode_t mode = ::stat(m_target.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                 : (0666 & ~currentUmask());
    ::fchmod(fd, mode);
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        message = "cannot open a file in folder '" + folder + "': " + systemError(errno);
        ::close(fd);
        return false;
    }
    return true;
}

bool AtomicFile::commit(std::string& message) {
    if (!m_file) {
        message = "the file was not opened";
        return false;
    }
    if (std::fflush(m_file) != 0 || std::ferror(m_file)) {
        message = "writing failed: " + systemError(errno);
        return false;
    }
    // EINVAL and EROFS mean the target cannot be synced at all, which is not a lost write.
    if (::fsync(::fileno(m_file)) != 0 && errno != EINVAL && errno != EROFS) {
        message = "writing failed: " + systemError(errno);
        return false;
    }
    const int closed = std::fclose(m_file);
    // fclose ends the stream even when it fails, so the pointer is dropped before the result is
    // checked.
    m_file = nullptr;
    if (closed != 0) {
        message = "writing failed: " + systemError(errno);
        return false;
    }
    if (!m_operation.empty() && faults().shouldFail(m_operation)) {
        message = Faults::message(m_operation);
        return false;
    }
    if (std::rename(m_path.c_str(), m_target.c_str()) != 0) {
        message = "cannot replace the file: " + systemError(errno);
        return false;
    }
    m_committed = true;
    return true;
}

}  // namespace zinnor
