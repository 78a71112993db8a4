// Behaviour of the gamma correction node "GammaNode", alone and in a network.
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A NaN compares unequal to itself, so a row that expects kNaN goes through std::isnan in
// expectChannel, while kInf can be compared with ==.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Channel {
    double x, gamma;
    double expected;
    double tolerance;  // 0: exact
};

// The three entries go to red, green and blue of a single evaluation. They are unrelated to one
// another, so a mix-up between channels shows as a wrong value.
struct GammaCase {
    const char* why;
    Channel c[3];
};

// Each test starts with one unconnected node "g". The tests either go through set and get, which
// let the host decide when to compute, or through request, which calls compute directly.
class GammaAdjust : public ztest::HostTest {
  protected:
    // The plug-in has to be loaded before createNode, because loading it is what makes the type
    // GammaNode known.
    void SetUp() override {
        HostTest::SetUp();
        load("gammaAdjust");
        eval("createNode GammaNode -n g;");
    }
    // Lets a table hold single values and triples in the same column. A vector of any size other
    // than 1 is read at indices 0 to 2, so it needs at least three elements.
    void put(const std::string& path, const std::vector<double>& v) {
        if (v.size() == 1)
            set(path, {v[0]});
        else
            set(path, {v[0], v[1], v[2]});
    }
    // Calls the node's own compute for `attr` and returns its status. Going past the host's
    // evaluation makes it possible to ask for an input plug, which a plain read would not send to
    // compute.
    ZStatus request(const char* attr) {
        zinnor::NodeImpl* n = node("g");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    }
};

// The order of the branches matters. NaN comes first because no equality or distance test can
// accept it, and infinity is compared exactly because the difference of two infinities is NaN,
// which EXPECT_NEAR would reject.
void expectChannel(double got, double expected, double tolerance, int i) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << "channel " << i << " gave " << got;
    else if (std::isinf(expected) || tolerance == 0.0)
        EXPECT_EQ(got, expected) << "channel " << i;
    else
        EXPECT_NEAR(got, expected, tolerance) << "channel " << i;
}

// 1 raised to any power is 1, so this holds the default input to white but says nothing about the
// default gamma.
TEST_F(GammaAdjust, DefaultsLeaveWhiteWhite) {
    EXPECT_EQ(get("g.OutputRGB"), (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_TRUE(diag().errors().empty());
}

TEST_F(GammaAdjust, GammaTable) {
    // Most inputs are powers of two or their squares, so the results are exact in binary:
    // 0.25^(1/2) = 0.5 and 0.25^(1/0.5) = 0.0625. The cube root of 8 has a tolerance because 1/3
    // has no exact binary form.
    const GammaCase cases[] = {
        {"worked values: gamma 2 brightens, gamma 0.5 darkens, gamma 1 keeps even 4",
         {{0.25, 2.0, 0.5, 0}, {0.25, 0.5, 0.0625, 0}, {4.0, 1.0, 4.0, 0}}},
        {"0 and 1 are fixed points of every positive gamma",
         {{0.0, 2.0, 0.0, 0}, {1.0, 0.3, 1.0, 0}, {0.0, 0.45, 0.0, 0}}},
        {"fourth and cube roots; values above 1 are not clamped",
         {{0.0625, 4.0, 0.5, 0}, {8.0, 3.0, 2.0, 1e-6}, {2.25, 0.5, 5.0625, 0}}},
        {"a negative gamma is not refused: it inverts",
         {{2.0, -1.0, 0.5, 0}, {0.25, -0.5, 16.0, 0}, {1.0, -2.0, 1.0, 0}}},
    };
    for (const GammaCase& k : cases) {
        SCOPED_TRACE(k.why);
        set("g.inputRGB", {k.c[0].x, k.c[1].x, k.c[2].x});
        set("g.Gamma", {k.c[0].gamma, k.c[1].gamma, k.c[2].gamma});
        const std::vector<double> out = get("g.OutputRGB");
        // Stops the test here on a wrong size, since the loop below indexes three elements.
        ASSERT_EQ(out.size(), 3u);
        for (int i = 0; i < 3; ++i) expectChannel(out[i], k.c[i].expected, k.c[i].tolerance, i);
    }
}

TEST_F(GammaAdjust, ChangingOneChannelLeavesTheOthers) {
    set("g.inputRGB", {0.25, 0.25, 0.25});
    set("g.Gamma", {2.0, 2.0, 2.0});
    // This read also leaves the outputs computed, so the changes that follow must dirty them again
    // to be seen.
    ASSERT_EQ(get("g.OutputRGB"), (std::vector<double>{0.5, 0.5, 0.5}));
    set("g.GreenGamma", {0.5});
    // Green is now 0.25^(1/0.5) = 0.0625; red and blue keep gamma 2 and stay at 0.5.
    EXPECT_EQ(get("g.OutputRGB"), (std::vector<double>{0.5, 0.0625, 0.5}));
    set("g.Blue", {1.0});
    EXPECT_EQ(get("g.OutputRGB"), (std::vector<double>{0.5, 0.0625, 1.0}));
}

// Each pass sets the same values again and still expects one more compute, so setting an input to
// an equal value has to dirty the outputs too.
TEST_F(GammaAdjust, AnyOutputRequestComputesAllChannelsOnce) {
    const char* plugs[] = {"OutputRed", "OutputGreen", "OutputBlue", "OutputRGB"};
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("g.inputRGB", {0.25, 0.25, 4.0});
        set("g.Gamma", {2.0, 0.5, 1.0});
        // Taken after the inputs are set, so that the difference counts just the computes caused
        // by the reads below.
        const uint64_t before = node("g")->computeCount;
        get(std::string("g.") + p);
        EXPECT_EQ(node("g")->computeCount, before + 1);
        // Whichever plug was asked for, all four must be clean. isDirty comes before the next get,
        // which could otherwise clean a plug that compute had missed.
        for (const char* q : plugs) EXPECT_FALSE(isDirty(std::string("g.") + q)) << q;
        EXPECT_EQ(get("g.OutputRGB"), (std::vector<double>{0.5, 0.0625, 4.0}));
        // Reading the compound after one of its children must be served from the stored result.
        EXPECT_EQ(node("g")->computeCount, before + 1);
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

// Nothing has been read since the node was created, so the outputs start dirty. A compute that
// refuses the plug must leave them that way, or the host would take values that were not computed
// for current ones.
TEST_F(GammaAdjust, InputPlugsAreNotComputed) {
    for (const char* attr : {"Gamma", "inputRGB", "BlueGamma", "Red"}) {
        SCOPED_TRACE(attr);
        EXPECT_EQ(request(attr), ZS::kUnknownParameter);
        EXPECT_TRUE(isDirty("g.OutputRGB"));
    }
}

TEST_F(GammaAdjust, EveryInputDirtiesTheOutput) {
    // Each row changes one plug from the common start. For red, input 0.0625 under gamma 2 gives
    // 0.25, and gamma 0.5 on 0.25 gives 0.0625; rows that touch green or blue leave red at 0.5.
    const struct {
        const char* path;
        std::vector<double> value;
        double red;  // OutputRed afterwards, from input 0.25 and gamma 2 everywhere
    } cases[] = {
        {"g.Red", {0.0625}, 0.25},     {"g.Green", {1.0}, 0.5},
        {"g.Blue", {1.0}, 0.5},        {"g.inputRGB", {1.0, 0.25, 0.25}, 1.0},
        {"g.RedGamma", {0.5}, 0.0625}, {"g.GreenGamma", {1.0}, 0.5},
        {"g.BlueGamma", {1.0}, 0.5},   {"g.Gamma", {1.0, 1.0, 1.0}, 0.25},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        set("g.inputRGB", {0.25, 0.25, 0.25});
        set("g.Gamma", {2.0, 2.0, 2.0});
        // Cleans the outputs first: on a plug that is already dirty, the checks after the change
        // would pass without proving anything.
        ASSERT_EQ(get("g.OutputRed"), (std::vector<double>{0.5}));
        ASSERT_FALSE(isDirty("g.OutputRGB"));
        put(k.path, k.value);
        EXPECT_TRUE(isDirty("g.OutputRGB"));
        EXPECT_TRUE(isDirty("g.OutputGreen"));
        // Read last, because get evaluates the node and would clear the dirty flags checked above.
        EXPECT_EQ(get("g.OutputRed"), (std::vector<double>{k.red}));
    }
}

TEST_F(GammaAdjust, UnguardedInputsGiveIeeeResultsAndTheNodeGoesOn) {
    // A gamma of 0 is an infinite exponent, signed like the zero; negative
    // values under a non-integral exponent are not a number.
    const struct {
        const char* why;
        double x, gamma;
        double expected;
    } cases[] = {
        {"gamma 0 sends values below 1 to 0", 0.5, 0.0, 0.0},
        {"gamma 0 keeps 1", 1.0, 0.0, 1.0},
        {"gamma 0 sends values above 1 to infinity", 2.0, 0.0, kInf},
        {"gamma -0 sends values below 1 to infinity", 0.5, -0.0, kInf},
        {"negative value, non-integral exponent: NaN", -0.5, 3.0, kNaN},
        {"negative value, integral exponent: keeps its sign", -8.0, 1.0, -8.0},
        {"gamma that is not a number", 0.5, kNaN, kNaN},
        {"a huge value overflows to infinity", 1e30, 0.5, kInf},
    };
    // Red alone takes the odd values; green and blue keep 0.25 under gamma 2 to show that one bad
    // channel does not spread.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        set("g.inputRGB", {k.x, 0.25, 0.25});
        set("g.Gamma", {k.gamma, 2.0, 2.0});
        const std::vector<double> out = get("g.OutputRGB");
        expectChannel(out[0], k.expected, 0.0, 0);
        EXPECT_EQ(out[1], 0.5);
        EXPECT_EQ(out[2], 0.5);
        // A NaN or infinite result still counts as computed, so the plug must be clean.
        EXPECT_FALSE(isDirty("g.OutputRGB"));
    }
    set("g.inputRGB", {0.25, 0.25, 0.25});
    set("g.Gamma", {2.0, 2.0, 2.0});
    // Ordinary inputs give ordinary results again, so nothing of the earlier NaN or infinity is
    // kept in the node.
    EXPECT_EQ(get("g.OutputRGB"), (std::vector<double>{0.5, 0.5, 0.5}));
}

// The second node raises x^(1/a) to the power a, which gives x again. The tolerance allows for the
// rounding of two powers and of the reciprocal gammas.
TEST_F(GammaAdjust, InverseGammasInSeriesGiveTheInputBack) {
    eval("createNode GammaNode -n back; connectAttr g.OutputRGB back.inputRGB;");
    const double gammas[3] = {2.2, 0.45, 1.7};
    set("g.Gamma", {gammas[0], gammas[1], gammas[2]});
    set("back.Gamma", {1.0 / gammas[0], 1.0 / gammas[1], 1.0 / gammas[2]});
    for (const std::vector<double>& in :
         {std::vector<double>{0.2, 0.5, 0.9}, std::vector<double>{0.01, 1.0, 0.75}}) {
        put("g.inputRGB", in);
        // The first pass would find "back" dirty in any case, as it has not been evaluated yet.
        // The second pass is the one that shows the change crossing the connection.
        EXPECT_TRUE(isDirty("back.OutputRGB"));
        const std::vector<double> out = get("back.OutputRGB");
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], in[i], 1e-6) << "channel " << i;
    }
}

TEST_F(GammaAdjust, CheckerThroughContrastThroughGamma) {
    // texture -> contrast -> gamma: each upstream change reaches the end of the chain.
    load("uvChecker");
    load("contrastAdjust");
    // "g" already exists from SetUp, so just the two upstream nodes are made here.
    eval("createNode CheckerNode -n tex; createNode ContrastNode -n c;");
    set("tex.color1", {0.25, 0.75, 0.25});
    set("tex.uvCoord", {0.25, 0.25});
    set("c.Contrast", {2.0, 2.0, 2.0});
    set("g.Gamma", {0.5, 0.5, 1.0});
    eval("connectAttr tex.outColor c.inputRGB; connectAttr c.OutputRGB g.inputRGB;");

    // (0.25, 0.75, 0.25) -> contrast 2 -> (0.125, 0.875, 0.125) -> squared, squared, kept.
    EXPECT_EQ(get("g.OutputRGB"), (std::vector<double>{0.015625, 0.765625, 0.125}));

    set("tex.color1G", {0.25});
    EXPECT_TRUE(isDirty("g.OutputRGB"));
    // Green now starts at 0.25: contrast 2 gives 0.125, and gamma 0.5 squares it to 0.015625.
    EXPECT_EQ(get("g.OutputGreen"), (std::vector<double>{0.015625}));

    set("c.BlueContrast", {1.0});
    EXPECT_TRUE(isDirty("g.OutputBlue"));
    // With contrast 1 and gamma 1, blue passes both stages unchanged at 0.25.
    EXPECT_EQ(get("g.OutputBlue"), (std::vector<double>{0.25}));

    // The sample moves onto the checker's other colour, white, which every stage keeps.
    set("tex.uvCoord", {0.75, 0.25});
    EXPECT_TRUE(isDirty("g.OutputRGB"));
    EXPECT_EQ(get("g.OutputRGB"), (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

}  // namespace
