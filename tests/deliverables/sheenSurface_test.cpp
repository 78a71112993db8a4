// Behaviour of the anisotropic material "sheenSurface".
#include "support/HostFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using ztest::Light;

// Every case starts from: colour (0.5, 1, 2), diffuse reflectivity 0.5, specular
// coefficient 0.5, specular colour (1, 0.5, 0.25), normal (0, 0, 1), the eye
// straight above (ray (0, 0, -1)), point (0, 0, -5), no transparency, identity
// matrices and the default axis and roughnesses.
class SheenSurface : public ztest::HostTest {
  protected:
    // Goes through fresh() so that the first case of a test and any later one start from the same
    // node state.
    void SetUp() override {
        HostTest::SetUp();
        load("sheenSurface");
        fresh();
    }
    // Deletes and recreates the node instead of only resetting values, because lights, matrices,
    // axis and roughnesses set by an earlier case would otherwise stay. Whatever a case sets must
    // come after this call. The three colour components differ, as do those of the specular
    // colour, so a mixed-up component shows in the result.
    void fresh() {
        if (host().graph.find("s")) eval("delete s;");
        eval("createNode sheenSurface -n s;");
        set("s.color", {0.5, 1.0, 2.0});
        set("s.diffuseReflectivity", {0.5});
        set("s.specularCoeff", {0.5});
        set("s.specularColor", {1.0, 0.5, 0.25});
        set("s.normalCamera", {0, 0, 1});
        set("s.rayDirection", {0, 0, -1});
        set("s.pointCamera", {0, 0, -5});
    }
    // Only the highlight: a white specular-only light, white specular colour, Ks = 1.
    void highlightOnly(double thetaDegrees) {
        set("s.specularColor", {1, 1, 1});
        set("s.specularCoeff", {1});
        const double t = thetaDegrees * kPi / 180.0;
        // The direction has unit length and leans from +z towards +x by the given angle. With
        // ambient and diffuse off and every factor 1, each component of outColor is the highlight
        // K itself. Call it after fresh(), which would remove the light and restore the specular
        // values.
        setLight("s", 0, {{std::sin(t), 0, std::cos(t)}, {1, 1, 1}, false, false, true});
    }
};

void expectColor(const std::vector<double>& out, const double (&expected)[3], double tolerance) {
    // A fatal assertion leaves only this helper, which is enough to keep the loop below from
    // reading past a short vector; the calling test goes on.
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], expected[i], tolerance) << "component " << i;
}

TEST_F(SheenSurface, LightTable) {
    struct Case {
        const char* why;
        std::vector<Light> lights;
        double transparency[3];
        double expected[3];
    };
    // At the peak K is 1, so the parts can be summed by hand. For all three, red is 0.5 x 1
    // ambient + 0.5 x 0.5 diffuse + 1 x 0.5 specular = 1.25. For the two lights, red is 0.5 x 1.5
    // + 0.5 x 2 = 1.75.
    const Case cases[] = {
        {"no lights: black", {}, {0, 0, 0}, {0, 0, 0}},
        {"ambient only: the surface colour times the light, whatever the direction",
         {{{0, 0, -1}, {1, 2, 3}, true, false, false}},
         {0, 0, 0},
         {0.5, 2, 6}},
        {"facing diffuse at q = 0.6: C x L x q x Kd",
         {{{0.8, 0, 0.6}, {1, 1, 1}, false, true, false}},
         {0, 0, 0},
         {0.15, 0.3, 0.6}},
        {"a light behind the surface adds its ambient part alone, even when specular",
         {{{0, 0, -1}, {1, 1, 1}, true, true, true}},
         {0, 0, 0},
         {0.5, 1, 2}},
        {"an edge-on light (q = 0) adds its ambient part alone",
         {{{1, 0, 0}, {1, 1, 1}, true, true, true}},
         {0, 0, 0},
         {0.5, 1, 2}},
        {"specular without diffuse at the peak: specular colour x L x Ks, no diffuse part, no "
         "surface tint",
         {{{0, 0, 1}, {1, 1, 1}, false, false, true}},
         {0, 0, 0},
         {0.5, 0.25, 0.125}},
        {"all three parts at the peak add up",
         {{{0, 0, 1}, {1, 1, 1}, true, true, true}},
         {0, 0, 0},
         {1.25, 1.75, 3.125}},
        {"two lights add up and are not clamped",
         {{{0, 0, 1}, {1, 1, 1}, true, true, false}, {{0, 0, -1}, {2, 2, 2}, true, false, false}},
         {0, 0, 0},
         {1.75, 3.5, 7}},
        {"transparency (1, 1, 1) gives black whatever the lighting",
         {{{0, 0, 1}, {4, 4, 4}, true, true, true}},
         {1, 1, 1},
         {0, 0, 0}},
        {"transparency scales each component by 1 - Tr",
         {{{0, 0, -1}, {1, 1, 1}, true, false, false}},
         {0.5, 0, 0.75},
         {0.25, 1, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cases differ in their number of lights, so a second light from one case must not reach
        // the next.
        fresh();
        set("s.transparency", {c.transparency[0], c.transparency[1], c.transparency[2]});
        for (size_t i = 0; i < c.lights.size(); ++i)
            setLight("s", static_cast<int>(i), c.lights[i]);
        // Transparency is applied to the finished sum: blue 2 x (1 - 0.75) = 0.5 in the last case.
        expectColor(get("s.outColor"), c.expected, 2e-6);
        // The transparency must come through unchanged, so it is compared exactly.
        EXPECT_EQ(get("s.outTransparency"),
                  (std::vector<double>{c.transparency[0], c.transparency[1], c.transparency[2]}));
    }
}

// Normal and eye on +z, the light tilted by theta in the xz-plane: the half
// vector lies at theta/2 from the normal, so the highlight is
//   K = min(1, 2 cos theta) x (1 / (r1 r2 cos^4(theta/2)))^(-tan^2(theta/2) / w^2) / cos theta
// where w is roughness2 when the half vector tilts along the grain axis and
// roughness1 when it tilts across it.
TEST_F(SheenSurface, HighlightWorkedValues) {
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The matrices are in row order for row vectors: the first row is where x goes, here (0, 1,
    // 0), and a translation sits in the last row, as in the two matrices below.
    const std::vector<double> turnZ = {0, 1, 0, 0, -1, 0, 0, 0,
                                       0, 0, 1, 0, 0,  0, 0, 1};  // x to y, y to -x
    const std::vector<double> toPlusX = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    const std::vector<double> toPlusY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    struct Case {
        const char* why;
        double theta;
        double axis[3];
        double r1, r2;
        std::vector<double> objectToWorld, worldToEye;
        bool alongGrain;  // w = r2 when true, r1 otherwise
        // Cases that leave the point out get the same one as fresh() sets. It matters to those
        // whose axis lies on the normal, where the grain is taken from the point and the object's
        // origin.
        double point[3] = {0, 0, -5};
    };
    // The light tilts in the xz-plane, so a grain along x means along and a grain along y means
    // across. From the point (5, -5, -5) to the origin (5, 0, 0) the direction is (0, 5, 5), which
    // lies along y on the surface. From (-5, 5, -5) to (0, 5, 0) it is (5, 0, 5), along x. In the
    // last case that same fallback would give y, so expecting roughness2 proves that the axis 8
    // degrees off the normal was used.
    const Case cases[] = {
        {"tilt along the grain (axis x): width from roughness2",
         60,
         {1, 0, 0},
         0.2,
         0.4,
         identity,
         identity,
         true},
        {"tilt across the grain (axis y): width from roughness1",
         60,
         {0, 1, 0},
         0.2,
         0.4,
         identity,
         identity,
         false},
        {"roughnesses swapped with the axis turned a quarter: the same highlight",
         60,
         {0, 1, 0},
         0.4,
         0.2,
         identity,
         identity,
         false},
        {"steep light: masking 2 cos theta below 1",
         70,
         {1, 0, 0},
         0.3,
         0.5,
         identity,
         identity,
         true},
        {"shallow light, rough surface", 20, {0, 1, 0}, 0.6, 0.9, identity, identity, false},
        {"an unnormalised axis is normalised first",
         60,
         {0, 7, 0},
         0.2,
         0.4,
         identity,
         identity,
         false},
        {"the object-to-world matrix turns the axis (x to y)",
         60,
         {1, 0, 0},
         0.2,
         0.4,
         turnZ,
         identity,
         false},
        {"the world-to-eye matrix turns it too", 60, {1, 0, 0}, 0.2, 0.4, identity, turnZ, false},
        {"translations do not move a direction", 60, {1, 0, 0}, 0.2, 0.4, toPlusY, toPlusX, true},
        {"axis on the normal: the grain runs from the point (5, -5, -5) to the object's origin (5, "
         "0, 0)",
         60,
         {0, 0, 1},
         0.2,
         0.4,
         toPlusX,
         identity,
         false,
         {5, -5, -5}},
        {"axis on the normal: the world-to-eye matrix moves the origin too, to (0, 5, 0)",
         60,
         {0, 0, 1},
         0.2,
         0.4,
         identity,
         toPlusY,
         true,
         {-5, 5, -5}},
        {"an axis 8 degrees off the normal is still the grain",
         60,
         {0.1411, 0, 0.99},
         0.2,
         0.4,
         identity,
         identity,
         true,
         {0, -5, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fresh();
        set("s.axesVector", {c.axis[0], c.axis[1], c.axis[2]});
        set("s.roughness1", {c.r1});
        set("s.roughness2", {c.r2});
        set("s.pointCamera", {c.point[0], c.point[1], c.point[2]});
        auto setMatrix = [this](const char* attr, const std::vector<double>& m) {
            // The matrix goes in as command text. std::to_string writes six decimals, which is
            // exact for the whole numbers used here but would round finer entries.
            std::string text = std::string("setAttr s.") + attr + " -type matrix";
            for (double v : m) text += " " + std::to_string(v);
            eval(text + ";");
        };
        setMatrix("matrixObjectToWorld", c.objectToWorld);
        setMatrix("matrixWorldToEye", c.worldToEye);
        // Placed after fresh(), and free to follow the other settings because it touches only the
        // specular inputs and light 0.
        highlightOnly(c.theta);

        const double theta = c.theta * kPi / 180.0;
        const double w = c.alongGrain ? c.r2 : c.r1;
        const double half = theta / 2.0;
        const double c4 = std::pow(std::cos(half), 4.0);
        // Drops below 1 only for lights steeper than 60 degrees: at 70 degrees it is 2 x 0.342 =
        // 0.684, at 20 degrees it stays 1.
        const double masking = std::min(1.0, 2.0 * std::cos(theta));
        // First case by hand: cos^4(30) = 0.5625 and tan^2(30) = 1/3, so the base is 1 / (0.2 x
        // 0.4 x 0.5625) = 22.2 and the exponent -(1/3) / 0.16 = -2.083. The power is about
        // 0.00156, and dividing by cos(60) = 0.5 gives K of about 0.0031. The eye is on the
        // normal, so its own cosine is 1 and does not appear.
        const double k =
            masking *
            std::pow(1.0 / (c.r1 * c.r2 * c4), -std::tan(half) * std::tan(half) / (w * w)) /
            std::cos(theta);
        const std::vector<double> out = get("s.outColor");
        ASSERT_EQ(out.size(), 3u);
        // The tolerance is relative to K because the values are tiny. With the width 0.2 in place
        // of 0.4 the same light gives about 1e-11, and a fixed tolerance of 2e-5 would also accept
        // a highlight of zero there.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], k, 2e-5 * k) << "component " << i << ", K = " << k;
    }
}

TEST_F(SheenSurface, MirroredViewGivesThePeakOverBothCosines) {
    // Light and eye mirrored about the normal put the half vector on it: the
    // distribution and masking are 1 and K = 1 / ((N . L)(N . V)) = 1 / cos^2.
    const double angles[] = {0, 45, 60, 75};
    // The ray runs from the eye to the surface, so (sin t, 0, -cos t) means an eye at (-sin t, 0,
    // cos t), the mirror image of the light. At 75 degrees K is about 14.9, so the highlight is
    // not clamped either.
    for (double degrees : angles) {
        SCOPED_TRACE(degrees);
        fresh();
        const double t = degrees * kPi / 180.0;
        set("s.rayDirection", {std::sin(t), 0, -std::cos(t)});
        highlightOnly(degrees);
        const double k = 1.0 / (std::cos(t) * std::cos(t));
        // Light and specular colour are white, so one component stands for all three.
        EXPECT_NEAR(get("s.outColorB")[0], k, 2e-6 * k);
    }
}

TEST_F(SheenSurface, EqualRoughnessesMakeTheHighlightIsotropic) {
    // An off-peak view on a tilted normal, so that every term is at work.
    auto highlightFor = [this](const std::vector<double>& axis, double r1, double r2) {
        // Each call starts from a new node, so neither the axis nor the roughnesses of the
        // previous call can affect the comparison.
        fresh();
        set("s.normalCamera", {0.19611613, 0.0, 0.98058068});
        set("s.rayDirection", {0.1, -0.3, -0.9486833});
        set("s.axesVector", {axis[0], axis[1], axis[2]});
        set("s.roughness1", {r1});
        set("s.roughness2", {r2});
        setLight("s", 0, {{0.6, 0.2, 0.7745967}, {1, 1, 1}, false, false, true});
        return get("s.outColorR")[0];
    };
    const std::vector<std::vector<double>> axes = {
        {0, 1, 0}, {1, 0, 0}, {0.6, 0.8, 0.3}, {-1, 2, 0.5}};
    // With r1 = r2 the width is the same in whatever direction the half vector tilts, so turning
    // the axis must change nothing beyond rounding.
    const double reference = highlightFor(axes[0], 0.3, 0.3);
    // Without a highlight of some size the comparisons below would prove nothing: zero equals zero
    // for every axis.
    ASSERT_GT(reference, 1e-3);
    for (const auto& axis : axes) {
        SCOPED_TRACE("axis " + std::to_string(axis[0]) + " " + std::to_string(axis[1]) + " " +
                     std::to_string(axis[2]));
        EXPECT_NEAR(highlightFor(axis, 0.3, 0.3), reference, 1e-5 * reference);
    }
    // With different roughnesses the axis matters.
    EXPECT_GT(std::fabs(highlightFor(axes[0], 0.2, 0.5) - highlightFor(axes[1], 0.2, 0.5)), 1e-3);
}

TEST_F(SheenSurface, PeakWhereTheCosineRoundsAboveOneStaysFinite) {
    // For this unit normal, with light and eye on it, the half vector's cosine
    // with the normal rounds to 1.00000012; the arc cosine must still see 1.
    const double n[3] = {0.0231179912, 0.889153481, 0.457024872};
    set("s.normalCamera", {n[0], n[1], n[2]});
    set("s.rayDirection", {-n[0], -n[1], -n[2]});
    // The arc cosine of a value above 1 is not a number and would spread to all three components.
    // The expected colour is the plain peak, specular colour x 0.5.
    setLight("s", 0, {{n[0], n[1], n[2]}, {1, 1, 1}, false, false, true});
    expectColor(get("s.outColor"), {0.5, 0.25, 0.125}, 2e-6);
}

TEST_F(SheenSurface, GuardedCasesGiveTheirDocumentedResult) {
    // Where the highlight's formula divides by zero the light adds no highlight,
    // and a roughness at or below zero is drawn as the sharpest highlight (its
    // peak unchanged, nothing beside it).
    struct Case {
        const char* why;
        double r1, r2;
        double ray[3];
        Light light;
        double expected[3];
    };
    // The peak light lies on the normal together with the eye of fresh(), so the half vector does
    // too. The off-peak lights have N.L = 0.8, which makes the diffuse part C x 0.8 x 0.5 = (0.2,
    // 0.4, 0.8).
    const Light peak = {{0, 0, 1}, {1, 1, 1}, false, false, true};
    const Light offPeak = {{0.6, 0, 0.8}, {1, 1, 1}, false, false, true};
    const Light offPeakDiffuse = {{0.6, 0, 0.8}, {1, 1, 1}, false, true, true};
    // In the last case N.L and N.V are both positive, so checks on those alone would let it
    // through. The view (1, 0, 0.1) plus the light (-1.1, 0, 0.1) is (-0.1, 0, 0.2), whose dot
    // product with the view is -0.1 + 0.02 = -0.08, hence the angle beyond 90 degrees.
    const Case cases[] = {
        {"roughness1 0 at the peak: the peak value", 0, 0.4, {0, 0, -1}, peak, {0.5, 0.25, 0.125}},
        {"both roughnesses 0 at the peak: the peak value",
         0,
         0,
         {0, 0, -1},
         peak,
         {0.5, 0.25, 0.125}},
        {"both roughnesses 0 off the peak: no highlight", 0, 0, {0, 0, -1}, offPeak, {0, 0, 0}},
        {"negative roughness (outside the limits) off the peak: no highlight",
         -0.3,
         0.4,
         {0, 0, -1},
         offPeak,
         {0, 0, 0}},
        {"eye behind the surface (N.V < 0): diffuse only",
         0.2,
         0.4,
         {0, 0, 1},
         offPeakDiffuse,
         {0.2, 0.4, 0.8}},
        {"eye edge-on (N.V = 0): diffuse only",
         0.2,
         0.4,
         {-1, 0, 0},
         offPeakDiffuse,
         {0.2, 0.4, 0.8}},
        {"no ray direction at all: diffuse only",
         0.2,
         0.4,
         {0, 0, 0},
         offPeakDiffuse,
         {0.2, 0.4, 0.8}},
        {"half vector beyond a right angle to the view (a light longer than unit): no highlight",
         1,
         1,
         {-1, 0, -0.1},
         {{-1.1, 0, 0.1}, {1, 1, 1}, false, false, true},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fresh();
        set("s.roughness1", {c.r1});
        set("s.roughness2", {c.r2});
        set("s.rayDirection", {c.ray[0], c.ray[1], c.ray[2]});
        setLight("s", 0, c.light);
        const std::vector<double> out = get("s.outColor");
        // Checked separately so that an infinity or a not-a-number is reported as such, ahead of
        // the comparison by component.
        for (double v : out) EXPECT_TRUE(std::isfinite(v)) << v;
        expectColor(out, c.expected, 2e-6);
    }
}

TEST_F(SheenSurface, NodeDefaultsWithASpecularLightStayFinite) {
    // The default normal and ray (1, 1, 1) put the eye behind the surface: the
    // light gives its ambient and diffuse parts, C x (1 + 0.8), and no highlight.
    eval("delete s; createNode sheenSurface -n s;");
    // The node is created without fresh(), which would overwrite the defaults under test. The eye
    // direction is (-1, -1, -1), so N.V is negative. Taken as it stands, the normal (1, 1, 1) has
    // a dot product of 1 with this light, which makes the diffuse part 0.8 of the colour.
    setLight("s", 0, {{0, 0, 1}, {1, 1, 1}, true, true, true});
    expectColor(get("s.outColor"), {0.0, 0.58824 * 1.8, 0.644 * 1.8}, 2e-6);
}

TEST_F(SheenSurface, EachOutputIsComputedOnItsOwn) {
    set("s.transparency", {0.25, 0.5, 0.75});
    setLight("s", 0, {{0, 0, 1}, {1, 1, 1}, true, true, true});

    // A transparency request leaves the colour unwritten and dirty.
    EXPECT_EQ(get("s.outTransparencyR"), (std::vector<double>{0.25}));
    // The opposite of a node that fills all its outputs in one compute: each request may write
    // only the output it belongs to.
    EXPECT_TRUE(isDirty("s.outColor"));
    EXPECT_EQ(get("s.outTransparency"), (std::vector<double>{0.25, 0.5, 0.75}));

    // A colour request leaves the transparency alone.
    set("s.transparencyB", {0.5});
    // The new blue transparency dirties the output again, so the check after the colour request
    // starts from a known dirty state.
    ASSERT_TRUE(isDirty("s.outTransparency"));
    get("s.outColorG");
    EXPECT_FALSE(isDirty("s.outColorG"));
    EXPECT_TRUE(isDirty("s.outTransparency"));

    // Both branches clean what was asked for.
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
    // Asking for an input attribute must succeed without running a compute, so the count has to
    // stay where it is.
    const uint64_t before = node("s")->computeCount;
    EXPECT_EQ(node("s")->evaluate(node("s")->findAttribute("color"), -1), ZS::kSuccess);
    EXPECT_EQ(node("s")->computeCount, before);
}

TEST_F(SheenSurface, InputsDirtyTheirOutputs) {
    struct Case {
        const char* why;
        const char* command;
        bool colour, transparency;
    };
    // Transparency is the one input here that reaches both outputs, since the colour is scaled by
    // 1 - Tr. All the others must leave outTransparency clean.
    const Case cases[] = {
        {"object-to-world matrix",
         "setAttr s.matrixObjectToWorld -type matrix 0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1;", true,
         false},
        {"world-to-eye matrix",
         "setAttr s.matrixWorldToEye -type matrix 2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1;", true, false},
        {"an axis child", "setAttr s.axesVectorX 0.5;", true, false},
        {"roughness2", "setAttr s.roughness2 0.1;", true, false},
        {"a specular colour child", "setAttr s.specularColorB 0.3;", true, false},
        {"the ray direction", "setAttr s.rayDirection 0 0 -2;", true, false},
        {"a point child", "setAttr s.pointCameraY 1;", true, false},
        {"a light's intensity", "setAttr s.lightDataArray[0].lightIntensity 2 2 2;", true, false},
        {"the specular coefficient", "setAttr s.specularCoeff 0.1;", true, false},
        {"a transparency child: both outputs", "setAttr s.transparencyG 0.5;", true, true},
    };
    // One light with all three parts serves the whole loop. The commands pile up on the same node,
    // which does no harm because only the dirty state is checked, not the colour.
    setLight("s", 0, {{0, 0, 1}, {1, 1, 1}, true, true, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        get("s.outColor");
        get("s.outTransparency");
        // Both outputs must be clean beforehand, or a plug left dirty by the previous command
        // would pass as the effect of this one.
        ASSERT_FALSE(isDirty("s.outColor"));
        ASSERT_FALSE(isDirty("s.outTransparency"));
        eval(c.command);
        EXPECT_EQ(isDirty("s.outColor"), c.colour);
        // Compares in both directions: a missing dependency fails, and so does one too many.
        EXPECT_EQ(isDirty("s.outTransparency"), c.transparency);
    }
}

TEST_F(SheenSurface, BadInputsNeitherCrashNorHang) {
    struct Case {
        const char* why;
        const char* path;
        int count;  // 1 or 3 values
        double v[3];
        // When false, the test demands no particular colour, but the compute must still finish,
        // clean the plug and deliver three components.
        bool finite;  // whether a finite colour is defined
    };
    const Case cases[] = {
        {"a zero axis", "s.axesVector", 3, {0, 0, 0}, true},
        {"a zero normal", "s.normalCamera", 3, {0, 0, 0}, true},
        {"roughness not a number", "s.roughness1", 1, {kNaN}, true},
        {"huge point", "s.pointCamera", 3, {1e38, -1e38, 1e38}, true},
        {"normal not a number", "s.normalCamera", 3, {kNaN, 0, 1}, false},
        {"infinite ray", "s.rayDirection", 3, {0, kInf, -kInf}, false},
        {"huge roughness", "s.roughness2", 1, {1e30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fresh();
        // The light is off the peak and has every part switched on, so the bad value meets the
        // ambient, diffuse and highlight calculations alike.
        setLight("s", 0, {{0.6, 0, 0.8}, {1, 1, 1}, true, true, true});
        // The number of values passed has to match the attribute: one for a roughness, three for a
        // vector.
        if (c.count == 1)
            set(c.path, {c.v[0]});
        else
            set(c.path, {c.v[0], c.v[1], c.v[2]});
        const std::vector<double> out = get("s.outColor");
        // Bad input must not leave the plug dirty, since it would then be computed again on every
        // read.
        EXPECT_FALSE(isDirty("s.outColor"));
        ASSERT_EQ(out.size(), 3u);
        if (c.finite) {
            for (double v : out) EXPECT_TRUE(std::isfinite(v)) << v;
        }
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

}  // namespace
