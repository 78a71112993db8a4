// Farm renders through the local Slurm cluster that ctest starts for these
// tests: frames equal to local ones, cancelled tasks and damaged frames found
// and rendered again, a scene that cannot be opened reported by farm status.
#include "FarmSupport.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using farmtest::frameFile;
using farmtest::Ran;
using farmtest::zinnor;

class Cluster : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!farmtest::cluster().up) GTEST_SKIP() << farmtest::cluster().reason;
        farmtest::saveAnimatedScene(scene);
        // The same frames rendered here, in one process, for comparison.
        std::vector<std::string> args = {"--render", scene, "-s", "1", "-e", "24", "-o", local};
        for (const std::string& w : farmtest::smallView()) args.push_back(w);
        const Ran r = zinnor(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    /// farm submit with the test's scene, range, output and view, one CPU a task.
    Ran submit(const std::vector<std::string>& extra, const std::string& frames = "24") {
        std::vector<std::string> args = {"farm", "submit", scene,   "-s",     "1", "-e",
                                         frames, "-o",     pattern, "--cpus", "1"};
        for (const std::string& w : farmtest::smallView()) args.push_back(w);
        args.insert(args.end(), extra.begin(), extra.end());
        return zinnor(args);
    }

    /// Submits, waits for the array and its check job, and returns the job ids.
    std::vector<std::string> submitAndWait(const std::vector<std::string>& extra) {
        const Ran r = submit(extra);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::vector<std::string> jobs = farmtest::submittedJobs(r.out);
        EXPECT_EQ(jobs.size(), 2u) << r.out;
        for (const std::string& job : jobs) EXPECT_TRUE(farmtest::waitForJob(job)) << job;
        return jobs;
    }

    /// Frames 1-24 of the farm equal the local ones byte for byte (tags included).
    void expectFramesEqualLocal() {
        for (long long f = 1; f <= 24; ++f) {
            const std::string farm = ztest::readBytes(frameFile(pattern, f));
            EXPECT_FALSE(farm.empty()) << "frame " << f;
            EXPECT_TRUE(farm == ztest::readBytes(frameFile(local, f))) << "frame " << f;
        }
    }

    ztest::TempDir dir;
    const std::string scene = dir / "scene.zs";
    const std::string pattern = dir / "farm/shot.####.exr";
    const std::string local = dir / "local/shot.####.exr";
};

// 24 frames in tasks of 5 (the last of 4): every frame as a single process
// renders it, and the check job finds them all and writes the contact sheet.
TEST_F(Cluster, FramesEqualTheOnesRenderedLocally) {
    const std::vector<std::string> jobs = submitAndWait({"--chunk", "5"});
    ASSERT_EQ(jobs.size(), 2u);
    expectFramesEqualLocal();
    const Ran status = zinnor({"farm", "status", jobs[0], jobs[1]});
    EXPECT_EQ(status.status, 0) << status.out << status.err;
    EXPECT_NE(status.out.find("5 tasks: 5 COMPLETED"), std::string::npos) << status.out;
    const std::string checkLog =
        ztest::readBytes(dir / ("farm/zinnor-shot-" + jobs[1] + "-check.log"));
    EXPECT_NE(checkLog.find("24 of 24 frames"), std::string::npos) << checkLog;
    EXPECT_FALSE(ztest::readBytes(dir / "farm/shot.sheet.png").empty()) << checkLog;
}

// A task cancelled before it ran leaves its frames out; status says so, and
// --missing submits exactly those frames, after which the sequence is whole.
TEST_F(Cluster, ACancelledTasksFramesAreResubmittedByMissing) {
    const Ran held = submit({"--chunk", "4", "--hold"});
    ASSERT_EQ(held.status, 0) << held.err;
    const std::vector<std::string> jobs = farmtest::submittedJobs(held.out);
    ASSERT_EQ(jobs.size(), 2u) << held.out;
    ASSERT_EQ(farmtest::run({"scancel", jobs[0] + "_2"}).status, 0);
    ASSERT_EQ(farmtest::run({"scontrol", "release", jobs[0]}).status, 0);
    for (const std::string& job : jobs) ASSERT_TRUE(farmtest::waitForJob(job)) << job;

    const Ran status = zinnor({"farm", "status", jobs[0]});
    EXPECT_EQ(status.status, 1);
    EXPECT_NE(status.out.find("6 tasks: 1 CANCELLED, 5 COMPLETED"), std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("  task 2 (frames 9-12): CANCELLED before it started\n"),
              std::string::npos)
        << status.out;
    for (long long f = 9; f <= 12; ++f)
        EXPECT_TRUE(ztest::readBytes(frameFile(pattern, f)).empty()) << f;

    const Ran dry = submit({"--chunk", "4", "--missing", "--dry-run"});
    const std::vector<std::vector<long long>> only = {{9, 10, 11, 12}};
    EXPECT_EQ(farmtest::scriptTasks(dry.out), only) << dry.out;
    submitAndWait({"--chunk", "4", "--missing"});
    expectFramesEqualLocal();
}

// A frame cut short and one overwritten by another frame's file are found and
// rendered again, and nothing else is.
TEST_F(Cluster, DamagedFramesAreRenderedAgain) {
    submitAndWait({"--chunk", "12"});
    const std::string seven = ztest::readBytes(frameFile(pattern, 7));
    ztest::writeBytes(frameFile(pattern, 7), seven.substr(0, seven.size() - 9));
    ztest::writeBytes(frameFile(pattern, 20), ztest::readBytes(frameFile(pattern, 19)));
    const std::string untouched = ztest::readBytes(frameFile(pattern, 8));

    const Ran dry = submit({"--missing", "--dry-run"});
    const std::vector<std::vector<long long>> only = {{7, 20}};
    EXPECT_EQ(farmtest::scriptTasks(dry.out), only) << dry.out;
    submitAndWait({"--missing"});
    expectFramesEqualLocal();
    EXPECT_TRUE(ztest::readBytes(frameFile(pattern, 8)) == untouched);
}

// Every task of a scene that cannot be opened fails, its log gives the
// reason, and farm status reports each task with it; the check job finds no
// frame.
TEST_F(Cluster, ASceneThatCannotBeOpenedFailsEveryTaskWithItsReason) {
    ztest::writeBytes(scene, "//Zinnor scene text 1\ncreateNode noSuchType -n thing;\n");
    const Ran r = submit({"--chunk", "4"}, "8");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> jobs = farmtest::submittedJobs(r.out);
    ASSERT_EQ(jobs.size(), 2u) << r.out;
    for (const std::string& job : jobs) ASSERT_TRUE(farmtest::waitForJob(job)) << job;

    for (int task = 0; task < 2; ++task) {
        const std::string log = ztest::readBytes(
            dir / ("farm/zinnor-shot-" + jobs[0] + "_" + std::to_string(task) + ".log"));
        EXPECT_NE(log.find("cannot open '" + scene + "'"), std::string::npos) << log;
        EXPECT_NE(log.find("noSuchType"), std::string::npos) << log;
    }
    const Ran status = zinnor({"farm", "status", jobs[0], jobs[1]});
    EXPECT_EQ(status.status, 1);
    EXPECT_NE(status.out.find("2 tasks: 2 FAILED"), std::string::npos) << status.out;
    for (const char* task : {"  task 0 (frames 1-4): FAILED, exit 1:0: ",
                             "  task 1 (frames 5-8): FAILED, exit 1:0: "}) {
        const size_t at = status.out.find(task);
        ASSERT_NE(at, std::string::npos) << status.out;
        const std::string line = status.out.substr(at, status.out.find('\n', at) - at);
        EXPECT_NE(line.find("noSuchType"), std::string::npos) << line;
    }
    EXPECT_NE(status.out.find("(zinnor-shot-check): 1 FAILED"), std::string::npos) << status.out;
}

}  // namespace
