// Behaviour of the lava texture "Lava".
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <chrono>
#include <climits>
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
    // These three locals are shared with the watchdog thread by reference, so the thread must be
    // joined before this function returns.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        // The predicate form covers a notification sent before the wait begins and a spurious
        // wake-up. It gives false only when the time has run out and `done` is still unset.
        if (!cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; })) {
            std::fprintf(stderr, "no result within %g s: the evaluation hangs\n", seconds);
            // The calling thread is still inside `body` here, so nothing can be joined or unwound.
            // `_Exit` ends the whole process without running destructors or exit handlers, and the
            // remaining tests do not run.
            std::_Exit(1);
        }
    });
    // The body runs on the calling thread; the extra thread does nothing but watch the clock. Host
    // calls therefore stay on the thread that runs the test.
    body();
    {
        // The flag changes under the mutex, so the watchdog cannot read it as false and then miss
        // the notification before it starts to sleep.
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
}

// SetUp loads the plug-in and leaves one node, `l`, with its default attributes. A test sets
// attributes by path and then reads an output, and that read is what makes the node evaluate.
// Attributes a test does not set keep their defaults, and several expected values rest on that.
class Lava : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("magmaTexture");
        eval("createNode Lava -n l;");
    }
    // No warp: the colour is the plain turbulence at the point.
    void unwarped(int octaves) {
        set("l.Warp", {0});
        set("l.Turbulence", {double(octaves)});
    }
    // Changes the point and nothing else, then pulls the colour. Warp, octaves, colours and power
    // must be set before the call, and they carry over from one call to the next within a test.
    std::vector<double> colorAt(double x, double y, double z) {
        set("l.pointObj", {x, y, z});
        return get("l.outColor");
    }
    // `set` is given a braced list, whose length is fixed where it is written, so a vector is
    // spread out by size here. A size other than 3 sends just the first element, so the vector
    // must not be empty.
    void setAll(const std::string& path, const std::vector<double>& v) {
        if (v.size() == 3)
            set(path, {v[0], v[1], v[2]});
        else
            set(path, {v[0]});
    }
};

// One row of the worked table. With base 0 and the default power the expected channel is flame x
// t, so flame 4 at t = 0.5 gives 2.
struct LavaCase {
    const char* why;
    double point[3];
    double frame, warp;
    int turbulence;
    double flame;     // ColorFlame in every channel, base 0
    double expected;  // every channel
    double tolerance;
};

// The tolerance is 0 where the result is exactly representable, such as 0.5 or 2. The noise rows
// state t as 0.5 plus a signed noise sum: three octaves give 0.5 - 0.119603196 = 0.380396804. Only
// the last row has both warp and a non-zero frame, so it is the one that covers the drift.
TEST_F(Lava, WorkedValues) {
    const LavaCase cases[] = {
        {"origin, frame 0: no displacement, t = 0.5", {0, 0, 0}, 0, 0.1, 2, 1, 0.5, 0},
        {"whole-number point without warp", {3, -2, 5}, 1, 0, 2, 1, 0.5, 0},
        {"one octave: the reference noise + 0.5",
         {0.5, 0.25, 0.125},
         0,
         0,
         1,
         1,
         0.5 + 0.040646359,
         6e-8},
        {"three octaves: the reference turbulence + 0.5",
         {0.5, 0.25, 0.125},
         0,
         0,
         3,
         1,
         0.5 - 0.119603196,
         3e-8},
        {"t above 1 is not clamped", {6.148, 7.73183, 4.4642}, 0, 0, 3, 1, 1.08705, 1e-5},
        {"t below 0 is not clamped", {2.13154, 7.42302, 1.77997}, 0, 0, 3, 1, -0.04701, 1e-5},
        {"flame 4 at t = 0.5 gives 2: colours are not clamped", {0, 0, 0}, 0, 0.1, 2, 4, 2.0, 0},
        {"all defaults, independently computed",
         {0.5, 0.25, 0.125},
         1,
         0.1,
         2,
         1,
         0.374700844,
         1e-6},
    };
    // All rows share one node, so the loop writes each attribute that the table varies. Speed,
    // Power, Deformation and ColorBase stay at their defaults throughout.
    for (const LavaCase& c : cases) {
        SCOPED_TRACE(c.why);
        set("l.Frame", {c.frame});
        set("l.Warp", {c.warp});
        set("l.Turbulence", {double(c.turbulence)});
        set("l.ColorFlame", {c.flame, c.flame, c.flame});
        const std::vector<double> color = colorAt(c.point[0], c.point[1], c.point[2]);
        ASSERT_EQ(color.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(color[i], c.expected, c.tolerance) << "channel " << i;
        // Alpha is the mean of the three channels, which are equal here, so it has the same
        // expected value. The added 1e-7 leaves room for rounding in the mean, even in rows whose
        // own tolerance is 0.
        EXPECT_NEAR(get("l.outAlpha")[0], c.expected, c.tolerance + 1e-7);
    }
}

TEST_F(Lava, BlendExtrapolatesBeyondBothColours) {
    // base (0.2, 0.4, 0.6), flame (0.6, 0.4, 0.2); t of about 1.087 and -0.047.
    set("l.ColorBase", {0.2, 0.4, 0.6});
    set("l.ColorFlame", {0.6, 0.4, 0.2});
    unwarped(3);
    // Red is 0.2 + 0.4 x t, so t = 1.087 gives about 0.635, past the flame's 0.6. Blue runs the
    // other way, 0.6 - 0.4 x 1.087 = 0.165. Green is 0.4 in both colours and must not move with t.
    const std::vector<double> above = colorAt(6.148, 7.73183, 4.4642);
    EXPECT_GT(above[0], 0.6);
    EXPECT_FLOAT_EQ(static_cast<float>(above[1]), 0.4f);
    EXPECT_LT(above[2], 0.2);
    // With t = -0.047 red is about 0.181 and blue about 0.619, each outside the base colour on the
    // side away from the flame.
    const std::vector<double> below = colorAt(2.13154, 7.42302, 1.77997);
    EXPECT_LT(below[0], 0.2);
    EXPECT_GT(below[2], 0.6);
    EXPECT_NEAR(get("l.outAlpha")[0], (below[1] + below[0] + below[2]) / 3, 1e-7);
}

TEST_F(Lava, WithoutWarpTheDriftHasNoEffect) {
    set("l.Warp", {0});
    const std::vector<double> still = colorAt(0.3, 0.7, 0.2);
    // A value of 0.5 would mean that the noise adds nothing at this point, and the equalities
    // below would then say little about drift.
    ASSERT_NE(still[0], 0.5);
    const struct {
        const char* attribute;
        double value;
    } changes[] = {{"Frame", 37}, {"Speed", 0.9}, {"Deformation", 7}};
    // The changes pile up, since no value is put back. The last comparison thus runs with all
    // three altered, and so does the check with warp 1 after the loop.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.attribute);
        set(std::string("l.") + c.attribute, {c.value});
        EXPECT_EQ(get("l.outColor"), still);
    }
    set("l.Warp", {1});
    EXPECT_NE(get("l.outColor"), still) << "with warp, the drift moves the blobs";
}

TEST_F(Lava, DeformationOctavesChangeTheWarp) {
    set("l.Warp", {2});
    set("l.Deformation", {1});
    // The first colour is the reference for one deformation octave. Warp is set to 2 beforehand
    // because at warp 0 the octave count would make no difference.
    const std::vector<double> one = colorAt(0.3, 0.7, 0.2);
    set("l.Deformation", {2});
    EXPECT_NE(get("l.outColor"), one);
}

struct PowerCase {
    const char* why;
    double point[3];
    double power;
};

TEST_F(Lava, PowersWithoutARealValueGiveTheBaseColour) {
    const PowerCase cases[] = {
        {"negative t to a fractional power", {2.13154, 7.42302, 1.77997}, 0.5},
        {"t = 0.5 to the power -2000 overflows", {0, 0, 0}, -2000},
        {"power not a number", {0.3, 0.7, 0.2}, kNaN},
    };
    unwarped(3);
    set("l.Frame", {0});
    set("l.ColorBase", {0.1, 0.2, 0.3});
    set("l.ColorFlame", {0.1, 0.9, 0.3});  // equal channels: (flame - base) x inf would be NaN
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.why);
        set("l.Power", {c.power});
        // The expected values are float literals because the node's colours are floats: 0.1f
        // widened to double differs from the double 0.1, and this comparison is exact.
        EXPECT_EQ(colorAt(c.point[0], c.point[1], c.point[2]),
                  (std::vector<double>{0.1f, 0.2f, 0.3f}));
        EXPECT_TRUE(std::isfinite(get("l.outAlpha")[0]));
    }
    set("l.Power", {2});
    // At the origin t = 0.5, so power 2 gives 0.25 and green becomes 0.2 + 0.7 x 0.25 = 0.375.
    // This shows that the fallback does not swallow ordinary powers.
    EXPECT_NEAR(colorAt(0, 0, 0)[1], 0.2 + 0.7 * 0.25, 1e-7) << "an ordinary power still shapes t";
}

struct OctaveCase {
    const char* why;
    int deformation, turbulence;
    int sameAsDeformation,
        sameAsTurbulence;  // the counts inside the declared range that give the same
};

// Counts below 1 must act like 1 and counts above 10 like 10. The same node is evaluated with the
// limit and then with the wild count, and the two colours must match exactly.
TEST_F(Lava, OctaveCountsAreHeldToTheirDeclaredRange) {
    const OctaveCase cases[] = {
        {"40 octaves would reach 2^31 and beyond", 40, 40, 10, 10},
        {"the largest count", INT_MAX, INT_MAX, 10, 10},
        {"zero octaves", 0, 0, 1, 1},
        {"negative counts", -5, INT_MIN, 1, 1},
    };
    set("l.Warp", {1.5});
    set("l.pointObj", {0.3, 0.7, 0.2});
    for (const OctaveCase& c : cases) {
        SCOPED_TRACE(c.why);
        set("l.Deformation", {double(c.sameAsDeformation)});
        set("l.Turbulence", {double(c.sameAsTurbulence)});
        const std::vector<double> inRange = get("l.outColor");
        set("l.Deformation", {double(c.deformation)});
        set("l.Turbulence", {double(c.turbulence)});
        std::vector<double> color;
        // An unlimited loop over INT_MAX octaves would stall the whole run, so the evaluation has
        // a time limit. The reference above needs none, as its counts are within range.
        withinSeconds(10, [&] { color = get("l.outColor"); });
        EXPECT_EQ(color, inRange);
    }
}

struct RobustCase {
    const char* why;
    const char* attribute;
    // Holds one element for a plain attribute or three for a compound, the two shapes that
    // `setAll` handles.
    std::vector<double> value;
    bool baseColour;  // the result must be exactly the base colour
};

// Large but finite inputs need only give a finite colour. Inputs that are NaN or infinite must
// give exactly the base colour. The value 3e9 is chosen because it exceeds 2147483647, the largest
// 32-bit signed integer.
TEST_F(Lava, BadInputsGiveAFiniteColourWithoutHanging) {
    const RobustCase cases[] = {
        {"point beyond a 32-bit lattice index", "pointObj", {3e9, 0.25, 0.125}, false},
        {"huge mixed point", "pointObj", {-3e9, 4e9, -1e30}, false},
        {"huge warp", "Warp", {1e30}, false},
        {"huge frame", "Frame", {1e20}, false},
        {"point not a number", "pointObj", {kNaN, 0.25, 0.125}, true},
        {"infinite point", "pointObj", {0.5, -kInf, 0.125}, true},
        {"warp not a number", "Warp", {kNaN}, true},
        {"speed infinite", "Speed", {kInf}, true},
    };
    for (const RobustCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A new node for each row keeps the bad value of one row from reaching the next, since a
        // row sets just one attribute beyond the common ones.
        eval("delete l; createNode Lava -n l;");
        set("l.ColorBase", {0.1, 0.2, 0.3});
        set("l.Turbulence", {10});
        set("l.Deformation", {10});
        set("l.pointObj", {0.5, 0.25, 0.125});
        setAll(std::string("l.") + c.attribute, c.value);
        std::vector<double> color;
        withinSeconds(10, [&] { color = get("l.outColor"); });
        ASSERT_EQ(color.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(color[i])) << i;
        EXPECT_TRUE(std::isfinite(get("l.outAlpha")[0]));
        if (c.baseColour) {
            EXPECT_EQ(color, (std::vector<double>{0.1f, 0.2f, 0.3f}));
        }
    }
}

// -3e9 is -5859375 x 512 and -1024 is -2 x 512, so both sit at the same place in a lattice whose
// period divides 512. Both are exact as floats, which is why the two colours can be compared
// without a tolerance.
TEST_F(Lava, HugePointGivesTheColourOfItsWrappedCell) {
    unwarped(3);
    const std::vector<double> near = colorAt(-1024, 0.25, 0.125);
    ASSERT_NE(near[0], 0.5);
    std::vector<double> huge;
    withinSeconds(10, [&] { huge = colorAt(-3e9, 0.25, 0.125); });
    EXPECT_EQ(huge, near);
}

TEST_F(Lava, AnyOutputRequestComputesAndCleansBoth) {
    const char* plugs[] = {"outColorR", "outColor", "outColorG", "outColorB", "outAlpha"};
    // Moving x on each pass makes both outputs dirty again, so every requested plug starts from
    // the same state.
    double x = 0.1;
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("l.pointObj", {x += 0.1, 0.25, 0.125});
        ASSERT_TRUE(isDirty("l.outColor"));
        ASSERT_TRUE(isDirty("l.outAlpha"));
        // One request must cost one compute, and that compute must clean the colour, its children
        // and alpha, whichever of them was asked for.
        const uint64_t before = node("l")->computeCount;
        get(std::string("l.") + p);
        EXPECT_EQ(node("l")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("l.outColor"));
        EXPECT_FALSE(isDirty("l.outColorG"));
        EXPECT_FALSE(isDirty("l.outAlpha"));
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(Lava, OtherPlugsAreUnknownToCompute) {
    zinnor::NodeImpl* n = node("l");
    get("l.outColor");
    for (const char* name :
         {"Deformation", "Warp", "pointObj", "pointWorldZ", "ColorFlame", "placementMatrix"}) {
        SCOPED_TRACE(name);
        ZPlug plug = ztest::requestedPlug(n, name);
        ZDataBlock block = ztest::dataBlockOf(n);
        // Calls the node's own compute directly, so its status for a plug that is not an output
        // can be seen.
        EXPECT_EQ(n->user->compute(plug, block), ZS::kUnknownParameter);
    }
}

TEST_F(Lava, EveryInputDirtiesBothOutputs) {
    const char* inputs[] = {"Deformation", "Warp",      "Speed",      "Turbulence", "Power",
                            "Frame",       "ColorBase", "colorBaseR", "ColorFlame", "colorFlameG",
                            "pointObj",    "pointObjZ", "pointWorld", "pointWorldY"};
    // The read at the top of each pass cleans both outputs. Without it they would still be dirty
    // from the previous input, and the final checks would prove nothing.
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        get("l.outColor");
        ASSERT_FALSE(isDirty("l.outColor"));
        ASSERT_FALSE(isDirty("l.outAlpha"));
        const std::string path = std::string("l.") + input;
        // The number of leaves tells a compound from a single value. The scalar 3 also lies within
        // the range of the octave counts.
        if (plug(path).attr->leaves.size() == 3)
            set(path, {0.5, 0.25, 0.75});
        else
            set(path, {3});
        EXPECT_TRUE(isDirty("l.outColor"));
        EXPECT_TRUE(isDirty("l.outAlpha"));
    }
    get("l.outColor");
    eval("setAttr l.placementMatrix -type matrix 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1;");
    EXPECT_TRUE(isDirty("l.outColor"));
    EXPECT_TRUE(isDirty("l.outAlpha"));
}

TEST_F(Lava, SharesTheFlameNoiseWhicheverLoadsFirst) {
    // With no warp and no flicker both textures show the same three-octave turbulence;
    // the flame texture loads second and reseeds the generator for its own tables.
    load("fireTexture");
    eval("createNode Flame -n f;");
    set("f.Frame", {0});
    set("f.Flicker", {0});
    unwarped(3);
    const double points[][3] = {
        {0.5, 0.25, 0.125}, {-1.7, 2.3, 0.9}, {12.5, -3.25, 7.75}, {0.3, 0.7, 0.2}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2]);
        set("f.pointObj", {p[0], p[1], p[2]});
        const std::vector<double> flame = get("f.outColor");
        // Values strictly between 0 and 1 keep the comparison away from the ends, where a clamp
        // could hide a difference between the two textures.
        ASSERT_GT(flame[0], 0.0);
        ASSERT_LT(flame[0], 1.0);
        EXPECT_EQ(colorAt(p[0], p[1], p[2]), flame);
    }
}

TEST_F(Lava, EveryLoadBuildsTheSameTables) {
    const double points[][3] = {{0.5, 0.25, 0.125}, {-1.7, 2.3, 0.9}, {12.5, -3.25, 7.75}};
    std::vector<std::vector<double>> first;
    // These colours come from a node with default settings, and so do the later ones. A difference
    // can then only come from the tables built at load time.
    for (const auto& p : points) first.push_back(colorAt(p[0], p[1], p[2]));

    // The node goes before its plug-in is unloaded, so no instance is left that needs the
    // plug-in's code.
    eval("delete l;");
    eval("unloadPlugin magmaTexture;");
    srand48(24680);  // another user of the shared generator moves it on
    for (int i = 0; i < 777; ++i) lrand48();
    load("magmaTexture");
    eval("createNode Lava -n l;");
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colorAt(points[i][0], points[i][1], points[i][2]), first[i]);
    }
}

}  // namespace
