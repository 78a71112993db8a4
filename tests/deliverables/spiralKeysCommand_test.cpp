// Behaviour of "spiralAnimCurve": 120 keys on "translateX" and "translateZ"
// of each selected transform, on a spiral whose radius and angle grow with the
// frame, driving the transform as the time changes; what it skips and reports.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "anim/AnimCurve.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class SpiralAnimCurve : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("spiralKeysCommand");
        eval("file -new; createNode transform -n a; createNode transform -n b; polyCube -n box;");
    }
    const std::vector<zinnor::anim::Key>* keys(const char* curve) {
        return zinnor::anim::keysOf(host().graph.find(curve));
    }
    std::string curves() { return eval("ls -type animCurve;").toText(); }
};

TEST_F(SpiralAnimCurve, OneHundredTwentyKeysOnASpiral) {
    eval("select a; spiralAnimCurve;");
    EXPECT_EQ(curves(), "a_translateX a_translateZ");
    const auto* x = keys("a_translateX");
    const auto* z = keys("a_translateZ");
    ASSERT_TRUE(x && z);
    ASSERT_EQ(x->size(), 120u);
    ASSERT_EQ(z->size(), 120u);
    // The worked values at the first and last keys.
    EXPECT_NEAR(x->front().value, 0.0037484377, 1e-10);
    EXPECT_NEAR(z->front().value, 0.0749062695, 1e-10);
    EXPECT_NEAR(x->back().value, -2.5147395, 1e-7);
    EXPECT_NEAR(z->back().value, 8.6415326, 1e-7);
    // Key i sits at frame i, at radius 0.075 i and angle 0.05 i measured from
    // +Z toward +X (sin for x, cos for z).
    for (size_t i = 0; i < 120; ++i) {
        const double frame = static_cast<double>(i + 1);
        EXPECT_EQ((*x)[i].time, frame);
        EXPECT_EQ((*z)[i].time, frame);
        EXPECT_NEAR(std::hypot((*x)[i].value, (*z)[i].value), 0.075 * frame, 1e-12) << frame;
        EXPECT_NEAR(
            std::remainder(std::atan2((*x)[i].value, (*z)[i].value) - 0.05 * frame, 2 * M_PI), 0.0,
            1e-12)
            << frame;
    }
}

// The curves drive the transform: getAttr gives the key values at key
// times and the line between them in between; translateY is not animated.
TEST_F(SpiralAnimCurve, TheKeysDriveTheTransformAtEveryTime) {
    eval("select a; setAttr a.translateY 7; spiralAnimCurve;");
    const struct {
        double frame, x, z;
        const char* why;
    } rows[] = {
        {60, 4.5 * std::sin(3.0), 4.5 * std::cos(3.0), "a key"},
        {60.5, (4.5 * std::sin(3.0) + 4.575 * std::sin(3.05)) / 2,
         (4.5 * std::cos(3.0) + 4.575 * std::cos(3.05)) / 2, "halfway to the next key"},
        {0, 0.075 * std::sin(0.05), 0.075 * std::cos(0.05), "before the first key: held"},
        {500, 9 * std::sin(6.0), 9 * std::cos(6.0), "after the last key: held"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        eval("currentTime " + std::to_string(r.frame) + ";");
        const std::vector<double> t = eval("getAttr a.translate;").floats();
        ASSERT_EQ(t.size(), 3u);
        EXPECT_NEAR(t[0], r.x, 1e-12);
        EXPECT_EQ(t[1], 7.0);
        EXPECT_NEAR(t[2], r.z, 1e-12);
    }
}

TEST_F(SpiralAnimCurve, OnlyWholeSelectedTransformsAreKeyed) {
    const struct {
        const char* select;
        const char* curves;
        const char* why;
    } rows[] = {
        {"select a b;", "a_translateX a_translateZ b_translateX b_translateZ", "two transforms"},
        {"select box.vtx[0];", "", "a transform selected through components is skipped"},
        {"select boxShape;", "", "a shape is no transform"},
        {"select -cl;", "", "nothing selected: nothing to do"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        eval("file -new; createNode transform -n a; createNode transform -n b; polyCube -n box;");
        eval(r.select);
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult res = run("spiralAnimCurve;");
        capture.stop();
        EXPECT_TRUE(res.ok) << res.error;
        EXPECT_EQ(capture.err(), "");
        EXPECT_EQ(curves(), r.curves);
    }
}

// A second run finds translateX driven: the curve cannot be made, the item is
// left, and with it the last step the command records fails.
TEST_F(SpiralAnimCurve, FailuresArePrintedAndTheLastRecordedStepIsReturned) {
    eval("select a; spiralAnimCurve;");
    ztest::StreamCapture again;
    EXPECT_FALSE(run("spiralAnimCurve;").ok);
    again.stop();
    EXPECT_EQ(again.err(), "Failure creating ZFnAnimCurve function set (translateX)\n");
    EXPECT_EQ(keys("a_translateX")->size(), 120u) << "the first curve is untouched";

    // The translateZ curve cannot be made: translateX keeps a curve without keys.
    eval("file -new; createNode transform -n a; select a; injectFault createNode 2;");
    ztest::StreamCapture second;
    EXPECT_FALSE(run("spiralAnimCurve;").ok);
    second.stop();
    EXPECT_EQ(second.err(), "Failure creating ZFnAnimCurve function set (translateZ)\n");
    EXPECT_EQ(curves(), "a_translateX");
    EXPECT_TRUE(keys("a_translateX")->empty());

    // A key that cannot be set is reported; its Z key is skipped; the command succeeds.
    eval("file -new; createNode transform -n a; select a; injectFault addKeyframe 3;");
    ztest::StreamCapture key;
    EXPECT_TRUE(run("spiralAnimCurve;").ok);
    key.stop();
    EXPECT_EQ(key.err(), "Error setting the keyframe\n");
    EXPECT_EQ(keys("a_translateX")->size(), 119u) << "the X key of frame 2";
    EXPECT_EQ(keys("a_translateZ")->size(), 119u) << "and its Z key";
}

}  // namespace
