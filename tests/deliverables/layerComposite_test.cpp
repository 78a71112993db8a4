// Behaviour of the compositing texture "CompositeNode".
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Used as the mask and as a colour channel, to show that such inputs still end in a channel
// between 0 and 1.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each test starts with one unconnected node "c" whose inputs have their defaults.
class Composite : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("layerComposite");
        eval("createNode CompositeNode -n c;");
    }
};

// One row of inputs with the results expected from them. `fore`, `back` and `backing` feed
// foreGround, backGround and backColor.
struct CompositeCase {
    const char* why;
    double fore[3], back[3], backing[3];
    double mask;
    double expected[3];
    // The mean of the three channels after clamping: (0.4 + 0.575 + 0.75) / 3 = 0.575 in the first
    // row.
    double alpha;
    // Absorbs the rounding of the inputs to float. The row just above 0.00001 needs 1e-5, because
    // its expected colour is the limit at d = 1 and the real one is off by up to about 5.6e-6.
    double tolerance;
};

// With d = 1 - mask, a partial mask gives F + d x (G - K), K being the backing, and then each
// channel is clamped to 0..1. In the second row d = 0.75, so red is 0.1 + 0.75 x (0.4 - 0.7) =
// -0.125, clamped to 0, and blue is 0.3 - 0.225 = 0.075. In the row that clamps to 1, red is 0.9 +
// 0.5 x 0.9 = 1.35. Masks near or beyond either end take one colour whole, and the backing plays
// no part.
TEST_F(Composite, MaskTable) {
    // Most rows use F = (0.1, 0.2, 0.3) and G = (0.4, 0.5, 0.6).
    const CompositeCase cases[] = {
        {"partial mask over a black backing: G x d + F",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0, 0, 0},
         0.25,
         {0.4, 0.575, 0.75},
         0.575,
         2e-7},
        {"partial mask: the backing is taken out, then clamped",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0.7, 0.8, 0.9},
         0.25,
         {0, 0, 0.075},
         0.025,
         2e-7},
        {"full mask: the foreground",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0.7, 0.8, 0.9},
         1.0,
         {0.1, 0.2, 0.3},
         0.2,
         2e-7},
        {"mask above 0.99999: the foreground",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0.7, 0.8, 0.9},
         0.999995,
         {0.1, 0.2, 0.3},
         0.2,
         2e-7},
        {"mask above 1: the foreground",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0, 0, 0},
         2.0,
         {0.1, 0.2, 0.3},
         0.2,
         2e-7},
        {"empty mask: the background",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0.7, 0.8, 0.9},
         0.0,
         {0.4, 0.5, 0.6},
         0.5,
         2e-7},
        {"mask below 0.00001: the background",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0.7, 0.8, 0.9},
         0.000005,
         {0.4, 0.5, 0.6},
         0.5,
         2e-7},
        {"negative mask: the background",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0, 0, 0},
         -1.0,
         {0.4, 0.5, 0.6},
         0.5,
         2e-7},
        {"1e-5 as a float is below 1e-5: the background",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0, 0, 0},
         1e-5,
         {0.4, 0.5, 0.6},
         0.5,
         2e-7},
        {"mask not a number counts as empty",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0, 0, 0},
         kNaN,
         {0.4, 0.5, 0.6},
         0.5,
         2e-7},
        {"just above 0.00001 the colour tends to F + G - K (a documented jump)",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0.05, 0.05, 0.05},
         0.0000101,
         {0.45, 0.65, 0.85},
         0.65,
         1e-5},
        {"a channel above 1 is clamped to 1",
         {0.9, 0.2, 0.3},
         {0.9, 0.5, 0.6},
         {0, 0, 0},
         0.5,
         {1.0, 0.45, 0.6},
         (1.0 + 0.45 + 0.6) / 3,
         2e-7},
        {"foreground not a number under a full mask becomes 0",
         {kNaN, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {0, 0, 0},
         1.0,
         {0, 0.2, 0.3},
         (0.2 + 0.3) / 3,
         2e-7},
        {"infinite background is clamped to 1",
         {0.1, 0.2, 0.3},
         {kInf, 0.5, 0.6},
         {0, 0, 0},
         0.0,
         {1, 0.5, 0.6},
         0.7,
         2e-7},
        {"an infinite backing taken out gives minus infinity, so 0",
         {0.1, 0.2, 0.3},
         {0.4, 0.5, 0.6},
         {kInf, 0, 0},
         0.5,
         {0, 0.45, 0.6},
         0.35,
         2e-7},
    };
    // Each row sets all four inputs, so nothing carries over from the row before.
    for (const CompositeCase& c : cases) {
        SCOPED_TRACE(c.why);
        set("c.foreGround", {c.fore[0], c.fore[1], c.fore[2]});
        set("c.backGround", {c.back[0], c.back[1], c.back[2]});
        set("c.backColor", {c.backing[0], c.backing[1], c.backing[2]});
        set("c.mask", {c.mask});
        const std::vector<double> color = get("c.outColor");
        // Stops on a wrong size before the loop indexes the channels.
        ASSERT_EQ(color.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(color[i], c.expected[i], c.tolerance) << "channel " << i;
        EXPECT_NEAR(get("c.outAlpha")[0], c.alpha, c.tolerance);
    }
}

TEST_F(Composite, EndCasesCopyTheirColourExactly) {
    set("c.foreGround", {0.1, 0.2, 0.3});
    set("c.backGround", {0.4, 0.5, 0.6});
    set("c.mask", {1.0});
    // The expected values are floats widened to double. An exact match means that the colour was
    // copied, with no arithmetic to round it.
    EXPECT_EQ(get("c.outColor"), (std::vector<double>{0.1f, 0.2f, 0.3f}));
    set("c.mask", {0.0});
    EXPECT_EQ(get("c.outColor"), (std::vector<double>{0.4f, 0.5f, 0.6f}));
}

TEST_F(Composite, MaskOf0Point99999AsAFloatTakesThePartialFormula) {
    // 0.99999 rounded to a float is below 0.99999: d is about 1e-5, so the colour is
    // F + d x (G - K), a little off the foreground.
    set("c.foreGround", {0.1, 0.2, 0.3});
    set("c.backGround", {0.4, 0.5, 0.6});
    set("c.backColor", {0, 0, 0});
    set("c.mask", {0.99999});
    const std::vector<double> color = get("c.outColor");
    // Derived from the float nearest to 0.99999, as the node receives it. The double 0.99999 would
    // give a slightly different d.
    const double d = 1.0 - double(0.99999f);
    const double fore[3] = {0.1, 0.2, 0.3}, back[3] = {0.4, 0.5, 0.6};
    for (int i = 0; i < 3; ++i) {
        // The shift is d x 0.4, about 4e-6, for red. That is far more than the spacing of floats
        // near 0.1, so the foreground copied whole would be told apart.
        EXPECT_NE(color[i], double(float(fore[i]))) << i;
        EXPECT_NEAR(color[i], fore[i] + d * back[i], 1e-7) << i;
    }
}

TEST_F(Composite, DefaultsShowTheBackground) {
    // Foreground black, background and backing white, mask 0.
    EXPECT_EQ(get("c.outColor"), (std::vector<double>{1, 1, 1}));
    // The mean of three white channels.
    EXPECT_EQ(get("c.outAlpha"), (std::vector<double>{1}));
}

TEST_F(Composite, AnyOutputRequestComputesAndCleansBoth) {
    const char* plugs[] = {"outColorB", "outColor", "outColorR", "outColorG", "outAlpha"};
    // The mask goes up by 0.1 before each request, from 0.2 to 0.6, so every pass has a new value
    // to compute and stays within the partial range.
    double m = 0.1;
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("c.mask", {m += 0.1});
        // Both outputs must be dirty before the request; otherwise finding them clean afterwards
        // would prove nothing.
        ASSERT_TRUE(isDirty("c.outColor"));
        ASSERT_TRUE(isDirty("c.outAlpha"));
        const uint64_t before = node("c")->computeCount;
        get(std::string("c.") + p);
        // One compute has to fill the colour and the alpha together, whichever of them was
        // requested.
        EXPECT_EQ(node("c")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("c.outColor"));
        EXPECT_FALSE(isDirty("c.outColorR"));
        EXPECT_FALSE(isDirty("c.outAlpha"));
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(Composite, OtherPlugsAreUnknownToComputeAndTouchNothing) {
    zinnor::NodeImpl* n = node("c");
    set("c.mask", {0.5});
    // Covers compounds, single children and the mask. Asking compute for any of them must be
    // refused with no output written or cleaned.
    for (const char* name : {"mask", "foreGround", "foreGroundG", "backColor", "backGroundB"}) {
        SCOPED_TRACE(name);
        ZPlug plug = ztest::requestedPlug(n, name);
        ZDataBlock block = ztest::dataBlockOf(n);
        EXPECT_EQ(n->user->compute(plug, block), ZS::kUnknownParameter);
        // The outputs have not been read since the node was made, so they are dirty unless the
        // refused compute cleaned them.
        EXPECT_TRUE(isDirty("c.outColor"));
        EXPECT_TRUE(isDirty("c.outAlpha"));
    }
}

TEST_F(Composite, EveryInputDirtiesBothOutputs) {
    // The compounds are declared; their children reach the outputs through them.
    const char* inputs[] = {"foreGround", "foreGroundR", "backGround", "backGroundG",
                            "backColor",  "backColorB",  "mask"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        get("c.outColor");
        // Reading the colour must have cleaned the alpha as well; both start clean so that the
        // change below is what dirties them.
        ASSERT_FALSE(isDirty("c.outColor"));
        ASSERT_FALSE(isDirty("c.outAlpha"));
        const std::string path = std::string("c.") + input;
        // A compound has three leaves and takes three values; a child or the mask takes one.
        if (plug(path).attr->leaves.size() == 3)
            set(path, {0.3, 0.6, 0.9});
        else
            set(path, {0.25});
        EXPECT_TRUE(isDirty("c.outColor"));
        EXPECT_TRUE(isDirty("c.outAlpha"));
    }
}

}  // namespace
