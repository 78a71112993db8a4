/*
 * Runs programs as child processes, and builds on that to make a test scene, take checksums and
 * poll Slurm jobs. Each child goes through run(), which waits for it and returns its status with
 * both outputs; zinnor() adds the build's plug-in path on top. The remaining helpers turn text
 * into values: frames from a render script, job ids from printed output, file names from a
 * pattern. cluster() puts SLURM_CONF into this process's environment, which run() passes on, so
 * tests that need the local cluster must call it before they start Slurm commands.
 */
#include "FarmSupport.h"

#include "support/Files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; no header is bound to provide it.
extern char** environ;

namespace farmtest {

Ran run(const std::vector<std::string>& argv, const std::string& folder,
        const std::map<std::string, std::string>& env) {
    Ran ran;
    ztest::TempDir scratch;
    // Files rather than pipes: a child can write any amount without blocking while the parent only
    // waits for it. They are read before `scratch` goes out of scope.
    const std::string outFile = scratch / "out", errFile = scratch / "err";
    // The child gets its own copy of the environment with `env` added; a
    // folder is entered through a shell-free wrapper: posix_spawn has no chdir
    // here, so the child is started through /usr/bin/env -C.
    std::vector<std::string> all;
    // env also looks the program up on PATH, so a bare name such as "sha256sum" works. Its order
    // is fixed: options, then NAME=value pairs, then the command.
    all.push_back("/usr/bin/env");
    if (!folder.empty()) all.insert(all.end(), {"-C", folder});
    for (const auto& [name, value] : env) all.push_back(name + "=" + value);
    all.insert(all.end(), argv.begin(), argv.end());
    // These pointers lead into the strings of `all`, which must not change from here until the
    // spawn. The null pointer marks the end of the list.
    std::vector<char*> args;
    args.reserve(all.size() + 1);
    for (std::string& a : all) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A program that reads its input meets end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Reached only when env itself cannot be started. A missing program shows up as env's exit
    // status 127, with its message in `err`.
    if (spawned != 0) {
        ran.err = "cannot start " + argv[0];
        return ran;
    }
    int status = 0;
    // A signal can interrupt waitpid(), which then returns -1, so the call is repeated.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // The shell's convention: a child killed by signal 9 gives 137.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ran.out = ztest::readBytes(outFile);
    ran.err = ztest::readBytes(errFile);
    return ran;
}

Ran zinnor(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<std::string> argv = {ZINNOR_BIN, "--plugin-path", ZINNOR_PLUGIN_DIR};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, folder, {{"ZINNOR_PLUGIN_PATH", ""}});
}

void saveAnimatedScene(const std::string& path, const std::string& marker) {
    ztest::TempDir dir;
    const std::string script = dir / "make.zs";
    ztest::writeBytes(script,
                      "loadPlugin matteSurface;\n"
                      "loadPlugin orbitNode;\n"
                      "camera -n cam;\n"
                      "viewPlace cam -eye 0 6 12 -lookAt 0 0 0;\n"
                      "directionalLight -n key -i 1.1;\n"
                      "setAttr key.rotate -40 30 0;\n"
                      "createNode matteSurface -n grey;\n"
                      "setAttr grey.color 0.8 0.7 0.6;\n"
                      "sets -renderable true -empty -name greySG;\n"
                      "connectAttr grey.outColor greySG.surfaceShader;\n"
                      "createNode circle -n orbit;\n"
                      "setAttr orbit.scale 3;\n"
                      "connectAttr time1.outTime orbit.input;\n"
                      "polySphere -n ball -r 0.8;\n"
                      "sets -e -forceElement greySG ball;\n"
                      "connectAttr orbit.sineOutput ball.translateX;\n"
                      "connectAttr orbit.cosineOutput ball.translateZ;\n"
                      "file -save \"scene.zs\";\n");
    // The script saves to a relative name, so zinnor has to run in the temporary folder for
    // scene.zs to be found there afterwards.
    const Ran made = zinnor({script}, dir.path());
    if (made.status != 0) {
        std::fprintf(stderr, "cannot make the scene: %s\n", made.err.c_str());
        // Without a scene no later result would mean anything, so the whole test program stops
        // here.
        std::abort();
    }
    std::string bytes = ztest::readBytes(dir / "scene.zs");
    // A comment after the first line (the file must end with its end line).
    if (!marker.empty()) bytes.insert(bytes.find('\n') + 1, "// " + marker + "\n");
    ztest::writeBytes(path, bytes);
}

std::vector<std::string> smallView() {
    // "cam" is the camera that saveAnimatedScene() creates.
    return {"-camera", "cam", "-w", "40", "-h", "30"};
}

std::string sha256sumOf(const std::string& path) {
    const Ran r = run({"sha256sum", path});
    // The tool prints the digest, a space and the file name. If it fails without output, the
    // result is an empty string.
    return r.out.substr(0, r.out.find(' '));
}

std::vector<std::vector<long long>> scriptTasks(const std::string& script) {
    std::vector<std::vector<long long>> tasks;
    // Whole lines are matched, down to the two leading spaces, so a change in the generator's
    // layout makes tasks vanish from the result.
    const std::regex range(R"(^  (\d+)\) frames=\(-s (-?\d+) -e (-?\d+) -by (\d+)\) ;;$)");
    const std::regex list(R"(^  (\d+)\) frames=\(--frames ([-0-9,]+)\) ;;$)");
    std::istringstream lines(script);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        std::vector<long long> frames;
        if (std::regex_match(line, m, range)) {
            // The end frame counts only if a step lands on it: -s 1 -e 10 -by 4 gives 1, 5, 9.
            for (long long f = std::stoll(m[2]); f <= std::stoll(m[3]); f += std::stoll(m[4]))
                frames.push_back(f);
        } else if (std::regex_match(line, m, list)) {
            std::istringstream items(m[2].str());
            std::string item;
            while (std::getline(items, item, ',')) {
                // The search starts at index 1 so that a leading minus is taken as a sign. "-3--1"
                // splits at index 2 into -3 and -1 and gives -3, -2, -1; "5" has no dash and is
                // its own last frame.
                const size_t dash = item.find('-', 1);
                const long long first = std::stoll(item.substr(0, dash));
                const long long last =
                    dash == std::string::npos ? first : std::stoll(item.substr(dash + 1));
                for (long long f = first; f <= last; ++f) frames.push_back(f);
            }
        } else {
            continue;
        }
        // Task numbers must run 0, 1, 2 and so on. A gap or a repeat gives the same empty result
        // as a script with no tasks.
        if (std::stoul(m[1]) != tasks.size()) return {};  // tasks out of order
        tasks.push_back(frames);
    }
    return tasks;
}

std::string frameFile(const std::string& pattern, long long frame) {
    char number[32];
    // Four digits at least: 7 becomes 0007, while 12345 keeps its five. The pattern must contain
    // "####".
    std::snprintf(number, sizeof number, "%04lld", frame);
    const size_t at = pattern.find("####");
    return pattern.substr(0, at) + number + pattern.substr(at + 4);
}

const Cluster& cluster() {
    // Decided once, at the first call, and kept for the whole process; a cluster that comes up
    // later is not noticed.
    static const Cluster c = [] {
        Cluster out;
        const std::string dir = ZINNOR_FARM_CLUSTER_DIR;
        // The skip file lies beside the cluster's folder, not in it, and its text becomes the
        // reason word for word.
        const std::string skip = ztest::readBytes(dir + ".skip");
        if (!skip.empty()) {
            out.reason = skip;
            return out;
        }
        if (ztest::readBytes(dir + "/slurm.conf").empty()) {
            out.reason =
                "the local cluster was not started (run the farm tests through ctest: "
                "its farm.cluster.start fixture starts it)";
            return out;
        }
        ::setenv("SLURM_CONF", (dir + "/slurm.conf").c_str(), 1);
        out.up = true;
        return out;
    }();
    return c;
}

bool waitForJob(const std::string& job, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // COMPLETING counts as active, so the wait goes on until a job has wound down. One active task
    // of an array is enough to keep waiting.
    const std::regex active("JobState=(PENDING|RUNNING|CONFIGURING|COMPLETING|SUSPENDED|REQUEUED)");
    while (std::chrono::steady_clock::now() < until) {
        const Ran shown = run({"scontrol", "-o", "show", "job", job});
        // A failing scontrol is simply asked again until time runs out. True means ended, whether
        // the job succeeded or not.
        if (shown.status == 0 && !std::regex_search(shown.out, active)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

std::vector<std::string> submittedJobs(const std::string& out) {
    std::vector<std::string> jobs;
    // The optional "check " is a group without capture, so the id is group 1 in both forms.
    const std::regex submitted(R"(submitted (?:check )?job (\d+))");
    for (std::sregex_iterator i(out.begin(), out.end(), submitted), end; i != end; ++i)
        jobs.push_back((*i)[1]);
    return jobs;
}

}  // namespace farmtest
