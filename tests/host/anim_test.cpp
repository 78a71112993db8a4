// Time in the scene: the time node, the current time, and playback.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"
#include "support/TestTypes.h"

#include "anim/Time.h"

#include <OpenZinnor/ZFnNumericAttribute.h>

#include <string>
#include <vector>

namespace {

class TimeTest : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
        // A node that counts its computes: out = in + 0.5.
        ASSERT_TRUE(plugin.addNodeType(
            "follower", 0x7E500,
            [this]() {
                ZFnNumericAttribute n;
                in = n.create("in", "i", ZFnNumericData::kFloat, 0.0);
                out = n.create("out", "o", ZFnNumericData::kDouble, 0.0);
                n.setWritable(false);
                ZPxNode::addAttribute(in);
                ZPxNode::addAttribute(out);
                return ZPxNode::attributeAffects(in, out);
            },
            [this](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
                if (!(plug == out)) return ZS::kUnknownParameter;
                ++computes;
                ZDataHandle h = block.outputValue(out);
                h.set(block.inputValue(in).asFloat() + 0.5);
                h.setClean();
                return ZS::kSuccess;
            }));
    }
    ztest::FakePlugin plugin{"timeTests"};
    ZObject in, out;
    int computes = 0;
};

TEST_F(TimeTest, TheTimeNodeFollowsTheCurrentTimeInFrames) {
    EXPECT_EQ(eval("currentTime;").asFloat(), 0.0);
    eval("createNode follower -n f; connectAttr time1.outTime f.in;");
    EXPECT_EQ(get("f.out"), (std::vector<double>{0.5}));
    EXPECT_EQ(eval("currentTime 12;").asFloat(), 12.0);
    EXPECT_TRUE(isDirty("f.out"));
    EXPECT_EQ(get("f.out"), (std::vector<double>{12.5})) << "a time feeding a float gives frames";
    EXPECT_EQ(eval("getAttr time1.outTime;").asFloat(), 12.0);
    // Setting the same time again changes nothing downstream.
    computes = 0;
    eval("currentTime 12;");
    get("f.out");
    EXPECT_EQ(computes, 0);
    // A time node made later starts at the current time; users cannot set it.
    eval("createNode time -n time2;");
    EXPECT_EQ(eval("getAttr time2.outTime;").asFloat(), 12.0);
    EXPECT_FALSE(run("setAttr time1.outTime 3;").ok);
}

TEST_F(TimeTest, CurrentTimeRefusesWhatIsNoFrame) {
    for (const char* text :
         {"currentTime abc;", "currentTime 1e12;", "currentTime 1 2;", "currentTime -q 3;"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(run(text).ok);
        EXPECT_EQ(eval("currentTime;").asFloat(), 0.0) << "the time is as it was";
    }
}

TEST_F(TimeTest, PlayEvaluatesEveryFrameIncludingTheLastAndRunsTheScript) {
    eval(
        "createNode follower -n f; connectAttr time1.outTime f.in;"
        "createNode follower -n g; connectAttr f.out g.in;");
    ztest::StreamCapture cap;
    eval("play -s 1 -e 2 -by 0.5 -c \"print `getAttr g.out`\";");
    cap.stop();
    EXPECT_EQ(cap.out(), "2\n2.5\n3\n");
    EXPECT_EQ(eval("currentTime;").asFloat(), 2.0) << "the time stays at the last frame";

    // Without a script each frame is named; what is connected is evaluated
    // even when nobody reads it.
    computes = 0;
    ztest::StreamCapture plain;
    eval("play -s 5 -e 7;");
    plain.stop();
    EXPECT_EQ(plain.out(), "frame 5\nframe 6\nframe 7\n");
    EXPECT_EQ(computes, 3) << "f is computed for g's input once a frame";
    EXPECT_FALSE(isDirty("g.in"));
}

TEST_F(TimeTest, PlayRefusesBadRangesAndStopsAtAFailingFrame) {
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"play -s 1;", "usage: play -s START -e END [-by STEP] [-c TEXT]"},
        {"play -s 5 -e 1;", "the end frame 1 is before the start frame 5"},
        {"play -s 1 -e 5 -by 0;", "the step must be a positive number"},
        {"play -s 1 -e 5 -by -1;", "the step must be a positive number"},
        {"play -s 0 -e 1e9;", "that is more than 1000000 frames"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        zinnor::lang::ExecResult res = run(r.text);
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error.find(r.message), std::string::npos) << res.error;
        EXPECT_EQ(eval("currentTime;").asFloat(), 0.0) << "nothing was played";
    }
    ztest::StreamCapture cap;
    zinnor::lang::ExecResult res =
        run("play -s 1 -e 10 -c \"if (`currentTime` == 3) { noSuchCommand; } print 1;\";");
    cap.stop();
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("frame 3: "), std::string::npos) << res.error;
    EXPECT_EQ(cap.out(), "1\n1\n") << "frames 1 and 2 ran, the rest did not";
}

}  // namespace
