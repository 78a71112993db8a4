// coilDrawTool: the drag's radius and height, the helix its release records,
// the tool command's flags, undo and redo, the journal line that replays it,
// the wire preview in the overlay, and a failed creation left off the queue.
#include "support/StreamCapture.h"
#include "support/ViewFixture.h"

#include "base/Diagnostics.h"
#include "view/Gl.h"

#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZSelectionList.h>

#include <cmath>

namespace {

// Plays pointer events into a view with the helix-drawing tool active, or runs the tool's command
// directly, then reads the curves back from the scene and compares their CVs with values worked
// out by hand. The fixture loads the plug-in, looks through the front camera, makes a new tool
// context current and empties the undo queue, so queue counts start from zero. Curve names are
// numbered in the order the curves are made, so the order of events within a test decides which
// name a check must look up.
class CoilDraw : public ztest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it is checked again
        // before the tool is loaded and the view is used.
        if (IsSkipped()) return;
        load("coilDrawTool");
        eval("view -camera front; setToolTo `coilDrawToolContext`;");
        host().undo.clear();
    }
    /// The CVs of a curve by its transform's name (empty when there is none).
    std::vector<ZPoint> cvsOf(const std::string& name) {
        ZSelectionList list;
        // An unknown name gives an empty vector and no failure, so callers check the size before
        // they index.
        if (!list.add(ZString(name))) return {};
        ZDagPath path;
        list.getDagPath(0, path);
        ZStatus status;
        ZFnNurbsCurve curve(path.node(), &status);
        ZPointArray cvs;
        if (status) curve.getCVs(cvs);
        std::vector<ZPoint> out;
        for (unsigned i = 0; i < cvs.length(); ++i) out.push_back(cvs[i]);
        return out;
    }
    std::vector<std::string> curves() {
        const zinnor::lang::Value v = eval("ls -type nurbsCurve;");
        std::vector<std::string> out;
        for (size_t i = 0; i < v.size(); ++i) out.push_back(v.element(i).asString());
        return out;
    }
};

/// What the CVs of a helix of radius r and pitch p are, by hand.
void expectHelix(const std::vector<ZPoint>& cvs, double r, double p, const char* why) {
    // A failed ASSERT leaves this helper but not the calling test, so callers still have to guard
    // their own use of the CVs.
    ASSERT_EQ(cvs.size(), 20u) << why;
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(cvs[static_cast<size_t>(i)].x, r * std::cos(i), 1e-12) << why << " CV " << i;
        EXPECT_NEAR(cvs[static_cast<size_t>(i)].y, i * p, 1e-12) << why << " CV " << i;
        EXPECT_NEAR(cvs[static_cast<size_t>(i)].z, r * std::sin(i), 1e-12) << why << " CV " << i;
    }
}

TEST_F(CoilDraw, TheDragSetsRadiusAndHeightAndTheReleaseRecordsTheHelix) {
    struct Case {
        const char* events;
        double radius, pitch, lastY;
        const char* why;
    };
    // The expected sizes fit distance / 20 + 0.1: 40 pixels give 2.1 and 100 give 5.1. The pitch
    // is the height over 20, 5.1 / 20 = 0.255, so the last CV, number 19, lies at 19 * 0.255 =
    // 4.845, below the full height. The click must stay last, because it reuses what the drags
    // before it left in the context.
    const Case cases[] = {
        {"viewEvent press 300 200; viewEvent drag 320 250; viewEvent drag 340 300;"
         "viewEvent release 340 300;",
         2.1, 0.255, 4.845, "40 pixels across, 100 up: radius 2.1, height 5.1"},
        {"viewEvent press 340 300; viewEvent drag 300 200; viewEvent release 300 200;", 2.1, 0.255,
         4.845, "the same distances leftwards and down"},
        {"viewEvent press 10 10; viewEvent release 10 10;", 2.1, 0.255, 4.845,
         "a click uses the last drag of the context"},
    };
    int made = 0;
    for (const Case& c : cases) {
        play(c.events);
        ++made;
        const std::string name = "curve" + std::to_string(made);
        const std::vector<ZPoint> cvs = cvsOf(name);
        expectHelix(cvs, c.radius, c.pitch, c.why);
        if (!cvs.empty()) {
            EXPECT_NEAR(cvs.back().y, c.lastY, 1e-12) << c.why;
        }
    }
    EXPECT_EQ(host().undo.doneTexts().size(), 3u);

    // A new context has not dragged yet: a click gives radius 0.1 and height 0.1.
    eval("setToolTo `coilDrawToolContext`;");
    play("viewEvent press 10 10; viewEvent release 10 10;");
    // The pitch is 0.1 / 20 = 0.005. The name is curve4 because the three curves made above are
    // still in the scene.
    expectHelix(cvsOf("curve4"), 0.1, 0.005, "a click in a fresh context");
}

TEST_F(CoilDraw, UndoRemovesTheCurveAndRedoMakesItAgainAsTheJournalReplaysIt) {
    play("viewEvent press 300 200; viewEvent drag 340 300; viewEvent release 340 300;");
    const std::vector<ZPoint> drawn = cvsOf("curve1");
    ASSERT_EQ(host().undo.doneTexts().size(), 1u);
    const std::string line = host().undo.doneTexts().back();
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(line.rfind("coilDrawToolCmd -r ", 0), 0u) << line;
    eval("undo;");
    EXPECT_TRUE(curves().empty()) << "the whole curve, its transform too";
    EXPECT_EQ(host().graph.find("curve1"), nullptr);
    eval("redo;");
    EXPECT_EQ(curves(), std::vector<std::string>{"curveShape1"});
    EXPECT_EQ(cvsOf("curve1").size(), drawn.size());
    for (size_t i = 0; i < drawn.size() && i < cvsOf("curve1").size(); ++i)
        EXPECT_EQ(cvsOf("curve1")[i], drawn[i]) << "redo makes the same curve";
    // The journal's line, replayed, makes a curve with exactly the same CVs.
    eval("undo;");
    // The undo freed the name curve1, so the replayed curve takes it again. Equal CVs need the
    // line to carry the radius and pitch with enough digits to read back the same doubles.
    eval(line + ";");
    const std::vector<ZPoint> replayed = cvsOf("curve1");
    ASSERT_EQ(replayed.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(replayed[i], drawn[i]) << i;
}

TEST_F(CoilDraw, TheToolCommandReadsItsFlagsAsTheHelixCommandDoes) {
    struct Case {
        const char* text;
        double radius, pitch;
        const char* why;
    };
    // In the fourth row "word" is consumed as the pitch's value and dropped, so the pitch stays
    // 0.5 and -r 2 is still read as a flag.
    const Case cases[] = {
        {"coilDrawToolCmd -r 4 -p 0.5", 4, 0.5, "the helix command's CVs for these flags"},
        {"coilDrawToolCmd", 4, 0.5, "no flags: the helix command's defaults"},
        {"coilDrawToolCmd -p 0.25 -r", 4, 0.25, "a flag without its number changes nothing"},
        {"coilDrawToolCmd -p word -r 2", 2, 0.5, "a flag takes the word after it"},
        {"coilDrawToolCmd extra -r 3 more", 3, 0.5, "other words are skipped"},
    };
    int made = 0;
    for (const Case& c : cases) {
        eval(std::string(c.text) + ";");
        expectHelix(cvsOf("curve" + std::to_string(++made)), c.radius, c.pitch, c.why);
    }
    EXPECT_EQ(host().undo.doneTexts().size(), 5u) << "each run is undoable";
}

TEST_F(CoilDraw, ThePreviewIsAWireCylinderOnTheOriginInTheViewsProjection) {
    play("viewEvent press 300 200; viewEvent drag 340 300;");
    // Radius 2.1 and height 5.1 seen from the front: x within ±2.1, y in [0, 5.1].
    const auto [x0, y0] = pixelOf(ZPoint(-2.1, 0, 0));
    const auto [x1, y1] = pixelOf(ZPoint(2.1, 5.1, 0));
    const zinnor::view::Pixels& shown = view().lastOverlay();
    int inside = 0, outside = 0;
    bool bottom = false, top = false;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            if (!lit(shown, x, y)) continue;
            // One pixel of slack on each side allows for rounding when the lines are rasterised.
            const bool in = x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
            (in ? inside : outside)++;
            bottom = bottom || std::abs(y - y0) <= 1;
            top = top || std::abs(y - y1) <= 1;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(bottom && top) << "its base and its top";
    // The model-view matrix is the view's again: the tool pushed and popped.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const ZMatrix v = view().projection().view;
    // OpenGL returns its matrix column by column and ZMatrix keeps the translation in its last
    // row, so both agree in flat order: m[12] is v[3][0].
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], v[i / 4][i % 4], 1e-9) << i;
    play("viewEvent release 340 300;");
    EXPECT_EQ(litCount(pixels(true)), 0);
}

TEST_F(CoilDraw, ACurveThatCannotBeMadeIsReportedAndNotRecorded) {
    // Armed before the drag, since the curve is created at the release.
    zinnor::faults().arm("createNode");
    ztest::StreamCapture streams;
    play("viewEvent press 300 200; viewEvent drag 340 300; viewEvent release 340 300;");
    EXPECT_EQ(streams.err().rfind("Error creating curve: ", 0), 0u) << streams.err();
    EXPECT_TRUE(host().undo.doneTexts().empty());
    EXPECT_TRUE(curves().empty());
    EXPECT_TRUE(run("undo;").ok) << "nothing to undo is only a warning";
}

}  // namespace
