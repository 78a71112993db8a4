// freehandSelect: the outline's scanline entries and its even-odd inside test
// (rows where the outline turns included), the outline's growth, the lasso's
// gestures over each kind of component, and its interface procedures.
#include "support/StreamCapture.h"
#include "support/ViewFixture.h"

#include "dag/Shapes.h"
#include "tools/lassoOutline.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

using Entries = std::vector<std::pair<int, int>>;

Entries entriesOf(const lasso::Outline& o, int from = 0) {
    Entries out;
    for (int i = from; i < o.count(); ++i) out.emplace_back(o.entries()[i].x, o.entries()[i].y);
    return out;
}

/// An outline through the points, closed.
void outlineThrough(lasso::Outline& o, const Entries& points) {
    ASSERT_TRUE(o.start(static_cast<short>(points[0].first), static_cast<short>(points[0].second)));
    for (size_t i = 1; i < points.size(); ++i)
        o.appendLine(static_cast<short>(points[i].first), static_cast<short>(points[i].second));
    o.close();
}

TEST(LassoOutline, EachRowSteppedAddsOneEntryWithItsXSteppedInSinglePrecision) {
    struct Case {
        std::pair<int, int> from, to;
        Entries appended;
        const char* why;
    };
    const Case cases[] = {
        {{10, 10}, {16, 13}, {{12, 11}, {14, 12}, {16, 13}}, "one entry a row, x by 2"},
        {{10, 10}, {7, 12}, {{8, 11}, {7, 12}}, "10 - 1.5 = 8.5 truncates to 8"},
        {{10, 10}, {30, 10}, {}, "along a row: nothing"},
        {{10, 20}, {10, 17}, {{10, 19}, {10, 18}, {10, 17}}, "down a column, one a row"},
        {{-10, 5}, {-13, 7}, {{-11, 6}, {-13, 7}}, "-11.5 truncates toward zero, to -11"},
    };
    for (const Case& c : cases) {
        lasso::Outline o;
        ASSERT_TRUE(o.start(static_cast<short>(c.from.first), static_cast<short>(c.from.second)));
        o.appendLine(static_cast<short>(c.to.first), static_cast<short>(c.to.second));
        EXPECT_EQ(entriesOf(o, 1), c.appended) << c.why;
    }
    // Added up in floats, 12 steps of 1/12 fall short of 1: the last x is 0.
    lasso::Outline o;
    ASSERT_TRUE(o.start(0, 0));
    o.appendLine(1, 12);
    EXPECT_EQ(entriesOf(o).back(), std::make_pair(0, 12));
}

TEST(LassoOutline, TheBoundingBoxGrowsOnlyWithMovesAcrossRows) {
    lasso::Outline o;
    ASSERT_TRUE(o.start(50, 50));
    o.appendLine(90, 50);  // along the row: not counted
    EXPECT_EQ(o.maxX, 50);
    o.appendLine(20, 70);
    o.appendLine(60, 40);
    EXPECT_EQ(std::vector<int>({o.minX, o.minY, o.maxX, o.maxY}),
              std::vector<int>({20, 40, 60, 70}));
}

struct InsideCase {
    int x, y;
    bool inside;
    const char* why;
};

void expectInside(const lasso::Outline& o, const std::vector<InsideCase>& cases) {
    for (const InsideCase& c : cases)
        EXPECT_EQ(o.isInside(static_cast<short>(c.x), static_cast<short>(c.y)), c.inside)
            << "(" << c.x << ", " << c.y << "): " << c.why;
}

TEST(LassoOutline, TheEvenOddTestCountsCrossingsAtOrRightOfThePoint) {
    // A diamond pressed at its bottom: on row 10 it crosses at x = 20 and 40.
    lasso::Outline o;
    outlineThrough(o, {{30, 0}, {20, 10}, {30, 20}, {40, 10}});
    expectInside(o, {
                        {21, 10, true, "just right of the left crossing"},
                        {40, 10, true, "on the right crossing: one at or right of it"},
                        {20, 10, false, "on the left crossing: two at or right of it"},
                        {41, 10, false, "right of both"},
                        {19, 10, false, "left of both"},
                        {30, 25, false, "a row the outline never crosses"},
                        {30, 15, true, "the middle of an upper row"},
                    });
}

TEST(LassoOutline, RowsWhereTheOutlineTurnsCountRight) {
    // The diamond's top (row 20) and bottom (row 0, where it was pressed and
    // closed) are single pixels: nothing of those rows is inside. Counting the
    // turn as one crossing would put everything left of it inside.
    lasso::Outline diamond;
    outlineThrough(diamond, {{30, 0}, {20, 10}, {30, 20}, {40, 10}});
    expectInside(diamond, {
                              {25, 20, false, "left of the top"},
                              {30, 20, false, "the top itself"},
                              {25, 0, false, "left of the bottom, where the press was"},
                              {30, 0, false, "the press point"},
                              {30, 1, true, "one row up from the bottom"},
                              {30, 19, true, "one row down from the top"},
                          });
    // Pressed in the middle of a side: the press and the closing end share a
    // row, where the side passes through once.
    lasso::Outline side;
    outlineThrough(side, {{10, 20}, {10, 30}, {20, 40}, {30, 30}, {30, 10}, {20, 0}, {10, 10}});
    expectInside(side, {
                           {5, 20, false, "left of the press point"},
                           {10, 20, false, "the press point, on the outline's left side"},
                           {11, 20, true, "just inside"},
                           {30, 20, true, "on the right side"},
                           {31, 20, false, "outside on the right"},
                       });
    // A click: one entry, and no inside at all.
    lasso::Outline click;
    outlineThrough(click, {{50, 50}});
    expectInside(click, {{50, 50, false, "the click point"}, {40, 50, false, "left of it"}});
}

TEST(LassoOutline, TheEntriesGrowBy256AndAreKeptUntilReleased) {
    lasso::Outline o;
    ASSERT_TRUE(o.start(0, 0));
    EXPECT_EQ(o.capacity(), 1024u);
    // A zig-zag of 1300 rows stepped: capacity 1024, then 1280, then 1536.
    for (int i = 1; i <= 13; ++i)
        o.appendLine(static_cast<short>(i % 2 * 5), static_cast<short>(i % 2 ? 100 : 0));
    ASSERT_EQ(o.count(), 1301);
    EXPECT_EQ(o.capacity(), 1536u);
    for (int i = 1; i < o.count(); ++i)
        ASSERT_EQ(std::abs(o.entries()[i].y - o.entries()[i - 1].y), 1) << "entry " << i;
    o.release();
    EXPECT_EQ(o.count(), 0);
    EXPECT_EQ(o.capacity(), 0u);
}

// --- the tool in a view ------------------------------------------------------------------------

class Lasso : public ztest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        if (IsSkipped()) return;
        load("freehandSelect");
        eval("view -camera top; setToolTo `freehandSelectContext`;");
    }
    /// A diamond lasso of half-diagonal r pixels around (cx, cy), pressed at its bottom.
    std::string diamond(int cx, int cy, int r, const std::string& modifiers = "") {
        const auto p = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
        return "viewEvent press " + p(cx, cy - r) + " " + modifiers + "; viewEvent drag " +
               p(cx + r, cy) + "; viewEvent drag " + p(cx, cy + r) + "; viewEvent drag " +
               p(cx - r, cy) + "; viewEvent release " + p(cx - r, cy) + ";";
    }
    /// Which of `positions` lie inside the diamond by more than a pixel (none may
    /// lie within a pixel of its edge: the test's layouts keep them off it).
    std::set<int> insideDiamond(const std::vector<ZPoint>& positions, int cx, int cy, int r) {
        std::set<int> out;
        for (size_t i = 0; i < positions.size(); ++i) {
            double x = 0, y = 0;
            EXPECT_TRUE(view().projection().toPort(positions[i], x, y));
            const double d = std::fabs(x - (cx + 0.5)) + std::fabs(y - (cy + 0.5));
            EXPECT_TRUE(std::fabs(d - r) > 1.5) << "element " << i << " is too near the outline";
            if (d < r) out.insert(static_cast<int>(i));
        }
        return out;
    }
    /// The elements of the active selection's one item, first indices.
    std::set<int> selectedElements(ZFn::Type kind) {
        std::set<int> out;
        for (const zinnor::SelectionItem& item : host().selection.current().items()) {
            EXPECT_TRUE(item.component);
            if (!item.component) continue;
            EXPECT_EQ(item.component->kind, kind);
            for (const auto& e : item.component->elements)
                out.insert(item.component->kind == ZFn::kSurfaceCVComponent ? e[0] * 100 + e[1]
                                                                            : e[0]);
        }
        return out;
    }
};

TEST_F(Lasso, ItSelectsTheComponentsInsideTheOutlineOfEachKind) {
    // A 10 x 10 plane of 11 x 11 vertices, one unit apart (21.3 pixels from the
    // top), lassoed by a diamond of 90 pixels around the port's centre.
    eval("polyPlane -n p -w 10 -h 10 -sx 10 -sy 10; selectMode -component;");
    const zinnor::MeshGeometry* mesh = zinnor::meshGeometry(node("pShape"));
    ASSERT_NE(mesh, nullptr);
    std::vector<ZPoint> vertices(mesh->points.begin(), mesh->points.end());
    const std::set<int> expected = insideDiamond(vertices, 320, 240, 90);
    ASSERT_GT(expected.size(), 10u);
    play(diamond(320, 240, 90));
    EXPECT_EQ(selectedElements(ZFn::kMeshVertComponent), expected);

    // Edges (at their midpoints) and faces (at their centres), once the plane
    // shows them: selecting one enters that mode for it.
    for (ZFn::Type kind : {ZFn::kMeshEdgeComponent, ZFn::kMeshPolygonComponent}) {
        eval(std::string("selectMode -object; select ") +
             (kind == ZFn::kMeshEdgeComponent ? "p.e[0];" : "p.f[0];"));
        // Edges by the mesh's numbering at their midpoints, faces at their corners' mean.
        std::vector<ZPoint> centres;
        if (kind == ZFn::kMeshEdgeComponent) {
            for (const auto& [a, b] : mesh->edges()) {
                const ZPoint& p = mesh->points[static_cast<size_t>(a)];
                const ZPoint& q = mesh->points[static_cast<size_t>(b)];
                centres.push_back(ZPoint((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2));
            }
        } else {
            size_t corner = 0;
            for (int n : mesh->faceCounts) {
                ZPoint c(0, 0, 0);
                for (int k = 0; k < n; ++k, ++corner) {
                    const ZPoint& p = mesh->points[static_cast<size_t>(mesh->faceConnects[corner])];
                    c = ZPoint(c.x + p.x / n, c.y + p.y / n, c.z + p.z / n);
                }
                centres.push_back(c);
            }
        }
        const std::set<int> inside = insideDiamond(centres, 320, 240, 80);
        play(diamond(320, 240, 80));
        EXPECT_EQ(selectedElements(kind), inside) << kind;
    }
}

TEST_F(Lasso, CurveAndSurfaceCvsAreSelectedTheSameWay) {
    eval(
        "curve -d 1 -p -4 0 -3.1 -p 0 0 0.4 -p 2.5 0 1.3 -p 6 0 6; nurbsPlane -n s -w 8 -u 3 -v 3;"
        "setAttr s.translate 0 0 -0.3; selectMode -component;");
    play(diamond(320, 240, 95));
    std::set<int> curveCvs, surfaceCvs;
    for (const zinnor::SelectionItem& item : host().selection.current().items())
        for (const auto& e : item.component->elements)
            (item.component->kind == ZFn::kCurveCVComponent ? curveCvs : surfaceCvs)
                .insert(e[0] * 100 + std::max(e[1], 0));
    // The curve's CVs at (-4, -3.1) and (6, 6) lie outside (|dx| + |dz| above
    // 95 pixels, 4.45 units), those at (0, 0.4) and (2.5, 1.3) inside.
    EXPECT_EQ(curveCvs, (std::set<int>{100, 200}));
    // The surface's 6 x 6 CVs: the inner ones of its grid near the centre.
    const zinnor::NurbsSurface* surface = zinnor::nurbsSurfaceGeometry(node("sShape"));
    ASSERT_NE(surface, nullptr);
    std::vector<ZPoint> cvs;
    std::vector<int> keys;
    for (int i = 0; i < surface->numCVsU(); ++i)
        for (int j = 0; j < surface->numCVsV(); ++j) {
            const ZPoint& c = surface->cv(i, j);
            cvs.push_back(ZPoint(c.x, c.y, c.z - 0.3));
            keys.push_back(i * 100 + j);
        }
    std::set<int> expected;
    for (int i : insideDiamond(cvs, 320, 240, 95)) expected.insert(keys[static_cast<size_t>(i)]);
    EXPECT_EQ(surfaceCvs, expected);
}

TEST_F(Lasso, WholeObjectsAreNeverSelectedAndTheModifiersCombineAsForTheMarquee) {
    eval("polyPlane -n p -w 10 -h 10 -sx 10 -sy 10;");
    play(diamond(320, 240, 90));
    EXPECT_TRUE(selection().empty()) << "in object mode the lasso picks nothing";

    eval("selectMode -component;");
    play(diamond(320, 240, 90));
    const std::set<int> big = selectedElements(ZFn::kMeshVertComponent);
    play(diamond(320, 240, 32, "-shift"));
    const std::set<int> small =
        insideDiamond(std::vector<ZPoint>(zinnor::meshGeometry(node("pShape"))->points.begin(),
                                          zinnor::meshGeometry(node("pShape"))->points.end()),
                      320, 240, 32);
    std::set<int> ring;
    for (int v : big)
        if (!small.count(v)) ring.insert(v);
    EXPECT_EQ(selectedElements(ZFn::kMeshVertComponent), ring) << "Shift toggles";
    play(diamond(320, 240, 32, "-shift -ctrl"));
    EXPECT_EQ(selectedElements(ZFn::kMeshVertComponent), big) << "Shift and Control add";
    play(diamond(320, 240, 32, "-ctrl"));
    EXPECT_EQ(selectedElements(ZFn::kMeshVertComponent), ring) << "Control removes";
    eval("undo;");
    EXPECT_EQ(selectedElements(ZFn::kMeshVertComponent), big) << "each gesture is one undo step";
}

TEST_F(Lasso, AClickOrAnAbandonedGestureSelectsNothingAndLeavesNoDrawing) {
    eval("polyPlane -n p -w 10 -h 10 -sx 10 -sy 10; selectMode -component; select p.vtx[0];");
    play("viewEvent press 320 240; viewEvent release 320 240;");
    EXPECT_TRUE(selection().empty()) << "a click replaces the selection by nothing";
    EXPECT_FALSE(view().inGL() || view().inOverlay());
    play("viewEvent press 300 200; viewEvent drag 340 240; viewEvent drag 300 280;");
    EXPECT_GT(litCount(view().lastOverlay()), 20) << "the dotted outline so far";
    eval("setToolTo `freehandSelectContext`;");  // another lasso: this one is switched off
    EXPECT_FALSE(view().inGL() || view().inOverlay());
    EXPECT_EQ(litCount(pixels(true)), 0);
}

TEST_F(Lasso, ItsInterfaceProceduresRunAtLoadAndUnload) {
    EXPECT_EQ(eval("window -exists freehandSelectToolWindow;").asInt(), 1);
    eval("unloadPlugin freehandSelect;");
    EXPECT_EQ(eval("window -exists freehandSelectToolWindow;").asInt(), 0);
}

}  // namespace
