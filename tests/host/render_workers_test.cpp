// Renders spread over worker processes and tracing threads, and the render
// cache that keeps converted meshes from one render to the next: the image
// must not depend on either.
#include "render/Renderer.h"
#include "render/SceneGather.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"
#include "support/TestTypes.h"

#include "dag/Shapes.h"
#include "geometry/Mesh.h"

#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPxNode.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>

namespace {

using zinnor::render::Image;
using zinnor::render::RenderCache;
using zinnor::render::RenderOptions;
using zinnor::render::RenderStats;

/// Where two images first differ, or empty when they are the same bit for bit.
std::string difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return "the sizes differ";
    for (size_t i = 0; i < a.rgba.size(); ++i)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit, on purpose
        if (std::memcmp(&a.rgba[i], &b.rgba[i], sizeof(float)) != 0) {
            const size_t px = i / 4;
            return "pixel " + std::to_string(px % static_cast<size_t>(a.width)) + "," +
                   std::to_string(px / static_cast<size_t>(a.width)) + " channel " +
                   std::to_string(i % 4) + ": " + std::to_string(a.rgba[i]) + " against " +
                   std::to_string(b.rgba[i]);
        }
    return "";
}

/// No child process is left, running or unreaped.
bool noChildren() {
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class RenderWorkersTest : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
    }
    Image render(int workers, int threads = -1, RenderCache* cache = nullptr, int w = 61,
                 int h = 43, int aa = 2) {
        RenderOptions o;
        o.camera = "cam";
        o.width = w;
        o.height = h;
        o.samplesPerAxis = aa;
        o.progress = false;
        o.workers = workers;
        o.tracingThreads = threads;
        Image image;
        m_stats = RenderStats();
        ZStatus s =
            zinnor::render::renderScene(host().graph, host().shading, o, image, m_stats, cache);
        EXPECT_TRUE(s) << s.errorString();
        return image;
    }
    /// A scene with something of everything the renderer does: textures through
    /// uvs, shadows, a point light with decay, a transparent pane, fog inside a
    /// cube, a displaced sphere and a mesh without a shading group.
    void busyScene(bool loadPlugins = true) {
        if (loadPlugins)
            for (const char* p : {"matteSurface", "uvChecker", "fogVolume", "bumpDisplace"})
                load(p);
        eval(
            "polySphere -n ball -r 1 -sx 24 -sy 12;"
            "sets -renderable true -empty -name ballSG; sets -e -forceElement ballSG ball;"
            "createNode matteSurface -n matte; createNode CheckerNode -n checker;"
            "createNode place2dTexture -n p; setAttr p.repeatUV 6 3; connectAttr p.outUV "
            "checker.uvCoord;"
            "connectAttr checker.outColor matte.color; connectAttr matte.outColor "
            "ballSG.surfaceShader;"
            "polyPlane -n floor -w 8 -h 8 -sx 3 -sy 3; setAttr floor.translate 0 -1.2 0;"
            "polyPlane -n pane -w 1.5 -h 1.5; setAttr pane.rotate 90 0 0; setAttr pane.translate "
            "-1 0 1.5;"
            "sets -renderable true -empty -name paneSG; sets -e -forceElement paneSG pane;"
            "createNode matteSurface -n glass; setAttr glass.color 0 0 1;"
            "setAttr glass.Transparency 0.5 0.5 0.5; connectAttr glass.outColor "
            "paneSG.surfaceShader;"
            "polyCube -n box -w 1 -h 1 -d 1; setAttr box.translate 1.6 -0.5 0.5;"
            "sets -renderable true -empty -name boxSG; sets -e -forceElement boxSG box;"
            "createNode volumeNode -n fog; setAttr fog.Color 0.2 0.4 0.6; setAttr fog.Distance 3;"
            "connectAttr fog.outColor boxSG.volumeShader;"
            "polySphere -n bump -r 0.4 -sx 16 -sy 8; setAttr bump.translate -1.6 0.6 -0.5;"
            "sets -renderable true -empty -name bumpSG; sets -e -forceElement bumpSG bump;"
            "createNode DispNodeExample -n disp; setAttr disp.Color 1 1 1; setAttr disp.Factor 0.2;"
            "connectAttr disp.displacement bumpSG.displacementShader;"
            "directionalLight -n sun; setAttr sun.rotate -50 30 0;"
            "pointLight -n lamp -i 4; setAttr lamp.translate 0 3 3; setAttr lampShape.decayRate 2;"
            "ambientLight -n fill -i 0.15;"
            "camera -n cam; viewPlace cam -eye 2.5 2 6 -lookAt 0 -0.2 0;");
    }
    RenderStats m_stats;
};

// Every count of workers and tracing threads gives the same image, bit for bit,
// as one worker tracing and shading alone; partial tiles at the right and
// bottom edges included.
TEST_F(RenderWorkersTest, ImageIsTheSameForEveryWorkerAndThreadCount) {
    busyScene();
    const Image alone = render(1, 0);
    ASSERT_EQ(m_stats.workers, 1u);
    const uint64_t samples = m_stats.shadingSamples, rays = m_stats.primaryRays;
    EXPECT_EQ(rays, 61u * 43u * 4u);
    struct Case {
        int workers, threads;
        const char* why;
    };
    const Case cases[] = {{1, 3, "in this process, three tracing threads"},
                          {2, 0, "two workers"},
                          {3, 2, "three workers with two tracing threads each"},
                          {7, -1, "seven workers, threads as the cores allow"},
                          {0, -1, "the default: a worker per core"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Image image = render(c.workers, c.threads);
        EXPECT_EQ(difference(image, alone), "");
        EXPECT_EQ(m_stats.primaryRays, rays);
        EXPECT_EQ(m_stats.shadingSamples, samples) << "every sample is shaded once";
        if (c.workers > 1) {
            EXPECT_EQ(m_stats.workers, static_cast<unsigned>(c.workers));
        }
    }
    EXPECT_TRUE(noChildren());
}

// A tiny image has fewer tiles than workers asked for: no more workers start
// than there are tiles, and the one-tile image renders in this process.
TEST_F(RenderWorkersTest, NoMoreWorkersThanTiles) {
    busyScene();
    render(8, -1, nullptr, 8, 8, 1);
    EXPECT_EQ(m_stats.workers, 1u);
    render(8, -1, nullptr, 40, 20, 1);  // 3 x 2 tiles of 16 pixels
    EXPECT_EQ(m_stats.workers, 6u);
}

// A second render of an unchanged scene sets nothing up again and gives the
// same image as a render with nothing cached. Displaced meshes are the
// exception: their displacement runs shading networks again every render.
TEST_F(RenderWorkersTest, WarmRenderReusesEveryUndisplacedMeshAndMatchesACold) {
    busyScene();
    RenderCache cache;
    const Image cold = render(3, -1, &cache);
    EXPECT_EQ(m_stats.shapesConverted, 5u);
    EXPECT_EQ(m_stats.shapesReused, 0u);
    const Image warm = render(3, -1, &cache);
    EXPECT_EQ(m_stats.shapesConverted, 1u) << "the displaced sphere";
    EXPECT_EQ(m_stats.shapesReused, 4u);
    EXPECT_EQ(difference(warm, cold), "");
    EXPECT_EQ(difference(render(1, 0), cold), "") << "no cache at all";
}

// What changes between two renders shows in the second: each change, made
// after a warm-up render, gives the image a render of the changed scene with
// nothing cached gives, and converts only the meshes it touched.
TEST_F(RenderWorkersTest, WarmRenderShowsEveryChange) {
    struct Case {
        const char* why;
        std::function<void()> change;
        unsigned converted;  ///< the displaced sphere is always one
        bool shows = true;   ///< the image differs from the first render's
        const char* after = "";
    };
    const Case cases[] = {
        {"a material's colour", [this] { eval("setAttr glass.color 1 0 0;"); }, 1},
        {"a shading group's network",
         [this] {
             eval("disconnectAttr checker.outColor matte.color; setAttr matte.color 0 1 0;");
         },
         1},
        {"a transform", [this] { eval("setAttr ball.translate 0.3 0.2 0;"); }, 2},
        {"a parent's transform",
         [this] {
             eval(
                 "createNode transform -n rig; parent ball rig; parent pane rig;"
                 "setAttr rig.rotate 0 25 0;");
         },
         3, true,
         // Back under the world before the scene goes: a parent destroyed before
         // its children leaves them pointing at it.
         "parent -w ball; parent -w pane;"},
        {"a mesh's geometry",
         [this] {
             ASSERT_TRUE(
                 zinnor::setMeshGeometry(node("ballShape"), zinnor::makeSphere(0.7, 24, 12)));
         },
         2},
        {"a mesh from a connection",
         [this] { eval("connectAttr bumpShape.outMesh floorShape.inMesh;"); }, 2},
        {"a hidden mesh", [this] { eval("setAttr box.visibility 0;"); }, 1},
        {"a deleted mesh", [this] { eval("delete pane;"); }, 1},
        {"a deleted mesh brought back",
         [this] {
             eval("delete pane;");
             RenderCache* cache = host().renderCache.get();
             render(2, -1, cache);
             eval("undo;");
         },
         2, false},
        {"a new mesh", [this] { eval("polyCube -n extra; setAttr extra.translate 0 1.5 0;"); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        eval("file -new;");
        busyScene(&c == &cases[0]);
        host().renderCache = std::make_shared<RenderCache>();
        RenderCache* cache = host().renderCache.get();
        const Image before = render(2, -1, cache);
        c.change();
        const Image warm = render(2, -1, cache);
        EXPECT_EQ(m_stats.shapesConverted, c.converted);
        const Image cold = render(2, -1, nullptr);
        EXPECT_EQ(difference(warm, cold), "");
        if (c.shows) {
            EXPECT_NE(difference(warm, before), "") << "the change shows";
        }
        eval(c.after);
    }
    host().renderCache.reset();
}

// The render command keeps the host's cache: its second render of the same
// scene converts nothing but the displaced sphere.
TEST_F(RenderWorkersTest, RenderCommandKeepsTheHostsCache) {
    busyScene();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zinnor-cache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "a.exr").string();
    host().renderCache.reset();
    eval("render -camera cam -w 32 -h 24 -aa 1 -quiet -n 2 -o \"" + out + "\";");
    ASSERT_TRUE(host().renderCache);
    EXPECT_EQ(host().renderCache->converted(), 5u);
    eval("render -camera cam -w 32 -h 24 -aa 1 -quiet -o \"" + out + "\";");
    EXPECT_EQ(host().renderCache->converted(), 1u);
    EXPECT_EQ(host().renderCache->reused(), 4u);
    std::filesystem::remove_all(dir);
}

// Meshes of triangles, of quads and of faces with different corner counts are
// converted each their own way; a checker through uvs that are an affine
// function of the position gives the same quadrants on all of them (colour 1
// where u and v are both below or both above one half).
TEST_F(RenderWorkersTest, TrianglesQuadsAndMixedFacesShadeAlike) {
    load("matteSurface");
    load("uvChecker");
    eval(
        "polyPlane -n ground -w 2 -h 2 -sx 1 -sy 1;"
        "sets -renderable true -empty -name groundSG; sets -e -forceElement groundSG ground;"
        "createNode matteSurface -n matte; createNode CheckerNode -n checker;"
        "setAttr checker.color1 1 0 0; setAttr checker.color2 0 0 1;"
        "setAttr matte.diffuseReflectivity 0;"
        "connectAttr checker.outColor matte.color; connectAttr matte.outColor "
        "groundSG.surfaceShader;"
        "ambientLight -n fill -i 1;"
        "camera -n cam -o -ow 2; viewPlace cam -eye 0 10 0 -lookAt 0 0 0 -up 0 0 -1;");
    // The square [-1, 1] in x and z, u = (x + 1) / 2, v = (1 - z) / 2; the
    // points around it: corners, edge midpoints and the centre.
    auto square = [](std::vector<int> counts, std::vector<int> connects) {
        zinnor::MeshGeometry g;
        const double xz[9][2] = {{-1, 1}, {0, 1},   {1, 1},  {-1, 0}, {0, 0},
                                 {1, 0},  {-1, -1}, {0, -1}, {1, -1}};
        for (const auto& p : xz) {
            g.points.emplace_back(p[0], 0.0, p[1]);
            g.u.push_back(static_cast<float>((p[0] + 1) / 2));
            g.v.push_back(static_cast<float>((1 - p[1]) / 2));
        }
        g.faceCounts = std::move(counts);
        g.faceConnects = std::move(connects);
        g.uvIds = g.faceConnects;  // one uv per point
        return g;
    };
    struct Case {
        const char* why;
        zinnor::MeshGeometry mesh;
    };
    const Case cases[] = {
        {"four quads", square({4, 4, 4, 4}, {0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7})},
        {"eight triangles", square({3, 3, 3, 3, 3, 3, 3, 3}, {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4,
                                                              3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7})},
        {"a hexagon, a quad and two triangles",
         square({6, 4, 3, 3}, {0, 1, 2, 5, 4, 3, 3, 4, 7, 6, 4, 5, 8, 4, 8, 7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(zinnor::setMeshGeometry(node("groundShape"), c.mesh));
        const Image image = render(2, -1, nullptr, 20, 20, 1);
        // Image row 0 is at the top (-z), so the lower-left quarter is low u, low v.
        for (auto [px, py] : {std::pair{4, 15}, std::pair{15, 4}})
            EXPECT_EQ((std::vector<float>(image.pixel(px, py), image.pixel(px, py) + 4)),
                      (std::vector<float>{1, 0, 0, 1}))
                << px << "," << py;
        for (auto [px, py] : {std::pair{4, 4}, std::pair{15, 15}})
            EXPECT_EQ((std::vector<float>(image.pixel(px, py), image.pixel(px, py) + 4)),
                      (std::vector<float>{0, 0, 1, 1}))
                << px << "," << py;
    }
}

// Warnings and counters recorded while shading in a worker reach the host, as
// does what a plug-in prints: a material that never cleans its output warns
// once per sample, and prints a mark for every sample in the image's lower
// right quarter.
TEST_F(RenderWorkersTest, WorkersReportWarningsCountersAndOutput) {
    ztest::FakePlugin plugin{"renderWorkerTests"};
    static ZObject outColor, uvCoord;
    ASSERT_TRUE(plugin.addNodeType(
        "sloppyShader", 0x7F7A0,
        [] {
            ztest::Triple c = ztest::triple("outColor", "oc", "RGB");
            outColor = c.parent;
            ZFnNumericAttribute n;
            uvCoord = n.create("uvCoord", "uv", ztest::number("uCoord", "u"),
                               ztest::number("vCoord", "v"));
            ZPxNode::addAttribute(uvCoord);
            ZPxNode::addAttribute(outColor);
            return ZPxNode::attributeAffects(uvCoord, outColor);
        },
        [](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
            if (!(plug == outColor)) return ZS::kUnknownParameter;
            const float2& uv = block.inputValue(uvCoord).asFloat2();
            block.outputValue(outColor).set(uv[0], uv[1], 0.0f);
            if (uv[0] > 0.5f && uv[1] < 0.5f) std::printf("x");
            return ZS::kSuccess;  // left dirty on purpose
        }));
    eval(
        "polyPlane -n ground -w 2 -h 2;"
        "sets -renderable true -empty -name groundSG; sets -e -forceElement groundSG ground;"
        "createNode sloppyShader -n sloppy; connectAttr sloppy.outColor groundSG.surfaceShader;"
        "ambientLight -n fill;"
        "camera -n cam -o -ow 2; viewPlace cam -eye 0 10 0 -lookAt 0 0 0 -up 0 0 -1;");
    auto marks = [&](int workers, uint64_t& warnings, uint64_t& counted, size_t& printed) {
        diag().clear();
        ztest::StreamCapture capture;
        Image image = render(workers, -1, nullptr, 32, 32, 1);
        const std::string out = capture.out();
        printed = static_cast<size_t>(std::count(out.begin(), out.end(), 'x'));
        warnings = diag().warnings().size();
        counted = diag().counter("computeLeftDirty");
        return image;
    };
    uint64_t warnings1, counted1, warnings4, counted4;
    size_t printed1, printed4;
    const Image one = marks(1, warnings1, counted1, printed1);
    const Image four = marks(4, warnings4, counted4, printed4);
    EXPECT_EQ(counted1, 32u * 32u) << "one warning per sample";
    EXPECT_EQ(warnings1, 32u * 32u);
    EXPECT_EQ(printed1, 16u * 16u);
    EXPECT_EQ(counted4, counted1);
    EXPECT_EQ(warnings4, warnings1);
    EXPECT_EQ(printed4, printed1);
    EXPECT_EQ(difference(four, one), "");
}

// A worker that dies while shading fails the render with the tile it had; the
// others are stopped, every worker is reaped, nothing is written, and the
// host renders on as before. In this process the same failure is an error.
TEST_F(RenderWorkersTest, AWorkerThatDiesFailsTheRenderCleanly) {
    busyScene();
    const Image expected = render(1, 0, nullptr, 64, 48, 1);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zinnor-workers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* workers;
        const char* message;
    };
    const Case cases[] = {{"3", "a worker died (signal 9"}, {"1", "injected failure"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("-n ") + c.workers);
        const std::string out = (dir / "out.png").string();
        zinnor::faults().arm("renderTile", 2);  // each worker's second tile
        const zinnor::lang::ExecResult r = run("render -camera cam -w 64 -h 48 -aa 1 -quiet -n " +
                                               std::string(c.workers) + " -o \"" + out + "\";");
        zinnor::faults().clear();
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_TRUE(noChildren());
    }
    // "while shading tile X0,Y0-X1,Y1": a tile of the 64 x 48 image.
    zinnor::faults().arm("renderTile", 1);
    const zinnor::lang::ExecResult r =
        run("render -camera cam -w 64 -h 48 -aa 1 -quiet -n 2 -o \"" + (dir / "x.png").string() +
            "\";");
    zinnor::faults().clear();
    int x0, y0, x1, y1;
    const size_t at = r.error.find("while shading tile ");
    ASSERT_NE(at, std::string::npos) << r.error;
    ASSERT_EQ(
        std::sscanf(r.error.c_str() + at, "while shading tile %d,%d-%d,%d", &x0, &y0, &x1, &y1), 4);
    EXPECT_EQ(x0 % 16, 0);
    EXPECT_EQ(y0 % 16, 0);
    EXPECT_EQ(x1 - x0, 16);
    EXPECT_EQ(y1 - y0, 16);
    EXPECT_LE(x1, 64);
    EXPECT_LE(y1, 48);
    EXPECT_EQ(difference(render(3, -1, nullptr, 64, 48, 1), expected), "");
    std::filesystem::remove_all(dir);
}

// A host that ignores SIGCHLD has its workers reaped by the system: their
// reports still tell a finished render from a failed one.
TEST_F(RenderWorkersTest, WorkersReapedByTheSystemStillReport) {
    busyScene();
    const Image expected = render(1, 0, nullptr, 48, 32, 1);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &old);
    const Image image = render(3, -1, nullptr, 48, 32, 1);
    zinnor::faults().arm("renderTile", 1);
    RenderOptions o;
    o.camera = "cam";
    o.width = 48;
    o.height = 32;
    o.workers = 3;
    o.progress = false;
    Image failed;
    RenderStats stats;
    const ZStatus s = zinnor::render::renderScene(host().graph, host().shading, o, failed, stats);
    zinnor::faults().clear();
    ::sigaction(SIGCHLD, &old, nullptr);
    EXPECT_EQ(difference(image, expected), "");
    EXPECT_FALSE(s);
    EXPECT_NE(s.errorString().str().find("before its tiles were done"), std::string::npos)
        << s.errorString();
    EXPECT_TRUE(noChildren());
}

TEST_F(RenderWorkersTest, BadWorkerCountsAreRefused) {
    busyScene();
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("zinnor-n-" + std::to_string(::getpid()) + ".png");
    for (const char* n : {"0", "-2", "2.5", "many", "\"\"", "100000"}) {
        SCOPED_TRACE(n);
        const zinnor::lang::ExecResult r = run("render -camera cam -w 8 -h 8 -quiet -n " +
                                               std::string(n) + " -o \"" + out.string() + "\";");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("'-n' needs a whole number of workers from 1 to 1024"),
                  std::string::npos)
            << r.error;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    RenderOptions o;
    o.camera = "cam";
    o.workers = -1;
    Image image;
    RenderStats stats;
    EXPECT_EQ(
        zinnor::render::renderScene(host().graph, host().shading, o, image, stats).statusCode(),
        ZS::kInvalidParameter);
}

}  // namespace
