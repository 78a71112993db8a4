// The render command's frame sequences: "render -s S -e E [-by N] -o
// name.####.png" sets the time, renders and writes each frame.
#include "anim/Time.h"
#include "render/Image.h"
#include "render/SceneGather.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RenderSequence : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        m_dir = fs::temp_directory_path() / ("zinnor-sequence-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        load("orbitNode");
        // A ball whose x follows the time round a circle 4 frames long.
        eval(
            "file -new; polySphere -n ball -r 0.5; createNode circle -n orbit;"
            "setAttr orbit.frames 4; setAttr orbit.scale 1;"
            "connectAttr time1.outTime orbit.input; connectAttr orbit.sineOutput ball.translateX;"
            "directionalLight -n sun; camera -n cam -o -ow 4;"
            "viewPlace cam -eye 0 0 10 -lookAt 0 0 0;");
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        HostTest::TearDown();
    }
    std::string in(const std::string& name) const { return (m_dir / name).string(); }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    static constexpr const char* kSmall = "render -camera cam -w 8 -h 8 -aa 1 -n 1 ";
    fs::path m_dir;
};

// Each frame S, S + N, ... up to E is rendered at its time and written under
// its number; the command returns the files in order, writes one progress line
// per frame on standard error, and leaves the time at the last frame. Each
// file is byte for byte what "currentTime F; render" writes.
TEST_F(RenderSequence, WritesEachFrameAtItsTime) {
    ztest::StreamCapture capture;
    const zinnor::lang::Value v =
        eval(std::string(kSmall) + "-s 1 -e 5 -by 2 -o \"" + in("ball.####.png") + "\";");
    capture.stop();
    ASSERT_TRUE(v.isArray());
    const std::vector<std::string> expected = {in("ball.0001.png"), in("ball.0003.png"),
                                               in("ball.0005.png")};
    EXPECT_EQ(v.strings(), expected);
    EXPECT_EQ(files(),
              (std::vector<std::string>{"ball.0001.png", "ball.0003.png", "ball.0005.png"}));
    std::string progress;  // the warnings about the ball's missing shading group aside
    std::istringstream err(capture.err());
    for (std::string line; std::getline(err, line);)
        if (line.rfind("render: frame", 0) == 0) progress += line + "\n";
    EXPECT_EQ(progress, "render: frame 1 (1 of 3) written to " + in("ball.0001.png") + "\n" +
                            "render: frame 3 (2 of 3) written to " + in("ball.0003.png") + "\n" +
                            "render: frame 5 (3 of 3) written to " + in("ball.0005.png") + "\n");
    EXPECT_EQ(zinnor::anim::currentTime(), 5.0);
    // The ball is at x = sin(2 pi f / 4): 1 at frame 1, -1 at frame 3.
    EXPECT_NE(bytes(expected[0]), bytes(expected[1])) << "the animation shows";
    for (size_t i = 0; i < expected.size(); ++i) {
        const int frame = 1 + 2 * static_cast<int>(i);
        SCOPED_TRACE(frame);
        eval("currentTime " + std::to_string(frame) + "; " + kSmall + "-quiet -o \"" +
             in("single.png") + "\";");
        EXPECT_EQ(bytes(in("single.png")), bytes(expected[i]));
    }
}

// The frame number fills the last run of '#', with leading zeros to its
// length, more digits when it needs them, a minus sign before it when negative.
TEST_F(RenderSequence, TheFrameNumberFillsTheLastRunOfHashes) {
    const struct {
        const char* pattern;
        const char* range;
        std::vector<std::string> names;
    } cases[] = {
        {"a.#.png", "-s 9 -e 11", {"a.9.png", "a.10.png", "a.11.png"}},
        {"b##.exr", "-s 98 -e 102 -by 4", {"b98.exr", "b102.exr"}},
        {"c.####.PNG", "-s -2 -e 0 -by 2", {"c.-0002.PNG", "c.0000.PNG"}},
        {"d#_###.png", "-s 7 -e 7", {"d#_007.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const zinnor::lang::Value v =
            eval(std::string(kSmall) + "-quiet " + c.range + " -o \"" + in(c.pattern) + "\";");
        std::vector<std::string> names;
        for (const std::string& path : v.strings()) names.push_back(fs::path(path).filename());
        EXPECT_EQ(names, c.names) << "in frame order";
        std::sort(names.begin(), names.end());
        EXPECT_EQ(files(), names);
    }
}

// Bad requests are refused with a clear message before anything is rendered:
// nothing is written and the time stays where it was. A frame that fails
// names itself.
TEST_F(RenderSequence, BadRequestsWriteNothing) {
    eval("currentTime 17;");
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"-s 1 -o " + in("a.#.png"), "a frame sequence needs both -s START and -e END"},
        {"-e 3 -o " + in("a.#.png"), "a frame sequence needs both -s START and -e END"},
        {"-by 2 -o " + in("a.#.png"), "a frame sequence needs both -s START and -e END"},
        {"-s 1 -e 3 -o " + in("a.png"),
         "the output name of a frame sequence needs a run of '#' where the frame number goes (as "
         "in name.####.png), not '" +
             in("a.png") + "'"},
        {"-s 1 -e 3 -by 0 -o " + in("a.#.png"), "the step '-by' must be at least 1, not 0"},
        {"-s 1 -e 3 -by -2 -o " + in("a.#.png"), "the step '-by' must be at least 1, not -2"},
        {"-s 5 -e 3 -o " + in("a.#.png"), "the end frame 3 is before the start frame 5"},
        {"-s one -e 3 -o " + in("a.#.png"), "flag '-s' needs a number, not 'one'"},
        {"-s 1 -e 3 -by x -o " + in("a.#.png"), "flag '-by' needs a number, not 'x'"},
        {"-s 1.5 -e 3 -o " + in("a.#.png"), "flag '-s' needs a whole frame number, not 1.5"},
        {"-s 1 -e 3 -by 0.5 -o " + in("a.#.png"), "flag '-by' needs a whole frame number, not 0.5"},
        {"-s 1 -e 2e9 -o " + in("a.#.png"), "the frames of a sequence must lie within ±1e9"},
        {"-s 0 -e 2000000 -o " + in("a.#.png"), "that is more than 1000000 frames"},
        {"-s 1 -e 3 -o " + in("a.#.jpg"),
         "the output '" + in("a.#.jpg") + "' must be a .png or .exr file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const zinnor::lang::ExecResult r = run(std::string(kSmall) + c.args + ";");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_EQ(files(), std::vector<std::string>{});
        EXPECT_EQ(zinnor::anim::currentTime(), 17.0);
    }
    // A frame that cannot be rendered or written stops the sequence with its number.
    zinnor::lang::ExecResult r =
        run("render -camera nobody -s 1 -e 3 -o \"" + in("a.#.png") + "\";");
    EXPECT_NE(r.error.find("frame 1: there is no camera named 'nobody'"), std::string::npos)
        << r.error;
    r = run(std::string(kSmall) + "-quiet -s 1 -e 3 -o \"" + in("missing/a.#.png") + "\";");
    EXPECT_NE(r.error.find("frame 1: cannot write image '" + in("missing/a.1.png") + "'"),
              std::string::npos)
        << r.error;
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// A scene that does not change from frame to frame is set up once: every later
// frame takes its geometry from the render cache. A mesh the time moves is
// converted again for each frame, and only it.
TEST_F(RenderSequence, AStillSceneIsSetUpOnce) {
    host().renderCache.reset();
    eval("disconnectAttr orbit.sineOutput ball.translateX; polyCube -n box;");
    eval(std::string(kSmall) + "-quiet -s 1 -e 4 -o \"" + in("still.#.png") + "\";");
    ASSERT_TRUE(host().renderCache);
    EXPECT_EQ(host().renderCache->converted(), 0u) << "the last frame set nothing up";
    EXPECT_EQ(host().renderCache->reused(), 2u);
    eval("connectAttr orbit.sineOutput ball.translateX;");
    eval(std::string(kSmall) + "-quiet -s 1 -e 4 -o \"" + in("moving.#.png") + "\";");
    EXPECT_EQ(host().renderCache->converted(), 1u) << "the ball";
    EXPECT_EQ(host().renderCache->reused(), 1u) << "the box";
}

}  // namespace
