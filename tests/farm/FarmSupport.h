// What the farm tests share: running programs (zinnor, Slurm's commands, bash)
// as a user would, a small animated scene saved to a file, and the local
// cluster that ctest starts for the tests that need one.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace farmtest {

struct Ran {
    int status = -1;  ///< the exit status, or 128 + the signal
    std::string out, err;
};

/// Runs `argv` (the first found on PATH) in `folder` with `env` added to the
/// environment, and collects both outputs.
Ran run(const std::vector<std::string>& argv, const std::string& folder = "",
        const std::map<std::string, std::string>& env = {});

/// Runs the zinnor the build made, with the build's plug-ins only.
Ran zinnor(const std::vector<std::string>& args, const std::string& folder = "");

/// Saves, to `path`, a scene whose sphere circles the origin over time (a
/// plug-in node driven by the time node), seen by camera "cam". `marker`
/// goes into a comment, so that two scenes can differ in their bytes alone.
void saveAnimatedScene(const std::string& path, const std::string& marker = "");

/// The render options every test uses: a small image through "cam".
std::vector<std::string> smallView();

/// The sha256sum of a file, from the system's own tool.
std::string sha256sumOf(const std::string& path);

/// Frames from a generated render script's case lines ("0) frames=(-s 1 -e 4 -by 1) ;;"
/// or "--frames 2,4-6"), task by task.
std::vector<std::vector<long long>> scriptTasks(const std::string& script);

/// The name of frame `frame` of a pattern with a run of four '#'.
std::string frameFile(const std::string& pattern, long long frame);

/// The local cluster started for the tests: empty `reason` when it is up (and
/// SLURM_CONF set for this process and its children), or why it is not.
struct Cluster {
    bool up = false;
    std::string reason;
};
const Cluster& cluster();

/// Waits until every task of `job` has ended (at most `seconds`); false on timeout.
bool waitForJob(const std::string& job, int seconds = 180);

/// The job ids that `farm submit` printed (the array's, then the check's).
std::vector<std::string> submittedJobs(const std::string& out);

}  // namespace farmtest
