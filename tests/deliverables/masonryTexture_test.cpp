// Behaviour of the brick texture "BrickTexture".
#include "support/HostFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// With color1 red and color2 green, outColor = (t, 1 - t, 0) for brick coverage t.
const float kBrick = 1.0f;
const float kMortar = 0.0f;

// One sample point with its filter settings. The filter size has three components, though the
// third has no influence on the pattern.
struct BrickCase {
    const char* why;
    double u, v;
    double filterSize[3];
    double blur;
    float coverage;  // expected red channel
};

// SetUp leaves one node, `b`, with pure red and pure green as its colours, so a test can read the
// coverage straight from the output. Tests that set other colours must work out the blend
// themselves.
class BrickTexture : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("masonryTexture");
        eval("createNode BrickTexture -n b;");
        set("b.color1", {1, 0, 0});
        set("b.color2", {0, 1, 0});
    }
    // Writes all the inputs that shape the pattern, so no sample depends on the one before it. The
    // two colours are left as the test set them.
    std::vector<double> sample(double u, double v, const double fs[3], double blur) {
        set("b.uvCoord", {u, v});
        set("b.filterSize", {fs[0], fs[1], fs[2]});
        set("b.blurFactor", {blur});
        return get("b.outColor");
    }
};

// The filter width is the filter size times the blur, and it is centred on the edge. For the joint
// at u = 0.45, width 0.1 makes a ramp from 0.4 to 0.5, so u = 0.48 gives 1 - 0.08 / 0.1 = 0.2. At
// blur 0.5 the ramp runs from 0.425 to 0.475, and 0.48 is already full mortar.
TEST_F(BrickTexture, PatternTable) {
    const BrickCase cases[] = {
        {"inside a lower-course brick", 0.25, 0.25, {0, 0, 0}, 0, kBrick},
        {"the lower course's vertical joint", 0.5, 0.25, {0, 0, 0}, 0, kMortar},
        {"inside the upper course's brick, above the lower joint", 0.5, 0.75, {0, 0, 0}, 0, kBrick},
        {"the upper course's joint runs across u = 0", 0.0, 0.75, {0, 0, 0}, 0, kMortar},
        {"horizontal joint between the courses", 0.25, 0.5, {0, 0, 0}, 0, kMortar},
        {"horizontal joint at the bottom of the tile", 0.25, 0.0, {0, 0, 0}, 0, kMortar},
        {"negative u wraps by floor: -0.25 is 0.75", -0.25, 0.25, {0, 0, 0}, 0, kBrick},
        {"negative v wraps by floor: -0.25 is 0.75, upper brick", 0.5, -0.25, {0, 0, 0}, 0, kBrick},
        {"whole tiles repeat", 2.25, 3.25, {0, 0, 0}, 0, kBrick},
        {"v = 0.45f lies below the course edge 0.45000002", 0.25, 0.45f, {0, 0, 0}, 0, kBrick},
        {"u = 0.45000002 lies inside the joint that starts at 0.45f",
         0.45000002f,
         0.25,
         {0, 0, 0},
         0,
         kMortar},
        {"x filter blurs the joint: 1 - (0.48 - 0.4) / 0.1", 0.48, 0.25, {0.1, 0, 0}, 1.0, 0.2f},
        {"half the blur: the point lies beyond the filtered edge",
         0.48,
         0.25,
         {0.1, 0, 0},
         0.5,
         kMortar},
        {"y filter blurs the course top: 1 - (0.47 - 0.4) / 0.1",
         0.25,
         0.47,
         {0, 0.1, 0},
         1.0,
         0.3f},
        {"an x filter leaves the v edges hard", 0.25, 0.47, {0.1, 0, 0}, 1.0, kMortar},
        {"a y filter leaves the u edges hard", 0.48, 0.25, {0, 0.1, 0}, 1.0, kMortar},
        {"the filter's z extent plays no part", 0.48, 0.25, {0, 0, 5}, 1.0, kMortar},
        {"blur factor 0 keeps every edge hard, whatever the filter",
         0.48,
         0.25,
         {0.1, 0.1, 0.1},
         0,
         kMortar},
    };
    for (const BrickCase& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<double> out = sample(c.u, c.v, c.filterSize, c.blur);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_NEAR(out[0], c.coverage, 1e-6);
        // Green is the complement of red because the two colours are blended with t and 1 - t.
        EXPECT_NEAR(out[1], 1.0 - c.coverage, 1e-6);
        // Blue is 0 in both colours, so no coverage can raise it and the check is exact.
        EXPECT_EQ(out[2], 0.0);
    }
}

TEST_F(BrickTexture, BlendsTheTwoColoursByCoverage) {
    set("b.color1", {0.2, 0.4, 1.0});
    set("b.color2", {1.0, 0.5, 0.0});
    const double fs[3] = {0.1, 0, 0};
    // Coverage 0.2 weights the first colour and 0.8 the second: red is 0.04 + 0.8 = 0.84, green
    // 0.08 + 0.4 = 0.48 and blue 0.2. Three different channels would show up swapped weights.
    const std::vector<double> out = sample(0.48, 0.25, fs, 1.0);  // coverage 0.2
    EXPECT_NEAR(out[0], 0.2 * 0.2 + 0.8 * 1.0, 1e-6);
    EXPECT_NEAR(out[1], 0.2 * 0.4 + 0.8 * 0.5, 1e-6);
    EXPECT_NEAR(out[2], 0.2 * 1.0, 1e-6);
}

// With no filter width, a coordinate exactly on an edge would divide zero by
// zero; the edge point takes the colour on its far side instead.
TEST_F(BrickTexture, ExactEdgesWithoutFilterGiveOneOfTheTwoColours) {
    // 0.45f and 0.45000002f are neighbouring floats. The joint in u starts at the first and the
    // lower course in v ends at the second, so the literals must keep their exact digits. One
    // float step further down is already a different case.
    const struct {
        const char* why;
        double u, v;
        float coverage;
    } cases[] = {
        {"left edge of the lower joint counts as joint", 0.45f, 0.25, kMortar},
        {"right edge of the lower joint counts as brick", 0.55f, 0.25, kBrick},
        {"left edge of the upper brick counts as brick", 0.05f, 0.75, kBrick},
        {"right edge of the upper brick counts as joint", 0.95f, 0.75, kMortar},
        {"lower edge of the lower course counts as brick", 0.25, 0.05f, kBrick},
        {"upper edge of the lower course counts as joint", 0.25, 0.45000002f, kMortar},
        {"lower edge of the upper course counts as brick", 0.25, 0.55f, kBrick},
        {"upper edge of the upper course counts as joint", 0.25, 0.95f, kMortar},
        {"u = 0.55 on the lower edge of the upper course", 0.55f, 0.55f, kBrick},
    };
    const double none[3] = {0, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<double> out = sample(c.u, c.v, none, 0);
        ASSERT_EQ(out.size(), 3u);
        // Without a filter the coverage is exactly 0 or 1, so no tolerance is needed here.
        EXPECT_EQ(out[0], c.coverage);
        EXPECT_EQ(out[1], 1.0f - c.coverage);
    }
}

// Whatever comes in, the result is a blend of the two colours: (t, 1 - t, 0)
// with t in [0, 1], never NaN.
TEST_F(BrickTexture, BadInputGivesAFiniteBlend) {
    // Several rows put the point exactly on an edge, where a NaN or infinite blur goes straight
    // into the edge calculation. In the overflow row, 3e38 x 3e38 is far above the float limit of
    // about 3.4e38, so the width itself turns infinite.
    const struct {
        const char* why;
        double u, v;
        double fs[3];
        double blur;
    } cases[] = {
        {"u not a number", kNaN, 0.25, {0, 0, 0}, 0},
        {"v infinite", 0.25, kInf, {0, 0, 0}, 0},
        {"u minus infinity, blurred", -kInf, 0.25, {0.1, 0.1, 0}, 1},
        {"huge coordinates", 3e9, -3e38, {0.1, 0.1, 0}, 1},
        {"blur not a number", 0.45f, 0.25, {0.1, 0.1, 0}, kNaN},
        {"infinite blur", 0.45f, 0.45000002f, {0.1, 0.1, 0}, kInf},
        {"infinite filter size", 0.48, 0.47, {kInf, kInf, 0}, 1},
        {"filter size not a number", 0.48, 0.47, {kNaN, kNaN, kNaN}, 1},
        {"widths that overflow the float range", 0.48, 0.47, {3e38, 3e38, 0}, 3e38},
        {"negative blur", 0.48, 0.47, {0.1, 0.1, 0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<double> out = sample(c.u, c.v, c.fs, c.blur);
        ASSERT_EQ(out.size(), 3u);
        // Checked first and as an assertion, so a NaN or infinity ends the test with a clear cause
        // before the range checks.
        ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
        EXPECT_GE(out[0], 0.0);
        EXPECT_LE(out[0], 1.0);
        // A sum of 1 shows that both channels were made from the same t, which the range checks on
        // red alone do not.
        EXPECT_NEAR(out[0] + out[1], 1.0, 1e-6);
    }
}

// Floats near 3e9 are 256 apart, so such a coordinate is a whole number and its fraction is 0. NaN
// and the infinities must be treated the same way, which puts them all at the tile's origin.
TEST_F(BrickTexture, CoordinatesWithNoFractionShowTheTileOrigin) {
    const double none[3] = {0, 0, 0};
    const std::vector<double> origin = sample(0.0, 0.25, none, 0);
    for (double u : {kNaN, kInf, -kInf, 3e9, -3e9}) {
        SCOPED_TRACE(u);
        EXPECT_EQ(sample(u, 0.25, none, 0), origin);
    }
    // The reference for the v direction: the bottom edge of the tile, v = 0, with u held inside
    // the brick.
    const std::vector<double> upper = sample(0.25, 0.0, none, 0);
    EXPECT_EQ(sample(0.25, kNaN, none, 0), upper);
}

TEST_F(BrickTexture, AnyOutputPlugComputesTheWholeColour) {
    for (const char* p : {"outColor", "outColorR", "outColorG", "outColorB"}) {
        SCOPED_TRACE(p);
        set("b.uvCoord", {0.5, 0.25});  // mortar, then brick below: every channel changes
        get("b.outColor");
        set("b.uCoord", {0.25});
        ASSERT_TRUE(isDirty("b.outColor"));
        // The count is taken after the change and before the request, so exactly one compute is
        // expected between them.
        const uint64_t before = node("b")->computeCount;
        get(std::string("b.") + p);
        EXPECT_EQ(node("b")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("b.outColor"));
        EXPECT_FALSE(isDirty("b.outColorG"));
        EXPECT_EQ(get("b.outColor"), (std::vector<double>{1, 0, 0}));
        // Reading the full colour after a request for one plug must not cost a second compute.
        EXPECT_EQ(node("b")->computeCount, before + 1);
    }
}

TEST_F(BrickTexture, InputsAreNotComputed) {
    zinnor::NodeImpl* n = node("b");
    for (const char* input : {"uCoord", "uvCoord", "filterSize", "blurFactor", "color1"}) {
        SCOPED_TRACE(input);
        const uint64_t before = n->computeCount;
        // Asking the host to evaluate an input succeeds with nothing to do. The unchanged count
        // shows that the node's compute was not entered.
        EXPECT_EQ(n->evaluate(n->findAttribute(input), -1), ZS::kSuccess);
        EXPECT_EQ(n->computeCount, before);
    }
}

TEST_F(BrickTexture, EveryInputDirtiesTheColour) {
    // Children and compounds are both listed, since a change at either level must reach the
    // output. The filter's z extent is included too: it has no effect on the pattern, yet setting
    // it still dirties the colour.
    const struct {
        const char* plug;
        std::initializer_list<double> value;
    } cases[] = {
        {"b.blurFactor", {0.5}},       {"b.filterSizeX", {0.1}},    {"b.filterSizeY", {0.1}},
        {"b.filterSizeZ", {0.1}},      {"b.filterSize", {1, 1, 1}}, {"b.color1R", {0.5}},
        {"b.color1", {0.1, 0.2, 0.3}}, {"b.color2B", {0.5}},        {"b.color2", {0.4, 0.5, 0.6}},
        {"b.uCoord", {0.3}},           {"b.vCoord", {0.3}},         {"b.uvCoord", {0.1, 0.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plug);
        get("b.outColor");
        // The output must be clean before the change, or the dirty checks after it would pass
        // without testing the input.
        ASSERT_FALSE(isDirty("b.outColor"));
        set(c.plug, c.value);
        EXPECT_TRUE(isDirty("b.outColor"));
        EXPECT_TRUE(isDirty("b.outColorR"));
    }
}

}  // namespace
