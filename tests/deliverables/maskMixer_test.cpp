// Behaviour of the masked mixing node "MixtureNode".
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One row of inputs and the result they must give. Per channel, expected = color1 x mask1 + color2
// x mask2, with no division by the sum of the masks and no clamping.
struct MixCase {
    const char* why;
    double color1[3], color2[3], mask1[3], mask2[3];
    double expected[3];
};

// SetUp leaves one node, `mx`, with default attributes. Most tests set inputs and pull `outColor`
// through the host, while `request` goes straight to compute where the returned status matters.
class MaskMixer : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("maskMixer");
        eval("createNode MixtureNode -n mx;");
    }
    // Takes vectors of one or three elements. Any size but 1 is read as three, so a vector of
    // another length must not be passed.
    void put(const std::string& path, const std::vector<double>& v) {
        if (v.size() == 1)
            set(path, {v[0]});
        else
            set(path, {v[0], v[1], v[2]});
    }
    // The reference to an array of three lets the compiler reject any other length, and the
    // table's arrays can be passed without building vectors.
    void put3(const std::string& path, const double (&v)[3]) { set(path, {v[0], v[1], v[2]}); }
    // Builds the plug and the data block by hand and returns what compute reports, which a plain
    // `get` does not show.
    ZStatus request(const char* attr) {
        zinnor::NodeImpl* n = node("mx");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    }
};

// The defaults give 1 x 0.5 + 0 x 0.5 = 0.5 in each channel. Reading compounds for some inputs and
// children for others checks that a default reaches both levels.
TEST_F(MaskMixer, NodeDefaultsGiveHalfOfTheFirstColour) {
    // Colour defaults set on the compounds, mask defaults on the children: all must arrive.
    EXPECT_EQ(get("mx.Color1"), (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_EQ(get("mx.Color2B"), (std::vector<double>{0.0}));
    EXPECT_EQ(get("mx.Mask1"), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(get("mx.Mask2G"), (std::vector<double>{0.5}));
    EXPECT_EQ(get("mx.outColor"), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_TRUE(diag().errors().empty());
}

// In the row with separate masks, red is 0.2 x 0.25 + 0.8 x 0.5 = 0.45, green 0.4 x 0.5 + 0.6 x
// 0.5 = 0.5 and blue 0.6 x 1 + 0.4 x 0.5 = 0.8. In the negative row blue is 3 x 1 + 1 x -4 = -1,
// which must come through below zero.
TEST_F(MaskMixer, MixTable) {
    const MixCase cases[] = {
        {"default masks: the average",
         {0.2, 0.4, 0.6},
         {0.8, 0.6, 0.4},
         {0.5, 0.5, 0.5},
         {0.5, 0.5, 0.5},
         {0.5, 0.5, 0.5}},
        {"first mask full, second empty: exactly the first colour",
         {0.2, 0.4, 0.6},
         {0.8, 0.6, 0.4},
         {1, 1, 1},
         {0, 0, 0},
         {0.2f, 0.4f, 0.6f}},
        {"the other way round: exactly the second colour",
         {0.2, 0.4, 0.6},
         {0.8, 0.6, 0.4},
         {0, 0, 0},
         {1, 1, 1},
         {0.8f, 0.6f, 0.4f}},
        {"each channel weighted by its own mask",
         {0.2, 0.4, 0.6},
         {0.8, 0.6, 0.4},
         {0.25, 0.5, 1.0},
         {0.5, 0.5, 0.5},
         {0.45, 0.5, 0.8}},
        {"masks summing above 1 brighten without limit",
         {1, 1, 1},
         {1, 1, 1},
         {0.75, 0.75, 0.75},
         {0.5, 0.5, 0.5},
         {1.25, 1.25, 1.25}},
        {"negative masks subtract, nothing is clamped",
         {1, 2, 3},
         {1, 1, 1},
         {-1, 0.5, 1},
         {0, 0, -4},
         {-1, 1, -1}},
    };
    for (const MixCase& k : cases) {
        SCOPED_TRACE(k.why);
        put3("mx.Color1", k.color1);
        put3("mx.Color2", k.color2);
        put3("mx.Mask1", k.mask1);
        put3("mx.Mask2", k.mask2);
        const std::vector<double> out = get("mx.outColor");
        ASSERT_EQ(out.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], k.expected[i], 1e-7) << "channel " << i;
    }
}

TEST_F(MaskMixer, FullMasksPassAColourThroughBitForBit) {
    set("mx.Color1", {0.2, 0.4, 0.6});
    set("mx.Color2", {0.8, 0.6, 0.4});
    set("mx.Mask1", {1, 1, 1});
    set("mx.Mask2", {0, 0, 0});
    // The output is compared with the stored input rather than with literals, since 0.2 is rounded
    // when it becomes a float. Multiplying by 1 and adding 0 changes no bits, so exact equality is
    // fair.
    EXPECT_EQ(get("mx.outColor"), get("mx.Color1"));
    set("mx.Mask1", {0, 0, 0});
    set("mx.Mask2", {1, 1, 1});
    EXPECT_EQ(get("mx.outColor"), get("mx.Color2"));
}

TEST_F(MaskMixer, AnyOutputRequestComputesTheWholeColourOnce) {
    const char* plugs[] = {"outColorG", "outColorR", "outColorB", "outColor"};
    // The same values are set on every pass, so the test relies on a set making the output dirty
    // even when nothing differs.
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("mx.Color1", {0.2, 0.4, 0.6});
        set("mx.Mask1", {1, 1, 1});
        set("mx.Mask2", {0, 0, 0});
        const uint64_t before = node("mx")->computeCount;
        get(std::string("mx.") + p);
        EXPECT_EQ(node("mx")->computeCount, before + 1);
        for (const char* q : plugs) EXPECT_FALSE(isDirty(std::string("mx.") + q)) << q;
        EXPECT_EQ(get("mx.outColor"), get("mx.Color1"));
        // The `get` just above must be served from the clean value, so the count stays where the
        // first request left it.
        EXPECT_EQ(node("mx")->computeCount, before + 1);
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(MaskMixer, InputPlugsAreNotComputed) {
    for (const char* attr : {"Mask1", "Mask2B", "Color1", "Color2R"}) {
        SCOPED_TRACE(attr);
        EXPECT_EQ(request(attr), ZS::kUnknownParameter);
        // Nothing has pulled the output yet, so it starts dirty. A refused request for an input
        // must leave it that way.
        EXPECT_TRUE(isDirty("mx.outColor"));
    }
}

// Before each change red is 1 x 0.5 + 0.5 x 0.5 = 0.75. Setting Mask1R to 1 gives 1 + 0.25 = 1.25,
// while a green or blue child leaves red at 0.75 but must still dirty the output. All results are
// exact in binary, so they are compared without a tolerance.
TEST_F(MaskMixer, EveryInputDirtiesTheOutput) {
    const struct {
        const char* path;
        std::vector<double> value;
        double red;  // outColorR afterwards, from colours (1, 1, 1) and (0.5, 0.5, 0.5), masks 0.5
    } cases[] = {
        {"mx.Mask1R", {1.0}, 1.25},  {"mx.Mask1G", {1.0}, 0.75},
        {"mx.Mask1B", {1.0}, 0.75},  {"mx.Mask1", {0.0, 0.0, 0.0}, 0.25},
        {"mx.Mask2R", {0.0}, 0.5},   {"mx.Mask2G", {0.0}, 0.75},
        {"mx.Mask2B", {0.0}, 0.75},  {"mx.Mask2", {1.0, 1.0, 1.0}, 1.0},
        {"mx.Color1R", {0.0}, 0.25}, {"mx.Color1G", {0.0}, 0.75},
        {"mx.Color1B", {0.0}, 0.75}, {"mx.Color1", {2.0, 2.0, 2.0}, 1.25},
        {"mx.Color2R", {1.5}, 1.25}, {"mx.Color2G", {1.5}, 0.75},
        {"mx.Color2B", {1.5}, 0.75}, {"mx.Color2", {0.0, 0.0, 0.0}, 0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        set("mx.Color1", {1, 1, 1});
        set("mx.Color2", {0.5, 0.5, 0.5});
        set("mx.Mask1", {0.5, 0.5, 0.5});
        set("mx.Mask2", {0.5, 0.5, 0.5});
        // This read also cleans the output, which the dirty checks after the change depend on.
        ASSERT_EQ(get("mx.outColorR"), (std::vector<double>{0.75}));
        ASSERT_FALSE(isDirty("mx.outColor"));
        put(k.path, k.value);
        EXPECT_TRUE(isDirty("mx.outColor"));
        EXPECT_TRUE(isDirty("mx.outColorB"));
        EXPECT_EQ(get("mx.outColorR"), (std::vector<double>{k.red}));
    }
}

TEST_F(MaskMixer, TextureMasksLayTwoColoursByPattern) {
    // One checker masks the first colour, another (colours swapped) the second.
    load("uvChecker");
    eval("createNode CheckerNode -n a; createNode CheckerNode -n b;");
    set("a.color1", {1, 1, 1});
    set("a.color2", {0, 0, 0});
    set("b.color1", {0, 0, 0});
    set("b.color2", {1, 1, 1});
    set("mx.Color1", {0.2, 0.4, 0.6});
    set("mx.Color2", {0.8, 0.6, 0.4});
    // Checker `b` has the colours of `a` swapped, so where one mask is 1 the other is 0. Each
    // sample point then shows exactly one of the two colours.
    eval("connectAttr a.outColor mx.Mask1; connectAttr b.outColor mx.Mask2;");

    const struct {
        double u, v;
        double expected[3];
    } samples[] = {
        {0.25, 0.25, {0.2f, 0.4f, 0.6f}},
        {0.75, 0.25, {0.8f, 0.6f, 0.4f}},
        {0.75, 0.75, {0.2f, 0.4f, 0.6f}},
        {0.25, 0.75, {0.8f, 0.6f, 0.4f}},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE("u " + std::to_string(s.u) + ", v " + std::to_string(s.v));
        set("a.uvCoord", {s.u, s.v});
        set("b.uvCoord", {s.u, s.v});
        // The coordinate was changed on the checkers, not on the mixer, so the dirty state has to
        // travel through the connections.
        EXPECT_TRUE(isDirty("mx.outColor"));
        EXPECT_EQ(get("mx.outColor"),
                  (std::vector<double>{s.expected[0], s.expected[1], s.expected[2]}));
    }

    // A change of a mask texture's colour reaches the mix.
    set("a.uvCoord", {0.25, 0.25});
    set("b.uvCoord", {0.25, 0.25});
    ASSERT_NEAR(get("mx.outColorG")[0], 0.4, 1e-7);
    set("a.color1G", {0.5});
    EXPECT_TRUE(isDirty("mx.outColorG"));
    // At this point mask 1 is the changed 0.5 and mask 2 is 0, so green is 0.4 x 0.5 + 0.6 x 0 =
    // 0.2.
    EXPECT_NEAR(get("mx.outColorG")[0], 0.2, 1e-7);
}

TEST_F(MaskMixer, NotANumberStaysInItsChannel) {
    set("mx.Color1", {std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5});
    set("mx.Mask2", {1, 1, 1e30});
    set("mx.Color2", {1, 1, 1e30});
    // Mask1 keeps its default of 0.5, so green is 0.5 x 0.5 + 1 x 1 = 1.25 despite the NaN in red.
    // In blue 1e30 x 1e30 = 1e60 exceeds the float range and becomes infinity.
    const std::vector<double> out = get("mx.outColor");
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_EQ(out[1], 1.25);
    EXPECT_EQ(out[2], std::numeric_limits<double>::infinity());
}

}  // namespace
