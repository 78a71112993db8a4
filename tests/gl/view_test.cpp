// The 3D view: its projection and the drawing that shares it, the exact 8-bit
// colour buffer, the overlay plane and the buffer swap, the scene as drawn,
// picking from the port, and the view commands.
#include "support/Files.h"
#include "support/StreamCapture.h"
#include "support/ViewFixture.h"

#include "dag/Shapes.h"
#include "view/Gl.h"
#include "view/GlContext.h"
#include "view/SceneDraw.h"

#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZWindowSystem.h>

#include <cmath>
#include <cstdlib>

namespace {

using ztest::ViewTest;
namespace colors = zinnor::view::colors;

// One pixel of the standard orthographic views (width 30 across 640 pixels)
// is 30/640 world units; these coordinates land on pixel centres.
constexpr double kPixel = 30.0 / 640.0;
// `offset` counts pixels from the middle of the port. centre(64) is 64.5 * 0.046875 = 3.0234375,
// in column 320 + 64 = 384; -centre(32) is 32.5 pixels below the middle, at 207.5, so in row 207.
// The half keeps a point away from pixel borders, where rounding could go either way.
double centre(int offset) {
    return (offset + 0.5) * kPixel;
}

// A world point and the port pixel it must land on, counted from the lower left corner.
struct ProjectionCase {
    const char* camera;
    ZPoint world;
    int x, y;
    const char* why;
};

// The two offsets in a row differ, so swapped axes or a flipped sign give another pixel. The
// remaining coordinate is the depth, which must not matter in an orthographic view.
TEST_F(ViewTest, TheStandardViewsProjectAlongTheirAxes) {
    const ProjectionCase cases[] = {
        {"front", ZPoint(centre(64), -centre(32), 5), 384, 207, "right is +x, up is +y"},
        {"top", ZPoint(centre(64), 7, -centre(31)), 384, 271, "right is +x, up is -z"},
        {"side", ZPoint(9, -centre(32), centre(64)), 255, 207, "right is -z, up is +y"},
        {"front", ZPoint(-centre(319), -centre(239), 0), 0, 0, "the lower left pixel"},
    };
    for (const ProjectionCase& c : cases) {
        ASSERT_TRUE(view().setCamera(c.camera));
        Z3dView v = ZGlobal::active3dView();
        // Starts at -1 because the last case expects 0, 0, which an output never written could
        // otherwise match.
        short x = -1, y = -1;
        ZStatus status;
        EXPECT_TRUE(v.worldToView(c.world, x, y, &status)) << c.camera;
        EXPECT_EQ(x, c.x) << c.camera << ": " << c.why;
        EXPECT_EQ(y, c.y) << c.camera << ": " << c.why;
    }
}

// The way back from pixel to world, checked against the same numbers as the front view's
// projection: pixel 384, 207 must give centre(64) and -centre(32) again.
TEST_F(ViewTest, ThePointUnderAPixelIsOnTheNearPlaneAndTheRayFollowsTheView) {
    ASSERT_TRUE(view().setCamera("front"));
    Z3dView v = ZGlobal::active3dView();
    ZPoint p;
    ZVector d;
    ASSERT_TRUE(v.viewToWorld(384, 207, p, d));
    EXPECT_NEAR(p.x, centre(64), 1e-9);
    EXPECT_NEAR(p.y, -centre(32), 1e-9);
    EXPECT_NEAR(p.z, 100 - 0.1, 1e-9) << "the front camera sits at z 100, near plane 0.1";
    EXPECT_NEAR(d.z, -1, 1e-12);

    // Perspective: the point looked at is the port's centre, and the ray
    // through a pixel passes through what projects there.
    ASSERT_TRUE(view().setCamera("persp"));
    double px = 0, py = 0;
    ASSERT_TRUE(view().projection().toPort(ZPoint(0, 0, 0), px, py));
    EXPECT_NEAR(px, 320, 1e-9);
    EXPECT_NEAR(py, 240, 1e-9);
    const ZPoint target(3, 1, -2);
    short x = 0, y = 0;
    ASSERT_TRUE(v.worldToView(target, x, y));
    ASSERT_TRUE(v.viewToWorld(x, y, p, d));
    const ZVector toTarget(target.x - p.x, target.y - p.y, target.z - p.z);
    const double off = (toTarget ^ d).length();  // distance of the target from the ray
    // worldToView gives whole pixels, so the ray passes near the target and not exactly through
    // it. The limit is two pixels as large as they are at the target's depth, since a pixel covers
    // more of the world further from a perspective eye.
    EXPECT_LT(off, 2 * view().projection().pixelSize(target));
}

TEST_F(ViewTest, PointsBehindTheEyeOrBeyondSixteenBitsCannotBeProjected) {
    Z3dView v = ZGlobal::active3dView();
    // Marker values: a projection that fails must leave both outputs as they were.
    short x = 7, y = 9;
    ZStatus status;
    EXPECT_FALSE(v.worldToView(ZPoint(56, 42, 56), x, y, &status)) << "behind persp's eye";
    EXPECT_EQ(status.statusCode(), ZS::kFailure);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    ASSERT_TRUE(view().setCamera("front"));
    // 2000 / kPixel + 320 is about 42,987, and a short ends at 32,767.
    EXPECT_FALSE(v.worldToView(ZPoint(2000, 0, 0), x, y, &status))
        << "x of 43,000 pixels is out of range";
    // -20 units is about pixel -107: left of the port, but well within a short, so it is a valid
    // answer.
    EXPECT_TRUE(v.worldToView(ZPoint(-20, 0, 0), x, y)) << "outside the port is still a pixel";
    EXPECT_LT(x, 0);
}

// Compares two separate paths to a pixel: OpenGL drawing with the matrices beginGL() sets, and the
// pixel that pixelOf() works out for the same point.
TEST_F(ViewTest, DrawingInTheViewLandsOnThePixelsTheProjectionGives) {
    ASSERT_TRUE(view().setCamera("front"));
    // The depths differ to show that they do not move a point in this view. The last point is in
    // the top left pixel, column 0 and row 479, where a shift of one pixel left or up would lose
    // it.
    const ZPoint points[] = {ZPoint(centre(10), centre(20), 0), ZPoint(-centre(100), centre(3), 9),
                             ZPoint(centre(-320), centre(239), -4)};
    // The drawing runs inside refresh() below. The lambda holds `points` by reference, so the
    // array must outlive that call.
    view().drawOverride = [&] {
        Z3dView v = ZGlobal::active3dView();
        v.beginGL();  // the camera's matrices, as a tool gets them
        glPointSize(1);
        glColor3f(1, 1, 1);
        glBegin(GL_POINTS);
        for (const ZPoint& p : points) glVertex3d(p.x, p.y, p.z);
        glEnd();
        v.endGL();
    };
    ASSERT_TRUE(view().refresh());
    const zinnor::view::Pixels image = pixels();
    // Exactly three lit pixels means that no point was lost or spread over two and that nothing
    // else was drawn; the loop then checks where they are.
    EXPECT_EQ(litCount(image), 3);
    for (const ZPoint& p : points) {
        const auto [x, y] = pixelOf(p);
        EXPECT_TRUE(lit(image, x, y)) << x << " " << y;
    }
}

TEST_F(ViewTest, TheColourBufferHoldsExactlyEightBitsAChannel) {
    // Each column cleared to k/255 reads back as k; a buffer of 10 bits a
    // channel (which EGL offers first) would not give this.
    ASSERT_TRUE(view().setSize(256, 1));
    view().drawOverride = [] {
        // A clear obeys the scissor box, so a box of one pixel sets that pixel's colour directly,
        // without lighting, blending or the rasterising of a shape.
        glEnable(GL_SCISSOR_TEST);
        for (int k = 0; k < 256; ++k) {
            glScissor(k, 0, 1, 1);
            // Each channel runs differently, so swapped channels or shifted columns show up.
            // Column 100 gets red 100, green 155 and blue 700 % 256 = 188.
            glClearColor(static_cast<float>(k) / 255.0f, static_cast<float>(255 - k) / 255.0f,
                         static_cast<float>(k * 7 % 256) / 255.0f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Left on, the test would confine later clears to the one pixel of the last box.
        glDisable(GL_SCISSOR_TEST);
    };
    ASSERT_TRUE(view().refresh());
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(ZGlobal::active3dView().readColorBuffer(rgba));
    ASSERT_EQ(rgba.size(), 256u * 4);
    for (size_t k = 0; k < 256; ++k) {
        EXPECT_EQ(rgba[4 * k], k);
        EXPECT_EQ(rgba[4 * k + 1], 255 - k);
        EXPECT_EQ(rgba[4 * k + 2], k * 7 % 256);
    }
    EXPECT_NE(zinnor::view::GlContext::instance().description().find("RGBA 8/8/8/8"),
              std::string::npos);
}

// Follows two squares through the overlay to tell three images apart: the colour buffer, the live
// overlay and the snapshot a swap takes of it.
TEST_F(ViewTest, TheOverlayIsItsOwnPlaneAndTheSwapSnapshotsIt) {
    ASSERT_TRUE(view().refresh());
    // The scene before any overlay drawing, against which the colour buffer is compared after the
    // swap and again after the redraw.
    const zinnor::view::Pixels scene = pixels();
    Z3dView v = ZGlobal::active3dView();
    const ZDeviceContext dc = v.deviceContext();
    const unsigned swaps = ZWindowSystem::swapCount(dc);
    // The overlay is opened inside the GL state, and the two are closed in the reverse order
    // below.
    ASSERT_TRUE(v.beginGL());
    ASSERT_TRUE(v.beginOverlayDrawing());
    // Sets both matrices itself, one unit to a pixel, so that a call does not depend on what a
    // redraw left in them and a square covers exactly 10 x 10 = 100 pixels. The colour is given as
    // an index, which the overlay takes in place of RGB.
    auto square = [](int x, int y) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 0, 480, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glIndexi(2);
        glRecti(x, y, x + 10, y + 10);
    };
    square(100, 100);
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_EQ(ZWindowSystem::swapCount(dc), swaps + 1);
    // The snapshot belongs to the swap, so it holds the first square alone, even after the second
    // is drawn.
    EXPECT_EQ(litCount(view().lastOverlay()), 100);
    EXPECT_EQ(rgbAt(view().lastOverlay(), 105, 105), rgbOf(zinnor::view::kOverlayColor))
        << "colour index 2 shows in the overlay's fixed colour";
    EXPECT_EQ(pixels().rgba, scene.rgba) << "the colour buffer is untouched";

    // A redraw meanwhile leaves the tool drawing in the overlay.
    ASSERT_TRUE(v.refresh());
    square(200, 200);
    // The live plane holds both squares, 100 + 100: the redraw did not wipe the first one.
    EXPECT_EQ(litCount(pixels(true)), 200);
    EXPECT_EQ(pixels().rgba, scene.rgba);

    ASSERT_TRUE(v.clearOverlayPlane());
    EXPECT_EQ(litCount(pixels(true)), 0);
    EXPECT_EQ(litCount(view().lastOverlay()), 100) << "the snapshot stays what was shown";
    ASSERT_TRUE(v.endOverlayDrawing());
    ASSERT_TRUE(v.endGL());
    EXPECT_FALSE(v.endGL()) << "one end for each begin";
    EXPECT_FALSE(v.endOverlayDrawing());

    // The address of a plain int is a handle that is not null and yet belongs to no view. Both bad
    // handles must be refused without counting as a swap.
    int notAView = 0;
    EXPECT_FALSE(SwapBuffers(nullptr));
    EXPECT_FALSE(SwapBuffers(&notAView));
    EXPECT_EQ(ZWindowSystem::swapCount(dc), swaps + 1);
}

// Reads single pixels at places where a known line or vertex is drawn, and follows their colour as
// the selection and the selection mode change.
TEST_F(ViewTest, TheSceneShowsWhatIsSelectedAndTheComponentsOfComponentMode) {
    // A plane lies flat, so it is turned by 90 degrees about x to face the front camera. With 2 x
    // 2 divisions it has nine vertices, and number 4 is the middle one.
    eval(
        "polyCube -n a -w 4 -h 4 -d 4; polyPlane -n p -w 4 -h 4 -sx 2 -sy 2;"
        "setAttr p.translate 8 0 0; setAttr p.rotate 90 0 0;");
    ASSERT_TRUE(view().setCamera("front"));
    // The cube's left edge at x = -2 and the plane's middle vertex at (8, 0, 0).
    const auto [ex, ey] = pixelOf(ZPoint(-2, 0.01, 2));
    const auto [vx, vy] = pixelOf(ZPoint(8, 0, 0));
    ASSERT_TRUE(view().refresh());
    EXPECT_EQ(rgbAt(pixels(), ex, ey), rgbOf(colors::kWire));
    eval("select a;");
    ASSERT_TRUE(view().refresh());
    EXPECT_EQ(rgbAt(pixels(), ex, ey), rgbOf(colors::kSelected));
    // Looks one pixel off diagonally, away from the wires that cross at the vertex itself.
    EXPECT_NE(rgbAt(pixels(), vx + 1, vy + 1), rgbOf(colors::kComponent)) << "object mode";

    eval("selectMode -component;");
    ASSERT_TRUE(view().refresh());
    EXPECT_EQ(rgbAt(pixels(), vx, vy), rgbOf(colors::kComponent));
    // In component mode the same kind of click yields a vertex, and it replaces the selected cube,
    // as the next line expects the vertex alone.
    ASSERT_TRUE(ZGlobal::selectFromScreen(vx, vy));
    EXPECT_EQ(selection(), std::vector<std::string>{"pShape.vtx[4]"});
    ASSERT_TRUE(view().refresh());
    EXPECT_EQ(rgbAt(pixels(), vx, vy), rgbOf(colors::kSelectedComponent));
}

// --- picking -------------------------------------------------------------------------

struct PickCase {
    std::vector<int> corners;  ///< x1 y1 x2 y2, or x y for a point pick
    std::vector<std::string> picked;
    const char* why;
};

TEST_F(ViewTest, PickingFromTheScreenFindsObjectsByWhatIsDrawn) {
    // In the front view cube a spans pixels 277-362 by 197-282; cube b (2 wide,
    // its right edge on the centre of pixel column 512) spans 469-512 by 218-261.
    eval(
        "polyCube -n a -w 4 -h 4 -d 4; polyCube -n b -w 2 -h 2 -d 2;"
        "setAttr b.translate 8.0234375 0 0;");
    ASSERT_TRUE(view().setCamera("front"));
    // The cube's left edge is at 320 - 2 / kPixel = 277.33. Measured from pixel centres, column
    // 279 is 279.5 - 277.33 = 2.17 pixels away and is picked, while column 272 is 4.83 away and is
    // not, so the reach of a click lies between the two. The right edge of b is at 320 + 9.0234375
    // / kPixel = 512.5, which makes column 512 the last that touches it.
    const PickCase cases[] = {
        {{250, 180, 380, 300}, {"a"}, "a marquee around a"},
        {{380, 300, 250, 180}, {"a"}, "the corners in any order"},
        {{300, 200, 340, 230}, {}, "inside a face: no drawn line passes through it"},
        {{300, 150, 340, 200}, {"a"}, "across the bottom edge (row 197)"},
        {{0, 0, 639, 479}, {"a", "b"}, "everything, in the scene's order"},
        {{512, 240, 600, 300}, {"b"}, "one pixel column of b's right edge, both corners included"},
        {{513, 240, 600, 300}, {}, "one column further"},
        {{279, 240}, {"a"}, "a point 2.2 pixels from the left edge"},
        {{272, 240}, {}, "4.8 pixels from it"},
        {{320, 240}, {}, "the middle of a face is not near what is drawn"},
    };
    for (const PickCase& c : cases) {
        // Starts each case from nothing, so an empty result means that nothing was picked and not
        // that an earlier selection was kept.
        eval("select -cl;");
        // Four numbers call the rectangle form, two the form for a single point.
        if (c.corners.size() == 4)
            ASSERT_TRUE(
                ZGlobal::selectFromScreen(c.corners[0], c.corners[1], c.corners[2], c.corners[3]));
        else
            ASSERT_TRUE(ZGlobal::selectFromScreen(c.corners[0], c.corners[1]));
        EXPECT_EQ(selection(), c.picked) << c.why;
    }
    eval("setAttr b.visibility 0; select -cl;");
    // The same marquee picked both cubes in the table above, so only the visibility can make the
    // difference.
    ASSERT_TRUE(ZGlobal::selectFromScreen(0, 0, 639, 479));
    EXPECT_EQ(selection(), std::vector<std::string>{"a"}) << "hidden objects are not picked";
}

TEST_F(ViewTest, InComponentModeTheRectanglePicksTheComponentsInsideIt) {
    // A 4 x 4 plane of 3 x 3 vertices seen from the top; a marquee over the
    // right half (x > 0.5 units) takes the vertices there, one item for the shape.
    eval("polyPlane -n p -w 4 -h 4 -sx 2 -sy 2; selectMode -component;");
    ASSERT_TRUE(view().setCamera("top"));
    // 320 + 0.5 / kPixel is 330.67, cut to 330. That lies between the middle vertices at column
    // 320 and the right-hand ones at 362, well clear of both.
    const int x0 = static_cast<int>(320 + 0.5 / kPixel);
    ASSERT_TRUE(ZGlobal::selectFromScreen(x0, 0, 639, 479));
    const zinnor::MeshGeometry* mesh = zinnor::meshGeometry(node("pShape"));
    ASSERT_NE(mesh, nullptr);
    // Worked out from the mesh's own points, so the test does not rely on how the vertices are
    // numbered. The plane is not moved, so its local x is also the world x.
    std::vector<int> expected;
    for (int i = 0; i < mesh->numVertices(); ++i)
        if (mesh->points[static_cast<size_t>(i)].x > 0.5) expected.push_back(i);
    // Guards the comparison below, which two empty lists would pass.
    ASSERT_EQ(expected.size(), 3u);
    const zinnor::SelectionList& active = host().selection.current();
    ASSERT_EQ(active.size(), 1u);
    ASSERT_TRUE(active.items()[0].component);
    EXPECT_EQ(active.items()[0].component->kind, ZFn::kMeshVertComponent);
    // An element's first number is the vertex index. The vectors are compared in order, so the
    // elements must come in rising order, as `expected` was built.
    std::vector<int> got;
    for (const auto& e : active.items()[0].component->elements) got.push_back(e[0]);
    EXPECT_EQ(got, expected);

    // Back in object mode the same marquee picks the object.
    eval("selectMode -object; select -cl;");
    ASSERT_TRUE(ZGlobal::selectFromScreen(x0, 0, 639, 479));
    EXPECT_EQ(selection(), std::vector<std::string>{"p"});
}

// Deleting the camera leaves the view itself in place: it can still be fetched and refreshed,
// while the calls that need a projection fail.
TEST_F(ViewTest, AViewWithoutItsCameraRefusesToPickAndProject) {
    eval("polyCube -n a; select a; delete persp;");
    ZStatus status;
    Z3dView v = ZGlobal::active3dView(&status);
    ASSERT_TRUE(status);
    ZDagPath camera;
    EXPECT_EQ(v.getCamera(camera).errorString(), "the view has no camera");
    // The marquee covers the whole port, so had it run it would have replaced or cleared the
    // selection; it must fail before that.
    EXPECT_EQ(ZGlobal::selectFromScreen(0, 0, 639, 479).errorString(), "the view has no camera");
    EXPECT_EQ(selection(), std::vector<std::string>{"a"}) << "the selection as it was";
    short x = 0, y = 0;
    EXPECT_FALSE(v.worldToView(ZPoint(0, 0, 0), x, y));
    EXPECT_TRUE(v.refresh()) << "it still draws: the background";
}

// --- the commands ---------------------------------------------------------------------

TEST_F(ViewTest, TheViewCommandChangesQueriesAndRefusesAsItSays) {
    {
        // In its own block, so that the capture ends before the refusals are tried. The first
        // query shows the state a test starts from, the second that both changes took effect.
        ztest::StreamCapture capture;
        eval("view -q; view -camera top -w 320 -h 200; view -q;");
        EXPECT_EQ(capture.out(), "persp 640 480\ntop 320 200\n");
    }
    struct Refused {
        const char* text;
        const char* message;
    };
    // Each row starts from the top camera at 320 x 200 and must leave it so. The row with width
    // 20000 also names a valid camera, which shows that a command is refused whole: a view
    // switched to front would fail the check on the name.
    const Refused refused[] = {
        {"view -camera nowhere", "no node named 'nowhere'"},
        {"view -camera defaultLightList1", "is not a camera"},
        {"view -w 0", "each side must be 1 to"},
        {"view -w 20000 -camera front", "each side must be 1 to"},
        {"view -w 2.5", "whole number of pixels"},
        {"view", "usage: view"},
        {"view -q -w 10", "usage: view"},
        {"view -saveOverlay x.png", "there is no overlay snapshot yet"},
        {"view -save \"\"", "needs a file path"},
    };
    for (const Refused& r : refused) {
        zinnor::lang::ExecResult result = run(std::string(r.text) + ";");
        EXPECT_FALSE(result.ok) << r.text;
        EXPECT_NE(result.error.find(r.message), std::string::npos)
            << r.text << ": " << result.error;
        EXPECT_EQ(view().cameraName(), "top") << r.text << " changes nothing";
        EXPECT_EQ(view().width(), 320);
    }
}

// Checks the file through the image commands, by size and by one pixel, so the test does not
// depend on how the PNG was compressed. The expected numbers are channel values divided by 255: 92
// / 255 = 0.36078432.
TEST_F(ViewTest, ViewSaveWritesWhatTheViewShowsAsAPng) {
    ztest::TempDir dir;
    eval("view -w 64 -h 48; refresh;");
    const std::string path = dir / "view.png";
    eval("view -save \"" + path + "\";");
    EXPECT_EQ(eval("imageInfo \"" + path + "\";").toText(), "64 48");
    // The background, 92 94 102 of 255 in the buffer, is what the file holds.
    EXPECT_EQ(eval("imagePixel \"" + path + "\" 0 0;").toText(), "0.36078432 0.36862746 0.4 1");
    // A missing folder is not created; the command fails.
    EXPECT_FALSE(run("view -save \"" + dir.path() + "/no/such/folder/v.png\";").ok);
}

// Runs the host as a separate process, because the vendor list has to be set before EGL is first
// used, and this process may have used it already.
TEST(ViewWithoutOpenGL, ViewCommandsSaySoAndTheRestOfTheHostWorks) {
    // GLVND finds no driver when pointed at an empty vendor list.
    ztest::TempDir dir;
    const std::string out = dir / "out.txt";
    const std::string script = dir / "s.zs";
    // catch() gives 1 when the command inside it fails, so each 1 in the expected output is a
    // refusal the script survived. The last refresh is not caught, so that it ends the script with
    // an error and puts its message in err.txt.
    ztest::writeBytes(script,
                      "view -q;\n"
                      "polyCube -n a; select a; print(`ls -sl`);\n"
                      "print(catch(refresh));\n"
                      "print(catch(view -save x.png));\n"
                      "loadPlugin boxSelectTool; setToolTo `boxSelectToolContext`;\n"
                      "print(catch(viewEvent press 1 1)); print(`ls -sl`);\n"
                      "refresh;\n");
    // The cd lets the script and both output files be named without a path, and the variable is
    // set for the host's process alone.
    const std::string command = "cd '" + dir.path() +
                                "' && __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json '" ZINNOR_BIN
                                "' --plugin-path '" ZINNOR_PLUGIN_DIR "' s.zs > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0) << "the last refresh fails the script";
    EXPECT_EQ(ztest::readBytes(out), "persp 640 480\na\n1\n1\n1\na\n")
        << "a tool is made current, its events are refused, the selection stays";
    const std::string err = ztest::readBytes(dir / "err.txt");
    EXPECT_NE(err.find("refresh: no OpenGL context for the 3D view: the surfaceless EGL platform "
                       "is not available"),
              std::string::npos)
        << err;
}

}  // namespace
