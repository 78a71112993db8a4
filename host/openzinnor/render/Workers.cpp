#include "render/Workers.h"

#include "base/Diagnostics.h"
#include "base/Interrupt.h"
#include "render/Renderer.h"

#include "render/Parallel.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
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

void ProgressLine::abandon() {
    if (!m_shown) return;
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    m_shown = false;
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

/// Tile counter, worker states and pixels in one shared mapping; each on its
/// own cache lines.
class SharedBlock {
  public:
    SharedBlock(unsigned workers, size_t floats) {
        m_states = kLine;
        m_pixels = m_states + (workers * sizeof(WorkerState) + kLine - 1) / kLine * kLine;
        m_bytes = m_pixels + floats * sizeof(float);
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
    WorkerState& state(unsigned i) { return reinterpret_cast<WorkerState*>(m_base + m_states)[i]; }
    float* pixels() { return static_cast<float*>(static_cast<void*>(m_base + m_pixels)); }

  private:
    static constexpr size_t kLine = 64;
    size_t m_states = 0, m_pixels = 0, m_bytes = 0;
    unsigned char* m_base = nullptr;
};

/// Maps the pages of `floats` floats for reading in one go rather than a fault
/// per page (a hint: nothing happens where the system cannot).
void populate(const float* p, size_t floats) {
#ifdef MADV_POPULATE_READ
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(p) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(p + floats);
    // A page-aligned address for the system call.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
#else
    (void)p;
    (void)floats;
#endif
}

// --- one worker --------------------------------------------------------------------------

[[noreturn]] void workerMain(TileWork& work, SharedBlock& block, unsigned index, int fd,
                             const DiagnosticsMark& mark) {
    WorkerState& state = block.state(index);
    state.inWorker = true;
    int code = 0;
    std::string out;
    try {
        ZStatus s = work.run(block.next(), PixelTarget{block.pixels(), true}, state, nullptr);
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

// --- starting the workers ------------------------------------------------------------
//
// A fork costs time in proportion to the memory of the process that forks, so
// N workers forked one after the other by the host would start in N steps.
// Instead they start as a binomial tree: the host is node 0, worker k is node
// k (1 to N), and node k starts nodes k + 2^j for every 2^j above k, so all N
// run after about log2(N + 1) steps. Workers start theirs as siblings (the
// host stays the parent of every worker: it alone reaps them), before they
// make any thread of their own.

/// Whether node m is node k or starts from it.
bool inSubtree(unsigned m, unsigned k) {
    if (k == 0) return true;
    const unsigned step = 1u << std::bit_width(k);
    return m >= k && (m - k) % step == 0;
}

/// The distance from node k to the first node it starts (then doubling).
unsigned firstStep(unsigned k) {
    return k == 0 ? 1 : std::bit_ceil(k + 1);
}

struct Start {
    TileWork& work;
    SharedBlock& block;
    const DiagnosticsMark& mark;
    unsigned workers;
    pid_t host;
    std::vector<int>& readFds;   ///< by node, 1 to N
    std::vector<int>& writeFds;  ///< by node; -1 once closed here
};

/// Makes a process that continues in `child` and returns its id (or -1): the
/// host forks; a worker makes a sibling.
pid_t spawn(bool fromHost) {
    if (fromHost) return ::fork();
    return static_cast<pid_t>(::syscall(SYS_clone, CLONE_PARENT | SIGCHLD, 0, 0, 0, 0));
}

void closeSubtree(Start& st, unsigned k, const std::string& failure) {
    for (unsigned m = 1; m <= st.workers; ++m) {
        if (!inSubtree(m, k) || st.writeFds[m] < 0) continue;
        if (!failure.empty()) {
            std::string record;
            putRecord(record, 'F', failure);
            writeAll(st.writeFds[m], record);
        }
        ::close(st.writeFds[m]);
        st.writeFds[m] = -1;
    }
}

[[noreturn]] void startWorker(Start& st, unsigned k);

/// Starts the nodes that node k starts.
void startChildren(Start& st, unsigned k) {
    for (unsigned step = firstStep(k); k + step <= st.workers; step *= 2) {
        const unsigned c = k + step;
        const pid_t pid = spawn(k == 0);
        if (pid == 0) startWorker(st, c);
        if (pid < 0) {
            closeSubtree(
                st, c,
                std::string("a render worker could not be started: ") + std::strerror(errno));
            continue;
        }
        st.block.state(c - 1).pid.store(pid);
        closeSubtree(st, c, "");  // its pipes are the new process's now
    }
}

void startWorker(Start& st, unsigned k) {
    // Gone with the host, whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != st.host) ::_exit(1);
    st.block.state(k - 1).pid.store(::getpid());
    for (unsigned m = 1; m <= st.workers; ++m) {
        if (st.readFds[m] >= 0) ::close(st.readFds[m]);
        st.readFds[m] = -1;
        if (!inSubtree(m, k) && st.writeFds[m] >= 0) {
            ::close(st.writeFds[m]);
            st.writeFds[m] = -1;
        }
    }
    startChildren(st, k);
    workerMain(st.work, st.block, k - 1, st.writeFds[k], st.mark);
}

struct Child {
    int fd = -1;
    std::string data;
    bool reaped = false;  ///< or never started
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

ZStatus runInWorkers(TileWork& work, unsigned workers, float* image, bool progress,
                     RenderStats& stats) {
    const size_t pixelFloats = static_cast<size_t>(work.tileCount()) * work.tileFloats();
    SharedBlock block(workers, pixelFloats);
    if (!block.ok())
        return ZStatus(ZS::kFailure,
                       std::string("no shared memory for the image: ") + std::strerror(errno));
    const int tiles = work.tileCount();
    const DiagnosticsMark mark = markDiagnostics();
    // No other thread may run (and hold a lock a worker then waits for) while
    // the host forks; whatever is buffered would be written again by every worker.
    stopBuildThreads();
    flushStreams();

    std::vector<int> readFds(workers + 1, -1), writeFds(workers + 1, -1);
    std::vector<Child> children(workers + 1);
    std::string failure;
    for (unsigned k = 1; k <= workers; ++k) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            failure = std::string("a render worker could not be started: ") + std::strerror(errno);
            break;
        }
        readFds[k] = fds[0];
        writeFds[k] = fds[1];
        children[k].fd = fds[0];
    }
    auto pidOf = [&](unsigned k) { return static_cast<pid_t>(block.state(k - 1).pid.load()); };
    // Stops and reaps every worker, whatever happens here.
    struct Guard {
        std::vector<Child>& children;
        std::vector<int>& writeFds;
        std::function<pid_t(unsigned)> pidOf;
        ~Guard() {
            for (int& fd : writeFds)
                if (fd >= 0) ::close(fd), fd = -1;
            for (unsigned k = 1; k < children.size(); ++k) {
                Child& c = children[k];
                if (c.reaped) continue;
                // Its pipe ends once it and every worker it would start are gone.
                for (pid_t pid; !c.reaped;) {
                    if ((pid = pidOf(k)) > 0) {
                        ::kill(pid, SIGKILL);
                        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                        }
                        c.reaped = true;
                    } else if (c.fd < 0 || !drain(c)) {
                        c.reaped = true;  // never started
                    } else {
                        ::usleep(1000);
                    }
                }
                if (c.fd >= 0) ::close(c.fd);
                c.fd = -1;
            }
        }
    } guard{children, writeFds, pidOf};
    if (!failure.empty()) {
        for (Child& c : children) c.reaped = c.reaped || c.fd < 0;
        return ZStatus(ZS::kFailure, failure);
    }
    for (unsigned k = 1; k <= workers; ++k)
        ::fcntl(readFds[k], F_SETFL, ::fcntl(readFds[k], F_GETFL) | O_NONBLOCK);
    Start start{work, block, mark, workers, ::getpid(), readFds, writeFds};
    startChildren(start, 0);
    for (int& fd : writeFds)
        if (fd >= 0) ::close(fd), fd = -1;

    ProgressLine line(progress);
    auto fail = [&](const std::string& text) {
        if (failure.empty()) failure = text;
    };
    bool copied = false;
    for (size_t running = workers; running > 0;) {
        if (interruptRequested()) fail("interrupted");
        // Once the render has failed, every worker that has started is stopped.
        if (!failure.empty())
            for (unsigned k = 1; k <= workers; ++k)
                if (!children[k].reaped && pidOf(k) > 0) ::kill(pidOf(k), SIGKILL);
        std::vector<pollfd> fds;
        std::vector<Child*> owners;
        for (unsigned k = 1; k <= workers; ++k)
            if (children[k].fd >= 0) {
                fds.push_back(pollfd{children[k].fd, POLLIN, 0});
                owners.push_back(&children[k]);
            }
        if (::poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR)
            fail(std::string("waiting for the render workers failed: ") + std::strerror(errno));
        for (size_t i = 0; i < fds.size(); ++i) {
            Child& c = *owners[i];
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || drain(c)) continue;
            // The pipe's end: the worker is exiting, or never started.
            ::close(c.fd);
            c.fd = -1;
        }
        for (unsigned k = 1; k <= workers; ++k) {
            Child& c = children[k];
            if (c.reaped) continue;
            const pid_t pid = pidOf(k);
            if (pid <= 0) {
                if (c.fd >= 0) continue;
                c.reaped = true;  // never started: its starter failed or died
                --running;
                const WorkerReport report = mergeDiagnostics(c.data, false);
                fail(report.failure.empty() ? "a render worker could not be started"
                                            : report.failure);
                continue;
            }
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, c.fd < 0 ? 0 : WNOHANG);
            const int waitError = r < 0 ? errno : 0;
            if (r == 0 || waitError == EINTR) continue;
            c.reaped = true;
            --running;
            if (c.fd >= 0) {
                drain(c);
                ::close(c.fd);
                c.fd = -1;
            }
            const WorkerReport last = mergeDiagnostics(c.data, false);
            const std::string where = tileText(work, block.state(k - 1).shading.load());
            // Reaped by the system (SIGCHLD ignored): no status, its records tell.
            const bool unknown = r < 0;
            if (unknown && waitError != ECHILD) {
                fail("a render worker was lost: " + std::string(std::strerror(waitError)));
            } else if (!unknown && WIFSIGNALED(status)) {
                fail("a worker died (" + signalText(WTERMSIG(status)) + ") " + where);
            } else if (!last.failure.empty()) {
                fail(last.failure);
            } else if (!unknown && WEXITSTATUS(status) != 0) {
                fail("a worker exited with status " + std::to_string(WEXITSTATUS(status)) + " " +
                     where);
            } else if (!last.complete || !block.state(k - 1).finished.load()) {
                fail("a worker ended before its tiles were done (" + where + ")");
            }
        }
        int done = 0, finished = 0;
        for (unsigned k = 1; k <= workers; ++k) {
            done += block.state(k - 1).tilesDone.load();
            finished += block.state(k - 1).finished.load();
        }
        line.update(done, tiles);
        // The pixels are all there once every worker has finished: copied while
        // the workers' processes wind down.
        if (!copied && failure.empty() && finished == static_cast<int>(workers)) {
            populate(block.pixels(), pixelFloats);
            work.copyTiles(block.pixels(), image);
            copied = true;
        }
    }
    if (!failure.empty()) {
        line.abandon();
        return ZStatus(ZS::kFailure, failure);
    }
    line.finish(tiles);
    for (unsigned k = 1; k <= workers; ++k) {
        mergeDiagnostics(children[k].data, true);
        const WorkerState& state = block.state(k - 1);
        stats.primaryRays += state.primaryRays.load();
        stats.shadingSamples += state.shadingSamples.load();
    }
    if (!copied) work.copyTiles(block.pixels(), image);
    return ZS::kSuccess;
}

}  // namespace zinnor::render
