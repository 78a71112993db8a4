// Behaviour of the depth-cue material "depthCue".
#include "support/HostFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

class DepthCue : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("depthCue");
        eval("createNode depthCue -n d;");
    }
};

TEST_F(DepthCue, DefaultsGiveTwiceTheWhiteColour) {
    // The colour's compound default (1, 1, 1) holds over its children's; with
    // near 0, far 1 and the point (1, 1, 1): ratio = 1 - (-1 - 0) / 1 = 2.
    EXPECT_EQ(get("d.outColor"), (std::vector<double>{2, 2, 2}));
}

// The ratio is 1 - (-z - near) / (far - near), with depth counted along negative z. For z = -14
// that is 1 - (14 - 2) / 8 = -0.5, and for z = 2 it is 1 - (-2 - 2) / 8 = 1.5. The span of 8 keeps
// every ratio an exact binary fraction, so the results can be compared with EXPECT_EQ.
TEST_F(DepthCue, FadeTable) {
    struct Case {
        const char* why;
        double z;
        double ratio;
    };
    // near 2, far 10, colour (0.5, 1, 2)
    const Case cases[] = {
        {"at near: exactly the colour", -2, 1},
        {"at far: black", -10, 0},
        {"halfway: half the colour", -6, 0.5},
        {"beyond far: negative, not clamped", -14, -0.5},
        {"nearer than near: brighter, not clamped", -1, 1.125},
        {"behind the camera: brighter still", 2, 1.5},
    };
    set("d.near", {2});
    set("d.far", {10});
    set("d.color", {0.5, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        set("d.pointCamera", {7, -3, c.z});  // only the depth matters
        const std::vector<double> out = get("d.outColor");
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], 0.5 * c.ratio);
        EXPECT_EQ(out[1], 1.0 * c.ratio);
        EXPECT_EQ(out[2], 2.0 * c.ratio);
    }
}

// The general fade would divide by far - near = 0 here, and on the plane itself it would be 0 / 0,
// so that row pins the result to full colour.
TEST_F(DepthCue, NearEqualToFarIsAStepAtThatDistance) {
    // A fade of no length: full colour up to the distance, black beyond it.
    struct Case {
        const char* why;
        double z;
        double ratio;
    };
    const Case cases[] = {
        {"in front of the plane", -1, 1},
        {"on the plane", -4, 1},
        {"just beyond it", -4.001, 0},
        {"far beyond it", -1000, 0},
    };
    set("d.near", {4});
    set("d.far", {4});
    set("d.color", {0.5, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        set("d.pointCameraZ", {c.z});
        EXPECT_EQ(get("d.outColor"),
                  (std::vector<double>{0.5 * c.ratio, 1.0 * c.ratio, 2.0 * c.ratio}));
    }
}

// Settings accumulate, and each command has to change the colour as well as dirty it. The ratio
// goes from 2 to -2 at z = -3 and to 0.5 at z = -0.5; later near -1 gives 0.25 and far 5 gives
// 0.75.
TEST_F(DepthCue, InputsDirtyTheColour) {
    const char* commands[] = {"setAttr d.pointCameraZ -3;", "setAttr d.pointCamera 0 0 -0.5;",
                              "setAttr d.colorG 0.25;",     "setAttr d.color 1 0 1;",
                              "setAttr d.near -1;",         "setAttr d.far 5;"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const std::vector<double> before = get("d.outColor");
        ASSERT_FALSE(isDirty("d.outColor"));
        eval(command);
        EXPECT_TRUE(isDirty("d.outColorB"));
        EXPECT_NE(get("d.outColor"), before);
    }
}

TEST_F(DepthCue, AChildRequestComputesTheWholeColour) {
    set("d.pointCameraZ", {-0.5});
    // Half way between near 0 and far 1 the white colour is halved; asking for green alone must
    // also clean the parent.
    EXPECT_EQ(get("d.outColorG"), (std::vector<double>{0.5}));
    EXPECT_FALSE(isDirty("d.outColor"));
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(DepthCue, BadInputsNeitherCrashNorHang) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Columns are z, near and far. In the last row far - near is 6e38, beyond the largest float.
    const double cases[][3] = {
        {nan, 0, 1},    // depth not a number
        {-1e38, 0, 1},  // huge depth
        {-5, nan, 1},   // near not a number
        {-5, 0, 1e38},  // huge far
        {-5, -3e38, 3e38},
    };
    for (const auto& c : cases) {
        set("d.pointCameraZ", {c[0]});
        set("d.near", {c[1]});
        set("d.far", {c[2]});
        // Only the number of components and the clean state are required; the colour's values are
        // left open for such inputs.
        EXPECT_EQ(get("d.outColor").size(), 3u);
        EXPECT_FALSE(isDirty("d.outColor"));
    }
}

}  // namespace
