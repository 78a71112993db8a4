// Behaviour of "motionTrace": the times it samples (by repeated addition), the
// linear curve it leaves per selected object, the steps it refuses and the
// failures it reports.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <Foundation/ZTime.h>
#include <OpenZinnor/ZFnAnimCurve.h>
#include <OpenZinnor/ZFnDependencyNode.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class MotionTrace : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("pathTraceCommand");
        reset();
    }
    /// A new scene: a.translateX follows the frame exactly (keys a power of two
    /// apart), a.translateY is 2; b stands still at z = 5.
    void reset() {
        eval("file -new; createNode transform -n a; createNode transform -n b;");
        key("a", "translateX", {{0, 0}, {1024, 1024}});
        eval("setAttr a.translateY 2; setAttr b.translateZ 5;");
    }
    void key(const char* node, const char* attribute,
             const std::vector<std::pair<double, double>>& keys) {
        ZFnAnimCurve curve;
        ZStatus s;
        curve.create(handleOf(this->node(node)),
                     ZFnDependencyNode(handleOf(this->node(node))).attribute(attribute), nullptr,
                     &s);
        ASSERT_TRUE(s) << s.errorString().str();
        for (auto [t, v] : keys) curve.addKeyframe(ZTime(t, ZTime::kFilm), v);
    }
    /// The x of every CV of the curve made (the sample times, through a.translateX).
    std::vector<double> samples(const char* curve = "curve1") {
        std::vector<double> out;
        for (const ZPoint& p : ztest::curveOf(curve).cvs) out.push_back(p.x);
        return out;
    }
    size_t curves() { return eval("ls -type nurbsCurve;").strings().size(); }
};

TEST_F(MotionTrace, SamplesAreTakenByRepeatedAdditionFromStartToEnd) {
    std::vector<double> defaults;
    for (int t = 1; t <= 60; ++t) defaults.push_back(t);
    const struct {
        const char* flags;
        std::vector<double> times;
        const char* why;
    } rows[] = {
        {"", defaults, "frames 1 to 60"},
        {"-s 1 -e 10 -b 3", {1, 4, 7, 10}, "the end on a step"},
        {"-s 1 -e 2 -b 0.4", {1, 1.4, 1.7999999999999998}, "1.4 + 0.4 falls short of 1.8"},
        {"-e abc", defaults, "a value that is no number keeps the default"},
        {"-s 2 -e 4 -x 9", {2, 3, 4}, "an unknown flag is skipped with its word"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        reset();
        eval(std::string("select a; motionTrace ") + r.flags + ";");
        EXPECT_EQ(samples(), r.times);
        EXPECT_EQ(eval("currentTime;").asFloat(), r.times.back()) << "left at the last sample";
    }
    // Sums of 0.1 land a sample on the end or not as the rounding goes.
    const struct {
        const char* flags;
        size_t count;
    } counts[] = {{"-s 0 -e 0.6 -b 0.1", 7}, {"-s 0 -e 1.5 -b 0.1", 15}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.flags);
        reset();
        eval(std::string("select a; motionTrace ") + c.flags + ";");
        EXPECT_EQ(samples().size(), c.count);
    }
}

// One degree-1 curve per selected object, in selection order, through (x, y, z, 1).
TEST_F(MotionTrace, EachObjectLeavesALinearCurveThroughItsPositions) {
    eval("select b a; motionTrace -s 3 -e 6;");
    const ztest::CurveInfo first = ztest::curveOf("curve1");
    const ztest::CurveInfo second = ztest::curveOf("curve2");
    EXPECT_EQ(first.degree, 1);
    EXPECT_EQ(first.form, 1);
    EXPECT_EQ(first.knots, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(first.cvs, (std::vector<ZPoint>(4, ZPoint(0, 0, 5, 1)))) << "b, selected first";
    EXPECT_EQ(second.cvs, (std::vector<ZPoint>{{3, 2, 0}, {4, 2, 0}, {5, 2, 0}, {6, 2, 0}}));

    // A node without a translation records the origin.
    eval("select time1; motionTrace -s 1 -e 2;");
    EXPECT_EQ(ztest::curveOf("curve3").cvs, (std::vector<ZPoint>(2, ZPoint(0, 0, 0))));
}

TEST_F(MotionTrace, WithNothingSelectedTheTimeIsStillStepped) {
    eval("select -cl; motionTrace -s 1 -e 5;");
    EXPECT_EQ(curves(), 0u);
    EXPECT_EQ(eval("currentTime;").asFloat(), 5.0);
}

// One point, or none, makes no curve: the message per object on standard
// output, and the command fails.
TEST_F(MotionTrace, TooFewSamplesForACurveArePrintedPerObjectAndFail) {
    for (const char* flags : {"-s 5 -e 5", "-s 10 -e 1"}) {
        SCOPED_TRACE(flags);
        eval("select a b;");
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run(std::string("motionTrace ") + flags + ";");
        capture.stop();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(capture.out(), "\aError creating curve.\n\aError creating curve.\n");
        EXPECT_EQ(curves(), 0u);
    }
}

// A step that never reaches the end is refused before anything is sampled;
// so are more than a million samples.
TEST_F(MotionTrace, StepsThatCannotReachTheEndAreRefused) {
    eval("select a; currentTime 7;");
    const struct {
        const char* flags;
        const char* message;
    } rows[] = {
        {"-b 0", "the step (-b) must be a positive number of frames, not 0"},
        {"-b -1", "the step (-b) must be a positive number of frames, not -1"},
        {"-s 0 -e 1e7", "that is more than 1000000 samples"},
        {"-s 0 -e 1 -b 1e-9", "that is more than 1000000 samples"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.flags);
        const zinnor::lang::ExecResult res = run(std::string("motionTrace ") + r.flags + ";");
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error.find(r.message), std::string::npos) << res.error;
        EXPECT_EQ(curves(), 0u);
        EXPECT_EQ(eval("currentTime;").asFloat(), 7.0) << "the time is as it was";
    }
}

// A node that cannot be read from the selection is reported and left out.
TEST_F(MotionTrace, ANodeThatCannotBeReadIsReportedAndLeftOut) {
    eval("select b a; injectFault getDependNode;");
    ztest::StreamCapture capture;
    EXPECT_FALSE(run("motionTrace -s 1 -e 3;").ok);
    capture.stop();
    EXPECT_EQ(capture.err(), "Error getting the dependency node\n");
    EXPECT_EQ(curves(), 1u);
    EXPECT_EQ(samples(), (std::vector<double>{1, 2, 3})) << "a's trace alone";
}

}  // namespace
