// Behaviour of the bias and contrast node "ContrastNode".
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drives a node that applies a bias and then a contrast curve to three colour channels, and
// compares its output with values worked out by hand. Most tests set the inputs, read OutputRGB or
// one of its children, and so make the host compute the node; request calls compute directly to
// see the status it returns. Inputs are chosen per channel so that mixed-up channels show, and
// dirty flags and the compute count show when the node runs. Values that binary floating point
// holds exactly are compared exactly, the others within a small tolerance.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One channel's settings and its expected output; `tolerance` 0 means exact.
struct Channel {
    // One column of the node's inputs: x goes to inputRGB, contrast and bias to the attributes of
    // those names, at the channel's place in the array.
    double x, contrast, bias;
    double expected;
    double tolerance;
};

// Three channels at once, so that a channel read from the wrong place shows.
struct CurveCase {
    const char* why;
    Channel c[3];
};

class ContrastAdjust : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("contrastAdjust");
        eval("createNode ContrastNode -n c;");
    }
    // set takes a braced list, so the vector is spelled out by size. v must hold one value for a
    // single channel or three for a compound; any other size is indexed as three.
    void put(const std::string& path, const std::vector<double>& v) {
        if (v.size() == 1)
            set(path, {v[0]});
        else
            set(path, {v[0], v[1], v[2]});
    }
    void setChannels(const Channel (&c)[3]) {
        set("c.inputRGB", {c[0].x, c[1].x, c[2].x});
        set("c.Contrast", {c[0].contrast, c[1].contrast, c[2].contrast});
        set("c.Bias", {c[0].bias, c[1].bias, c[2].bias});
    }
    // Asks the node itself for `attr`, as the host would for a dirty plug.
    ZStatus request(const char* attr) {
        // Bypasses the host's own evaluation, so the status compute returns reaches the test
        // unchanged.
        zinnor::NodeImpl* n = node("c");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    }
};

void expectChannel(double got, double expected, double tolerance, int i) {
    // NaN is unequal to itself, so it is tested first. Infinity needs EXPECT_EQ, because infinity
    // minus infinity is NaN and EXPECT_NEAR would fail even on a match.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << "channel " << i << " gave " << got;
    else if (std::isinf(expected) || tolerance == 0.0)
        EXPECT_EQ(got, expected) << "channel " << i;
    else
        EXPECT_NEAR(got, expected, tolerance) << "channel " << i;
}

TEST_F(ContrastAdjust, DefaultsLeaveWhiteWhite) {
    EXPECT_EQ(get("c.OutputRGB"), (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_EQ(get("c.Bias"), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_TRUE(diag().errors().empty());
}

TEST_F(ContrastAdjust, CurveTable) {
    // The expected values follow from y = x^(log 0.5 / log bias), then 0.5 * (2y)^contrast below
    // 0.5 and 1 - 0.5 * (2(1 - y))^contrast above; at 0.5 both give 0.5. For x 0.25, contrast 2,
    // bias 0.5 the exponent is 1, so y = 0.25 and the result is 0.5 * 0.5^2 = 0.125. Bias 0.25
    // makes the exponent 0.5, so 0.25 becomes 0.5. For 1.25 and contrast 3 the base is -0.5,
    // giving 1 + 0.0625 = 1.0625. Literals such as 0.3f stand for the input after rounding to
    // float.
    const CurveCase cases[] = {
        {"worked values: contrast 2 about 0.5 from either side; bias 0.25 carries 0.25 to 0.5",
         {{0.25, 2.0, 0.5, 0.125, 0}, {0.75, 2.0, 0.5, 0.875, 0}, {0.25, 1.0, 0.25, 0.5, 0}}},
        {"y exactly 0.5 gives 0.5 whatever the contrast",
         {{0.5, 3.0, 0.5, 0.5, 0}, {0.5, 0.2, 0.5, 0.5, 0}, {0.5, 7.0, 0.5, 0.5, 0}}},
        {"a bias b carries the value b to 0.5",
         {{0.1, 1.0, 0.1, 0.5, 1e-6}, {0.3, 4.0, 0.3, 0.5, 1e-6}, {0.9, 0.5, 0.9, 0.5, 1e-6}}},
        {"contrast 1 with bias 0.5 leaves the value unchanged",
         {{0.3, 1.0, 0.5, 0.3f, 0}, {0.7, 1.0, 0.5, 0.7f, 1e-7}, {0.05, 1.0, 0.5, 0.05f, 0}}},
        {"0 stays 0 and 1 stays 1 for positive contrast and bias inside (0, 1)",
         {{0.0, 2.5, 0.3, 0.0, 0}, {1.0, 0.4, 0.8, 1.0, 0}, {0.0, 0.1, 0.9, 0.0, 0}}},
        {"contrast above 1 pushes away from 0.5, below 1 pulls toward it",
         {{0.4, 2.0, 0.5, 0.32, 1e-7},
          {0.6, 2.0, 0.5, 0.68, 1e-7},
          {0.25, 0.5, 0.5, 0.35355339, 1e-7}}},
        {"values above 1 are not clamped",
         {{1.5, 1.0, 0.5, 1.5, 0}, {1.25, 3.0, 0.5, 1.0625, 0}, {2.0, 1.0, 0.5, 2.0, 0}}},
    };
    for (const CurveCase& k : cases) {
        SCOPED_TRACE(k.why);
        setChannels(k.c);
        const std::vector<double> out = get("c.OutputRGB");
        // Stops here on a wrong size, since the loop below indexes three elements.
        ASSERT_EQ(out.size(), 3u);
        for (int i = 0; i < 3; ++i) expectChannel(out[i], k.c[i].expected, k.c[i].tolerance, i);
    }
}

TEST_F(ContrastAdjust, OppositeValuesMirrorAboutTheMidpoint) {
    // With bias 0.5, f(1 - x) = 1 - f(x) for every contrast.
    for (double k : {0.3, 1.0, 2.0, 5.0}) {
        // For x 0.1 and contrast 2 the pair is 0.5 * 0.2^2 = 0.02 and 1 - 0.02 = 0.98, which sum
        // to 1. The bias is left at its default of 0.5.
        for (double x : {0.1, 0.2, 0.35, 0.45}) {
            SCOPED_TRACE("contrast " + std::to_string(k) + ", x " + std::to_string(x));
            set("c.inputRGB", {x, 1.0 - x, 0.5});
            set("c.Contrast", {k, k, k});
            const std::vector<double> out = get("c.OutputRGB");
            EXPECT_NEAR(out[0] + out[1], 1.0, 1e-6);
            EXPECT_EQ(out[2], 0.5);
        }
    }
}

TEST_F(ContrastAdjust, ChangingOneChannelLeavesTheOthers) {
    set("c.inputRGB", {0.25, 0.25, 0.25});
    set("c.Contrast", {2.0, 2.0, 2.0});
    const std::vector<double> before = get("c.OutputRGB");
    set("c.GreenContrast", {1.0});
    const std::vector<double> after = get("c.OutputRGB");
    EXPECT_EQ(after[0], before[0]);
    // With contrast 1 and bias 0.5 green returns its input, while red and blue stay at 0.125.
    EXPECT_EQ(after[1], 0.25);
    EXPECT_EQ(after[2], before[2]);
    set("c.RedBias", {0.25});
    // Bias 0.25 lifts red's 0.25 to the midpoint, where its contrast of 2 has no effect.
    EXPECT_EQ(get("c.OutputRGB"), (std::vector<double>{0.5, 0.25, before[2]}));
}

TEST_F(ContrastAdjust, AnyOutputRequestComputesAllChannelsOnce) {
    const char* plugs[] = {"OutputBlue", "OutputRed", "OutputGreen", "OutputRGB"};
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("c.inputRGB", {0.25, 0.75, 0.25});
        set("c.Contrast", {2.0, 2.0, 1.0});
        set("c.Bias", {0.5, 0.5, 0.25});
        // The sets above dirty the outputs again on every pass, even though the values repeat, so
        // one more compute is expected for each plug.
        const uint64_t before = node("c")->computeCount;
        get(std::string("c.") + p);
        EXPECT_EQ(node("c")->computeCount, before + 1);
        // Reading one plug must clean the others too; otherwise the OutputRGB read below would
        // compute a second time.
        for (const char* q : plugs) EXPECT_FALSE(isDirty(std::string("c.") + q)) << q;
        EXPECT_EQ(get("c.OutputRGB"), (std::vector<double>{0.125, 0.875, 0.5}));
        EXPECT_EQ(node("c")->computeCount, before + 1);
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(ContrastAdjust, InputPlugsAreNotComputed) {
    set("c.inputRGB", {0.25, 0.25, 0.25});
    for (const char* attr : {"Bias", "inputRGB", "RedContrast", "Green"}) {
        SCOPED_TRACE(attr);
        EXPECT_EQ(request(attr), ZS::kUnknownParameter);
        // The refused request must leave the output dirty, or the host would later serve a stale
        // value.
        EXPECT_TRUE(isDirty("c.OutputRGB"));
    }
    // Getting 0.25 back unchanged also pins the defaults: contrast 1 and bias 0.5.
    EXPECT_EQ(get("c.OutputRed"), (std::vector<double>{0.25}));
}

TEST_F(ContrastAdjust, EveryInputDirtiesTheOutput) {
    // Green and blue edits leave red at 0.125 but must still dirty the whole output, because one
    // compute writes all three channels.
    const struct {
        const char* path;
        std::vector<double> value;
        double red;  // OutputRed afterwards, from input (0.25, 0.5, 0.75), contrast 2, bias 0.5
    } cases[] = {
        {"c.Red", {0.75}, 0.875},         {"c.Green", {0.25}, 0.125},
        {"c.Blue", {0.5}, 0.125},         {"c.inputRGB", {0.75, 0.5, 0.5}, 0.875},
        {"c.RedContrast", {1.0}, 0.25},   {"c.GreenContrast", {3.0}, 0.125},
        {"c.BlueContrast", {3.0}, 0.125}, {"c.Contrast", {1.0, 1.0, 1.0}, 0.25},
        {"c.RedBias", {0.25}, 0.5},       {"c.GreenBias", {0.25}, 0.125},
        {"c.BlueBias", {0.25}, 0.125},    {"c.Bias", {0.25, 0.5, 0.5}, 0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        set("c.inputRGB", {0.25, 0.5, 0.75});
        set("c.Contrast", {2.0, 2.0, 2.0});
        set("c.Bias", {0.5, 0.5, 0.5});
        // This read also cleans the output, so the dirty flags checked below can come only from
        // the edit under test.
        ASSERT_EQ(get("c.OutputRed"), (std::vector<double>{0.125}));
        ASSERT_FALSE(isDirty("c.OutputRGB"));
        put(k.path, k.value);
        EXPECT_TRUE(isDirty("c.OutputRGB"));
        EXPECT_TRUE(isDirty("c.OutputBlue"));
        EXPECT_EQ(get("c.OutputRed"), (std::vector<double>{k.red}));
    }
}

TEST_F(ContrastAdjust, ConnectedCompoundsDirtyTheOutput) {
    // A texture feeds the colour, a second one the bias; changes upstream reach the output.
    load("uvChecker");
    eval("createNode CheckerNode -n tex; createNode CheckerNode -n mid;");
    set("tex.color1", {0.25, 0.75, 0.25});
    set("tex.uvCoord", {0.25, 0.25});
    set("mid.color1", {0.5, 0.5, 0.25});
    set("mid.uvCoord", {0.25, 0.25});
    set("c.Contrast", {2.0, 2.0, 1.0});
    eval("connectAttr tex.outColor c.inputRGB; connectAttr mid.outColor c.Bias;");
    // The texture supplies (0.25, 0.75, 0.25) and the second one the biases (0.5, 0.5, 0.25), so
    // blue reaches 0.5 through its bias alone.
    EXPECT_EQ(get("c.OutputRGB"), (std::vector<double>{0.125, 0.875, 0.5}));

    set("tex.color1R", {0.75});
    // The edit is to a child, while the connection joins the parent compounds, so the change has
    // to pass from one to the other.
    EXPECT_TRUE(isDirty("c.OutputRGB"));
    EXPECT_EQ(get("c.OutputRed"), (std::vector<double>{0.875}));

    set("mid.color1B", {0.5});
    EXPECT_TRUE(isDirty("c.OutputBlue"));
    EXPECT_EQ(get("c.OutputBlue"), (std::vector<double>{0.25}));

    // Moving the sample onto the checker's other colour, (1, 1, 1), changes the input.
    set("tex.uCoord", {0.75});
    EXPECT_TRUE(isDirty("c.OutputRGB"));
    // 1 stays 1 under any power, so the contrasts and biases still in force do not matter.
    EXPECT_EQ(get("c.OutputRGB"), (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(ContrastAdjust, ConnectionDirections) {
    // The input colour can only be written, the output only read.
    eval("createNode ContrastNode -n d;");
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"connectAttr c.OutputRGB d.inputRGB;", true},
        {"connectAttr d.inputRGB c.Bias;", false},
        {"connectAttr c.Contrast d.OutputRGB;", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // run hands back the outcome, so a refused connection can be an expected result.
        EXPECT_EQ(run(k.text).ok, k.ok);
    }
}

TEST_F(ContrastAdjust, UnguardedInputsGiveIeeeResultsAndTheNodeGoesOn) {
    // Inputs outside the formulas' domain are passed through the logarithm and
    // the powers as they are; the results below are what those give.
    const struct {
        const char* why;
        double x, contrast, bias;
        double expected;
    } cases[] = {
        {"bias 1: exponent -infinity, 0.25 goes to infinity", 0.25, 1.0, 1.0, kInf},
        {"bias 1 keeps 1 at 1", 1.0, 1.0, 1.0, 1.0},
        {"bias 0: exponent 0, every value becomes 1", 0.25, 1.0, 0.0, 1.0},
        {"negative bias: NaN", 0.25, 1.0, -0.5, kNaN},
        {"negative value under a square root: NaN", -0.25, 1.5, 0.25, kNaN},
        {"a value that is not a number stays one", kNaN, 2.0, 0.5, kNaN},
        {"a huge value overflows to -infinity in the upper branch", 1e30, 2.0, 0.5, -kInf},
        {"a huge contrast flattens the lower branch to 0", 0.25, 1e30, 0.5, 0.0},
    };
    // Only red gets the odd input. Green and blue keep 0.25 with contrast 2, so their 0.125 shows
    // that a NaN or infinity does not spread between channels.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        set("c.inputRGB", {k.x, 0.25, 0.25});
        set("c.Contrast", {k.contrast, 2.0, 2.0});
        set("c.Bias", {k.bias, 0.5, 0.5});
        const std::vector<double> out = get("c.OutputRGB");
        expectChannel(out[0], k.expected, 0.0, 0);
        EXPECT_EQ(out[1], 0.125);
        EXPECT_EQ(out[2], 0.125);
        // The output counts as computed even when it holds NaN or infinity.
        EXPECT_FALSE(isDirty("c.OutputRGB"));
    }
    set("c.inputRGB", {0.75, 0.75, 0.75});
    set("c.Contrast", {2.0, 2.0, 2.0});
    set("c.Bias", {0.5, 0.5, 0.5});
    // Ordinary inputs give 1 - 0.5 * 0.5^2 = 0.875 again, so nothing of the earlier results stays
    // in the node.
    EXPECT_EQ(get("c.OutputRGB"), (std::vector<double>{0.875, 0.875, 0.875}));
}

}  // namespace
