// boxSelectTool: the marquee's gestures (modifiers at the press, the two-pixel
// threshold, corners in any order), the dotted rectangle in the overlay, and
// the one undoable selection change per gesture.
#include "support/ViewFixture.h"

#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZWindowSystem.h>

namespace {

// Plays scripted mouse gestures into the front view and checks what the box selection tool
// selects, draws and leaves to undo. The fixture builds two cubes at known pixel positions, makes
// the tool current and empties the undo queue, so that each test counts its own changes only.
// Gestures go in through play as viewEvent commands; results are read back from the selection, the
// undo queue, the overlay's pixels and the buffer swap count. Pixel y grows upward, so a's bottom
// edge is at 197.
class BoxSelect : public ztest::ViewTest {
  protected:
    // The base set-up may skip the test, but a skip there only leaves that function; without the
    // IsSkipped check the scene would still be built.
    void SetUp() override {
        ViewTest::SetUp();
        if (IsSkipped()) return;
        load("boxSelectTool");
        // In the front view cube a spans pixels 277-362 by 197-282 and cube b
        // pixels 469-512 by 218-261.
        eval(
            "polyCube -n a -w 4 -h 4 -d 4; polyCube -n b -w 2 -h 2 -d 2;"
            "setAttr b.translate 8.0234375 0 0; view -camera front;"
            "setToolTo `boxSelectToolContext`;");
        host().undo.clear();
    }
};

// One row: before is pasted into a select command, so names are parted by spaces and an empty
// string selects nothing. The names in after are compared in selection order, so {"b", "a"}
// differs from {"a", "b"}.
struct Gesture {
    const char* before;  ///< what is selected at the press
    const char* events;
    std::vector<std::string> after;
    const char* why;
};

TEST_F(BoxSelect, EachGestureSelectsWhatItsMarqueeOrClickPicksAsItsModifiersSay) {
    // The usual marquee, 250-380 by 180-300, encloses a (277-362 by 197-282) and ends well short
    // of b, which starts at 469.
    const Gesture gestures[] = {
        {"",
         "viewEvent press 250 180; viewEvent drag 300 250; viewEvent release 380 300;",
         {"a"},
         "a marquee around a"},
        {"",
         "viewEvent press 380 300; viewEvent drag 250 180; viewEvent release 250 180;",
         {"a"},
         "dragged right to left and top to bottom"},
        {"b",
         "viewEvent press 250 180 -shift; viewEvent release 380 300;",
         {"b", "a"},
         "Shift toggles: a goes in"},
        {"a b",
         "viewEvent press 250 180 -shift; viewEvent release 380 300;",
         {"b"},
         "Shift toggles: a comes out"},
        {"b",
         "viewEvent press 250 180 -shift -ctrl; viewEvent release 380 300;",
         {"b", "a"},
         "Shift and Control add"},
        {"a b",
         "viewEvent press 250 180 -ctrl; viewEvent release 380 300;",
         {"b"},
         "Control removes"},
        {"b",
         "viewEvent press 250 180; viewEvent drag 300 250 -shift; viewEvent release 380 300 -ctrl;",
         {"a"},
         "the modifiers count at the press only: this replaces"},
        {"b",
         "viewEvent press 279 240; viewEvent release 280 241;",
         {"a"},
         "within a pixel: the object at the press point (2 pixels from a's edge)"},
        {"b",
         "viewEvent press 279 240 -button 2; viewEvent release 279 240 -button 2;",
         {"a"},
         "any button, and no drag at all"},
        {"b",
         "viewEvent press 100 100; viewEvent release 102 100;",
         {},
         "two pixels along x make a marquee, here around nothing"},
        {"a",
         "viewEvent press 300 150; viewEvent release 300 199;",
         {"a"},
         "a marquee one pixel wide, crossing a's bottom edge"},
    };
    for (const Gesture& g : gestures) {
        // Clears first so that no row inherits the last one's selection; the undo queue is emptied
        // after it, or these commands would be counted with the gesture.
        eval(std::string("select -cl;") +
             (*g.before ? std::string("select ") + g.before + ";" : ""));
        host().undo.clear();
        play(g.events);
        EXPECT_EQ(selection(), g.after) << g.why;
        // Holds even where the selection ends as it began, as in the last row, or becomes empty.
        EXPECT_EQ(host().undo.doneTexts().size(), 1u) << g.why << ": one undoable change";
        eval("undo;");
        const std::string before = g.before;
        // Rebuilds the list from the row's string. Only the strings used above are known here, so
        // a row with another starting selection needs its own case.
        std::vector<std::string> expected;
        if (before == "a" || before == "b") expected = {before};
        if (before == "a b") expected = {"a", "b"};
        EXPECT_EQ(selection(), expected) << g.why << ": undo gives the selection of the press";
    }
}

TEST_F(BoxSelect, TheMarqueeIsADottedRectangleFromThePressToThePointer) {
    const ZDeviceContext dc = ZGlobal::active3dView().deviceContext();
    // Read before the press, so the count of two also shows that the press itself swaps nothing.
    const unsigned swaps = ZWindowSystem::swapCount(dc);
    play("viewEvent press 250 180; viewEvent drag 270 190; viewEvent drag 290 210;");
    EXPECT_EQ(ZWindowSystem::swapCount(dc), swaps + 2) << "one swap a drag";
    const zinnor::view::Pixels& shown = view().lastOverlay();
    // Only the border of the last rectangle is lit (the earlier one is erased),
    // every other pixel along it, in the overlay's colour.
    int lit = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // The class name is needed because the local counter lit hides the fixture's function.
            if (!ViewTest::lit(shown, x, y)) continue;
            ++lit;
            // The final rectangle is 250-290 by 180-210. A leftover of the first one, 250-270 by
            // 180-190, would show at places such as x 270, y 185, and fail here.
            const bool onBorder = ((x == 250 || x == 290) && y >= 180 && y <= 210) ||
                                  ((y == 180 || y == 210) && x >= 250 && x <= 290);
            EXPECT_TRUE(onBorder) << x << " " << y;
            // No two neighbours along an edge may both be lit, which tells a dotted line from a
            // solid one.
            EXPECT_FALSE(ViewTest::lit(shown, x + 1, y) && (y == 180 || y == 210)) << x << " " << y;
            EXPECT_FALSE(ViewTest::lit(shown, x, y + 1) && (x == 250 || x == 290)) << x << " " << y;
        }
    // The border has 2 x (40 + 30) = 140 pixels, so every other one makes about 70.
    EXPECT_GE(lit, 60) << "about half of the 140 border pixels";
    EXPECT_LE(lit, 75);
    EXPECT_EQ(rgbAt(shown, 250, 180), rgbOf(zinnor::view::kOverlayColor));
    play("viewEvent release 290 210;");
    EXPECT_EQ(litCount(pixels(true)), 0) << "the release erases the marquee";
    EXPECT_FALSE(view().inGL() || view().inOverlay());
}

// The press already opens GL and overlay drawing, so a release without any drag must close both,
// although nothing was drawn or swapped.
TEST_F(BoxSelect, AClickWithoutADragDrawsNothingAndStillEndsTheDrawing) {
    const ZDeviceContext dc = ZGlobal::active3dView().deviceContext();
    const unsigned swaps = ZWindowSystem::swapCount(dc);
    play("viewEvent press 279 240;");
    EXPECT_TRUE(view().inGL() && view().inOverlay()) << "the press begins drawing";
    play("viewEvent release 279 240;");
    EXPECT_EQ(ZWindowSystem::swapCount(dc), swaps);
    EXPECT_FALSE(view().inGL() || view().inOverlay());
    EXPECT_EQ(selection(), std::vector<std::string>{"a"});
}

TEST_F(BoxSelect, SwitchingToolsMidGestureEndsItsDrawingWithoutSelecting) {
    // This marquee encloses a, so an empty selection afterwards shows that the switch dropped the
    // gesture instead of completing it.
    play("viewEvent press 250 180; viewEvent drag 380 300;");
    eval("setToolTo `boxSelectToolContext`;");
    EXPECT_FALSE(view().inGL() || view().inOverlay());
    EXPECT_EQ(litCount(pixels(true)), 0);
    EXPECT_TRUE(selection().empty());
    // Uses run, which reports failure in its result, because the release is expected to be an
    // error once its press is forgotten.
    EXPECT_FALSE(run("viewEvent release 380 300;").ok) << "the gesture went with the tool";
}

}  // namespace
