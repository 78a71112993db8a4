// The zinnor application: runs command-language scripts and -c texts against
// the host, or opens an interactive prompt. It reaches the host only through
// the SDK's application calls, so it runs the same host library as the
// plug-ins it loads.
#include "Farm.h"

#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZApplication.h>

#include <editline/readline.h>
#include <unistd.h>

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
    "standard input as one script.\n"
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
        if (ZApplication::execute(ZString(text), ZString("<prompt>"), &shown) &&
            shown.length() > 0) {
            std::fputs((shown.str() + "\n").c_str(), stdout);
            std::fflush(stdout);
        }
    }
    if (!historyFile.empty()) write_history(historyFile.c_str());
}

int run(const Options& options) {
    ZStringArray folders;
    for (const std::string& f : options.pluginPaths) folders.append(ZString(f));
    ZApplication::initialize(folders);

    // A failing statement has already been reported by the host.
    int status = 0;
    for (const Job& job : options.jobs) {
        ZStatus r;
        switch (job.kind) {
            case Job::Kind::Text:
                r = ZApplication::execute(ZString(job.value), ZString("-c"));
                break;
            case Job::Kind::File:
                r = ZApplication::executeFile(ZString(job.value));
                break;
            case Job::Kind::Stdin:
                r = runStdin();
                break;
        }
        if (!r) {
            status = 1;
            break;
        }
    }
    if (options.jobs.empty()) {
        if (isatty(STDIN_FILENO)) {
            runPrompt();
        } else if (!runStdin()) {
            status = 1;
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
