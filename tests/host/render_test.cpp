// Renders checked against answers known by hand.
#include "render/Renderer.h"
#include "support/Files.h"
#include "support/HostFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using zinnor::render::Image;
using zinnor::render::RenderOptions;
using zinnor::render::RenderStats;

class RenderTest : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
    }
    Image render(const std::string& camera, int w, int h, int aa = 1) {
        RenderOptions o;
        o.camera = camera;
        o.width = w;
        o.height = h;
        o.samplesPerAxis = aa;
        o.progress = false;
        Image image;
        RenderStats stats;
        ZStatus s = zinnor::render::renderScene(host().graph, host().shading, o, image, stats);
        EXPECT_TRUE(s) << s.errorString();
        m_stats = stats;
        return image;
    }
    RenderStats m_stats;
};

// A Lambert sphere of radius 1 seen from +z by an orthographic camera 4 units
// wide, lit by one directional light shining down -z: where the surface normal
// is n, the colour is C x Kd x (n . L) = 0.8 n.z for white, and 0 off the sphere.
TEST_F(RenderTest, LambertSphereUnderOneLight) {
    load("matteSurface");
    eval(
        "polySphere -n ball -r 1 -sx 96 -sy 48;"
        "sets -renderable true -empty -name ballSG;"
        "createNode matteSurface -n matte;"
        "setAttr matte.color 1 1 1;"
        "connectAttr matte.outColor ballSG.surfaceShader;"
        "sets -e -forceElement ballSG ball;"
        "directionalLight -n sun -i 1 -shadows 0;"
        "camera -n cam -o -ow 4;"
        "viewPlace cam -eye 0 0 10 -lookAt 0 0 0;");
    const Image image = render("cam", 80, 80);
    // Pixel (px, py) has its centre at x = -2 + (px + 0.5) * 0.05, y = 2 - (py + 0.5) * 0.05.
    struct Probe {
        int px, py;
        const char* why;
    };
    const Probe probes[] = {{40, 40, "near the centre: n almost (0, 0, 1)"},
                            {60, 40, "x = 1.025: just off the sphere"},
                            {52, 40, "x = 0.625"},
                            {40, 26, "y = 0.675"},
                            {30, 50, "x = -0.475, y = -0.525"},
                            {5, 5, "corner: background"}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.why);
        const double x = -2 + (p.px + 0.5) * 0.05, y = 2 - (p.py + 0.5) * 0.05;
        const double r2 = x * x + y * y;
        const double expected = r2 < 1 ? 0.8 * std::sqrt(1 - r2) : 0.0;
        const float* c = image.pixel(p.px, p.py);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], expected, 0.01) << "channel " << k;
        EXPECT_EQ(c[3], r2 < 1 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(m_stats.lights, 1u);
}

// The checker on a plane seen from above: its four quadrants in uv show
// colour 1 in the lower-left and upper-right quarters, colour 2 in the others.
TEST_F(RenderTest, CheckerQuadrantsOnAPlane) {
    load("matteSurface");
    load("uvChecker");
    eval(
        "polyPlane -n ground -w 2 -h 2 -sx 1 -sy 1;"
        "sets -renderable true -empty -name groundSG;"
        "createNode matteSurface -n matte;"
        "createNode CheckerNode -n checker;"
        "setAttr checker.color1 1 0 0;"
        "setAttr checker.color2 0 0 1;"
        "setAttr matte.diffuseReflectivity 0;"
        "connectAttr checker.outColor matte.color;"
        "connectAttr matte.outColor groundSG.surfaceShader;"
        "sets -e -forceElement groundSG ground;"
        "ambientLight -n fill -i 1;"
        "camera -n cam -o -ow 2;"
        "viewPlace cam -eye 0 10 0 -lookAt 0 0 0 -up 0 0 -1;");
    const Image image = render("cam", 20, 20);
    // The plane's u runs with +x and v with -z; seen from above with -z up in the
    // image, the lower-left quarter of the image is low u, low v.
    const float* lowerLeft = image.pixel(4, 15);
    const float* upperRight = image.pixel(15, 4);
    const float* upperLeft = image.pixel(4, 4);
    const float* lowerRight = image.pixel(15, 15);
    for (const float* c : {lowerLeft, upperRight})
        EXPECT_EQ((std::vector<float>{c[0], c[1], c[2]}), (std::vector<float>{1, 0, 0}));
    for (const float* c : {upperLeft, lowerRight})
        EXPECT_EQ((std::vector<float>{c[0], c[1], c[2]}), (std::vector<float>{0, 0, 1}));
}

TEST_F(RenderTest, ObjectWithoutShadingGroupGetsGreyAndAWarning) {
    eval(
        "polySphere -n ball; directionalLight -n sun -shadows 0; camera -n cam -o -ow 4;"
        "viewPlace cam -eye 0 0 10 -lookAt 0 0 0;");
    const Image image = render("cam", 20, 20);
    EXPECT_NEAR(image.pixel(10, 10)[0], 0.5 * 0.8, 0.01);
    ASSERT_EQ(m_stats.warnings.size(), 1u);
    EXPECT_NE(m_stats.warnings[0].find("ballShape"), std::string::npos);
}

// A box above the ground, lit at 45 degrees from +x: its shadow falls two units
// toward -x, where the grey default material gets no light at all.
TEST_F(RenderTest, ShadowsDarkenWhatIsBehindAnOccluder) {
    eval(
        "polyPlane -n ground -w 10 -h 10;"
        "polyCube -n box -w 1 -h 1 -d 1; setAttr box.translate 0 2 0;"
        "directionalLight -n sun; setAttr sun.rotate -45 90 0;"
        "camera -n cam -o -ow 10; viewPlace cam -eye 0 10 0 -lookAt 0 0 0 -up 0 0 -1;");
    const Image image = render("cam", 50, 50);
    // Pixel column c has its centre at x = -5 + (c + 0.5) * 0.2; row 25 is z = 0.
    EXPECT_EQ(image.pixel(15, 25)[0], 0.0f) << "x = -1.9: in the box's shadow";
    EXPECT_NEAR(image.pixel(35, 25)[0], 0.5 * 0.8 * std::sqrt(0.5), 1e-4)
        << "x = 2.1: lit at 45 degrees";
}

TEST_F(RenderTest, BadRequestsAreRefused) {
    RenderOptions o;
    o.progress = false;
    Image image;
    RenderStats stats;
    o.camera = "nobody";
    EXPECT_EQ(
        zinnor::render::renderScene(host().graph, host().shading, o, image, stats).errorString(),
        "there is no camera named 'nobody'");
    o.camera = "persp";
    o.width = 0;
    EXPECT_FALSE(zinnor::render::renderScene(host().graph, host().shading, o, image, stats));
    const zinnor::lang::ExecResult r = run("render -w 10 -h 10 -o /nonexistent-folder/x.png;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/nonexistent-folder/x.png"), std::string::npos) << r.error;
}

// A camera placed by numbers too large for the ray tracer's floats (or by
// none at all: scaled to nothing) used to reach an assertion inside the ray
// intersection and abort the host. The render fails with a message instead,
// with workers or without, and writes nothing.
TEST_F(RenderTest, ACameraTheRayTracerCannotTakeFailsTheRender) {
    eval("polySphere -n ball;");
    const struct {
        const char* setUp;
        const char* says;
    } rows[] = {
        {"setAttr persp.tx 1e308;", "its world matrix holds 1e+308"},
        {"setAttr persp.tz 1e30;", "it is placed 1e+30 from the origin"},
        {"viewPlace persp -eye 1e300 0 0 -lookAt 0 0 0;", "its world matrix holds"},
        {"setAttr persp.scale 1e300 1e300 1e300;", "its world matrix holds"},
        {"setAttr group1.tz -1e39; parent persp group1;", "its world matrix holds"},
        {"setAttr perspShape.horizontalFilmAperture 1e300;", "its field of view"},
        {"setAttr perspShape.orthographic 1; setAttr perspShape.orthographicWidth 1e300;",
         "its field of view"},
        {"setAttr persp.scale 0 0 0;", "the camera's ray through pixel (0, 0) is not finite"},
    };
    ztest::TempDir dir;
    const std::string out = dir / "x.png";
    for (const auto& row : rows) {
        for (const char* workers : {"1", "2"}) {
            SCOPED_TRACE(std::string(row.setUp) + " with -n " + workers);
            eval("file -new; polySphere -n ball; createNode transform -n group1;");
            eval(row.setUp);
            const zinnor::lang::ExecResult r =
                run(std::string("render -w 8 -h 8 -quiet -n ") + workers + " -o \"" + out + "\";");
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find(row.says), std::string::npos) << r.error;
            EXPECT_TRUE(dir.entries().empty());
        }
    }
    // As far as rays reach still renders.
    eval("file -new; polySphere -n ball; setAttr persp.tz 1e18;");
    EXPECT_TRUE(run("render -w 8 -h 8 -quiet -o \"" + out + "\";").ok);
}

}  // namespace

// Displacement moves vertices along their normals before intersection: a unit
// sphere displaced by colour (1, 1, 1) x factor 0.5 has radius 1.5 in the picture.
TEST_F(RenderTest, DisplacementGrowsTheSilhouette) {
    load("bumpDisplace");
    eval(
        "polySphere -n ball -r 1 -sx 64 -sy 32;"
        "sets -renderable true -empty -name ballSG; sets -e -forceElement ballSG ball;"
        "createNode DispNodeExample -n bumps; setAttr bumps.Color 1 1 1; setAttr bumps.Factor 0.5;"
        "connectAttr bumps.displacement ballSG.displacementShader;"
        "ambientLight -n fill; camera -n cam -o -ow 4; viewPlace cam -eye 0 0 10 -lookAt 0 0 0;");
    const Image image = render("cam", 80, 80);
    // Column c has its centre at x = -2 + (c + 0.5) * 0.05 on the middle row (y = -0.025).
    EXPECT_EQ(image.pixel(64, 40)[3], 1.0f) << "x = 1.225: inside the displaced sphere only";
    EXPECT_EQ(image.pixel(72, 40)[3], 0.0f) << "x = 1.625: outside it";
}

// A volume shader sees the segment of the ray inside its object. With a long
// enough Distance the fog gives its colour C everywhere and a transparency of
// C's blue: over the empty background a pixel through the cube is C x (1 - blue).
TEST_F(RenderTest, VolumeFogOverTheSegmentInsideItsObject) {
    load("fogVolume");
    eval(
        "polyCube -n box -w 2 -h 2 -d 2;"
        "sets -renderable true -empty -name boxSG; sets -e -forceElement boxSG box;"
        "createNode volumeNode -n fog; setAttr fog.Color 0.2 0.4 0.6; setAttr fog.Distance 100;"
        "connectAttr fog.outColor boxSG.volumeShader;"
        "camera -n cam -o -ow 4; viewPlace cam -eye 0 0 10 -lookAt 0 0 0;");
    Image image = render("cam", 40, 40);
    const float* inside = image.pixel(20, 20);
    EXPECT_NEAR(inside[0], 0.2f * 0.4f, 1e-6);
    EXPECT_NEAR(inside[1], 0.4f * 0.4f, 1e-6);
    EXPECT_NEAR(inside[2], 0.6f * 0.4f, 1e-6);
    // A Distance shorter than the segment (2 units through the cube) gives black, opaque.
    eval("setAttr fog.Distance 1.5;");
    image = render("cam", 40, 40);
    EXPECT_EQ(image.pixel(20, 20)[0], 0.0f);
    EXPECT_EQ(image.pixel(20, 20)[3], 1.0f);
}

// A surface's transparency shows what lies behind it: colour x (1 - T) + T x behind.
TEST_F(RenderTest, TransparentSurfacesShowWhatIsBehind) {
    load("matteSurface");
    eval(
        "polyPlane -n pane -w 2 -h 2 -sx 1 -sy 1; setAttr pane.rotate 90 0 0; setAttr "
        "pane.translate 0 0 1;"
        "polyPlane -n back -w 4 -h 4 -sx 1 -sy 1; setAttr back.rotate 90 0 0;"
        "sets -renderable true -empty -name paneSG; sets -e -forceElement paneSG pane;"
        "sets -renderable true -empty -name backSG; sets -e -forceElement backSG back;"
        "createNode matteSurface -n glass; setAttr glass.color 0 0 1; setAttr glass.Transparency "
        "0.25 0.25 0.25;"
        "createNode matteSurface -n wall; setAttr wall.color 1 0 0;"
        "connectAttr glass.outColor paneSG.surfaceShader; connectAttr wall.outColor "
        "backSG.surfaceShader;"
        "ambientLight -n fill -i 1; camera -n cam -o -ow 6; viewPlace cam -eye 0 0 10 -lookAt 0 0 "
        "0;");
    const Image image = render("cam", 30, 30);
    const float* c = image.pixel(15, 15);
    EXPECT_NEAR(c[0], 0.25f, 1e-6) << "the red wall, a quarter of it";
    EXPECT_NEAR(c[2], 0.75f, 1e-6) << "the blue glass, three quarters of it";
    EXPECT_EQ(c[3], 1.0f);
}

// --- golden images ----------------------------------------------------------------
//
// Small renders compared with images kept in tests/golden/: every channel within
// 3/255 of the stored value (anti-aliasing at silhouettes and 8-bit rounding
// move single pixels a little when arithmetic order changes) and the mean
// difference under 0.5/255. Set ZINNOR_UPDATE_GOLDEN=1 to write them anew after
// a deliberate change, and look at them before committing.

namespace {

class GoldenTest : public RenderTest {
  protected:
    void compare(const std::string& name, const std::string& camera) {
        RenderOptions o;
        o.camera = camera;
        o.width = 96;
        o.height = 72;
        o.samplesPerAxis = 2;
        o.progress = false;
        Image image;
        RenderStats stats;
        ASSERT_TRUE(zinnor::render::renderScene(host().graph, host().shading, o, image, stats));
        const std::string path = ztest::sourcePath("tests/golden/" + name + ".png");
        if (std::getenv("ZINNOR_UPDATE_GOLDEN")) {
            ASSERT_TRUE(zinnor::render::writeImage(image, path));
            return;
        }
        Image golden;
        ZStatus s = zinnor::render::readImage(path, golden);
        ASSERT_TRUE(s) << s.errorString() << " (set ZINNOR_UPDATE_GOLDEN=1 to make it)";
        ASSERT_EQ(golden.width, image.width);
        ASSERT_EQ(golden.height, image.height);
        double sum = 0, worst = 0;
        for (size_t i = 0; i < image.rgba.size(); ++i) {
            // Compare as the file stores it: clamped and rounded to 8 bits.
            const double v =
                std::floor(std::clamp(image.rgba[i], 0.0f, 1.0f) * 255.0 + 0.5) / 255.0;
            const double d = std::fabs(v - golden.rgba[i]);
            sum += d;
            worst = std::max(worst, d);
        }
        EXPECT_LE(worst, 3.0 / 255 + 1e-9) << name;
        EXPECT_LE(sum / static_cast<double>(image.rgba.size()), 0.5 / 255) << name;
    }
    void scene(const std::string& material) {
        eval(
            "polySphere -n ball -r 1 -sx 48 -sy 24;"
            "polyPlane -n floor -w 6 -h 6 -sx 1 -sy 1; setAttr floor.translate 0 -1 0;"
            "sets -renderable true -empty -name ballSG; sets -e -forceElement ballSG ball;"
            "directionalLight -n key; setAttr key.rotate -50 35 0;"
            "ambientLight -n fill -i 0.2;"
            "camera -n cam; viewPlace cam -eye 2.6 1.6 4.6 -lookAt 0 -0.1 0;" +
            material);
    }
};

TEST_F(GoldenTest, PhongSphereOnAFloor) {
    load("glossSurface");
    scene("createNode PhongNode -n m; connectAttr m.outColor ballSG.surfaceShader;");
    compare("phong-sphere", "cam");
}

TEST_F(GoldenTest, CheckeredSphere) {
    load("matteSurface");
    load("uvChecker");
    scene(
        "createNode matteSurface -n m; createNode CheckerNode -n c; createNode place2dTexture -n p;"
        "setAttr p.repeatUV 8 4; connectAttr p.outUV c.uvCoord; connectAttr c.outColor m.color;"
        "connectAttr m.outColor ballSG.surfaceShader;");
    compare("checker-sphere", "cam");
}

TEST_F(GoldenTest, SolidNoiseThroughAContrastNode) {
    load("matteSurface");
    load("solidNoiseTexture");
    load("contrastAdjust");
    scene(
        "createNode matteSurface -n m; createNode solidNoise -n t; createNode ContrastNode -n k;"
        "setAttr t.placementMatrix -type matrix 3 0 0 0 0 3 0 0 0 0 3 0 0 0 0 1;"
        "setAttr k.Contrast 3 3 3; connectAttr t.outColor k.inputRGB; connectAttr k.OutputRGB "
        "m.color;"
        "connectAttr m.outColor ballSG.surfaceShader;");
    compare("noise-contrast-sphere", "cam");
}

}  // namespace
