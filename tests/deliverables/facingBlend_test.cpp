// Behaviour of the facing interpolation node "InterpNode".
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of inputs with the colour they must give. With d the dot product of the normal and the
// normalised point, the expected values follow r = |d|^(1/power) and sides + (facing - sides) * r.
// For d = 0.8 and power 2, r is 0.894427, so a sides channel of 1 against a facing channel of 0
// gives 0.105573. A power that is zero, negative or not a number gives r = 0.
struct FacingCase {
    const char* why;
    double sides[3], facing[3];
    double normal[3], point[3];
    double power;
    double expected[3];
};

// Every test gets a new InterpNode called i that still holds its default values. Tests either read
// it through the host, which evaluates when needed, or call its compute directly through request.
class FacingBlend : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("facingBlend");
        eval("createNode InterpNode -n i;");
    }
    // Lets table rows hold either one number or a triple. A vector of any length but one is read
    // as three values, so it must hold at least three.
    void put(const std::string& path, const std::vector<double>& v) {
        if (v.size() == 1)
            set(path, {v[0]});
        else
            set(path, {v[0], v[1], v[2]});
    }
    void put3(const std::string& path, const double (&v)[3]) { set(path, {v[0], v[1], v[2]}); }
    // Calls the node's compute directly, without the host's evaluation in between, so the status
    // it returns for a given plug can be checked.
    ZStatus request(const char* attr) {
        zinnor::NodeImpl* n = node("i");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    }
    // A typical sample: facing half-way (d = 0.5), power 1, white sides, black facing.
    void halfFacing() {
        set("i.Sides", {1, 1, 1});
        set("i.Facing", {0, 0, 0});
        set("i.normalCamera", {0, 0, 0.5});
        set("i.pointCamera", {0, 0, -5});
        set("i.Power", {1});
    }
};

TEST_F(FacingBlend, FacingTable) {
    const FacingCase cases[] = {
        {"normal along the line of sight: the facing colour",
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, -5},
         1,
         {0, 0, 0}},
        {"edge-on: the sides colour", {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, -5}, 1, {1, 1, 1}},
        {"d = 0.8 under power 2: r = sqrt(0.8)",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0.6, 0.8},
         {0, 0, -5},
         2,
         {0.105573, 0.894427, 0}},
        {"a normal facing away blends the same (|d|)",
         {1, 0, 0},
         {0, 1, 0},
         {0, -0.6, -0.8},
         {0, 0, -5},
         2,
         {0.105573, 0.894427, 0}},
        {"the point's distance does not matter, only its direction",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0.6, 0.8},
         {0, 0, -1000},
         2,
         {0.105573, 0.894427, 0}},
        {"an oblique line of sight: d = 0.8 from the point (3, 0, -4)",
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 1},
         {3, 0, -4},
         2,
         {0.105573, 0.105573, 0.105573}},
        {"power 3, the top of its range: a cube root",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0.6, 0.8},
         {0, 0, -5},
         3,
         {0.0716822, 0.9283178, 0}},
        {"power 6, above its range, is not clamped",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0.6, 0.8},
         {0, 0, -5},
         6,
         {0.0365076, 0.9634924, 0}},
        {"power 0: the sides colour whatever the geometry",
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, -5},
         0,
         {1, 1, 1}},
        {"negative power: the sides colour",
         {0.2, 0.4, 0.6},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, -5},
         -1,
         {0.2f, 0.4f, 0.6f}},
        {"power not a number: the sides colour",
         {0.2, 0.4, 0.6},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, -5},
         kNaN,
         {0.2f, 0.4f, 0.6f}},
        {"a point at the eye is left unnormalised: d = 0, the sides colour",
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, 0},
         1,
         {1, 1, 1}},
        {"a normal of length 2 extrapolates beyond the facing colour",
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 2},
         {0, 0, -5},
         1,
         {-1, -1, -1}},
    };
    // The same node serves all the rows, and each row writes all five inputs, so nothing carries
    // over from the row before.
    for (const FacingCase& k : cases) {
        SCOPED_TRACE(k.why);
        put3("i.Sides", k.sides);
        put3("i.Facing", k.facing);
        put3("i.normalCamera", k.normal);
        put3("i.pointCamera", k.point);
        set("i.Power", {k.power});
        const std::vector<double> out = get("i.outColor");
        // The loop below indexes three channels, so a wrong size must stop the test here.
        ASSERT_EQ(out.size(), 3u);
        // The tolerance matches the table, whose constants are rounded to six or seven decimals.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], k.expected[c], 1e-6) << "channel " << c;
    }
}

TEST_F(FacingBlend, UnfilledSampleExtrapolates) {
    // The defaults: normal (1, 1, 1) and point (1, 1, 1) give d = sqrt(3) under power 1.
    EXPECT_EQ(get("i.Sides"), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(get("i.Facing"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(get("i.pointCameraY"), (std::vector<double>{1}));
    const std::vector<double> out = get("i.outColor");
    // The normalised point has 1 / sqrt(3) in each component, and its dot product with (1, 1, 1)
    // is 3 / sqrt(3) = 1.732. Going from 1 towards 0 by that factor gives about -0.732 in each
    // channel, past the facing colour.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], 1.0 - std::sqrt(3.0), 1e-6) << "channel " << c;
}

// The compounds and their children follow different naming patterns: the children of Sides are
// color1R, color1G and color1B. Both the short and the long forms must resolve.
TEST_F(FacingBlend, NamesKeptAsTheyAre) {
    // Short names and compound names as stored scenes and scripts use them.
    const struct {
        const char* path;
        const char* longName;
    } cases[] = {
        {"i.p", "pointCamera"},         {"i.px", "pointCameraX"}, {"i.pz", "pointCameraZ"},
        {"i.n", "normalCamera"},        {"i.c1", "Sides"},        {"i.c2", "Facing"},
        {"i.c1r", "color1R"},           {"i.c2b", "color2B"},     {"i.pow", "Power"},
        {"i.Sides.color1G", "color1G"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        zinnor::PlugRef p = plug(k.path);
        // The attribute is dereferenced on the next line, so a name that does not resolve has to
        // stop the test.
        ASSERT_TRUE(p.valid());
        EXPECT_EQ(p.attr->longName, k.longName);
    }
    EXPECT_TRUE(diag().errors().empty());
}

TEST_F(FacingBlend, AnyOutputRequestComputesTheWholeColour) {
    // The colour compounds are declared as affected by their children, so the
    // host also asks the node for them (and is told they are inputs); what
    // matters is that one request leaves every output channel clean.
    const char* plugs[] = {"outColorB", "outColorG", "outColorR", "outColor"};
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        halfFacing();
        get(std::string("i.") + p);
        // The count is taken after the first request; the reads that follow must all be served
        // from clean values and leave it unchanged.
        const uint64_t after = node("i")->computeCount;
        for (const char* q : plugs) EXPECT_FALSE(isDirty(std::string("i.") + q)) << q;
        // Half facing under power 1 gives r = 0.5, and 1 + (0 - 1) * 0.5 = 0.5 in each channel.
        EXPECT_EQ(get("i.outColor"), (std::vector<double>{0.5, 0.5, 0.5}));
        EXPECT_EQ(get("i.outColorR"), (std::vector<double>{0.5}));
        EXPECT_EQ(node("i")->computeCount, after);
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

// Asking compute for an input must be refused with kUnknownParameter, and the refusal must not
// mark the output clean. No output is requested in this test, so outColor stays dirty throughout.
TEST_F(FacingBlend, InputPlugsAreNotComputed) {
    for (const char* attr : {"Sides", "color1R", "pointCamera", "normalCameraZ", "Power"}) {
        SCOPED_TRACE(attr);
        EXPECT_EQ(request(attr), ZS::kUnknownParameter);
        EXPECT_TRUE(isDirty("i.outColor"));
    }
}

// Each row changes one input of the half-facing sample. Power 0.5 gives r = 0.5^2 = 0.25 and a red
// of 0.75. A point x of 5 makes the direction (0.7071, 0, -0.7071), so d = 0.35355 and red is
// 0.6464. Some rows leave red at 0.5 but must dirty the output all the same.
TEST_F(FacingBlend, EveryInputDirtiesTheOutput) {
    const struct {
        const char* path;
        std::vector<double> value;
        double red;  // outColorR afterwards, from the half-facing sample (0.5)
    } cases[] = {
        {"i.Power", {0.5}, 0.75},
        {"i.color1R", {0.0}, 0.0},
        {"i.color1G", {0.0}, 0.5},
        {"i.color1B", {0.0}, 0.5},
        {"i.Sides", {3, 3, 3}, 1.5},
        {"i.color2R", {1.0}, 1.0},
        {"i.color2G", {1.0}, 0.5},
        {"i.color2B", {1.0}, 0.5},
        {"i.Facing", {2, 2, 2}, 1.5},
        {"i.normalCameraX", {1.0}, 0.5},
        {"i.normalCameraY", {1.0}, 0.5},
        {"i.normalCameraZ", {1.0}, 0.0},
        {"i.normalCamera", {0, 0, 0.25}, 0.75},
        {"i.pointCameraX", {5.0}, 1.0 - 0.5 * std::sqrt(0.5)},
        {"i.pointCameraY", {5.0}, 1.0 - 0.5 * std::sqrt(0.5)},
        {"i.pointCameraZ", {-1.0}, 0.5},
        {"i.pointCamera", {5, 0, 0}, 1.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        halfFacing();
        // Reading the output first leaves it clean, so the dirtiness seen after the change can
        // only come from that change.
        ASSERT_EQ(get("i.outColorR"), (std::vector<double>{0.5}));
        ASSERT_FALSE(isDirty("i.outColor"));
        put(k.path, k.value);
        // Both flags are checked before the value is read, because the read evaluates the node and
        // cleans them.
        EXPECT_TRUE(isDirty("i.outColor"));
        EXPECT_TRUE(isDirty("i.outColorG"));
        EXPECT_NEAR(get("i.outColorR")[0], k.red, 1e-6);
    }
}

TEST_F(FacingBlend, ConnectedColoursDirtyTheOutput) {
    // A texture drives the sides compound, another texture's red the facing colour's red child.
    load("uvChecker");
    eval("createNode CheckerNode -n s; createNode CheckerNode -n f;");
    set("s.color1", {0.5, 0.25, 1.0});
    set("s.uvCoord", {0.25, 0.25});
    set("f.color1", {0.25, 0, 0});
    set("f.uvCoord", {0.25, 0.25});
    halfFacing();
    // Only the red child of Facing is driven; its green and blue keep the 0 set by halfFacing. Two
    // kinds of connection are covered this way, compound to compound and child to child.
    eval("connectAttr s.outColor i.Sides; connectAttr f.outColorR i.color2R;");
    // At half facing each channel is the mean of the two colours: (0.5 + 0.25) / 2 = 0.375, 0.25 /
    // 2 = 0.125 and 1 / 2 = 0.5.
    EXPECT_EQ(get("i.outColor"), (std::vector<double>{0.375, 0.125, 0.5}));

    set("s.color1G", {1.0});
    EXPECT_TRUE(isDirty("i.outColor"));
    EXPECT_EQ(get("i.outColorG"), (std::vector<double>{0.5}));

    set("f.color1R", {0.75});
    EXPECT_TRUE(isDirty("i.outColorR"));
    // Red is now (0.5 + 0.75) / 2 = 0.625, so the change came through the connected child alone.
    EXPECT_EQ(get("i.outColorR"), (std::vector<double>{0.625}));

    // Both samples move onto the checkers' second colour, white.
    set("s.uCoord", {0.75});
    set("f.uCoord", {0.75});
    EXPECT_TRUE(isDirty("i.outColor"));
    // With both textures white, red is (1 + 1) / 2 = 1, while green and blue are (1 + 0) / 2 = 0.5
    // because the facing side is not connected there.
    EXPECT_EQ(get("i.outColor"), (std::vector<double>{1.0, 0.5, 0.5}));
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(FacingBlend, ExtremeSamplesDoNotStopTheNode) {
    // A huge point overflows its squared length; the view direction then
    // collapses and the result stays a blend of the two colours.
    halfFacing();
    set("i.pointCamera", {1e30, 0, -1e30});
    // The square of 1e30 is 1e60, far above the largest float of about 3.4e38. The exact colour is
    // left open; only a finite value between the two colours is required.
    std::vector<double> out = get("i.outColor");
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(std::isfinite(out[c])) << "channel " << c;
        EXPECT_GE(out[c], 0.0);
        EXPECT_LE(out[c], 1.0);
    }

    // A tiny power raises an extrapolating d = 2 beyond every float: unclamped, -infinity.
    set("i.pointCamera", {0, 0, -5});
    set("i.normalCamera", {0, 0, 2});
    set("i.Power", {1e-3});
    out = get("i.outColor");
    // Here r = 2^1000, about 1e301, which becomes infinity as a float. Scaling the difference
    // gives 1 + (0 - 1) * infinity = -infinity, whereas multiplying the facing value 0 by infinity
    // would give NaN.
    EXPECT_EQ(out[0], -std::numeric_limits<double>::infinity());

    // A normal that is not a number gives no number; the next sample is fine again.
    set("i.normalCamera", {kNaN, 0, 1});
    EXPECT_TRUE(std::isnan(get("i.outColorB")[0]));
    // This also puts back the normal and the power, so the check shows that no NaN or infinity
    // stays behind in the node.
    halfFacing();
    EXPECT_EQ(get("i.outColor"), (std::vector<double>{0.5, 0.5, 0.5}));
}

}  // namespace
