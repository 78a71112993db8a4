// zinnor --render, farm check and farm submit --dry-run: what runs without a
// cluster. The frames, their tags, the generated scripts, what --missing finds
// and what user values can do to a script.
#include "FarmSupport.h"
#include "render/Image.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using farmtest::frameFile;
using farmtest::Ran;
using farmtest::zinnor;
using zinnor::render::Image;
using zinnor::render::ImageTags;

// Takes `a` by value, so the caller's list stays as it was. `b` goes after it, which lets a test
// put the command and its options first and the shared view options last.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives an empty map both for a file that cannot be read and for an image without tags. A
// non-empty result therefore shows that the file decoded and that it carries tags.
std::map<std::string, std::string> tagsOf(const std::string& file) {
    Image image;
    ImageTags tags;
    std::map<std::string, std::string> out;
    if (!zinnor::render::readImage(file, image, tags)) return out;
    for (const auto& t : tags) out[t.name] = t.value;
    return out;
}

// Returns a value, so it can use EXPECT but not ASSERT, which needs a void function. After a
// failed read the test is marked failed but goes on with whatever `image` holds.
Image pixelsOf(const std::string& file) {
    Image image;
    EXPECT_TRUE(zinnor::render::readImage(file, image)) << file;
    return image;
}

// True for a folder as well as a file, which the dry-run test relies on when it looks for `out`.
// Any stat error counts as absent.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Each test gets its own folder and a freshly saved scene. `dir` has to stay declared before
// `scene` and `pattern`, because members are initialised in declaration order and both paths are
// built from it. The `out` folder is not made here, so a test can check whether zinnor made it.
class Batch : public ::testing::Test {
  protected:
    void SetUp() override { farmtest::saveAnimatedScene(scene); }
    ztest::TempDir dir;
    const std::string scene = dir / "scene.zs";
    const std::string pattern = dir / "out/shot.####.exr";
};

// Each frame is the picture the render command makes at that time, and
// records the scene file's digest (as sha256sum computes it), its frame and
// the build; the sphere moves, so the frames differ.
TEST_F(Batch, RenderWritesEachFrameAsTheRenderCommandDoesWithItsTags) {
    // From 2 to 6 by 2 gives frames 2, 4 and 6, which is why frame 4 is reported as the second of
    // three.
    const Ran r =
        zinnor(concat({"--render", scene, "-s", "2", "-e", "6", "-by", "2", "-o", pattern},
                      farmtest::smallView()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frame 4 (2 of 3) written to " + frameFile(pattern, 4)), std::string::npos)
        << r.out;
    const std::string digest = farmtest::sha256sumOf(scene);
    // A SHA-256 digest is 64 hex digits. Checking the length first keeps a failed digest, such as
    // an empty string, from being compared with the tags.
    ASSERT_EQ(digest.size(), 64u);
    std::string version;
    for (long long f : {2, 4, 6}) {
        // Not const, because operator[] inserts an empty string for a tag that is missing. The
        // comparison then fails with a readable message.
        std::map<std::string, std::string> tags = tagsOf(frameFile(pattern, f));
        EXPECT_EQ(tags["zinnorSceneDigest"], digest) << f;
        EXPECT_EQ(tags["zinnorFrame"], std::to_string(f));
        EXPECT_FALSE(tags["zinnorVersion"].empty());
        // The first frame sets the version that the later ones have to match. The test needs no
        // knowledge of the actual version text.
        if (version.empty()) version = tags["zinnorVersion"];
        EXPECT_EQ(tags["zinnorVersion"], version) << "one build renders every frame";
    }
    EXPECT_FALSE(exists(frameFile(pattern, 3))) << "the step is kept";

    const std::string by = dir / "byhand.exr";
    // Renders frame 4 through the script command instead of --render. Camera and size must give
    // the same view as farmtest::smallView(), or the pixel comparison below fails for a reason
    // unrelated to the batch code.
    const Ran hand = zinnor({"-c", "file -open \"" + scene +
                                       "\"; currentTime 4; render -camera cam "
                                       "-w 40 -h 30 -quiet -o \"" +
                                       by + "\";"});
    ASSERT_EQ(hand.status, 0) << hand.err;
    EXPECT_EQ(pixelsOf(frameFile(pattern, 4)).rgba, pixelsOf(by).rgba);
    // Without this, the comparison above would still pass if both ways of rendering ignored the
    // time.
    EXPECT_NE(pixelsOf(frameFile(pattern, 2)).rgba, pixelsOf(frameFile(pattern, 4)).rgba);
}

// A frame that cannot be written does not stop the others; the exit status and
// the last line name it.
TEST_F(Batch, AFailedFrameIsNamedAndTheOthersAreRendered) {
    // mkdir makes one level at a time, so `out` has to exist before the folder that blocks frame
    // 3.
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(frameFile(pattern, 3).c_str(), 0755), 0);  // a folder where frame 3 goes
    const Ran r = zinnor(
        concat({"--render", scene, "-s", "1", "-e", "5", "-o", pattern}, farmtest::smallView()));
    EXPECT_EQ(r.status, 1);
    // The newline right after the 3 shows that no further frame is in the list.
    EXPECT_NE(r.err.find("1 of 5 frames failed: 3\n"), std::string::npos) << r.err;
    for (long long f : {1, 2, 4, 5}) EXPECT_FALSE(tagsOf(frameFile(pattern, f)).empty()) << f;
}

// A scene that cannot be opened fails every frame with the host's reason.
TEST_F(Batch, AScenThatCannotBeOpenedFailsEveryFrameWithTheReason) {
    const std::string broken = dir / "broken.zs";
    // The second line asks for a node type that does not exist, so the file can be read but not
    // opened as a scene. The type's name must show up in the reported reason.
    ztest::writeBytes(broken, "//Zinnor scene text 1\ncreateNode noSuchType -n thing;\n");
    const Ran r = zinnor(
        concat({"--render", broken, "-s", "1", "-e", "3", "-o", pattern}, farmtest::smallView()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open '" + broken + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("noSuchType"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("frames 1-3 failed"), std::string::npos) << r.err;
    // A file that is not there gets a different message from one that is there but does not open.
    // Both exit with 1, while the malformed requests in the next test exit with 2.
    const Ran missing = zinnor({"--render", dir / "none.zs", "-s", "1", "-e", "1", "-o", pattern});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read the scene"), std::string::npos) << missing.err;
    // Both runs above were given the same pattern, so this one check covers them both.
    EXPECT_FALSE(exists(dir / "out/shot.0001.exr"));
}

// Each row breaks one rule of the command line and must exit with 2 and a message naming the
// problem. No row's s.zs exists in the test folder, yet the complaint has to be about the
// arguments.
TEST_F(Batch, BadRequestsAreRefusedWithUsage) {
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } rows[] = {
        {{"--render", "s.zs", "-s", "1", "-e", "3"}, "-o PATH.####.exr"},
        {{"--render", "s.zs", "-s", "1", "-o", "a.####.exr"}, "-s START -e END"},
        {{"--render", "s.zs", "-s", "5", "-e", "3", "-o", "a.####.exr"}, "before the start frame"},
        {{"--render", "s.zs", "-s", "1", "-e", "3", "-by", "0", "-o", "a.####.exr"}, "-by"},
        {{"--render", "s.zs", "-s", "1.5", "-e", "3", "-o", "a.####.exr"}, "whole frame"},
        {{"--render", "s.zs", "-s", "1", "-e", "3", "-o", "a.exr"}, "run of '#'"},
        {{"--render", "s.zs", "-s", "1", "-e", "3", "-o", "a.####.tif"}, ".png or .exr"},
        {{"--render", "s.zs", "-s", "1", "-e", "3", "-o", "a.####.exr", "-w", "0"}, "-w needs"},
        {{"--render", "s.zs", "-s", "1", "-e", "3", "-o", "a.####.exr", "-x"}, "unknown option -x"},
        {{"--render", "-s", "1", "-e", "3", "-o", "a.####.exr"}, "one scene file"},
        {{"farm", "submit", "s.zs", "-s", "1", "-e", "3", "-o", "a.####.exr", "--chunk", "0"},
         "--chunk"},
        {{"farm", "status", "12; rm"}, "not a job id"},
        {{"farm", "launch"}, "unknown farm command 'launch'"},
    };
    for (const auto& row : rows) {
        const Ran r = zinnor(row.args, dir.path());
        EXPECT_EQ(r.status, 2) << row.mentions << ": " << r.err;
        EXPECT_NE(r.err.find(row.mentions), std::string::npos) << r.err;
    }
    // Only the scene saved by SetUp may be in the folder after all the rows, so a refused request
    // leaves no image, folder or log there.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"scene.zs"});
}

// The dry-run script gives every frame of the range to exactly one task, in
// chunks of the size asked for (the last one shorter), whether or not the
// chunk divides the range.
TEST_F(Batch, DryRunTasksCoverEveryFrameExactlyOnce) {
    // The rows cover a short last chunk (24 frames in fives), a chunk equal to the range and one
    // larger than it, a negative start, an end the step does not land on, and a single frame. For
    // example, -3 to 17 by 3 is -3, 0, 3, 6, 9, 12, 15: seven frames, so tasks of 4 and 3.
    const struct {
        long long start, end, by, chunk;
    } rows[] = {{1, 24, 1, 5},  {1, 24, 1, 24}, {1, 24, 1, 100},
                {-3, 17, 3, 4}, {0, 9, 2, 1},   {7, 7, 1, 3}};
    for (const auto& row : rows) {
        const std::string label = std::to_string(row.start) + ".." + std::to_string(row.end) +
                                  " by " + std::to_string(row.by) + ", chunk " +
                                  std::to_string(row.chunk);
        const Ran r = zinnor({"farm", "submit", scene, "-s", std::to_string(row.start), "-e",
                              std::to_string(row.end), "-by", std::to_string(row.by), "--chunk",
                              std::to_string(row.chunk), "-o", pattern, "--dry-run"});
        ASSERT_EQ(r.status, 0) << label << ": " << r.err;
        const auto tasks = farmtest::scriptTasks(r.out);
        std::vector<long long> expected, got;
        for (long long f = row.start; f <= row.end; f += row.by) expected.push_back(f);
        for (size_t t = 0; t < tasks.size(); ++t) {
            EXPECT_LE(tasks[t].size(), size_t(row.chunk)) << label;
            // Every task but the last must be full. Writing `t + 1 < size` avoids subtracting from
            // an unsigned size.
            if (t + 1 < tasks.size()) {
                EXPECT_EQ(tasks[t].size(), size_t(row.chunk)) << label;
            }
            // Joining the tasks in order and comparing with the plain list catches a gap, a
            // repeated frame and a wrong order at once.
            got.insert(got.end(), tasks[t].begin(), tasks[t].end());
        }
        EXPECT_EQ(got, expected) << label;
        // Division rounded up: 7 frames in chunks of 4 give (7 + 4 - 1) / 4 = 2 tasks. No row has
        // an empty range, so `count` is at least 1 and `count - 1` below cannot wrap.
        const size_t count = (expected.size() + size_t(row.chunk) - 1) / size_t(row.chunk);
        EXPECT_EQ(tasks.size(), count) << label;
        // Array indices start at 0 and the upper bound is included, so five tasks are 0-4. The
        // newline keeps 0-4 from matching a longer number such as 0-40.
        EXPECT_NE(r.out.find("#SBATCH --array=0-" + std::to_string(count - 1) + "\n"),
                  std::string::npos)
            << label;
        EXPECT_NE(r.out.find("farm check \"$scene\" -s " + std::to_string(row.start) + " -e " +
                             std::to_string(row.end) + " -by " + std::to_string(row.by)),
                  std::string::npos)
            << "the check covers the whole range: " << label;
    }
    EXPECT_FALSE(exists(dir / "out")) << "a dry run makes nothing";
}

// What a site asks for goes into the directives; a task asks for its CPUs and
// renders with that many workers, or takes a whole node.
TEST_F(Batch, DryRunDirectivesFollowTheRequest) {
    // Slurm reads this time limit as days-hours:minutes:seconds, here one day, two hours and
    // thirty minutes.
    const Ran r = zinnor({"farm", "submit", scene, "-s", "1", "-e", "8", "-o", pattern, "--cpus",
                          "3", "--partition", "render,gpu", "--time", "1-02:30:00", "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    // In the log names Slurm replaces %A with the array's job id, %a with the task index and %j
    // with the job's own id, so each task and the check job write separate logs.
    for (const std::string& line : std::vector<std::string>{
             "#SBATCH --cpus-per-task=3\n", "#SBATCH --partition=render,gpu\n",
             "#SBATCH --time=1-02:30:00\n",
             "#SBATCH --output=" + dir.path() + "/out/zinnor-shot-%A_%a.log\n",
             "#SBATCH --output=" + dir.path() + "/out/zinnor-shot-%j-check.log\n",
             "sheet='" + dir.path() + "/out/shot.sheet.png'\n",
             std::string("--plugin-path '") + ZINNOR_PLUGIN_DIR + "'",
             "# sbatch --parsable --dependency=afterany:JOBID < check script\n",
             "-n \"$workers\"\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The same request without --cpus and --partition: the task takes a whole node, and no
    // partition is mentioned anywhere in the output.
    const Ran whole =
        zinnor({"farm", "submit", scene, "-s", "1", "-e", "8", "-o", pattern, "--dry-run"});
    EXPECT_NE(whole.out.find("#SBATCH --exclusive\n"), std::string::npos) << whole.out;
    EXPECT_EQ(whole.out.find("--partition"), std::string::npos);
}

// Values Slurm reads from its directives are refused unless they need no
// quoting there; nothing is printed or submitted.
TEST_F(Batch, ValuesThatCannotBeDirectivesAreRefused) {
    const std::string spaced = dir / "with space/shot.####.exr";
    // A bad option value exits with 2, an unusable output folder with 1. The folder matters
    // because the log paths in the directives lie in it: Slurm would expand a % there. A newline
    // in a value would start a directive line of its own.
    const struct {
        std::vector<std::string> extra;
        int status;
        const char* mentions;
    } rows[] = {
        {{"--partition", "a b"}, 2, "the partition 'a b' cannot be written in a Slurm directive"},
        {{"--partition", "x\n#SBATCH --uid=0"}, 2, "a control character"},
        {{"--time", "1 day"}, 2, "the time limit '1 day'"},
        {{"--time", "$(date)"}, 2, "'$'"},
        {{"-o", spaced}, 1, "the output folder '"},
        {{"-o", dir / "50%/shot.####.exr"}, 1, "'%'"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {"farm", "submit", scene, "-s",
                                         "1",    "-e",     "4",   "--dry-run"};
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        // Only rows that do not bring their own -o get the usual pattern, so the option is given
        // once in every run.
        if (std::find(row.extra.begin(), row.extra.end(), "-o") == row.extra.end())
            args.insert(args.end(), {"-o", pattern});
        const Ran r = zinnor(args);
        EXPECT_EQ(r.status, row.status) << row.mentions << ": " << r.err;
        EXPECT_NE(r.err.find(row.mentions), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("#SBATCH"), std::string::npos) << "nothing printed";
    }
}

// A scene, camera and output whose names hold quotes, $(...), backquotes and
// semicolons reach zinnor as they are: running a task of the generated script
// renders its frames and runs nothing else.
TEST_F(Batch, NamesWithShellCharactersReachZinnorUnchanged) {
    // The apostrophe would end a single-quoted string, while $(...) and backquotes would run even
    // inside double quotes. Either command would leave a file called `injected` behind, which the
    // test looks for after running the task.
    const std::string odd = dir / "it's $(touch injected) `touch injected`; \"x\".zs";
    farmtest::saveAnimatedScene(odd);
    const std::string out = dir / "frames/o'dd.####.exr";
    // Four frames in chunks of two make task 0 (frames 1 and 2) and task 1 (frames 3 and 4).
    const Ran dry = zinnor(concat({"farm", "submit", odd, "-s", "1", "-e", "4", "--chunk", "2",
                                   "-o", out, "--cpus", "1", "--dry-run"},
                                  farmtest::smallView()));
    ASSERT_EQ(dry.status, 0) << dry.err;
    // The dry run prints the array script first and then, after this comment line, the check
    // script. Only the first part is kept, to be run as a task.
    const std::string script =
        dry.out.substr(0, dry.out.find("\n# sbatch --parsable --dependency"));
    ztest::writeBytes(dir / "task.sh", script);
    // Plays the part of Slurm by setting the variables a task finds in its environment; index 1
    // selects the second chunk.
    const Ran task = farmtest::run({"bash", dir / "task.sh"}, dir.path(),
                                   {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_CPUS_PER_TASK", "1"}});
    ASSERT_EQ(task.status, 0) << task.out << task.err;
    // Frame 2 belongs to task 0, so task 1 must not render it.
    EXPECT_FALSE(exists(frameFile(out, 2)));
    // The digest matches only if the oddly named scene itself was read, not a file with a changed
    // name.
    EXPECT_EQ(tagsOf(frameFile(out, 3))["zinnorSceneDigest"], farmtest::sha256sumOf(odd));
    EXPECT_EQ(tagsOf(frameFile(out, 4))["zinnorFrame"], "4");
    EXPECT_FALSE(exists(dir / "injected"));
    // Index 7 is past the last task, 1, and must be refused rather than render some frame.
    const Ran stray =
        farmtest::run({"bash", dir / "task.sh"}, dir.path(), {{"SLURM_ARRAY_TASK_ID", "7"}});
    EXPECT_EQ(stray.status, 2) << "a task the array does not have renders nothing";
}

// What --missing and farm check find on disk: the frames that are absent, cut
// short, not images, rendered from another scene file or holding another
// frame. Only those are submitted; a sequence with none submits nothing.
TEST_F(Batch, MissingFindsExactlyTheFramesThatNeedRendering) {
    // Starts from eight good frames, so that whatever is found later comes from the damage done
    // below.
    ASSERT_EQ(zinnor(concat({"--render", scene, "-s", "1", "-e", "8", "-o", pattern},
                            farmtest::smallView()))
                  .status,
              0);
    const Ran none = zinnor(
        {"farm", "submit", scene, "-s", "1", "-e", "8", "-o", pattern, "--missing", "--dry-run"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("every frame is good; nothing to submit"), std::string::npos)
        << none.out;
    EXPECT_EQ(zinnor({"farm", "check", scene, "-s", "1", "-e", "8", "-o", pattern}).status, 0);

    ::unlink(frameFile(pattern, 2).c_str());
    // Frame 4 becomes half of a real image and frame 5 plain text. Both must be reported as
    // unreadable.
    const std::string four = ztest::readBytes(frameFile(pattern, 4));
    ztest::writeBytes(frameFile(pattern, 4), four.substr(0, four.size() / 2));
    ztest::writeBytes(frameFile(pattern, 5), "not an image at all");
    // Frame 6 is rendered again from a scene that differs only in its bytes. Its frame tag stays
    // right, so only the digest gives it away.
    const std::string other = dir / "other.zs";
    farmtest::saveAnimatedScene(other, "the same scene, other bytes");
    ASSERT_EQ(zinnor(concat({"--render", other, "-s", "6", "-e", "6", "-o", pattern},
                            farmtest::smallView()))
                  .status,
              0);
    // The order matters: frame 1 moves to 9 before frame 8 takes its place, or it would be
    // overwritten. Afterwards file 9 holds frame 1, file 1 holds frame 8 and file 8 is gone.
    ASSERT_EQ(::rename(frameFile(pattern, 1).c_str(), frameFile(pattern, 9).c_str()), 0);
    ASSERT_EQ(::rename(frameFile(pattern, 8).c_str(), frameFile(pattern, 1).c_str()), 0);

    // The range now ends at 9 to take in the renamed file.
    const Ran check = zinnor({"farm", "check", scene, "-s", "1", "-e", "9", "-o", pattern,
                              "--sheet", dir / "sheet.png"});
    EXPECT_EQ(check.status, 1);
    // The leading spaces and the newline pin each whole list, so a frame reported under a second
    // heading there would fail the match.
    for (const char* line :
         {"  absent: 2, 8\n", "  unreadable: 4-5\n", "  rendered from another scene file: 6\n",
          "  holding another frame: 1, 9\n"})
        EXPECT_NE(check.out.find(line), std::string::npos) << line << check.out;
    // The four lists together are 1, 2, 4, 5, 6, 8 and 9, written as ranges. Only 3 and 7 are
    // good.
    EXPECT_NE(check.err.find("need rendering: 1-2, 4-6, 8-9"), std::string::npos) << check.err;
    Image sheet;
    EXPECT_TRUE(zinnor::render::readImage(dir / "sheet.png", sheet))
        << "of the good frames 3 and 7";

    const Ran missing = zinnor({"farm", "submit", scene, "-s", "1", "-e", "9", "--chunk", "2", "-o",
                                pattern, "--missing", "--dry-run"});
    ASSERT_EQ(missing.status, 0) << missing.err;
    // Chunks are cut from the list of frames to render, not from the range, so 6 and 8 share a
    // task with the good frame 7 left out. Seven frames in twos leave a last task of one.
    const std::vector<std::vector<long long>> expected = {{1, 2}, {4, 5}, {6, 8}, {9}};
    EXPECT_EQ(farmtest::scriptTasks(missing.out), expected) << missing.out;
    // The check still covers frames 1 to 9, not just the ones submitted again.
    EXPECT_NE(missing.out.find("farm check \"$scene\" -s 1 -e 9 -by 1"), std::string::npos);
}

}  // namespace
