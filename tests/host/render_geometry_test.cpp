// What the renderer draws besides the meshes of shapes: NURBS surfaces
// (tessellated, their own or computed by nodes), every route of an instanced
// shape, and the render cache's care of both.
#include "render/Renderer.h"
#include "render/SceneGather.h"
#include "support/Golden.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsSurface.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>

namespace {

using zinnor::render::Image;
using zinnor::render::RenderCache;
using zinnor::render::RenderOptions;
using zinnor::render::RenderStats;

constexpr double kPi = 3.14159265358979323846;

/// Where two images first differ, or empty when they are the same bit for bit.
std::string difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return "the sizes differ";
    for (size_t i = 0; i < a.rgba.size(); ++i)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit, on purpose
        if (std::memcmp(&a.rgba[i], &b.rgba[i], sizeof(float)) != 0)
            return "pixel " + std::to_string(i / 4 % static_cast<size_t>(a.width)) + "," +
                   std::to_string(i / 4 / static_cast<size_t>(a.width)) + ": " +
                   std::to_string(a.rgba[i]) + " against " + std::to_string(b.rgba[i]);
    return "";
}

class RenderGeometry : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
    }
    Image render(int w, int h, RenderCache* cache = nullptr, int aa = 1) {
        RenderOptions o;
        o.camera = "cam";
        o.width = w;
        o.height = h;
        o.samplesPerAxis = aa;
        o.progress = false;
        Image image;
        m_stats = RenderStats();
        // The simple loft tells standard output when it computes.
        ztest::StreamCapture quiet;
        ZStatus s =
            zinnor::render::renderScene(host().graph, host().shading, o, image, m_stats, cache);
        quiet.stop();
        EXPECT_TRUE(s) << s.errorString();
        return image;
    }
    /// Loads each plug-in once for the test.
    void need(std::initializer_list<const char*> plugins) {
        for (const char* p : plugins)
            if (m_loaded.insert(p).second) load(p);
    }
    /// A white matte material in shading group "whiteSG".
    void whiteMaterial() {
        need({"matteSurface"});
        eval(
            "createNode matteSurface -n white; setAttr white.color 1 1 1;"
            "sets -renderable true -empty -name whiteSG;"
            "connectAttr white.outColor whiteSG.surfaceShader;");
    }
    /// Two lofts: "skin" through three curves into skinObjectShape, and
    /// "extrude" sweeping curve1 into extrudeObjectShape, both in greySG.
    void loftScene() {
        need({"matteSurface", "curveLoftSimple", "curveLoftFull"});
        eval(
            "camera -n cam; viewPlace cam -eye 8 7.5 12.5 -lookAt 1 0.4 1.8;"
            "directionalLight -n key -i 1.1; setAttr key.rotate -40 30 0;"
            "ambientLight -n fill -i 0.25;"
            "createNode matteSurface -n grey; setAttr grey.color 0.82 0.74 0.62;"
            "sets -renderable true -empty -name greySG; connectAttr grey.outColor "
            "greySG.surfaceShader;"
            "curve -d 3 -p -3 0 0 -p -1 1.5 0 -p 1 -1.5 0 -p 3 0 0;"
            "createNode simpleLoft -n extrude; connectAttr curveShape1.local extrude.inputCurve;"
            "curve -d 3 -p -3 0 -2 -p -1 2 -2 -p 1 2 -2 -p 3 0 -2 -p 4 1 -2 -p 5 0 -2;"
            "curve -d 3 -p -3 1 0 -p -1 3 0 -p 1 1 0 -p 3 1 0 -p 4 2 0 -p 5 1 0;"
            "curve -d 3 -p -3 0 2 -p -1 1 2 -p 1 3 2 -p 3 0 2 -p 4 0 2 -p 5 0 2;"
            "createNode fullLoft -n skin;"
            "connectAttr curveShape2.worldSpace[0] skin.inputCurve[0];"
            "connectAttr curveShape3.worldSpace[0] skin.inputCurve[1];"
            "connectAttr curveShape4.worldSpace[0] skin.inputCurve[2];"
            "createNode transform -n skinObject;"
            "createNode nurbsSurface -n skinObjectShape -p skinObject;"
            "connectAttr skin.outputSurface skinObjectShape.create;"
            "createNode transform -n extrudeObject;"
            "createNode nurbsSurface -n extrudeObjectShape -p extrudeObject;"
            "connectAttr extrude.outputSurface extrudeObjectShape.create;"
            "setAttr extrudeObject.translate 0 -0.5 3.5;"
            "sets -e -forceElement greySG skinObject extrudeObject;");
    }
    RenderStats m_stats;
    std::set<std::string> m_loaded;
};

// A flat NURBS plane (in xz, facing +y) under one directional light is one
// flat colour, 0.8 (the matte's diffuse) times the cosine between its normal
// and the light, wherever it covers a pixel: rgb = coverage x that colour,
// for any degree and span count. The light rotated by a about x shines along
// (0, -sin a, -cos a), so the cosine is sin a.
TEST_F(RenderGeometry, AFlatNurbsPlaneUnderOneLightIsOneFlatColour) {
    const struct {
        const char* plane;
        double lightAngle;  ///< degrees below the horizon
    } cases[] = {{"nurbsPlane -n sheet -d 1 -w 4", 90},
                 {"nurbsPlane -n sheet -d 3 -u 2 -v 3 -w 4", 60},
                 {"nurbsPlane -n sheet -d 2 -u 3 -v 1 -w 3 -lr 1.5", 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        eval("file -new;");
        whiteMaterial();
        eval(std::string(c.plane) +
             "; sets -e -forceElement whiteSG sheet;"
             "directionalLight -n sun -shadows 0; setAttr sun.rotate " +
             std::to_string(-c.lightAngle) +
             " 0 0;"
             "camera -n cam; viewPlace cam -eye 1 5 6 -lookAt 0 0 0;");
        const Image image = render(48, 36, nullptr, 2);
        const double flat = 0.8 * std::sin(c.lightAngle * kPi / 180);
        int covered = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const float* p = image.pixel(x, y);
                if (p[3] == 1.0f) ++covered;
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(p[k], p[3] * flat, 1e-4) << x << "," << y << " channel " << k;
            }
        EXPECT_EQ(image.pixel(24, 18)[3], 1.0f) << "the plane covers the centre";
        EXPECT_GT(covered, 100);
        EXPECT_LT(covered, 48 * 36) << "and not the whole image";
        EXPECT_EQ(m_stats.warnings.size(), 0u);
    }
}

// A NURBS plane's uvs are its parameters scaled to [0, 1]: u runs with +x and
// v with -z, as on a polygon plane, so the checker's quadrants fall where they
// fall on one (colour 1 where u and v are both below or both above one half),
// for a surface of several spans too.
TEST_F(RenderGeometry, ANurbsPlaneTakesItsUvsFromTheTessellation) {
    need({"matteSurface", "uvChecker"});
    eval(
        "nurbsPlane -n sheet -d 3 -u 3 -v 2 -w 2;"
        "sets -renderable true -empty -name sheetSG;"
        "createNode matteSurface -n matte; createNode CheckerNode -n checker;"
        "setAttr checker.color1 1 0 0; setAttr checker.color2 0 0 1;"
        "setAttr matte.diffuseReflectivity 0; connectAttr checker.outColor matte.color;"
        "connectAttr matte.outColor sheetSG.surfaceShader; sets -e -forceElement sheetSG sheet;"
        "ambientLight -n fill -i 1;"
        "camera -n cam -o -ow 2; viewPlace cam -eye 0 10 0 -lookAt 0 0 0 -up 0 0 -1;");
    const Image image = render(20, 20);
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
    const struct {
        int x, y;
        const float* colour;
        const char* why;
    } probes[] = {{4, 15, red, "lower left: low u, low v"},
                  {15, 4, red, "upper right: high u, high v"},
                  {4, 4, blue, "upper left: low u, high v"},
                  {15, 15, blue, "lower right: high u, low v"}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p.why);
        const float* c = image.pixel(p.x, p.y);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c[k], p.colour[k]);
    }
}

// Surfaces that nodes compute render through their shading group: the two
// lofts against the image kept in tests/golden/.
TEST_F(RenderGeometry, LoftsRenderThroughTheirShadingGroup) {
    loftScene();
    ztest::StreamCapture quiet;  // the simple loft tells standard output when it computes
    eval("geometryInfo skinObject; geometryInfo extrudeObject;");
    quiet.stop();
    ztest::compareWithGolden("lofts", "cam");
}

// A surface's tessellation is kept from one render to the next and made again
// only when its data value or its world matrix changed; whatever changes shows
// at once: the warm render equals one with nothing cached, bit for bit, and
// only the surfaces touched are tessellated again.
TEST_F(RenderGeometry, TheCacheKeepsTessellationsAndNeverShowsAStaleOne) {
    auto pathTo = [this](const char* shape) {
        ZDagPath path;
        EXPECT_TRUE(ZDagPath::getAPathTo(zinnor::handleOf(node(shape)), path));
        return path;
    };
    auto moveSurfaceCV = [&](double y) {
        ZFnNurbsSurface fn(pathTo("sheetShape"));
        ZPoint cv;
        ASSERT_TRUE(fn.getCV(1, 1, cv));
        cv.y = y;
        ASSERT_TRUE(fn.setCV(1, 1, cv));
    };
    // A loft reads its curves' CVs in their own space: a CV edit changes it.
    auto moveCurveCV = [this](const char* shape, double y) {
        ZFnNurbsCurve fn(zinnor::handleOf(node(shape)));
        ZPoint cv;
        ASSERT_TRUE(fn.getCV(1, cv));
        cv.y = y;
        ASSERT_TRUE(fn.setCV(1, cv));
    };
    const struct {
        const char* why;
        std::function<void()> change;
        unsigned converted;
        bool shows = true;  ///< the image differs from the first render's
    } cases[] = {
        {"nothing", [] {}, 0, false},
        {"a CV of a surface of its own", [&] { moveSurfaceCV(1.5); }, 1},
        {"a CV of a loft's input curve", [&] { moveCurveCV("curveShape1", 3); }, 1},
        {"a loft's input curve replaced",
         [this] {
             eval(
                 "curve -d 3 -p -3 2 0 -p -1 0 0 -p 1 3 0 -p 3 2 0 -p 4 0 0 -p 5 2 0;"
                 "connectAttr -f curveShape5.worldSpace[0] skin.inputCurve[1];");
         },
         1},
        {"a surface's transform", [this] { eval("setAttr skinObject.rotateY 20;"); }, 1},
        {"a plane's transform", [this] { eval("setAttr sheet.translateX -1;"); }, 1},
        {"a CV, a loft's input and a transform at once",
         [&] {
             moveSurfaceCV(-1);
             moveCurveCV("curveShape4", 2);
             eval("setAttr extrudeObject.translateX 1;");
         },
         3},
        {"a hidden surface", [this] { eval("setAttr skinObject.visibility 0;"); }, 0},
        {"a surface that is deleted", [this] { eval("delete extrudeObject;"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        eval("file -new;");
        loftScene();
        eval(
            "nurbsPlane -n sheet -d 3 -u 2 -v 2 -w 3; setAttr sheet.translate -3 0 3;"
            "sets -e -forceElement greySG sheet;");
        RenderCache cache;
        const Image before = render(40, 30, &cache);
        EXPECT_EQ(m_stats.shapesConverted, 3u);
        c.change();
        const Image warm = render(40, 30, &cache);
        EXPECT_EQ(m_stats.shapesConverted, c.converted);
        const Image cold = render(40, 30);
        EXPECT_EQ(difference(warm, cold), "");
        if (c.shows) {
            EXPECT_NE(difference(warm, before), "") << "the change shows";
        } else {
            EXPECT_EQ(difference(warm, before), "");
        }
    }
}

// A surface shape with nothing to show is left out quietly (an empty loft, a
// shape never given a surface); one whose grid would be too large is left out
// with a warning naming it, and the rest of the scene renders.
TEST_F(RenderGeometry, SurfacesWithNothingToShowAreLeftOut) {
    whiteMaterial();
    need({"curveLoftFull"});
    eval(
        "createNode fullLoft -n none; createNode nurbsSurface -n emptyLoft;"
        "connectAttr none.outputSurface emptyLoft.create; createNode nurbsSurface -n bare;"
        "nurbsPlane -n sheet -w 4; sets -e -forceElement whiteSG sheet;"
        "directionalLight -n sun;"
        "camera -n cam; viewPlace cam -eye 1 5 6 -lookAt 0 0 0;");
    render(16, 12);
    EXPECT_EQ(m_stats.shapesConverted, 1u);
    EXPECT_EQ(m_stats.warnings.size(), 0u);
    // 256 spans each way: 2049 x 2049 grid vertices, above the bound of 2^22.
    eval("nurbsPlane -n vast -d 1 -u 256 -v 256;");
    const Image image = render(16, 12);
    ASSERT_EQ(m_stats.warnings.size(), 1u);
    EXPECT_NE(m_stats.warnings[0].find("'vastShape' is not rendered"), std::string::npos)
        << m_stats.warnings[0];
    EXPECT_EQ(image.pixel(8, 6)[3], 1.0f) << "the plane still renders";
}

// Every route of an instanced shape renders, each with its own world matrix,
// and the routes share one converted geometry: two tiles of one shape under
// light from straight above, one flat, one tilted by 30 degrees, give 0.8 and
// 0.8 cos 30 where they lie. Moving, hiding and adding routes changes no
// geometry; a displaced shape is converted once per route.
TEST_F(RenderGeometry, EveryRouteOfAnInstancedShapeRenders) {
    whiteMaterial();
    eval(
        "polyPlane -n tile -w 2 -h 2; sets -e -forceElement whiteSG tile; instance tile;"
        "setAttr tile.translate -2 0 0; setAttr tile1.translate 2 0 0; setAttr tile1.rotate 0 0 "
        "30;"
        "directionalLight -n sun -shadows 0; setAttr sun.rotate -90 0 0;"
        "camera -n cam -o -ow 8; viewPlace cam -eye 0 10 0 -lookAt 0 0 0 -up 0 0 -1;");
    // Pixel column c has its centre at x = -4 + (c + 0.5) * 0.25; row 16 is z = 0.
    auto at = [](const Image& image, double x) { return image.pixel(int((x + 4) / 0.25), 16); };
    RenderCache cache;
    Image image = render(32, 32, &cache);
    EXPECT_EQ(m_stats.shapesConverted, 1u) << "one geometry for both routes";
    EXPECT_NEAR(at(image, -2)[0], 0.8, 1e-5) << "the flat tile";
    EXPECT_NEAR(at(image, 2)[0], 0.8 * std::cos(kPi / 6), 1e-5) << "the tilted tile";
    EXPECT_EQ(at(image, 0)[3], 0.0f) << "between them";
    EXPECT_EQ(at(image, 3.5)[3], 0.0f) << "the tilted tile is narrower: 2 cos 30 across";

    const struct {
        const char* why;
        const char* change;
        double flatAt, tiltedAt;  ///< where each tile is now (0: not shown)
    } cases[] = {
        {"a route moved", "setAttr tile1.translateX 1.5;", -2, 1.5},
        {"the first route hidden", "setAttr tile.visibility 0;", 0, 1.5},
        {"both shown again, the first moved",
         "setAttr tile.visibility 1; setAttr tile.translateX -3;", -3, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        eval(c.change);
        image = render(32, 32, &cache);
        EXPECT_EQ(m_stats.shapesConverted, 0u) << "only the instances change";
        EXPECT_EQ(difference(image, render(32, 32)), "") << "as a render with nothing cached";
        if (c.flatAt != 0) {
            EXPECT_NEAR(at(image, c.flatAt)[0], 0.8, 1e-5);
        }
        EXPECT_NEAR(at(image, c.tiltedAt)[0], 0.8 * std::cos(kPi / 6), 1e-5);
        EXPECT_EQ(at(image, -2)[3], c.flatAt == -2 ? 1.0f : 0.0f);
    }

    // A third route, under a group scaled by 0.5 at z = 2.5: a tile 1 across.
    eval(
        "instance -n tile2 tile; setAttr tile2.translate 0 0 0; group -n half tile2;"
        "setAttr half.scale 0.5 0.5 0.5; setAttr half.translateZ 2.5;");
    image = render(32, 32, &cache);
    EXPECT_EQ(m_stats.shapesConverted, 0u);
    // Row 26 is z = 2.625, inside the half tile (z 2 to 3); x = 0.625 is past its edge.
    EXPECT_NEAR(image.pixel(16, 26)[0], 0.8, 1e-5);
    EXPECT_EQ(image.pixel(18, 26)[3], 0.0f);
    EXPECT_EQ(difference(image, render(32, 32)), "");

    need({"bumpDisplace"});
    eval(
        "createNode DispNodeExample -n disp; setAttr disp.Factor 0;"
        "connectAttr disp.displacement whiteSG.displacementShader;");
    render(32, 32, &cache);
    EXPECT_EQ(m_stats.shapesConverted, 3u) << "a displaced shape, once per route";
}

}  // namespace
