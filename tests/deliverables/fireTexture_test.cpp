// Behaviour of the flame texture "Flame" and of the fire noise it shares with the lava texture.
#include "support/HostFixture.h"
// The shared noise is built into this test too, so that its tables and reference
// values can be checked directly; the plug-in keeps its own copy.
#include "textures/fireNoise.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Ends the run with a message when `body` does not return within `seconds`: a hung
// loop cannot be interrupted.
template <class Body>
void withinSeconds(double seconds, Body body) {
    // The mutex guards done, which the calling thread writes and the watchdog reads.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        // The predicate covers spurious wake-ups as well as a body that finishes before the wait
        // begins. The wait gives false only when the time is up and done is still unset.
        if (!cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; })) {
            std::fprintf(stderr, "no result within %g s: the evaluation hangs\n", seconds);
            // The calling thread is stuck inside body, so it can be neither joined nor unwound.
            // _Exit ends the process at once without running destructors or exit handlers.
            std::_Exit(1);
        }
    });
    // The body runs on the calling thread, so its expectations count for the current test. It has
    // to return normally: an exception would destroy a thread that is still joinable, which
    // terminates the program.
    body();
    {
        // Setting done under the lock means the watchdog cannot miss the change between testing
        // the predicate and going to sleep.
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    // The thread uses m, cv and done by reference, so it must end before they go out of scope.
    watchdog.join();
}

// ---------------------------------------------------------------------------
// The shared noise, called directly.

class FireNoise : public ::testing::Test {
  protected:
    // The tables have to be filled before any noise value is read; once for the whole suite is
    // enough, since the tests only read them.
    static void SetUpTestSuite() { fire::fillFireNoiseTables(); }
};

TEST_F(FireNoise, TablesStartWithTheSeedZeroValues) {
    const int head[8] = {366, 448, 10, 401, 208, 498, 361, 430};
    const int middle[8] = {289, 28, 201, 262, 468, 402, 145, 61};
    // Checks the start of both halves of the 512-entry permutation, at 0 and at 256, so an error
    // that first appears in the upper half shows up as well.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fire::firePermutation[i], head[i]) << i;
        EXPECT_EQ(fire::firePermutation[256 + i], middle[i]) << 256 + i;
    }
    const double g0[3] = {-0.70079136, 0.69841915, 0.14526595};
    const double g1[3] = {0.65567374, 0.74991578, 0.08785430};
    for (int c = 0; c < 3; ++c) {
        // Eight digits: a normalisation done in single precision is off in the last one.
        EXPECT_NEAR(fire::fireGradients[0][c], g0[c], 5e-9) << c;
        EXPECT_NEAR(fire::fireGradients[1][c], g1[c], 5e-9) << c;
    }
}

// The 512 entries all lie in 0 to 511 and none repeats, so each value occurs exactly once.
TEST_F(FireNoise, TablesAreAPermutationAndUnitGradients) {
    bool seen[512] = {};
    for (int v : fire::firePermutation) {
        // The range is asserted before v is used as an index into seen.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 512);
        EXPECT_FALSE(seen[v]) << v << " appears twice";
        seen[v] = true;
    }
    for (const float* g : fire::fireGradients) {
        // The sum is formed in double so that the test adds no single-precision rounding of its
        // own to the length it measures.
        const double length =
            std::sqrt(double(g[0]) * g[0] + double(g[1]) * g[1] + double(g[2]) * g[2]);
        EXPECT_NEAR(length, 1.0, 1e-6);
    }
}

TEST_F(FireNoise, ReferenceValues) {
    // Nine significant digits name a single float: the value is bit for bit.
    EXPECT_EQ(fire::fireNoise(0.5f, 0.25f, 0.125f), 0.040646359f);
    // The tolerance is half a unit in the ninth decimal, the last digit given for the reference.
    EXPECT_NEAR(fire::fireTurbulence(0.5, 0.25, 0.125, 3), -0.119603196, 5e-10);
    EXPECT_EQ(fire::fireTurbulence(0.5, 0.25, 0.125, 1), double(0.040646359f))
        << "one octave is the noise";
    // With no octaves there is nothing to add up, so the sum is exactly 0.
    EXPECT_EQ(fire::fireTurbulence(0.5, 0.25, 0.125, 0), 0.0);
}

// In gradient noise a lattice point has a zero offset from its own corner, and the other corners
// carry no weight there. The result is therefore exactly 0, on the negative side and across the
// 256-cell period too.
TEST_F(FireNoise, WholeNumberPointsGiveExactlyZero) {
    const float points[][3] = {{0, 0, 0},    {1, 2, 3},        {-4, 5, -6},
                               {-1, -1, -1}, {255, 256, -257}, {7, -8, 0}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2]);
        EXPECT_EQ(fire::fireNoise(p[0], p[1], p[2]), 0.0f);
    }
}

TEST_F(FireNoise, NegativeCoordinatesUseTheSignedFold) {
    // Mirrored points are not mirrored values: negative lattice indices read the
    // lower half of the permutation.
    const float positive = fire::fireNoise(0.5f, 0.25f, 0.125f);
    const float negative = fire::fireNoise(-0.5f, -0.25f, -0.125f);
    EXPECT_NE(negative, 0.0f);
    EXPECT_NE(negative, positive);
    EXPECT_NE(negative, -positive);
    // Turbulence at the mirrored point, as an independent reading of the rules gives it.
    EXPECT_NEAR(fire::fireTurbulence(-0.5, -0.25, -0.125, 3) + 0.5, 0.116494387, 1e-7);
}

// Pairs a coordinate that may be far out with a small one in an equivalent cell; the noise must be
// the same for both.
struct PeriodCase {
    const char* why;
    float huge[3];
    float near[3];  // the same cell a whole number of 256-cell periods away, same side of zero
};

TEST_F(FireNoise, HugeCoordinatesGiveTheValueOfTheirWrappedCell) {
    // 8388611 is 2^23 + 3, and 2^23 is a multiple of 256, so it falls in cell 3. From 2^31 upwards
    // neighbouring floats are at least 256 apart, so each of them is a multiple of 256 and falls
    // in cell 0. Negative values are compared at -1024, which is -4 * 256, because the two sides
    // of zero use different parts of the permutation.
    const PeriodCase cases[] = {
        {"one period, inside the normal range", {256, 0.25f, 0.125f}, {0, 0.25f, 0.125f}},
        {"just above 2^23: the wrap joins the unwrapped range seamlessly",
         {8388611, 0.25f, 0.125f},
         {3, 0.25f, 0.125f}},
        {"2^31: beyond a 32-bit lattice index", {2147483648.0f, 0.25f, 0.125f}, {0, 0.25f, 0.125f}},
        {"3e9 (a multiple of 256)", {3e9f, 0.25f, 0.125f}, {0, 0.25f, 0.125f}},
        {"1e30", {1e30f, 0.25f, 0.125f}, {0, 0.25f, 0.125f}},
        {"-3e9 stays on the negative side", {-3e9f, 0.25f, 0.125f}, {-1024, 0.25f, 0.125f}},
        {"huge y", {0.25f, 3e9f, 0.125f}, {0.25f, 0, 0.125f}},
        {"huge negative z", {0.25f, 0.5f, -1e20f}, {0.25f, 0.5f, -1024}},
        {"two huge", {-3e9f, 0.375f, -1e20f}, {-1024, 0.375f, -1024}},
        {"largest float", {std::numeric_limits<float>::max(), 0.25f, 0.125f}, {0, 0.25f, 0.125f}},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.why);
        const float expected = fire::fireNoise(c.near[0], c.near[1], c.near[2]);
        // If the expected value were 0, any result that had lost the fractions of the other
        // coordinates would match it as well.
        ASSERT_NE(expected, 0.0f) << "the case must not be trivially zero";
        // The call runs under the watchdog, so a wrap that never ends stops the run with a
        // message.
        withinSeconds(
            10, [&] { EXPECT_EQ(fire::fireNoise(c.huge[0], c.huge[1], c.huge[2]), expected); });
    }
    withinSeconds(10, [] {
        // The same wrap has to hold in every octave of the sum, which is why the two turbulence
        // values are compared for exact equality.
        EXPECT_EQ(fire::fireTurbulence(3e9, 0.25, 0.125, 3),
                  fire::fireTurbulence(0, 0.25, 0.125, 3));
    });
}

TEST_F(FireNoise, NonFiniteCoordinatesGiveNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad coordinate in each position, with the other two ordinary, shows that all three axes
    // pass it on.
    const float points[][3] = {{nan, 0.25f, 0.125f}, {0.5f, inf, 0.125f}, {0.5f, 0.25f, -inf}};
    for (const auto& p : points) {
        withinSeconds(10, [&] { EXPECT_TRUE(std::isnan(fire::fireNoise(p[0], p[1], p[2]))); });
    }
}

// ---------------------------------------------------------------------------
// The node.

class Flame : public ztest::HostTest {
  protected:
    // Every test starts with a new Flame node called f at its default values; tests that need the
    // plain turbulence call stillFlame as well.
    void SetUp() override {
        HostTest::SetUp();
        load("fireTexture");
        eval("createNode Flame -n f;");
    }
    // Frame 0 and no flicker: the colour is the plain turbulence at the point.
    void stillFlame() {
        set("f.Frame", {0});
        set("f.Flicker", {0});
    }
    // Setting the point and then reading the colour makes the host evaluate the node for that
    // point. The other inputs keep whatever the test last gave them.
    std::vector<double> colorAt(double x, double y, double z) {
        set("f.pointObj", {x, y, z});
        return get("f.outColor");
    }
};

struct FlameCase {
    const char* why;
    double point[3];
    double frame, flicker, power;
    double expected;  // every channel and alpha, with the default colours (t itself)
    double tolerance;
};

// With the default colours each channel is t = (turbulence + 0.5)^power. The reference turbulence
// gives 0.5 - 0.119603196 = 0.380396804, and zero noise under power 2 gives 0.5^2 = 0.25. A
// tolerance of 0 asks for the exact value; 3e-8 is about one step of a float near 0.38.
TEST_F(Flame, WorkedValues) {
    const FlameCase cases[] = {
        {"origin, frame 0: every noise term is 0, t = 0.5", {0, 0, 0}, 0, 0.5, 1.0, 0.5, 0},
        {"power 2 squares t", {0, 0, 0}, 0, 0.5, 2.0, 0.25, 0},
        {"whole-number point: noise 0 even with flicker", {1, 2, 3}, 0, 0.5, 1.0, 0.5, 0},
        {"negative whole-number point", {-4, 5, -6}, 0, 0.5, 1.0, 0.5, 0},
        {"the reference turbulence + 0.5", {0.5, 0.25, 0.125}, 0, 0, 1.0, 0.5 - 0.119603196, 3e-8},
        {"power 0 (its declared minimum): t = 1, the flame colour",
         {0.5, 0.25, 0.125},
         0,
         0,
         0.0,
         1.0,
         0},
        {"all defaults (frame 1, rise, speed, flicker), independently computed",
         {0.5, 0.25, 0.125},
         1,
         0.5,
         1.0,
         0.402628183,
         1e-6},
    };
    // Frame, flicker and power are written in every row, while Rise and Speed keep their defaults,
    // which the last row depends on.
    for (const FlameCase& c : cases) {
        SCOPED_TRACE(c.why);
        set("f.Frame", {c.frame});
        set("f.Flicker", {c.flicker});
        set("f.Power", {c.power});
        const std::vector<double> color = colorAt(c.point[0], c.point[1], c.point[2]);
        ASSERT_EQ(color.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(color[i], c.expected, c.tolerance) << "channel " << i;
        // Alpha is the mean of the three channels, so with equal channels it must equal each of
        // them.
        EXPECT_NEAR(get("f.outAlpha")[0], c.expected, c.tolerance);
    }
}

// One row for the way t is turned into a colour. The base and flame colours differ in every
// channel, so a swapped channel or a swapped colour would show.
struct BranchCase {
    const char* why;
    double point[3];
    double power;
    float expected[3];  // exact, with base (0.1, 0.2, 0.3) and flame (0.7, 0.8, 0.9)
};

TEST_F(Flame, ColourBranches) {
    // t of about 1.087 at the first point and -0.047 at the second (lava, which does
    // not limit t, shows them).
    const BranchCase cases[] = {
        {"t >= 1: exactly the flame colour", {6.148, 7.73183, 4.4642}, 1.0, {0.7f, 0.8f, 0.9f}},
        {"t < 0: exactly the base colour", {2.13154, 7.42302, 1.77997}, 1.0, {0.1f, 0.2f, 0.3f}},
        {"t < 0 to a fractional power is not a number: the base colour",
         {2.13154, 7.42302, 1.77997},
         0.5,
         {0.1f, 0.2f, 0.3f}},
        {"t = 0.5 blends half way", {0, 0, 0}, 1.0, {0.4f, 0.5f, 0.6f}},
    };
    stillFlame();
    set("f.ColorBase", {0.1, 0.2, 0.3});
    set("f.ColorFlame", {0.7, 0.8, 0.9});
    for (const BranchCase& c : cases) {
        SCOPED_TRACE(c.why);
        set("f.Power", {c.power});
        const std::vector<double> color = colorAt(c.point[0], c.point[1], c.point[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(static_cast<float>(color[i]), c.expected[i]) << i;
        // The mean is formed in single precision, blue first, because the order of float additions
        // can change the last digit. The half-way row gives (0.6 + 0.5 + 0.4) / 3 = 0.5.
        const float mean = ((c.expected[2] + c.expected[1]) + c.expected[0]) / 3.0f;
        EXPECT_FLOAT_EQ(static_cast<float>(get("f.outAlpha")[0]), mean);
    }
}

// A moving flame at a point must look like the still one at the point moved back by frame * rise *
// axis. Flicker is off because it would change the pattern over time as well.
TEST_F(Flame, TheFrameMovesThePatternAlongTheAxis) {
    struct MoveCase {
        const char* why;
        double point[3], frame, rise, axis[3];
    };
    const MoveCase cases[] = {
        {"default axis: the pattern climbs in y", {0.3, 0.7, 0.2}, 10, 0.05, {0, 1, 0}},
        {"an x axis", {1.3, 0.4, 0.6}, 4, 0.25, {1, 0, 0}},
        {"a slanted, unnormalised axis", {0.1, 0.2, 0.3}, 2, 0.1, {1, 2, -1}},
    };
    set("f.Flicker", {0});
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.why);
        set("f.Frame", {c.frame});
        set("f.Rise", {c.rise});
        set("f.Axis", {c.axis[0], c.axis[1], c.axis[2]});
        const std::vector<double> moving = colorAt(c.point[0], c.point[1], c.point[2]);
        // In the first case the shift is 10 * 0.05 = 0.5, so (0.3, 0.7, 0.2) is compared with
        // (0.3, 0.2, 0.2). In the last it is 0.2 along (1, 2, -1), which leads to (-0.1, -0.2,
        // 0.5); the axis is used at its full length.
        const double shift = c.frame * c.rise;
        set("f.Frame", {0});
        const std::vector<double> still =
            colorAt(c.point[0] - shift * c.axis[0], c.point[1] - shift * c.axis[1],
                    c.point[2] - shift * c.axis[2]);
        // Zero noise gives 0.5 wherever it occurs, so two such points would agree even if the
        // shift were wrong.
        ASSERT_NE(still[0], 0.5) << "the case must not sit on a whole-number point";
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(moving[i], still[i], 1e-5);
    }
}

TEST_F(Flame, SpeedActsOnlyThroughTheFlicker) {
    set("f.pointObj", {0.3, 0.7, 0.2});
    set("f.Flicker", {0});
    const std::vector<double> slow = get("f.outColor");
    set("f.Speed", {0.9});
    // The colours are compared exactly: with flicker at 0 the speed must have no influence at all,
    // not merely a small one.
    EXPECT_EQ(get("f.outColor"), slow) << "no flicker: speed has no effect";

    set("f.Flicker", {0.5});
    const std::vector<double> fast = get("f.outColor");
    set("f.Speed", {0.1});
    EXPECT_NE(get("f.outColor"), fast) << "with flicker, speed changes the colour";
}

TEST_F(Flame, PlacementMatrixIsAppliedAsADirection) {
    stillFlame();
    // The reference is taken while the placement matrix is still at its default, at twice the
    // point used below. Doubling is exact in binary, so the two colours can be compared for
    // equality.
    const std::vector<double> doubled = colorAt(1.0, 0.5, 0.25);
    set("f.pointObj", {0.5, 0.25, 0.125});
    eval("setAttr f.placementMatrix -type matrix 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1;");
    EXPECT_EQ(get("f.outColor"), doubled) << "a scale of 2 doubles the point";

    // The host's vector-by-matrix product leaves out the translation row.
    eval("setAttr f.placementMatrix -type matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1;");
    const std::vector<double> plain = colorAt(0.3, 0.6, 0.9);
    // The matrix is written row by row, so the translation sits in the first three numbers of the
    // last row. The values are not whole, so an applied offset would change the pattern.
    eval("setAttr f.placementMatrix -type matrix 1 0 0 0 0 1 0 0 0 0 1 0 5.5 6.25 7.125 1;");
    EXPECT_EQ(get("f.outColor"), plain);
}

TEST_F(Flame, WorldPointIsNotRead) {
    set("f.pointObj", {0.3, 0.7, 0.2});
    const std::vector<double> before = get("f.outColor");
    set("f.pointWorld", {10, 20, 30});
    // pointWorld is declared as affecting the output, so a change triggers a new evaluation, yet
    // the colour comes out the same.
    EXPECT_TRUE(isDirty("f.outColor"));
    EXPECT_EQ(get("f.outColor"), before);
}

TEST_F(Flame, AnyOutputRequestComputesAndCleansBoth) {
    const char* plugs[] = {"outColor", "outColorR", "outColorG", "outColorB", "outAlpha"};
    // The point moves in every pass, so both outputs are dirty again before the next plug is
    // requested.
    double x = 0.1;
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("f.pointObj", {x += 0.1, 0.25, 0.125});
        ASSERT_TRUE(isDirty("f.outColor"));
        ASSERT_TRUE(isDirty("f.outAlpha"));
        const uint64_t before = node("f")->computeCount;
        get(std::string("f.") + p);
        // Exactly one evaluation is allowed: whichever output is requested, it has to fill the
        // colour and the alpha together.
        EXPECT_EQ(node("f")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("f.outColor"));
        EXPECT_FALSE(isDirty("f.outColorB"));
        EXPECT_FALSE(isDirty("f.outAlpha"));
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(Flame, OtherPlugsAreUnknownToCompute) {
    zinnor::NodeImpl* n = node("f");
    get("f.outColor");
    for (const char* name : {"Rise", "pointObj", "pointObjX", "ColorBase", "placementMatrix"}) {
        SCOPED_TRACE(name);
        ZPlug plug = ztest::requestedPlug(n, name);
        ZDataBlock block = ztest::dataBlockOf(n);
        // compute is called directly here, because reading an input through the host would not
        // show the status returned for it.
        EXPECT_EQ(n->user->compute(plug, block), ZS::kUnknownParameter);
    }
}

TEST_F(Flame, EveryInputDirtiesBothOutputs) {
    const char* inputs[] = {"Rise",      "Speed",      "Flicker",    "Power",
                            "Frame",     "Axis",       "AxisX",      "AxisZ",
                            "ColorBase", "colorBaseG", "ColorFlame", "colorFlameB",
                            "pointObj",  "pointObjY",  "pointWorld", "pointWorldX"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        get("f.outColor");
        // Both outputs must be clean before the input changes, or the dirty flags checked
        // afterwards would prove nothing.
        ASSERT_FALSE(isDirty("f.outColor"));
        ASSERT_FALSE(isDirty("f.outAlpha"));
        const std::string path = std::string("f.") + input;
        // The number of leaf attributes decides how many values to write: three for a compound
        // such as Axis, one for a child or a plain number.
        const size_t leaves = plug(path).attr->leaves.size();
        if (leaves == 3)
            set(path, {0.5, 0.25, 0.75});
        else
            set(path, {0.75});
        EXPECT_TRUE(isDirty("f.outColor"));
        EXPECT_TRUE(isDirty("f.outAlpha"));
    }
    get("f.outColor");
    // The matrix takes sixteen numbers, so it is set by its own command instead of going through
    // the loop.
    eval("setAttr f.placementMatrix -type matrix 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1;");
    EXPECT_TRUE(isDirty("f.outColor"));
    EXPECT_TRUE(isDirty("f.outAlpha"));
}

// One bad input for an otherwise ordinary node. Where baseColour is false the colour need only be
// finite, because huge but finite coordinates still have a cell to wrap to.
struct RobustCase {
    const char* why;
    const char* attribute;
    std::vector<double> value;
    bool baseColour;  // the result must be exactly the base colour
};

TEST_F(Flame, BadInputsGiveAFiniteColourWithoutHanging) {
    const RobustCase cases[] = {
        {"point beyond a 32-bit lattice index", "pointObj", {3e9, 0.25, 0.125}, false},
        {"huge negative point", "pointObj", {-3e9, -4e9, 1e30}, false},
        {"largest float", "pointObj", {3.4028234e38, 0.5, 0.5}, false},
        {"huge frame", "Frame", {1e12}, false},
        {"frame times rise overflows to infinity", "Frame", {3e38}, true},
        {"point not a number", "pointObj", {kNaN, 0.25, 0.125}, true},
        {"infinite point", "pointObj", {kInf, 0.25, 0.125}, true},
        {"axis not a number", "Axis", {kNaN, 1, 0}, true},
        {"flicker not a number", "Flicker", {kNaN}, true},
        {"power not a number", "Power", {kNaN}, true},
    };
    set("f.ColorBase", {0.1, 0.2, 0.3});
    for (const RobustCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A new node for each row keeps a NaN or infinity from an earlier row out of the next one.
        eval("delete f; createNode Flame -n f;");
        set("f.ColorBase", {0.1, 0.2, 0.3});
        set("f.Rise", {10});
        set("f.pointObj", {0.5, 0.25, 0.125});
        const std::string path = std::string("f.") + c.attribute;
        // With Rise at 10, a frame of 3e38 gives 3e39, above the largest float of about 3.4e38, so
        // the product is infinite. A frame of 1e12 gives 1e13, which is large but finite and only
        // wraps.
        if (c.value.size() == 3)
            set(path, {c.value[0], c.value[1], c.value[2]});
        else
            set(path, {c.value[0]});
        std::vector<double> color;
        withinSeconds(10, [&] { color = get("f.outColor"); });
        ASSERT_EQ(color.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(color[i])) << i;
        EXPECT_TRUE(std::isfinite(get("f.outAlpha")[0]));
        if (c.baseColour) {
            // The comparison is exact, so the expected values are written as floats widened to
            // double; the double 0.1 differs from the float 0.1f.
            EXPECT_EQ(color, (std::vector<double>{0.1f, 0.2f, 0.3f}));
        }
    }
}

TEST_F(Flame, HugePointGivesTheColourOfItsWrappedCell) {
    stillFlame();
    const std::vector<double> near = colorAt(0, 0.25, 0.125);
    // A value of 0.5 would mean zero noise, which a point that had lost its y and z fractions
    // would give as well.
    ASSERT_NE(near[0], 0.5);
    std::vector<double> huge;
    // 3e9 is 11718750 * 256, so x falls on the same place in the period as 0, and the colour must
    // match exactly.
    withinSeconds(10, [&] { huge = colorAt(3e9, 0.25, 0.125); });
    EXPECT_EQ(huge, near);
}

TEST_F(Flame, EveryLoadBuildsTheSameTables) {
    const double points[][3] = {{0.5, 0.25, 0.125}, {-1.7, 2.3, 0.9}, {12.5, -3.25, 7.75}};
    std::vector<std::vector<double>> first;
    for (const auto& p : points) first.push_back(colorAt(p[0], p[1], p[2]));
    // This draw records where the shared generator stands after the first load. It is compared
    // with the draw after the second load, so no other draw may come between loading and either
    // reading.
    const double afterFirstLoad = drand48();

    // The node goes first, so that no Flame node is left when the plug-in that provides its type
    // is unloaded.
    eval("delete f;");
    eval("unloadPlugin fireTexture;");
    srand48(987654321);  // another user of the shared generator moves it on
    for (int i = 0; i < 1000; ++i) drand48();
    load("fireTexture");
    eval("createNode Flame -n f;");
    // An equal draw means the second load started from the same seed and took the same number of
    // values, despite the thousand draws before it.
    EXPECT_EQ(drand48(), afterFirstLoad) << "loading reseeds the shared generator with 0";
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        // The colours must match exactly, since the rebuilt tables have to be identical and not
        // merely similar.
        EXPECT_EQ(colorAt(points[i][0], points[i][1], points[i][2]), first[i]);
    }
}

}  // namespace
