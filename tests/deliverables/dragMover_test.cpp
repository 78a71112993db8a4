// dragMover: the tool command's arguments, moves in the plane of each view with
// either button, one undo step per gesture acting on what moved, the one-pixel
// threshold, the kinds of things it moves, and a view without its camera.
#include "support/StreamCapture.h"
#include "support/ViewFixture.h"

#include "dag/Shapes.h"
#include "view/SceneShapes.h"

#include <OpenZinnor/ZGlobal.h>

#include <cmath>

namespace {

// One pixel of the standard orthographic views, in world units.
constexpr double kPixel = 30.0 / 640.0;

// Each test starts with cube a at the origin and selected, cube b at (5, 0, 0), the dragMover tool
// active and an empty undo history. The helpers read positions back and build the same mouse
// gesture for either button.
class DragMover : public ztest::ViewTest {
  protected:
    // The base SetUp may skip the test, and a skip only leaves the function it is raised in.
    // Without this check the plug-in would still be loaded into a host that was not set up.
    void SetUp() override {
        ViewTest::SetUp();
        if (IsSkipped()) return;
        load("dragMover");
        // The backquotes run dragMoverContext first and hand its result to setToolTo, so the
        // plug-in must be loaded by now.
        eval(
            "polyCube -n a; polyCube -n b; setAttr b.translate 5 0 0; select a;"
            "setToolTo `dragMoverContext`;");
        // Dropping the steps queued by the setup lets the tests count only what a gesture records.
        host().undo.clear();
    }
    // The size check keeps the indexing in range; anything other than three numbers reads as the
    // zero vector.
    ZVector translation(const std::string& name) {
        const std::vector<double> t = get(name + ".translate");
        return t.size() == 3 ? ZVector(t[0], t[1], t[2]) : ZVector();
    }
    // The tolerance of 1e-9 only absorbs rounding: one pixel is 0.046875 units, so a move wrong by
    // a pixel cannot slip through.
    void expectNear(const ZVector& got, const ZVector& want, const std::string& why) {
        EXPECT_NEAR(got.x, want.x, 1e-9) << why;
        EXPECT_NEAR(got.y, want.y, 1e-9) << why;
        EXPECT_NEAR(got.z, want.z, 1e-9) << why;
    }
    /// 20 pixels right and 10 up from (300, 200), in two drags.
    const char* kGesture =
        "viewEvent press 300 200 %s; viewEvent drag 310 205 %s; viewEvent drag 320 210 %s;"
        "viewEvent release 320 210 %s;";
    // Fills the four %s places with the button flag; an empty string leaves plain events. The
    // search restarts at the beginning after each replacement, so the flag must not contain %s
    // itself.
    std::string gesture(const std::string& button) {
        std::string g = kGesture;
        for (size_t at; (at = g.find("%s")) != std::string::npos;) g.replace(at, 2, button);
        return g;
    }
};

TEST_F(DragMover, TheCommandMovesTheSelectionByItsArguments) {
    struct Case {
        const char* args;
        ZVector moved;
        const char* why;
    };
    const Case cases[] = {
        {"", {1, 0, 0}, "no argument: one along x"},
        {"2.5", {2.5, 0, 0}, "one: x"},
        {"2.5 -1", {2.5, -1, 0}, "two: x and y"},
        {"2.5 -1 0.25", {2.5, -1, 0.25}, "three: a vector"},
        {"1 2 3 4", {1, 0, 0}, "any other count: one along x"},
    };
    for (const Case& c : cases) {
        // The command moves relative to the current position, so starting from the origin makes
        // the final translation equal to the move.
        eval("setAttr a.translate 0 0 0;");
        eval(std::string("dragMoverCmd ") + c.args + ";");
        expectNear(translation("a"), c.moved, c.why);
        // One undo takes back the move alone, which returns a to the origin set above; redo must
        // then apply the same arguments again.
        eval("undo;");
        expectNear(translation("a"), ZVector(), std::string(c.why) + ": undone");
        eval("redo;");
        expectNear(translation("a"), c.moved, std::string(c.why) + ": redone");
    }
    // The second word is the bad one, so a valid first number does not let the command through.
    zinnor::lang::ExecResult r = run("dragMoverCmd 1 x;");
    EXPECT_FALSE(r.ok) << "a word that is not a number";
    EXPECT_NE(r.error.find("is not a number"), std::string::npos) << r.error;
}

TEST_F(DragMover, ADragMovesInThePlaneOfTheViewTheMiddleButtonAlongOneAxis) {
    struct Case {
        const char* camera;
        const char* button;
        ZVector moved;
        const char* why;
    };
    // With s = 30 / 640 = 0.046875, the gesture's 20 pixels are 0.9375 units and its 10 pixels are
    // 0.46875. The middle button keeps the horizontal part, which is x in the top and front views
    // and z in the side view.
    const double s = kPixel;
    const Case cases[] = {
        {"top", "", {20 * s, 0, -10 * s}, "top: right is +x, up is -z"},
        {"top", "-button 2", {20 * s, 0, 0}, "top, middle button: x only"},
        {"front", "", {20 * s, 10 * s, 0}, "front: right is +x, up is +y"},
        {"front", "-button 2", {20 * s, 0, 0}, "front, middle button: x only"},
        {"side", "", {0, 10 * s, -20 * s}, "side: right is -z, up is +y"},
        {"side", "-button 2", {0, 0, -20 * s}, "side, middle button: z only"},
        {"persp", "", {0, 0, 0}, "perspective: nothing moves"},
        {"persp", "-button 2", {0, 0, 0}, "perspective, middle button: nothing"},
    };
    for (const Case& c : cases) {
        eval(std::string("setAttr a.translate 0 0 0; view -camera ") + c.camera + ";");
        // This comes after the reset and the camera change, so anything they queued does not count
        // towards the single step expected below.
        host().undo.clear();
        play(gesture(c.button));
        // The drags lie 10 and then 20 pixels from the press. Adding them up would give 30 pixels
        // across; measuring each from the press gives the expected 20.
        expectNear(translation("a"), c.moved, std::string(c.why) + ": the last drag, not a sum");
        // This is an assertion because the undo below needs exactly this step to act on. The
        // perspective rows record one too, though nothing moves.
        ASSERT_EQ(host().undo.doneTexts().size(), 1u) << c.why << ": one step, a zero move too";
        eval("undo;");
        expectNear(translation("a"), ZVector(), std::string(c.why) + ": undone");
    }
}

TEST_F(DragMover, UndoAndRedoMoveWhatTheGestureMovedAndTheJournalReplaysIt) {
    eval("view -camera front;");
    play(gesture(""));
    const ZVector moved(20 * kPixel, 10 * kPixel, 0);
    expectNear(translation("a"), moved, "moved");
    ASSERT_EQ(host().undo.doneTexts().size(), 1u);
    const std::string line = host().undo.doneTexts().back();
    // The recorded text is the command with the whole offset: 20 * 30 / 640 = 0.9375 and 10 * 30 /
    // 640 = 0.46875.
    EXPECT_EQ(line, "dragMoverCmd 0.9375 0.46875 0") << "20 and 10 pixels of 30/640";
    // Whatever is selected by now, undo and redo move a.
    ASSERT_TRUE(ZGlobal::selectByName("b"));  // a change of selection that is not queued
    eval("undo;");
    expectNear(translation("a"), ZVector(), "undo moves a back");
    expectNear(translation("b"), ZVector(5, 0, 0), "and leaves b");
    eval("redo;");
    expectNear(translation("a"), moved, "redo moves a again");
    expectNear(translation("b"), ZVector(5, 0, 0), "b still stays");
    // The journal's line, replayed on b from the origin, moves it exactly as far.
    eval("setAttr b.translate 0 0 0;" + line + ";");
    // Exact equality is possible because 0.9375 and 0.46875 are exact binary fractions, so writing
    // them as decimal text and reading them back loses nothing.
    EXPECT_EQ(translation("b").x, translation("a").x);
    EXPECT_EQ(translation("b").y, translation("a").y);
    EXPECT_EQ(translation("b").z, translation("a").z);
}

TEST_F(DragMover, AReleaseWithinAPixelRecordsNothing) {
    eval("view -camera front;");
    // The release is one pixel from the press on both axes, which still counts as within the
    // threshold.
    play("viewEvent press 300 200; viewEvent drag 301 201; viewEvent release 301 201;");
    EXPECT_TRUE(host().undo.doneTexts().empty());
    // What the drag moved stays, as the tool has always done.
    expectNear(translation("a"), ZVector(kPixel, kPixel, 0), "the drag's step stays");
    // There is no drag event here, so nothing moves, but the release is two pixels away and passes
    // the threshold. The count of 1 also confirms that the first gesture left no step.
    play("viewEvent press 300 200; viewEvent release 302 200;");
    EXPECT_EQ(host().undo.doneTexts().size(), 1u) << "two pixels along x record the move (of 0)";
}

TEST_F(DragMover, ItMovesSelectedComponentsAndTransformsInWorldSpace) {
    eval(
        "view -camera front; polyPlane -n p -w 2 -h 2 -sx 1 -sy 1; setAttr p.rotate 90 0 0;"
        "curve -d 1 -p 0 0 0 -p 1 0 0 -p 2 0 0; nurbsPlane -n s -d 1 -u 1 -v 1;"
        "group -n g b; setAttr g.rotate 0 0 90; setAttr g.scale 2 2 2;");
    const ZVector step(20 * kPixel, 10 * kPixel, 0);
    // The geometry is copied by value, so the gesture cannot change the reference it is compared
    // with.
    const zinnor::MeshGeometry before = *zinnor::meshGeometry(node("pShape"));
    const std::vector<double> bBefore = get("b.translate");

    // Selected vertices move (in world space, whatever the mesh's rotation);
    // the others stay.
    eval("select p.vtx[0] p.vtx[3] curve1.cv[1] s.cv[0][0] b;");
    // One gesture has to move mesh vertices, a curve CV, a surface CV and a transform together,
    // all by the same world step.
    play(gesture(""));
    const zinnor::MeshGeometry after = *zinnor::meshGeometry(node("pShape"));
    for (int i = 0; i < 4; ++i) {
        ZPoint w0 = before.points[static_cast<size_t>(i)],
               w1 = after.points[static_cast<size_t>(i)];
        // Moving vertices leaves the transform alone, so one matrix takes both the old and the new
        // points to world space.
        const ZMatrix m = zinnor::dag::worldMatrix(node("pShape"));
        w0 *= m;
        w1 *= m;
        const ZVector d(w1.x - w0.x, w1.y - w0.y, w1.z - w0.z);
        expectNear(d, i == 0 || i == 3 ? step : ZVector(), "vertex " + std::to_string(i));
    }
    const zinnor::NurbsCurve* c = zinnor::view::curveGeometry(node("curveShape1"));
    ASSERT_NE(c, nullptr);
    expectNear(ZVector(c->cv(0).x, c->cv(0).y, c->cv(0).z), ZVector(0, 0, 0), "curve CV 0 stays");
    expectNear(ZVector(c->cv(1).x, c->cv(1).y, c->cv(1).z), ZVector(1, 0, 0) + step, "CV 1 moves");
    const zinnor::NurbsSurface* sf = zinnor::nurbsSurfaceGeometry(node("sShape"));
    ASSERT_NE(sf, nullptr);
    EXPECT_NEAR(sf->cv(0, 0).y, step.y, 1e-9) << "surface CV (0, 0) moves up";
    EXPECT_NEAR(sf->cv(1, 1).y, 0, 1e-9) << "CV (1, 1) stays";
    // b under a parent rotated and scaled moves by the step in world space.
    const ZPoint world = ZPoint(0, 0, 0) * zinnor::dag::worldMatrix(node("b"));
    // Under g, turned by 90 degrees and scaled by 2, the world step (0.9375, 0.46875, 0) is a
    // local change of (0.234375, -0.46875, 0). Comparing raw translate values would therefore
    // fail; the old translate goes through g's matrix instead.
    const ZPoint was =
        ZPoint(bBefore[0], bBefore[1], bBefore[2]) * zinnor::dag::worldMatrix(node("g"));
    expectNear(ZVector(world.x - was.x, world.y - was.y, world.z - was.z), step,
               "b in world space");

    // Faces are not moved: no vertex iterator attaches to them.
    eval("select p.f[0];");
    const zinnor::MeshGeometry still = *zinnor::meshGeometry(node("pShape"));
    play(gesture(""));
    for (size_t i = 0; i < still.points.size(); ++i)
        EXPECT_EQ(zinnor::meshGeometry(node("pShape"))->points[i], still.points[i]);
}

TEST_F(DragMover, AViewWithoutItsCameraRefusesThePressAndTheGestureMovesNothing) {
    // The view is set to the front camera before that camera is deleted, which leaves the view
    // with nothing to look through.
    eval("view -camera front; delete front;");
    host().undo.clear();
    std::string err;
    zinnor::lang::ExecResult r;
    {
        // The capture lives only inside this block, so its text is copied to err before it ends.
        ztest::StreamCapture streams;
        r = run("viewEvent press 300 200;");
        err = streams.err();
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(err.find("Error: Z3dView::getCamera\n"), std::string::npos) << err;
    // The rest of the gesture still arrives after the refused press; it must neither move a nor
    // queue a step.
    play("viewEvent drag 320 210; viewEvent release 320 210;");
    expectNear(translation("a"), ZVector(), "nothing moved");
    EXPECT_TRUE(host().undo.doneTexts().empty());
}

}  // namespace
