// Behaviour of the colour displacement node "DispNodeExample".
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Sets the colour and factor of a displacement node named d and checks its three outputs: the
// displacement, which is the mean of the colour's components times the factor, the colour passed
// through, and a transparency of zero. Each test gets a fresh node with its defaults. Most go
// through the host's set and get, where a write dirties the outputs that depend on it and the next
// read computes them; one calls compute directly to see which plugs it accepts.
class BumpDisplace : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("bumpDisplace");
        eval("createNode DispNodeExample -n d;");
    }
};

TEST_F(BumpDisplace, DisplacementTable) {
    struct Case {
        const char* why;
        double colour[3];
        double factor;
        double expected;
        // Zero asks for an exact result; only the row with 0.3, 0.6 and 0.9, which binary floats
        // cannot hold exactly, allows a difference.
        double tolerance;
    };
    const Case cases[] = {
        {"white and factor 1: 1", {1, 1, 1}, 1, 1, 0},
        {"the mean times the factor: (0.3 + 0.6 + 0.9) / 3 x 2", {0.3, 0.6, 0.9}, 2, 1.2, 2.5e-7},
        {"black: 0 whatever the factor", {0, 0, 0}, 5, 0, 0},
        {"a negative factor: negative, no limits", {1, 1, 1}, -2, -2, 0},
        {"a factor 0: flat", {0.2, 0.5, 0.8}, 0, 0, 0},
        {"components that cancel: 0", {0.5, -0.25, -0.25}, 3, 0, 0},
        {"bright colours are not clamped", {3, 6, 9}, 0.5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        set("d.Color", {c.colour[0], c.colour[1], c.colour[2]});
        set("d.Factor", {c.factor});
        EXPECT_NEAR(get("d.displacement")[0], c.expected, c.tolerance);
        // The colour passes through and the transparency is zero.
        const std::vector<double> out = get("d.outColor");
        // Fatal, so that a short result is not indexed by the loop below.
        ASSERT_EQ(out.size(), 3u);
        // The node holds floats, so the expected double is narrowed first; 0.2 as a double does
        // not equal 0.2 as a float.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], static_cast<float>(c.colour[i]));
        EXPECT_EQ(get("d.outTransparency"), (std::vector<double>{0, 0, 0}));
    }
}

TEST_F(BumpDisplace, DefaultsGiveOne) {
    // The colour's compound default (1, 1, 1) holds over its children's creation value 0.
    EXPECT_EQ(get("d.displacement"), (std::vector<double>{1}));
    EXPECT_EQ(get("d.outColor"), (std::vector<double>{1, 1, 1}));
}

TEST_F(BumpDisplace, EveryInputReachesTheDisplacement) {
    struct Case {
        const char* command;
        double expected;
    };
    // Each change must dirty the displacement and show on the next read.
    const Case cases[] = {
        {"setAttr d.Factor 3;", 3},
        {"setAttr d.color1G 4;", 6},
        {"setAttr d.Color 0.5 0.5 0.5;", 1.5},
        {"setAttr d.color1R 3.5;", 4.5},
        {"setAttr d.Factor -1;", -1.5},
    };
    get("d.displacement");
    // The commands build on each other, so their order matters. Factor 3 on white gives 3; green 4
    // gives (1 + 4 + 1) / 3 x 3 = 6; grey 0.5 gives 1.5; red 3.5 gives (3.5 + 0.5 + 0.5) / 3 x 3 =
    // 4.5; factor -1 then gives -1.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The read before the loop, and the one ending each pass, leave the output clean;
        // otherwise the dirty check after the command would prove nothing.
        ASSERT_FALSE(isDirty("d.displacement"));
        eval(c.command);
        EXPECT_TRUE(isDirty("d.displacement"));
        EXPECT_EQ(get("d.displacement"), (std::vector<double>{c.expected}));
    }
}

TEST_F(BumpDisplace, TheFactorDoesNotDirtyTheColour) {
    get("d.outColor");
    // The colour was read just before and is clean, so a wrongly declared dependency on the factor
    // would show as dirty.
    eval("setAttr d.Factor 2;");
    EXPECT_FALSE(isDirty("d.outColor"));
    eval("setAttr d.color1B 0.5;");
    EXPECT_TRUE(isDirty("d.outColor"));
}

TEST_F(BumpDisplace, AnyHandledPlugWritesAllThreeOutputs) {
    // Called directly: the host itself never asks for the transparency, which
    // nothing is declared to affect (it stays at its creation value 0).
    auto compute = [this](const char* attr) {
        // Builds the plug and data block by hand, so the request reaches the node without the host
        // choosing which plug to ask for.
        zinnor::NodeImpl* n = node("d");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    };
    const char* plugs[] = {"outColor",  "outColorR", "outColorG",       "outColorB",   "outTransR",
                           "outTransG", "outTransB", "outTransparency", "displacement"};
    double blue = 0.0;
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        // A new blue on each pass, from 0.5 to 4.5, keeps a value left from the last pass from
        // being taken for a fresh one. Multiples of 0.5 are exact in a float, so the colour can be
        // compared exactly.
        blue += 0.5;
        set("d.Color", {0, 0, blue});
        ASSERT_TRUE(isDirty("d.outColor"));
        ASSERT_TRUE(isDirty("d.displacement"));
        EXPECT_EQ(compute(p), ZS::kSuccess);
        // Whichever plug was asked for, both outputs must come out clean.
        EXPECT_FALSE(isDirty("d.outColor"));
        EXPECT_FALSE(isDirty("d.displacement"));
        EXPECT_EQ(get("d.outColorB"), (std::vector<double>{blue}));
        // Red and green are 0 and the factor is its default 1, so the first pass expects 0.5 / 3.
        EXPECT_NEAR(get("d.displacement")[0], blue / 3.0, 1e-7);
        EXPECT_EQ(get("d.outTransparency"), (std::vector<double>{0, 0, 0}));
    }
    // Anything else is refused and nothing is written.
    set("d.Color", {2, 2, 2});
    // Inputs are refused, and the displacement stays dirty from the colour set just above.
    EXPECT_EQ(compute("Factor"), ZS::kUnknownParameter);
    EXPECT_EQ(compute("color1R"), ZS::kUnknownParameter);
    EXPECT_TRUE(isDirty("d.displacement"));
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(BumpDisplace, BadColoursNeitherCrashNorHang) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three colour components, then the factor. Three times 3e38 exceeds the largest float, about
    // 3.4e38, when summed in single precision.
    const double cases[][4] = {
        {nan, 0, 0, 1}, {3e38, 3e38, 3e38, 1}, {1, 1, 1, 1e38}, {1, 1, 1, nan}};
    for (const auto& c : cases) {
        set("d.Color", {c[0], c[1], c[2]});
        set("d.Factor", {c[3]});
        // The number itself is not compared, as NaN equals nothing; one value and a clean plug
        // show that the compute finished.
        EXPECT_EQ(get("d.displacement").size(), 1u);
        EXPECT_FALSE(isDirty("d.displacement"));
    }
}

}  // namespace
