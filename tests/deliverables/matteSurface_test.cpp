// Behaviour of the Lambert material "matteSurface".
#include "support/HostFixture.h"

#include <cmath>

namespace {

using ztest::Light;

// One lighting setup and its result. Expected = incandescence + colour x the sum over the lights,
// where a light adds L if its ambient flag is set and L x s x Kd if its diffuse flag is set and s
// is above 0.
struct MatteCase {
    const char* why;
    std::vector<Light> lights;
    float normal[3];
    float kd;
    float expected[3];  // with colour (0.5, 1, 2) and incandescence (0.1, 0.2, 0.3)
};

// SetUp leaves one node, `m`, with a colour and an incandescence that differ in each component, so
// mixed-up channels would show in the results.
class MatteSurface : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("matteSurface");
        eval("createNode matteSurface -n m;");
        set("m.color", {0.5, 1.0, 2.0});
        set("m.incandescence", {0.1, 0.2, 0.3});
    }
};

// With one ambient light of intensity 1, red is 0.1 + 0.5 x 1 = 0.6. In the row with three lights,
// each adds 1 for ambient and 1 for diffuse, 6 in total, so red is 0.1 + 0.5 x 6 = 3.1 and blue
// 0.3 + 2 x 6 = 12.3.
TEST_F(MatteSurface, LightTable) {
    const MatteCase cases[] = {
        {"no lights: incandescence alone", {}, {0, 0, 1}, 0.8f, {0.1f, 0.2f, 0.3f}},
        {"ambient only: L x C, whatever the normal",
         {{{0, 0, -1}, {1, 1, 1}, true, false}},
         {0, 0, 1},
         0.8f,
         {0.6f, 1.2f, 2.3f}},
        {"facing diffuse, s = 0.5: C x (s x Kd x L)",
         {{{0, 0.5f, 0.8660254f}, {1, 1, 1}, false, true}},
         {0, 0, 1},
         1.0f,
         {0.1f + 0.5f * 0.8660254f, 0.2f + 0.8660254f, 0.3f + 2 * 0.8660254f}},
        {"edge-on: no diffuse part, ambient stays",
         {{{1, 0, 0}, {1, 1, 1}, true, true}},
         {0, 0, 1},
         0.8f,
         {0.6f, 1.2f, 2.3f}},
        {"behind the surface, diffuse only: nothing",
         {{{0, 0, -1}, {5, 5, 5}, false, true}},
         {0, 0, 1},
         0.8f,
         {0.1f, 0.2f, 0.3f}},
        {"both flags off: nothing, whatever the intensity",
         {{{0, 0, 1}, {9, 9, 9}, false, false}},
         {0, 0, 1},
         0.8f,
         {0.1f, 0.2f, 0.3f}},
        {"negative reflectivity subtracts the diffuse part",
         {{{0, 0, 1}, {1, 1, 1}, false, true}},
         {0, 0, 1},
         -1.0f,
         {-0.4f, -0.8f, -1.7f}},
        {"three bright lights are not clamped",
         {{{0, 0, 1}, {1, 1, 1}, true, true},
          {{0, 0, 1}, {1, 1, 1}, true, true},
          {{0, 0, 1}, {1, 1, 1}, true, true}},
         {0, 0, 1},
         1.0f,
         {3.1f, 6.2f, 12.3f}},
    };
    for (const MatteCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Lights stay in the node's array once set, so a row with fewer lights than the last would
        // still see the old ones. A new node starts each row clean, and its colours must then be
        // set again.
        eval("delete m; createNode matteSurface -n m;");
        set("m.color", {0.5, 1.0, 2.0});
        set("m.incandescence", {0.1, 0.2, 0.3});
        set("m.normalCamera", {c.normal[0], c.normal[1], c.normal[2]});
        set("m.diffuseReflectivity", {c.kd});
        for (size_t i = 0; i < c.lights.size(); ++i)
            setLight("m", static_cast<int>(i), c.lights[i]);
        std::vector<double> out = get("m.outColor");
        ASSERT_EQ(out.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6) << "component " << i;
    }
}

TEST_F(MatteSurface, DiffuseProductIsRoundedBeforeScalingTheLight) {
    // L x (s x Kd) with s x Kd rounded to a float first, not (L x s) x Kd.
    const float s = 0.3f, kd = 0.7f, l = 0.9f;
    set("m.color", {1, 1, 1});
    set("m.incandescence", {0, 0, 0});
    set("m.normalCamera", {0, 0, 1});
    set("m.diffuseReflectivity", {kd});
    setLight("m", 0, {{0, 0, s}, {l, l, l}, false, true});
    // The brackets fix the order of the float roundings, and the comparison below is exact.
    // Regrouping the product could change the last bit and fail the test.
    const float expected = 1.0f * (l * (s * kd)) + 0.0f;
    EXPECT_EQ(static_cast<float>(get("m.outColorR")[0]), expected);
}

TEST_F(MatteSurface, AnyOutputRequestComputesAndCleansBoth) {
    const char* plugs[] = {"outColor",         "outColorR",       "outColorG",
                           "outColorB",        "outTransparency", "outTransparencyR",
                           "outTransparencyG", "outTransparencyB"};
    // Both outputs are made dirty on each pass, through a separate input for each, so the test can
    // tell whether one request cleaned the two together.
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("m.Transparency", {0.25, 0.5, 0.75});  // dirties outTransparency
        set("m.colorR", {0.25});                   // dirties outColor
        ASSERT_TRUE(isDirty("m.outColor"));
        ASSERT_TRUE(isDirty("m.outTransparency"));
        get(std::string("m.") + p);
        EXPECT_FALSE(isDirty("m.outColor"));
        EXPECT_FALSE(isDirty("m.outTransparencyG"));
        // The transparency passes through unchanged. The three values are exact in binary, so they
        // survive the conversion to float and can be compared directly.
        EXPECT_EQ(get("m.outTransparency"), (std::vector<double>{0.25, 0.5, 0.75}));
    }
}

TEST_F(MatteSurface, OtherPlugsAreNotComputed) {
    zinnor::NodeImpl* n = node("m");
    const uint64_t before = n->computeCount;
    EXPECT_EQ(n->evaluate(n->findAttribute("normalCamera"), -1),
              ZS::kSuccess);  // an input: nothing to compute
    // The count stays the same because the requested plug is an input and does not lead into
    // compute.
    EXPECT_EQ(n->computeCount, before);
}

TEST_F(MatteSurface, LightChangesDirtyTheColour) {
    setLight("m", 0, {{0, 0, 1}, {1, 1, 1}, true, true});
    get("m.outColor");
    // The read above must have cleaned the colour, otherwise the dirty check after the light
    // change would prove nothing.
    ASSERT_FALSE(isDirty("m.outColor"));
    set("m.lightDataArray[0].lightDirection", {0, 1, 0});
    EXPECT_TRUE(isDirty("m.outColor"));
    set("m.translucenceCoeff", {0.5});
    EXPECT_TRUE(isDirty("m.outColor"));
}

TEST_F(MatteSurface, RemovedLightLeavesNoStaleValue) {
    set("m.normalCamera", {0, 0, 1});
    setLight("m", 0, {{0, 0, 1}, {1, 1, 1}, true, true});
    const std::vector<double> lit = get("m.outColor");
    node("m")->removeElement(node("m")->findAttribute("lightDataArray"), 0);
    // The element is taken out directly on the node, so the test passes the change on itself
    // before it asks for the colour again.
    zinnor::propagateChange(node("m"), node("m")->findAttribute("lightDataArray"), -1);
    EXPECT_NE(get("m.outColor"), lit);
    // With no light left, green is the incandescence alone, 0.2. Anything higher would mean that
    // the removed light still counts.
    EXPECT_NEAR(get("m.outColorG")[0], 0.2, 1e-7);
}

}  // namespace
