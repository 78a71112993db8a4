// Behaviour of the solid noise texture "solidNoise".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The identity placement maps each coordinate w to (w + 1) / 2.
const char* const kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
// Maps each coordinate w to 0.5 (2w + 1) - 0.5, which is w exactly for the
// coordinates used here, so that tests can place texture-space points directly.
const char* const kDirect = "2 0 0 0 0 2 0 0 0 0 2 0 -0.5 -0.5 -0.5 1";

class SolidNoise : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("solidNoiseTexture");
        eval("createNode solidNoise -n s;");
    }
    void placement(const std::string& matrix) {
        eval("setAttr s.placementMatrix -type matrix " + matrix + ";");
    }
    std::vector<double> color(double x, double y, double z) {
        set("s.pointWorld", {x, y, z});
        return get("s.outColor");
    }
    // |noise| at texture-space point q (scale 1, mult 0, direct placement).
    double noiseAt(double x, double y, double z) {
        placement(kDirect);
        set("s.scale", {1});
        set("s.mult", {0});
        return color(x, y, z)[0];
    }
};

TEST_F(SolidNoise, LatticePointsShowTheMult) {
    const struct {
        const char* why;
        double p[3];
        double scale, mult;
        double expected;
    } cases[] = {
        {"(-1, -1, -1) maps to the lattice origin", {-1, -1, -1}, 0.5, 0.5, 0.5},
        {"(1, 3, -3) maps to (1, 2, -1)", {1, 3, -3}, 0.5, 0.5, 0.5},
        {"far below -10000 a whole coordinate is still a lattice point",
         {-40003, -1, -1},
         0.5,
         0.5,
         0.5},
        {"a negative mult comes out as its absolute value", {-1, -1, -1}, 0.5, -0.25, 0.25},
        {"scale 0 leaves |mult| anywhere", {0.3, 0.7, 0.1}, 0, -0.25, 0.25},
        {"scale has no effect on a zero noise", {-1, -1, -1}, 40, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        set("s.scale", {c.scale});
        set("s.mult", {c.mult});
        const std::vector<double> out = color(c.p[0], c.p[1], c.p[2]);
        EXPECT_EQ(out, (std::vector<double>{c.expected, c.expected, c.expected}));
        EXPECT_NEAR(get("s.outAlpha")[0], c.expected, 1e-6);
    }
}

// Only the diagonal term of each component is halved and shifted; the others
// and the translation row enter unscaled. Each row reaches a lattice point
// (noise exactly 0) only if the matrix is applied that way.
TEST_F(SolidNoise, PlacementMapping) {
    set("s.scale", {1});
    set("s.mult", {0});
    const struct {
        const char* why;
        const char* matrix;
        double p[3];
    } cases[] = {
        {"identity: (w + 1) / 2", kIdentity, {-1, 1, 3}},
        {"the translation row is added unscaled", "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1", {-1, -1, -1}},
        {"an off-diagonal term is not halved, and row 1 feeds x",
         "1 0 0 0 0.5 1 0 0 0 0 1 0 0 0 0 1",
         {0, 1, -1}},
        {"a diagonal term is halved with the shift",
         "3 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
         {1, -1, -1}},
        {"row 2 feeds x, y and z", "1 0 0 0 0 1 0 0 1 1 1 0 0 0 0 1", {-1, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        placement(c.matrix);
        EXPECT_EQ(color(c.p[0], c.p[1], c.p[2])[0], 0.0);
    }
    // Between lattice points the noise is not zero, so the rows above say something.
    placement(kIdentity);
    EXPECT_GT(color(0, 0, 0)[0], 0.0);
}

TEST_F(SolidNoise, LatticeRepeatsEvery256Units) {
    const double base = noiseAt(0.3125, 0.6875, 0.140625);
    ASSERT_GT(base, 0.0);
    const struct {
        const char* why;
        double q[3];
    } same[] = {
        {"+256 in x", {256.3125, 0.6875, 0.140625}},
        {"+256 in y", {0.3125, 256.6875, 0.140625}},
        {"+256 in z", {0.3125, 0.6875, 256.140625}},
        {"-256 in x", {-255.6875, 0.6875, 0.140625}},
        {"+512 in all three", {512.3125, 512.6875, 512.140625}},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(noiseAt(c.q[0], c.q[1], c.q[2]), base);
    }
    EXPECT_NE(noiseAt(1.3125, 0.6875, 0.140625), base);
}

// Huge coordinates continue the lattice's period instead of overflowing an
// integer conversion; each row equals a small coordinate with the same cell
// and offset.
TEST_F(SolidNoise, HugeCoordinatesContinueThePeriod) {
    const struct {
        const char* why;
        double x;
        double sameAs;
    } cases[] = {
        {"shifted to the last float below 2^31: cell 128", 2147473536.0, 112},
        {"3e9: a multiple of 256 once shifted", 3e9, 240},
        {"-3e9: a multiple of 256 once shifted", -3e9, 240},
        {"1e30", 1e30, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const double expected = noiseAt(c.sameAs, 0.3125, 0.6875);
        ASSERT_GT(expected, 0.0);
        EXPECT_EQ(noiseAt(c.x, 0.3125, 0.6875), expected);
    }
}

// A coordinate that is not finite makes every component of the placed point
// NaN (infinity times the matrix's zeros); each counts as a lattice point.
TEST_F(SolidNoise, NonFiniteCoordinatesCountAsLatticePoints) {
    for (double x : {kInf, -kInf, kNaN}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(noiseAt(x, 0.3125, 0.6875), 0.0);
        set("s.mult", {0.5});
        ztest::StreamCapture quiet;
        EXPECT_EQ(get("s.outAlpha")[0], 0.5);
    }
}

TEST_F(SolidNoise, HugeMatrixValuesGiveAFiniteResult) {
    placement("3e38 0 0 0 0 3e38 0 0 0 0 3e38 0 3e38 -3e38 3e38 1");
    const std::vector<double> out = color(2, 2, 2);
    for (double v : out) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(get("s.outAlpha")[0]));
}

// Below -10000 the shifted coordinate is negative and its cell is taken by
// truncation toward zero: the cell of t in (-1, 0) is 0 with a negative offset,
// so the noise jumps at t = -1 instead of passing smoothly through it.
TEST_F(SolidNoise, NegativeShiftedCoordinatesTruncateTowardZero) {
    EXPECT_EQ(noiseAt(-10001, 0, 0), 0.0);              // t = -1: a lattice point
    EXPECT_LT(noiseAt(-10001.0009765625, 0, 0), 0.01);  // t just below -1: offset ~ 0
    EXPECT_GT(noiseAt(-10000.9990234375, 0, 0), 0.1);   // t just above -1: offset ~ -1
    EXPECT_LT(noiseAt(-9999.9990234375, 0, 0), 0.01);   // t just above 0: offset ~ 0
}

TEST_F(SolidNoise, AlphaRequestsPrintTheAlpha) {
    const struct {
        double mult;
        const char* line;
    } cases[] = {
        {0.5, "alpha = 0.50\n"},
        {-3.14159, "alpha = 3.14\n"},
        {12.5, "alpha = 12.50\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        set("s.mult", {c.mult});
        set("s.pointWorld", {-1, -1, -1});
        ztest::StreamCapture capture;
        get("s.outAlpha");
        get("s.outAlpha");  // clean now: not computed again, nothing printed
        capture.stop();
        EXPECT_EQ(capture.err(), c.line);
        EXPECT_EQ(capture.out(), "");
    }
}

TEST_F(SolidNoise, ColourRequestsPrintNothing) {
    for (const char* p : {"outColor", "outColorR", "outColorG", "outColorB"}) {
        SCOPED_TRACE(p);
        set("s.pointWorld", {0.1, 0.2, 0.3});
        ztest::StreamCapture capture;
        get(std::string("s.") + p);
        capture.stop();
        EXPECT_EQ(capture.err(), "");
        EXPECT_FALSE(isDirty("s.outAlpha"));
    }
}

TEST_F(SolidNoise, AnyOutputPlugComputesAndCleansBoth) {
    for (const char* p : {"outColor", "outColorR", "outColorG", "outColorB", "outAlpha"}) {
        SCOPED_TRACE(p);
        set("s.mult", {0.75});
        ASSERT_TRUE(isDirty("s.outColor"));
        ASSERT_TRUE(isDirty("s.outAlpha"));
        const uint64_t before = node("s")->computeCount;
        ztest::StreamCapture quiet;
        get(std::string("s.") + p);
        EXPECT_EQ(node("s")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("s.outColor"));
        EXPECT_FALSE(isDirty("s.outColorB"));
        EXPECT_FALSE(isDirty("s.outAlpha"));
    }
}

TEST_F(SolidNoise, InputsAreNotComputed) {
    zinnor::NodeImpl* n = node("s");
    for (const char* input : {"pointWorld", "pointWorldX", "placementMatrix", "scale", "mult"}) {
        SCOPED_TRACE(input);
        const uint64_t before = n->computeCount;
        EXPECT_EQ(n->evaluate(n->findAttribute(input), -1), ZS::kSuccess);
        EXPECT_EQ(n->computeCount, before);
    }
}

// pointWorld included: a sample position set directly must not leave a stale colour.
TEST_F(SolidNoise, InputsDirtyBothOutputs) {
    const struct {
        const char* plug;
        std::initializer_list<double> value;
    } cases[] = {
        {"s.scale", {0.25}},
        {"s.mult", {0.25}},
        {"s.pointWorld", {0.1, 0.2, 0.3}},
        {"s.pointWorldY", {0.7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plug);
        ztest::StreamCapture quiet;
        get("s.outAlpha");
        ASSERT_FALSE(isDirty("s.outColor"));
        set(c.plug, c.value);
        EXPECT_TRUE(isDirty("s.outColor"));
        EXPECT_TRUE(isDirty("s.outAlpha"));
    }
    get("s.outColor");
    placement(kDirect);
    EXPECT_TRUE(isDirty("s.outColor"));
    EXPECT_TRUE(isDirty("s.outAlpha"));

    const std::vector<double> before = color(0.1, 0.2, 0.3);
    EXPECT_NE(color(0.4, 0.2, 0.3), before);
}

TEST_F(SolidNoise, NoiseIsFiniteAndBoundedOverManyCells) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k) {
                const double v = noiseAt(i * 37 + 0.375, j * 11 + 0.625, k * 23 + 0.125);
                ASSERT_TRUE(std::isfinite(v)) << i << " " << j << " " << k;
                ASSERT_LT(v, 3.0) << i << " " << j << " " << k;
            }
}

// The tables come from srandom(1) at the first evaluation, not at load.
class SolidNoiseTables : public ztest::HostTest {};

TEST_F(SolidNoiseTables, LoadingDrawsNothing) {
    srandom(5);
    const long expected = random();
    srandom(5);
    load("solidNoiseTexture");
    eval("createNode solidNoise -n s;");
    EXPECT_EQ(random(), expected);
}

TEST_F(SolidNoiseTables, FirstEvaluationSeedsWithOneAndLaterOnesDrawNothing) {
    load("solidNoiseTexture");
    eval("createNode solidNoise -n s;");
    set("s.pointWorld", {0.1, 0.2, 0.3});
    srandom(5);
    const double first = get("s.outColor")[0];
    const long after = random();

    // The generator continues the seed-1 sequence after the 256 gradients (three
    // draws each, at least) and the 128 shuffle draws.
    srandom(1);
    int index = -1;
    for (int i = 0; i < 5000 && index < 0; ++i)
        if (random() == after) index = i;
    EXPECT_GE(index, 3 * 256 + 128);

    srandom(5);
    const long expected = random();
    srandom(5);
    set("s.pointWorld", {0.4, 0.5, 0.6});
    get("s.outColor");
    set("s.pointWorld", {0.1, 0.2, 0.3});
    EXPECT_EQ(get("s.outColor")[0], first);
    EXPECT_EQ(random(), expected);
}

TEST_F(SolidNoiseTables, TablesDoNotDependOnTheGeneratorsState) {
    load("solidNoiseTexture");
    eval("createNode solidNoise -n s;");
    set("s.pointWorld", {0.1, 0.2, 0.3});
    srandom(5);
    const double first = get("s.outColor")[0];
    eval("unloadPlugin -f solidNoiseTexture;");
    load("solidNoiseTexture");
    eval("createNode solidNoise -n s;");
    set("s.pointWorld", {0.1, 0.2, 0.3});
    srandom(12345);
    EXPECT_EQ(get("s.outColor")[0], first);
}

}  // namespace
