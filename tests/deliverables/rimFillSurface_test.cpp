// Behaviour of the back-fill material "rimFillSurface".
#include "support/HostFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Fed to inputs in the last test to see that evaluation still finishes.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using ztest::Light;

// A light at cosine q with the normal (0, 0, 1).
Light at(double q, bool ambient = false, bool diffuse = true, double intensity = 1.0) {
    // The x component is chosen to keep the direction at unit length: q = 0.6 gives (0.8, 0, 0.6).
    // q must lie in [−1, 1], or the square root is not a number.
    return {{std::sqrt(1.0 - q * q), 0, q}, {intensity, intensity, intensity}, ambient, diffuse};
}

// Tests share the loaded plug-in and make their nodes through fresh(), which gives the tables a
// known surface and eye.
class RimFillSurface : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("rimFillSurface");
    }
    // A node `name` of `type` with colour (0.5, 1, 2), incandescence (0.1, 0.2, 0.3),
    // normal (0, 0, 1) and the eye straight above.
    void fresh(const std::string& type, const std::string& name) {
        // Deletes an existing node first, since table rows reuse the name. Lights set by an
        // earlier row would otherwise stay in the array and add to the next result.
        if (host().graph.find(name)) eval("delete " + name + ";");
        eval("createNode " + type + " -n " + name + ";");
        set(name + ".color", {0.5, 1.0, 2.0});
        set(name + ".incandescence", {0.1, 0.2, 0.3});
        set(name + ".normalCamera", {0, 0, 1});
        set(name + ".pointCamera", {0, 0, -1});
    }
};

TEST_F(RimFillSurface, OneLightBehindWithEverythingAtItsDefault) {
    // Diffuse only, exactly behind (q = -1): the incandescence plus BackColor x 1 x Boost.
    eval("createNode rimFillSurface -n r;");
    set("r.normalCamera", {0, 0, 1});
    // The weight is (threshold − q) / (1 + threshold) = (0 + 1) / 1 = 1, and with a back colour of
    // 0.5, a Boost of 1 and no incandescence each channel is 0.5.
    setLight("r", 0, {{0, 0, -1}, {1, 1, 1}, false, true});
    EXPECT_EQ(get("r.outColor"), (std::vector<double>{0.5, 0.5, 0.5}));
}

TEST_F(RimFillSurface, BackFillTable) {
    // One surface and its lights. The expected colour is the incandescence, plus the ambient,
    // diffuse and highlight terms of the lights, plus BackColor × w × Boost summed over the
    // lights.
    struct Case {
        const char* why;
        std::vector<Light> lights;
        double threshold, boost;
        double back[3];
        double power;
        double expected[3];
    };
    const double c = 0.5;  // default back colour component
    // The weight is w = (threshold − q) / (1 + threshold). With threshold 0.5 and q = 0.2 it is
    // 0.3 / 1.5 = 0.2, which adds 0.1 to each channel. A light behind is weighted even when q lies
    // above the threshold, so q = −0.2 with threshold −0.5 gives −0.3 / 0.5 = −0.6 and darkens the
    // result. In the rows with power 0 the highlight is a flat 0.5 whatever the angle.
    const Case cases[] = {
        {"threshold 0, light behind at q = -0.3: w = 0.3",
         {at(-0.3)},
         0,
         1,
         {c, c, c},
         10,
         {0.1 + 0.15, 0.2 + 0.15, 0.3 + 0.15}},
        {"light at the threshold cosine (q = 0.3): no back fill, diffuse and highlight present",
         {at(0.3)},
         0.3,
         1,
         {c, c, c},
         0,
         {0.1 + 0.12 + 0.5, 0.2 + 0.24 + 0.5, 0.3 + 0.48 + 0.5}},
        {"a facing light below the threshold gets back fill too: w = (0.5 - 0.2) / 1.5",
         {at(0.2)},
         0.5,
         1,
         {c, c, c},
         0,
         {0.1 + 0.08 + 0.1 + 0.5, 0.2 + 0.16 + 0.1 + 0.5, 0.3 + 0.32 + 0.1 + 0.5}},
        {"Boost 0 removes the back fill", {at(-1)}, 0, 0, {c, c, c}, 10, {0.1, 0.2, 0.3}},
        {"Boost scales it, not clamped", {at(-1)}, 0, 2.5, {c, c, c}, 10, {1.35, 1.45, 1.55}},
        {"BackColor (0, 0, 0) removes it", {at(-1)}, 0, 1, {0, 0, 0}, 10, {0.1, 0.2, 0.3}},
        {"BackColor is used as given, not tinted by the surface",
         {at(-0.5)},
         0,
         1,
         {1, 0.5, 0},
         10,
         {0.6, 0.45, 0.3}},
        {"the light's intensity does not matter",
         {at(-1, false, true, 0.0)},
         0,
         1,
         {c, c, c},
         10,
         {0.6, 0.7, 0.8}},
        {"ambient-only light behind: L x C and no back fill",
         {at(-1, true, false)},
         0,
         1,
         {c, c, c},
         10,
         {0.6, 1.2, 2.3}},
        {"two lights behind add their weights",
         {at(-1), at(-0.5)},
         0,
         1,
         {c, c, c},
         10,
         {0.85, 0.95, 1.05}},
        {"threshold -0.5 (outside the limits) is not clamped: w = -0.6",
         {at(-0.2)},
         -0.5,
         1,
         {c, c, c},
         10,
         {-0.2, -0.1, 0.0}},
        {"threshold below -1 keeps the formula: w = (-2 + 1) / (1 - 2) = 1",
         {at(-1)},
         -2,
         1,
         {c, c, c},
         10,
         {0.6, 0.7, 0.8}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        fresh("rimFillSurface", "r");
        set("r.Threshhold", {k.threshold});
        set("r.Boost", {k.boost});
        set("r.BackColor", {k.back[0], k.back[1], k.back[2]});
        set("r.power", {k.power});
        // The position in the row becomes the index in the node's light array.
        for (size_t i = 0; i < k.lights.size(); ++i)
            setLight("r", static_cast<int>(i), k.lights[i]);
        const std::vector<double> out = get("r.outColor");
        ASSERT_EQ(out.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], k.expected[i], 2e-6) << "component " << i;
    }
}

TEST_F(RimFillSurface, ThresholdMinusOneGivesNoBackFill) {
    // The weight's denominator 1 + threshold is 0: the back fill is left out,
    // and everything else is unchanged.
    const Light lights[] = {at(-1), at(-0.5), at(0), at(0.6)};
    // The cosines cover a light straight behind, one partly behind, one grazing and one facing, so
    // a division by zero would show on either side of the surface.
    for (const Light& l : lights) {
        SCOPED_TRACE(l.dir[2]);
        fresh("rimFillSurface", "r");
        setLight("r", 0, l);
        set("r.Boost", {0});
        // The reference is the same node with Boost 0 and the default threshold. Boost then goes
        // back to 1, so the missing back fill can be due only to the threshold.
        const std::vector<double> withoutBackFill = get("r.outColor");
        set("r.Boost", {1});
        set("r.Threshhold", {-1});
        const std::vector<double> out = get("r.outColor");
        // Checked before the comparison so that a failure caused by dividing by zero names the bad
        // value.
        for (double v : out) EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_EQ(out, withoutBackFill);
    }
}

TEST_F(RimFillSurface, WithoutBackFillItIsThePhongMaterial) {
    // Boost 0 (or a black BackColor) leaves exactly the Phong result.
    load("glossSurface");
    // Settings given to both materials. The specular flag belongs to the row and is applied to
    // each of its lights.
    struct Case {
        const char* why;
        std::vector<Light> lights;
        bool specular;
        double point[3];
        double power, specularity, kd;
    };
    const Case cases[] = {
        {"facing light, default power", {at(0.8)}, false, {0, 0, -1}, 10, 0.5, 0.8},
        {"several lights, one behind, one ambient",
         {at(0.3), at(-0.7), at(0.9, true, false, 2.0)},
         true,
         {0.2, -0.1, -3},
         7.5,
         0.3,
         0.6},
        {"grazing light, power 0", {at(1e-3)}, false, {1, 1, 1}, 0, 1, 1},
        {"highlight mirrored away from the eye",
         {{{0, 0.6, 0.8}, {0.3, 0.6, 0.9}, true, true}},
         false,
         {0, -0.6, 0.8},
         25,
         0.9,
         0.2},
        {"negative power and an unnormalised point",
         {at(0.5), at(0.95)},
         false,
         {3, 4, -12},
         -4,
         0.5,
         0.8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // Builds one node of each type from the same values, under the names r and p, so both
        // exist when their colours are compared. fresh() sets an eye position of its own, so the
        // row's point has to be set after it.
        for (const char* type : {"rimFillSurface", "PhongNode"}) {
            const std::string name = std::string(type) == "PhongNode" ? "p" : "r";
            fresh(type, name);
            set(name + ".pointCamera", {k.point[0], k.point[1], k.point[2]});
            set(name + ".power", {k.power});
            set(name + ".specularity", {k.specularity});
            set(name + ".diffuseReflectivity", {k.kd});
            for (size_t i = 0; i < k.lights.size(); ++i) {
                // A copy, because the row is const and its specular flag has to be written into
                // the light.
                Light light = k.lights[i];
                light.specular = k.specular;
                setLight(name, static_cast<int>(i), light);
            }
        }
        set("r.Boost", {0});
        const std::vector<double> phong = get("p.outColor");
        // Exact equality: with Boost 0 the back fill term must not alter even the last bit. The
        // second comparison removes the term the other way, with Boost 1 and a black BackColor.
        EXPECT_EQ(get("r.outColor"), phong);
        set("r.Boost", {1});
        set("r.BackColor", {0, 0, 0});
        EXPECT_EQ(get("r.outColor"), phong);
    }
}

TEST_F(RimFillSurface, BackFillInputsDirtyTheColour) {
    fresh("rimFillSurface", "r");
    setLight("r", 0, at(-0.5));
    // The commands build on one another, so their order matters. The light starts behind at q =
    // −0.5, where the back fill inputs have an effect; it is then turned to face the surface at q
    // = 0.8, because without a highlight a change of power would leave the colour the same.
    const char* commands[] = {"setAttr r.Threshhold 0.2;",
                              "setAttr r.Boost 3;",
                              "setAttr r.backG 0.1;",
                              "setAttr r.BackColor 1 1 1;",
                              "setAttr r.lightDataArray[0].lightDirection 0 0.6 0.8;",
                              "setAttr r.power 2;"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        // Reading the colour also cleans it, so the dirty flag below belongs to this command
        // alone.
        const std::vector<double> before = get("r.outColor");
        ASSERT_FALSE(isDirty("r.outColor"));
        eval(command);
        EXPECT_TRUE(isDirty("r.outColor"));
        // The dirty flag alone would not show that compute uses the input, so the colour itself
        // has to change as well.
        EXPECT_NE(get("r.outColor"), before);
    }
}

TEST_F(RimFillSurface, ChildRequestsComputeTheWholeColour) {
    fresh("rimFillSurface", "r");
    setLight("r", 0, at(-1));
    // Green is 0.2 of incandescence plus 0.5 × 1 × 1 of back fill. Asking for this one child must
    // leave the compound and its sibling clean.
    EXPECT_NEAR(get("r.outColorG")[0], 0.7, 1e-7);
    EXPECT_FALSE(isDirty("r.outColor"));
    EXPECT_FALSE(isDirty("r.outColorB"));
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(RimFillSurface, BadInputsNeitherCrashNorHang) {
    // One input is given a bad value on an otherwise ordinary surface. The resulting colour is not
    // specified, so no expected value is listed.
    struct Case {
        const char* why;
        const char* path;
        double value;
    };
    const Case cases[] = {
        {"threshold not a number", "r.Threshhold", kNaN},
        {"huge power", "r.power", 1e38},
        {"boost not a number", "r.Boost", kNaN},
        {"zero point: the view cannot be normalised", "r.pointCameraZ", 0},
        {"normal not a number", "r.normalCameraX", kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fresh("rimFillSurface", "r");
        // One light faces the surface and one is behind it, both ambient and diffuse, so the bad
        // value meets the facing and the back fill terms in one evaluation.
        setLight("r", 0, at(0.5, true, true));
        setLight("r", 1, at(-0.5, true, true));
        set(c.path, {c.value});
        EXPECT_EQ(get("r.outColor").size(), 3u);
        // A clean output shows that compute ran to its end and stored a colour instead of giving
        // up on the input.
        EXPECT_FALSE(isDirty("r.outColor"));
    }
}

}  // namespace
