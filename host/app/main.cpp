// The zinnor application: runs command-language scripts and -c texts against
// the host, or opens an interactive prompt. It reaches the host only through
// the SDK's application calls, so it runs the same host library as the
// plug-ins it loads.
#include "Farm.h"

#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZApplication.h>

#include <editline/readline.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: zinnor [--plugin-path DIR]... [-c TEXT]... [SCRIPT...]\n"
    "%s"
    "\n"
    "Runs the startup scripts, then each -c TEXT and SCRIPT in command-line order,\n"
    "stopping at the first that fails (exit status 1). With neither, reads commands\n"
    "at an interactive prompt when standard input is a terminal, or else runs\n"
    "standard input as one script. Ctrl-C (SIGINT) stops the running script or\n"
    "render: back to the prompt, or else exit status 130.\n"
    "\n"
    "  --plugin-path DIR  look for plug-ins in DIR first (may be repeated)\n"
    "  -c TEXT            run TEXT\n"
    "  -                  run standard input\n"
    "  --                 treat the remaining arguments as script files\n"
    "  --help             show this help\n"
    "\n"
    "ZINNOR_PLUGIN_PATH, a colon-separated list of folders, is searched after the\n"
    "--plugin-path folders and before the default plug-in folder.\n";

struct Job {
    enum class Kind { Text, File, Stdin };
    Kind kind;
    std::string value;
};

struct Options {
    std::vector<std::string> pluginPaths;
    std::vector<Job> jobs;
    bool help = false;
};

/// Exit status after an interrupt, as shells report a command ended by SIGINT.
constexpr int kInterruptedStatus = 128 + SIGINT;

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int) {
    g_interrupted = 1;
    ZApplication::interrupt();
}

/// Ctrl-C stops what runs instead of ending the process (no SA_RESTART, so a
/// read at the prompt returns too).
void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
}

/// Why a script file cannot be run ("" when it can be read): scripts are
/// regular files; a folder would run as an empty script and a device might
/// never end.
std::string scriptProblem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    struct stat st;
    std::string why;
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = "it is a folder";
    else if (!S_ISREG(st.st_mode))
        why = "it is not a regular file";
    ::close(fd);
    return why;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "zinnor: %s\n", message.c_str());
    std::fprintf(stderr, kUsage, zinnor::app::kBatchUsage);
    return 2;
}

// Returns 0 when the arguments are valid, otherwise the exit status.
int parseArguments(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                options.help = true;
            } else if (arg == "--plugin-path" || arg == "-c") {
                if (i + 1 >= argc) return usageError("option " + arg + " needs a value");
                const std::string value = argv[++i];
                if (arg == "-c") {
                    options.jobs.push_back({Job::Kind::Text, value});
                } else {
                    options.pluginPaths.push_back(value);
                }
            } else if (arg.rfind("--plugin-path=", 0) == 0) {
                options.pluginPaths.push_back(arg.substr(std::strlen("--plugin-path=")));
            } else {
                return usageError("unknown option " + arg);
            }
            continue;
        }
        if (!optionsEnded && arg == "-") {
            options.jobs.push_back({Job::Kind::Stdin, std::string()});
        } else {
            options.jobs.push_back({Job::Kind::File, arg});
        }
    }
    return 0;
}

ZStatus runStdin() {
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) text.append(buf, n);
    if (std::ferror(stdin)) {
        const char* message = "cannot read standard input";
        std::fprintf(stderr, "zinnor: %s\n", message);
        return ZStatus(ZS::kFailure, message);
    }
    return ZApplication::execute(ZString(text), ZString("<stdin>"));
}

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// The interactive prompt: reads lines until the text is complete, runs it and
// shows a command's result, like a calculator. Errors are shown and the prompt
// goes on.
void runPrompt() {
    std::string historyFile;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        historyFile = std::string(home) + "/.zinnor_history";
    }
    using_history();
    stifle_history(1000);
    if (!historyFile.empty()) read_history(historyFile.c_str());

    std::string pending;
    for (;;) {
        char* line = readline(pending.empty() ? "zinnor> " : "     > ");
        if (line == nullptr && g_interrupted) {
            // Ctrl-C while typing: the lines so far are dropped.
            g_interrupted = 0;
            pending.clear();
            std::fputs("\n", stdout);
            continue;
        }
        if (line == nullptr) {
            std::fputs("\n", stdout);
            break;
        }
        const std::string entered = line;
        std::free(line);
        if (!trimmed(entered).empty()) add_history(entered.c_str());
        pending += entered;
        pending += '\n';

        const std::string command = trimmed(pending);
        if (command == "quit;" || command == "exit;" || command == "quit" || command == "exit") {
            break;
        }
        if (!ZApplication::isComplete(ZString(pending))) continue;
        const std::string text = pending;
        pending.clear();
        if (command.empty()) continue;

        ZString shown;
        g_interrupted = 0;
        if (ZApplication::execute(ZString(text), ZString("<prompt>"), &shown) &&
            shown.length() > 0) {
            std::fputs((shown.str() + "\n").c_str(), stdout);
            std::fflush(stdout);
        }
        g_interrupted = 0;  // the host has said what stopped
    }
    if (!historyFile.empty()) write_history(historyFile.c_str());
}

int run(const Options& options) {
    ZStringArray folders;
    for (const std::string& f : options.pluginPaths) folders.append(ZString(f));
    ZApplication::initialize(folders);
    catchInterrupts();

    // A failing statement has already been reported by the host.
    int status = 0;
    for (const Job& job : options.jobs) {
        ZStatus r;
        switch (job.kind) {
            case Job::Kind::Text:
                r = ZApplication::execute(ZString(job.value), ZString("-c"));
                break;
            case Job::Kind::File:
                if (const std::string why = scriptProblem(job.value); !why.empty()) {
                    std::fprintf(stderr, "zinnor: cannot read '%s': %s\n", job.value.c_str(),
                                 why.c_str());
                    r = ZStatus(ZS::kFailure, why);
                } else {
                    r = ZApplication::executeFile(ZString(job.value));
                }
                break;
            case Job::Kind::Stdin:
                r = runStdin();
                break;
        }
        if (!r) {
            status = g_interrupted ? kInterruptedStatus : 1;
            break;
        }
    }
    if (options.jobs.empty()) {
        if (isatty(STDIN_FILENO)) {
            runPrompt();
        } else if (!runStdin()) {
            status = g_interrupted ? kInterruptedStatus : 1;
        }
    }
    std::fflush(stdout);
    ZApplication::shutdown();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Batch renders and the farm commands have options of their own.
    if (const int status = zinnor::app::runBatchOrFarm(argc, argv); status >= 0) return status;
    Options options;
    if (int status = parseArguments(argc, argv, options); status != 0) return status;
    if (options.help) {
        std::printf(kUsage, zinnor::app::kBatchUsage);
        return 0;
    }
    return run(options);
}
