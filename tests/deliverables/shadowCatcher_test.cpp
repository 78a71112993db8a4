// Behaviour of the shadow-catching matte "ShadowMatte".
#include "support/HostFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

using ztest::Light;

// Each test starts with the plug-in loaded and one ShadowMatte node named m, so the tests can
// write plug paths as plain "m." strings and number the lights from 0 themselves.
class ShadowCatcher : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("shadowCatcher");
        eval("createNode ShadowMatte -n m;");
    }
};

TEST_F(ShadowCatcher, ShadowTable) {
    struct Case {
        const char* why;
        std::vector<Light> lights;
        bool viewColor;
        double colour, transparency;  // every component
    };
    // The fields run direction, intensity, the ambient, diffuse and specular flags, then the
    // shadow fraction. The fractions in the table are sums of powers of two, so totals such as
    // 0.75 + 0.75 = 1.5 and 0.75 - 1 = -0.25 carry no rounding.
    const Light plain = {{0, 0, 1}, {1, 1, 1}, true, true, false, 0.75};
    const Case cases[] = {
        {"no lights: both black", {}, true, 0, 0},
        {"one light: its shadow fraction in both", {plain}, true, 0.75, 0.75},
        {"two lights at 0.75: the sum 1.5, not clamped", {plain, plain}, true, 1.5, 1.5},
        {"ViewColor off: black colour, the transparency keeps the sum",
         {plain, plain},
         false,
         0,
         1.5},
        {"flags off, odd direction, no intensity: still counted",
         {{{0, 0, -7}, {0, 0, 0}, false, false, false, 0.25}},
         true,
         0.25,
         0.25},
        {"a fraction of 0 adds nothing", {{{0, 0, 1}, {5, 5, 5}, true, true, true, 0}}, true, 0, 0},
        {"negative fractions are summed as given",
         {plain, {{0, 0, 1}, {1, 1, 1}, true, true, false, -1}},
         true,
         -0.25,
         -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The node is made anew for each case because setLight writes only the elements a case
        // lists. On a reused node the single light of 0.25 would follow a two-light case, element
        // 1 would still hold 0.75, and the sum would come out as 1 instead of 0.25.
        if (host().graph.find("m")) eval("delete m;");
        eval("createNode ShadowMatte -n m;");
        set("m.ViewColor", {c.viewColor ? 1.0 : 0.0});
        for (size_t i = 0; i < c.lights.size(); ++i)
            setLight("m", static_cast<int>(i), c.lights[i]);
        // Exact comparison is sound here since every expected value is exact in binary, in single
        // as well as double precision.
        EXPECT_EQ(get("m.outColor"), (std::vector<double>{c.colour, c.colour, c.colour}));
        EXPECT_EQ(get("m.outTransparency"),
                  (std::vector<double>{c.transparency, c.transparency, c.transparency}));
    }
}

// Whichever plug is asked for, parent or child, of either output, one compute must write and clean
// both.
TEST_F(ShadowCatcher, AnyOutputRequestComputesAndCleansBoth) {
    const char* plugs[] = {"outColor",         "outColorR",        "outColorG",
                           "outColorB",        "outTransparencyR", "outTransparencyG",
                           "outTransparencyB", "outTransparency"};
    double fraction = 0.0;
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        // A new fraction on each pass, 0.125 up to 1.0, dirties both outputs again and makes a
        // value left from the pass before fail the comparison.
        fraction += 0.125;
        setLight("m", 0, {{0, 0, 1}, {1, 1, 1}, true, true, false, fraction});
        ASSERT_TRUE(isDirty("m.outColor"));
        ASSERT_TRUE(isDirty("m.outTransparency"));
        // The count is taken after the inputs are set and before the read, so the difference
        // belongs to the read alone.
        const uint64_t before = node("m")->computeCount;
        get(std::string("m.") + p);
        EXPECT_EQ(node("m")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("m.outColor"));
        EXPECT_FALSE(isDirty("m.outTransparency"));
        // Read straight from storage: both were written by that one compute.
        EXPECT_EQ(get("m.outColorB"), (std::vector<double>{fraction}));
        EXPECT_EQ(get("m.outTransparencyR"), (std::vector<double>{fraction}));
        // Still one compute after two more reads: neither found its plug dirty.
        EXPECT_EQ(node("m")->computeCount, before + 1);
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

// The intensity and the direction do not enter the result, yet setting them must still dirty both
// outputs.
TEST_F(ShadowCatcher, InputsDirtyBothOutputs) {
    setLight("m", 0, {{0, 0, 1}, {1, 1, 1}, true, true, false, 0.5});
    const char* commands[] = {"setAttr m.ViewColor 0;",
                              "setAttr m.lightDataArray[0].lightShadowFraction 0.25;",
                              "setAttr m.lightDataArray[0].lightIntensity.lightIntensityG 3;",
                              "setAttr m.lightDataArray[0].lightDirection 1 0 0;"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        get("m.outColor");
        // Reading outColor alone is enough to clean outTransparency as well, which gives every
        // command a clean start.
        ASSERT_FALSE(isDirty("m.outTransparency"));
        eval(command);
        EXPECT_TRUE(isDirty("m.outColor"));
        EXPECT_TRUE(isDirty("m.outTransparency"));
    }
    // The commands add up on one node: ViewColor is now 0, which blackens the colour, and the
    // fraction is 0.25, which the transparency keeps.
    EXPECT_EQ(get("m.outColor"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(get("m.outTransparency"), (std::vector<double>{0.25, 0.25, 0.25}));
}

TEST_F(ShadowCatcher, ARemovedLightNoLongerCounts) {
    setLight("m", 0, {{0, 0, 1}, {1, 1, 1}, true, true, false, 0.5});
    // Indices 0 and 3 leave a gap, so the sum must follow the elements that exist: 0.5 + 0.25 =
    // 0.75.
    setLight("m", 3, {{0, 0, 1}, {1, 1, 1}, true, true, false, 0.25});
    EXPECT_EQ(get("m.outTransparency"), (std::vector<double>{0.75, 0.75, 0.75}));
    node("m")->removeElement(node("m")->findAttribute("lightDataArray"), 0);
    // The read above left the outputs clean, so the removal has to be propagated from the array
    // before the next read; a clean output would still show 0.75.
    zinnor::propagateChange(node("m"), node("m")->findAttribute("lightDataArray"), -1);
    EXPECT_EQ(get("m.outTransparency"), (std::vector<double>{0.25, 0.25, 0.25}));
}

TEST_F(ShadowCatcher, ALightWhoseFractionWasNeverSetCountsZero) {
    setLight("m", 0, {{0, 0, 1}, {1, 1, 1}, true, true, false, 0.5});
    // Setting the direction alone brings element 4 into being with its fraction untouched, and the
    // sum stays 0.5 + 0.
    eval("setAttr m.lightDataArray[4].lightDirection 0 1 0;");
    EXPECT_EQ(get("m.outTransparency"), (std::vector<double>{0.5, 0.5, 0.5}));
}

TEST_F(ShadowCatcher, NonFiniteFractionsNeitherCrashNorHang) {
    const double inf = std::numeric_limits<double>::infinity();
    setLight("m", 0, {{0, 0, 1}, {1, 1, 1}, true, true, false, inf});
    setLight("m", 1, {{0, 0, 1}, {1, 1, 1}, true, true, false, -inf});
    setLight("m", 2,
             {{0, 0, 1}, {1, 1, 1}, true, true, false, std::numeric_limits<double>::quiet_NaN()});
    // Infinity plus minus infinity is not a number, and such a value never equals itself, so the
    // test checks the component count and the clean state instead of the colour.
    EXPECT_EQ(get("m.outColor").size(), 3u);
    EXPECT_FALSE(isDirty("m.outColor"));
    EXPECT_FALSE(isDirty("m.outTransparency"));
}

}  // namespace
