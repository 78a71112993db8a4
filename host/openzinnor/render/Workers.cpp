#include "render/Workers.h"

#include "base/Diagnostics.h"
#include "render/Renderer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace zinnor::render {

// --- the progress line ---------------------------------------------------------------

ProgressLine::ProgressLine(bool enabled)
    : m_enabled(enabled), m_start(std::chrono::steady_clock::now()), m_last(m_start) {}

void ProgressLine::update(int done, int total) {
    if (!m_enabled || total <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_start <= std::chrono::milliseconds(500) ||
        now - m_last <= std::chrono::milliseconds(200))
        return;
    std::fprintf(stderr, "\rrender: %3d%% (%d of %d tiles)", done * 100 / total, done, total);
    std::fflush(stderr);
    m_last = now;
    m_shown = true;
}

void ProgressLine::finish(int total) {
    if (!m_shown) return;
    std::fprintf(stderr, "\rrender: 100%% (%d of %d tiles)\n", total, total);
    std::fflush(stderr);
    m_shown = false;
}

namespace {

// --- what a worker hands back: its diagnostics ------------------------------------------
//
// At its end a worker writes what it added to the diagnostics (warnings,
// errors, displayed messages, counters) into a pipe, as records of a kind
// byte, a 32-bit length and the bytes; 'Z' ends the stream, 'F' carries the
// message of a render that failed inside the worker.

struct DiagnosticsMark {
    size_t warnings = 0, errors = 0, displayed = 0;
    std::map<std::string, uint64_t> counters;
};

DiagnosticsMark markDiagnostics() {
    const Diagnostics& d = diagnostics();
    return {d.warnings().size(), d.errors().size(), d.displayed().size(), d.counters()};
}

void putRecord(std::string& out, char kind, const std::string& text) {
    out += kind;
    const uint32_t n = static_cast<uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out += text;
}

std::string diagnosticsSince(const DiagnosticsMark& mark) {
    const Diagnostics& d = diagnostics();
    std::string out;
    for (size_t i = mark.warnings; i < d.warnings().size(); ++i)
        putRecord(out, 'W', d.warnings()[i]);
    for (size_t i = mark.errors; i < d.errors().size(); ++i) putRecord(out, 'E', d.errors()[i]);
    for (size_t i = mark.displayed; i < d.displayed().size(); ++i) {
        const DisplayedMessage& m = d.displayed()[i];
        putRecord(out, 'D', std::string(1, static_cast<char>(m.kind)) + m.text);
    }
    for (const auto& [name, value] : d.counters()) {
        auto it = mark.counters.find(name);
        const uint64_t before = it == mark.counters.end() ? 0 : it->second;
        if (value == before) continue;
        const uint64_t delta = value - before;
        putRecord(out, 'C',
                  std::string(reinterpret_cast<const char*>(&delta), sizeof delta) + name);
    }
    return out;
}

struct WorkerReport {
    bool complete = false;  ///< the end record arrived
    std::string failure;    ///< a render failure inside the worker
};

/// Adds a worker's records to this process's diagnostics (already echoed by the worker).
WorkerReport mergeDiagnostics(const std::string& data, bool apply) {
    WorkerReport report;
    Diagnostics& d = diagnostics();
    const bool echo = d.echo();
    d.setEcho(false);
    size_t at = 0;
    while (at < data.size()) {
        const char kind = data[at++];
        if (kind == 'Z') {
            report.complete = true;
            break;
        }
        uint32_t n = 0;
        if (at + sizeof n > data.size()) break;
        std::memcpy(&n, data.data() + at, sizeof n);
        at += sizeof n;
        if (at + n > data.size()) break;
        const std::string text = data.substr(at, n);
        at += n;
        if (kind == 'F') report.failure = text;
        if (!apply) continue;
        if (kind == 'W') d.warn(text);
        if (kind == 'E') d.error(text);
        if (kind == 'D' && !text.empty())
            d.recordDisplayed({static_cast<DisplayedMessage::Kind>(text[0]), text.substr(1)});
        if (kind == 'C' && text.size() >= sizeof(uint64_t)) {
            uint64_t delta;
            std::memcpy(&delta, text.data(), sizeof delta);
            d.count(text.substr(sizeof delta), delta);
        }
    }
    d.setEcho(echo);
    return report;
}

bool writeAll(int fd, const std::string& data) {
    size_t at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

void flushStreams() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

// --- the shared block ----------------------------------------------------------------

/// Tile counter and worker states, then the pixels, in one shared mapping.
class SharedBlock {
  public:
    SharedBlock(unsigned workers, size_t floats) : m_workers(workers) {
        m_header = sizeof(std::atomic<int>) + workers * sizeof(WorkerState);
        m_header = (m_header + 63) / 64 * 64;
        m_bytes = m_header + floats * sizeof(float);
        void* p =
            ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        m_base = static_cast<unsigned char*>(p);
        new (m_base) std::atomic<int>(0);
        for (unsigned i = 0; i < workers; ++i) new (&state(i)) WorkerState;
    }
    ~SharedBlock() {
        if (m_base) ::munmap(m_base, m_bytes);
    }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    bool ok() const { return m_base != nullptr; }
    std::atomic<int>& next() { return *reinterpret_cast<std::atomic<int>*>(m_base); }
    WorkerState& state(unsigned i) {
        return reinterpret_cast<WorkerState*>(m_base + sizeof(std::atomic<int>))[i];
    }
    float* pixels() { return reinterpret_cast<float*>(m_base + m_header); }

  private:
    unsigned m_workers;
    size_t m_header = 0, m_bytes = 0;
    unsigned char* m_base = nullptr;
};

// --- one worker --------------------------------------------------------------------------

[[noreturn]] void workerMain(TileWork& work, SharedBlock& block, unsigned index, int fd,
                             const DiagnosticsMark& mark) {
    WorkerState& state = block.state(index);
    state.inWorker = true;
    int code = 0;
    std::string out;
    try {
        ZStatus s = work.run(block.next(), block.pixels(), state, nullptr);
        out = diagnosticsSince(mark);
        if (!s) {
            putRecord(out, 'F', s.errorString().str());
            code = 3;
        }
    } catch (const std::exception& e) {
        putRecord(out, 'F', std::string("the render failed: ") + e.what());
        code = 3;
    } catch (...) {
        putRecord(out, 'F', "the render failed");
        code = 3;
    }
    out += 'Z';
    if (!writeAll(fd, out) && code == 0) code = 4;
    if (code == 0) state.finished.store(1);
    // What the plug-ins printed; nothing else of the host's runs here (no
    // exit handlers, no destructors of the host's copy).
    flushStreams();
    ::_exit(code);
}

std::string tileText(const TileWork& work, int tile) {
    if (tile < 0) return "between tiles";
    int x0, y0, x1, y1;
    work.tileRect(tile, x0, y0, x1, y1);
    return "while shading tile " + std::to_string(x0) + "," + std::to_string(y0) + "-" +
           std::to_string(x1) + "," + std::to_string(y1);
}

std::string signalText(int sig) {
    const char* name = ::strsignal(sig);
    return "signal " + std::to_string(sig) + (name ? std::string(", ") + name : std::string());
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string data;
    bool reaped = false;
};

/// Stops and reaps every worker still running, whatever happens to the parent.
class ChildGuard {
  public:
    explicit ChildGuard(std::vector<Child>& children) : m_children(children) {}
    ~ChildGuard() {
        for (Child& c : m_children) {
            if (!c.reaped && c.pid > 0) {
                ::kill(c.pid, SIGKILL);
                while (::waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
                }
                c.reaped = true;
            }
            if (c.fd >= 0) ::close(c.fd);
            c.fd = -1;
        }
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

  private:
    std::vector<Child>& m_children;
};

/// Reads what is available from a worker's pipe; false at its end.
bool drain(Child& c) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n > 0) {
            c.data.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

}  // namespace

ZStatus runInWorkers(TileWork& work, unsigned workers, float* pixels, size_t floats, bool progress,
                     RenderStats& stats) {
    SharedBlock block(workers, floats);
    if (!block.ok())
        return ZStatus(ZS::kFailure,
                       std::string("no shared memory for the image: ") + std::strerror(errno));
    const int tiles = work.tileCount();
    const DiagnosticsMark mark = markDiagnostics();
    // Whatever is buffered now would be written again by every worker.
    flushStreams();

    std::vector<Child> children;
    children.reserve(workers);
    ChildGuard guard(children);
    std::string failure;
    for (unsigned i = 0; i < workers; ++i) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            failure = std::string("a render worker could not be started: ") + std::strerror(errno);
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            for (Child& c : children) ::close(c.fd);
            workerMain(work, block, i, fds[1], mark);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            failure = std::string("a render worker could not be started: ") + std::strerror(errno);
            break;
        }
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        children.push_back(Child{pid, fds[0], {}, false});
    }
    if (!failure.empty())
        for (Child& c : children) ::kill(c.pid, SIGKILL);

    ProgressLine line(progress);
    auto fail = [&](const std::string& text) {
        if (!failure.empty()) return;
        failure = text;
        for (Child& c : children)
            if (!c.reaped) ::kill(c.pid, SIGKILL);
    };
    size_t running = children.size();
    while (running > 0) {
        std::vector<pollfd> fds;
        std::vector<Child*> owners;
        for (Child& c : children)
            if (c.fd >= 0) {
                fds.push_back(pollfd{c.fd, POLLIN, 0});
                owners.push_back(&c);
            }
        const int ready = ::poll(fds.data(), fds.size(), 100);
        if (ready < 0 && errno != EINTR) {
            fail(std::string("waiting for the render workers failed: ") + std::strerror(errno));
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            Child& c = *owners[k];
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (drain(c)) continue;
            // The pipe's end: the worker is exiting.
            ::close(c.fd);
            c.fd = -1;
        }
        for (size_t i = 0; i < children.size(); ++i) {
            Child& c = children[i];
            if (c.reaped) continue;
            int status = 0;
            const pid_t r = ::waitpid(c.pid, &status, c.fd < 0 ? 0 : WNOHANG);
            if (r == 0 || (r < 0 && errno == EINTR)) continue;
            c.reaped = true;
            --running;
            if (c.fd >= 0) {
                drain(c);
                ::close(c.fd);
                c.fd = -1;
            }
            WorkerState& state = block.state(static_cast<unsigned>(i));
            const std::string where = tileText(work, state.shading.load());
            const WorkerReport report = mergeDiagnostics(c.data, false);
            if (r < 0) {
                fail("a render worker was lost: " + std::string(std::strerror(errno)));
            } else if (WIFSIGNALED(status)) {
                if (failure.empty())
                    fail("a worker died (" + signalText(WTERMSIG(status)) + ") " + where);
            } else if (!report.failure.empty()) {
                fail(report.failure);
            } else if (WEXITSTATUS(status) != 0) {
                fail("a worker exited with status " + std::to_string(WEXITSTATUS(status)) + " " +
                     where);
            } else if (!report.complete || !state.finished.load()) {
                fail("a worker ended before its tiles were done (" + where + ")");
            }
        }
        int done = 0;
        for (unsigned i = 0; i < children.size(); ++i) done += block.state(i).tilesDone.load();
        line.update(done, tiles);
    }
    if (!failure.empty()) return ZStatus(ZS::kFailure, failure);
    line.finish(tiles);
    for (size_t i = 0; i < children.size(); ++i) {
        mergeDiagnostics(children[i].data, true);
        WorkerState& state = block.state(static_cast<unsigned>(i));
        stats.primaryRays += state.primaryRays.load();
        stats.shadingSamples += state.shadingSamples.load();
    }
    std::memcpy(pixels, block.pixels(), floats * sizeof(float));
    return ZS::kSuccess;
}

}  // namespace zinnor::render
