// Components: the name forms that select CVs, vertices, edges and faces, and
// the iterators that read and move them in object and world space.
#include "support/HostFixture.h"

#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnMotionPath.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItCurveCV.h>
#include <OpenZinnor/ZItMeshVertex.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZItSurfaceCV.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZSelectionList.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kEps = 1e-12;

class Components : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // A four-CV line along x, a 5 x 6 surface, a grid of two quads (6 vertices,
        // 7 edges, 2 faces) and a camera.
        eval(
            "curve -d 1 -p 0 0 0 -p 1 0 0 -p 2 0 0 -p 3 0 0;"
            "nurbsPlane -n sheet -u 2 -v 3;"
            "polyPlane -n box -sx 2 -sy 1; camera -n cam;");
    }
    std::string selected() { return eval("ls -sl;").toText(); }
    /// The first item of `name` as a path and component.
    std::pair<ZDagPath, ZObject> item(const std::string& name) {
        ZSelectionList list;
        EXPECT_TRUE(list.add(name.c_str())) << name;
        ZDagPath path;
        ZObject component;
        EXPECT_TRUE(list.getDagPath(0, path, component));
        return {path, component};
    }
};

TEST_F(Components, NameFormsSelectElementsInTheOrderWritten) {
    const struct {
        const char* names;
        const char* selected;
    } cases[] = {
        {"curve1.cv[2]", "curveShape1.cv[2]"},
        {"curveShape1.cv[0:3]", "curveShape1.cv[0:3]"},  // the shape named directly
        {"curve1.cv[3] curve1.cv[1]", "curveShape1.cv[3] curveShape1.cv[1]"},  // as given
        {"curve1.cv[*]", "curveShape1.cv[0:3]"},
        {"sheet.cv[1][2:4]", "sheetShape.cv[1][2:4]"},  // u outer, v inner
        {"sheet.cv[0:1][5]", "sheetShape.cv[0][5] sheetShape.cv[1][5]"},
        {"box.vtx[5]", "boxShape.vtx[5]"},
        {"box.e[0:6]", "boxShape.e[0:6]"},
        {"box.f[*]", "boxShape.f[0:1]"},
        {"\"|box.vtx[2:3]\"", "boxShape.vtx[2:3]"},
        {"box box.vtx[1]", "box boxShape.vtx[1]"},  // the object and its components apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        eval(std::string("select ") + c.names + ";");
        EXPECT_EQ(selected(), c.selected);
    }
    // The item ends at the shape, below the transform named.
    const auto [path, component] = item("curve1.cv[1]");
    EXPECT_EQ(path.fullPathName(), "|curve1|curveShape1");
    EXPECT_EQ(component.apiType(), ZFn::kCurveCVComponent);
    EXPECT_EQ(item("sheet.cv[0][0]").second.apiType(), ZFn::kSurfaceCVComponent);
}

TEST_F(Components, NamesThatMatchNothingAreRefusedAndChangeNothing) {
    eval("select box;");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"curve1.cv[4]", "CV 4 of 'curveShape1' does not exist (it has CVs 0 to 3)"},
        {"curve1.cv[2:9]", "CV 9 of 'curveShape1' does not exist"},
        {"sheet.cv[5][0]", "CV [5][0] of 'sheetShape' does not exist (it has 5 x 6 CVs)"},
        {"sheet.cv[0][6]", "CV [0][6] of 'sheetShape' does not exist"},
        {"sheet.cv[1]", "a surface CV takes two indices, [u][v]"},
        {"curve1.cv[1][1]", "a CV takes one index"},
        {"box.vtx[6]", "vertex 6 of 'boxShape' does not exist (it has vertices 0 to 5)"},
        {"box.e[7]", "edge 7 of 'boxShape' does not exist (it has edges 0 to 6)"},
        {"box.f[2]", "face 2 of 'boxShape' does not exist"},
        {"box.cv[0]", "'box' has no NURBS curve or surface"},
        {"curve1.vtx[0]", "'curve1' has no mesh"},
        {"box.pt[0]", "unknown component 'pt' (cv, vtx, e or f)"},
        {"box.vtx[3:1]", "the range 3:1 runs backwards"},
        {"box.vtx[-1]", "is not an index, a range a:b or '*'"},
        {"box.vtx[x]", "is not an index"},
        {"box.vtx[2", "a '[' is not closed"},
        {"box.vtx", "expected '['"},
        {"nope.vtx[0]", "no object named 'nope'"},
        {"|sheet|box.vtx[0]", "no object with the path '|sheet|box'"},
    };
    const size_t queued = host().undo.doneTexts().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zinnor::lang::ExecResult r = run(std::string("select \"") + c.name + "\";");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.name), std::string::npos) << "the message names the text";
        EXPECT_EQ(selected(), "box");
        ZSelectionList list;
        EXPECT_EQ(list.add(c.name), ZS::kInvalidParameter);
        EXPECT_EQ(list.length(), 0u);
    }
    EXPECT_EQ(host().undo.doneTexts().size(), queued);
}

// Components of a node that goes leave the selection; its name then matches nothing.
TEST_F(Components, ComponentsOfADeletedObjectLeaveTheSelection) {
    eval("select box.vtx[1] curve1.cv[0];");
    auto [path, component] = item("box.vtx[1]");
    eval("delete box;");
    EXPECT_EQ(selected(), "curveShape1.cv[0]");
    EXPECT_FALSE(run("select box.vtx[1];").ok);
    ZStatus s;
    ZItMeshVertex it(path, component, &s);
    EXPECT_EQ(s, ZS::kInvalidParameter);
    EXPECT_NE(s.errorString().str().find("no longer in the scene"), std::string::npos);
    EXPECT_TRUE(it.isDone());
    EXPECT_EQ(it.setPosition(ZPoint(1, 1, 1)), ZS::kFailure) << "a failed iterator moves nothing";
}

// Under a transform that turns +x to +y and lifts by (10, 0, 0), world
// positions go through the route's matrix; moves in world space come back
// through its inverse, and world offsets are directions.
TEST_F(Components, IteratorsReadAndMoveInObjectAndWorldSpace) {
    eval("setAttr curve1.translate 10 0 0; setAttr curve1.rotateZ 90;");
    auto [path, component] = item("curve1.cv[2]");
    ZStatus s;
    ZItCurveCV it(path, component, &s);
    ASSERT_TRUE(s) << s.errorString().str();
    EXPECT_EQ(it.count(), 1);
    EXPECT_EQ(it.index(), 2);
    const ZPoint object = it.position(ZSpace::kObject);
    EXPECT_EQ(object, ZPoint(2, 0, 0));
    const ZPoint world = it.position(ZSpace::kWorld);
    EXPECT_NEAR(world.x, 10, kEps);
    EXPECT_NEAR(world.y, 2, kEps);
    EXPECT_EQ(world.w, 1.0) << "the CV's weight";

    ASSERT_TRUE(it.translateBy(ZVector(0, 1, 0), ZSpace::kWorld));  // world +y is object +x
    EXPECT_NEAR(it.position(ZSpace::kObject).x, 3, kEps);
    ASSERT_TRUE(it.translateBy(ZVector(0, 1, 0), ZSpace::kObject));
    EXPECT_NEAR(it.position(ZSpace::kObject).y, 1, kEps);
    ASSERT_TRUE(it.setPosition(ZPoint(10, 0, 0), ZSpace::kWorld));  // the transform's origin
    const ZPoint back = it.position(ZSpace::kObject);
    EXPECT_NEAR(back.x, 0, kEps);
    EXPECT_NEAR(back.y, 0, kEps);
    ASSERT_TRUE(it.updateCurve());

    // The shape holds the move; the other CVs are untouched.
    ZFnNurbsCurve fn(path.node());
    ZPointArray cvs;
    ASSERT_TRUE(fn.getCVs(cvs));
    ASSERT_EQ(cvs.length(), 4u);
    EXPECT_EQ(cvs[1], ZPoint(1, 0, 0));
    EXPECT_NEAR(cvs[2].x, 0, kEps);
    EXPECT_EQ(cvs[3], ZPoint(3, 0, 0));

    const struct {
        const char* why;
        ZSpace::Space space;
        ZPoint point;
    } refused[] = {{"a bad space", static_cast<ZSpace::Space>(3), ZPoint(0, 0, 0)},
                   {"not finite", ZSpace::kObject, ZPoint(HUGE_VAL, 0, 0)}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(it.setPosition(r.point, r.space), ZS::kInvalidParameter);
    }
    EXPECT_NEAR(it.position(ZSpace::kObject).x, 0, kEps) << "a refused move changes nothing";
}

// Every instance has its own world positions.
TEST_F(Components, WorldSpaceFollowsThePathOfEachInstance) {
    eval("group -n g box; instance -n other g; setAttr other.translateY 5;");
    ZSelectionList list;
    ASSERT_TRUE(list.add("|other|box.vtx[0]"));
    ASSERT_TRUE(list.add("|g|box.vtx[0]"));
    std::vector<double> heights;
    for (ZItSelectionList items(list); !items.isDone(); items.next()) {
        ZDagPath path;
        ZObject component;
        ASSERT_TRUE(items.getDagPath(path, component));
        ZItMeshVertex it(path, component);
        heights.push_back(it.position(ZSpace::kWorld).y);
    }
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[0] - heights[1], 5, kEps);
}

// Rows of a surface walk: one u over v, in the order the component's rows first
// come; nextRow skips the rest of a row; a plain loop visits every CV once.
TEST_F(Components, SurfaceRowsFollowTheComponentAndNextRowSkips) {
    ZSelectionList list;
    ASSERT_TRUE(list.add("sheet.cv[3][1:2]"));
    ASSERT_TRUE(list.add("sheet.cv[0][4]"));
    ASSERT_TRUE(list.add("sheet.cv[3][0]"));
    ZDagPath path;
    ZObject component;
    ASSERT_TRUE(list.getDagPath(0, path, component));
    ASSERT_EQ(list.length(), 1u) << "merged into one item";

    auto walk = [&](bool uRows) {
        std::vector<std::vector<std::pair<int, int>>> rows;
        ZItSurfaceCV it(path, component, uRows);
        for (; !it.isDone(); it.nextRow()) {
            rows.emplace_back();
            for (; !it.isRowDone(); it.next()) {
                int u = -1, v = -1;
                EXPECT_TRUE(it.getIndex(u, v));
                rows.back().emplace_back(u, v);
            }
        }
        return rows;
    };
    using Rows = std::vector<std::vector<std::pair<int, int>>>;
    EXPECT_EQ(walk(true), (Rows{{{3, 1}, {3, 2}, {3, 0}}, {{0, 4}}}));
    EXPECT_EQ(walk(false), (Rows{{{3, 1}}, {{3, 2}}, {{0, 4}}, {{3, 0}}}));

    ZItSurfaceCV it(path, component);
    EXPECT_EQ(it.count(), 4);
    ASSERT_TRUE(it.nextRow());  // skips (3, 2) and (3, 0)
    int u = -1, v = -1;
    ASSERT_TRUE(it.getIndex(u, v));
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(0, 4));
    int visited = 0;
    for (it.reset(); !it.isDone(); it.next()) ++visited;
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(it.next(), ZS::kFailure);
    EXPECT_EQ(it.nextRow(), ZS::kFailure);

    // Without a component: every CV, 5 rows of 6.
    ZItSurfaceCV all(path);
    EXPECT_EQ(all.count(), 30);
    // cv() hands out single-CV components that name the CV.
    ZItSurfaceCV one(path, component);
    ZSelectionList single;
    ASSERT_TRUE(single.add(path, one.cv(), false));
    ZStringArray texts;
    single.getSelectionStrings(texts);
    ASSERT_EQ(texts.length(), 1u);
    EXPECT_EQ(texts[0], "sheetShape.cv[3][1]");
}

TEST_F(Components, EachIteratorRefusesOtherKindsOfGeometryAndComponent) {
    const struct {
        const char* name;
        bool curve, surface, mesh;
    } cases[] = {
        {"curve1", true, false, false},    {"curve1.cv[0]", true, false, false},
        {"sheet", false, true, false},     {"sheetShape.cv[0][0]", false, true, false},
        {"box", false, false, true},       {"box.vtx[0:1]", false, false, true},
        {"box.e[0]", false, false, false},  // an edge component is no vertex
        {"cam", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [path, component] = item(c.name);
        ZStatus curve, surface, mesh;
        ZItCurveCV a(path, component, &curve);
        ZItSurfaceCV b(path, component, true, &surface);
        ZItMeshVertex m(path, component, &mesh);
        EXPECT_EQ(static_cast<bool>(curve), c.curve) << curve.errorString().str();
        EXPECT_EQ(static_cast<bool>(surface), c.surface) << surface.errorString().str();
        EXPECT_EQ(static_cast<bool>(mesh), c.mesh) << mesh.errorString().str();
        EXPECT_EQ(a.isDone(), !c.curve);
        EXPECT_EQ(b.isDone(), !c.surface);
        EXPECT_EQ(m.isDone(), !c.mesh);
    }
    auto [path, edges] = item("box.e[0]");
    ZStatus s;
    ZItMeshVertex m(path, edges, &s);
    EXPECT_NE(s.errorString().str().find("the component holds mesh edges, not mesh vertices"),
              std::string::npos);
}

// A mesh whose geometry comes through a connection cannot be moved; nothing changes.
TEST_F(Components, MovesOfConnectedGeometryFailAndChangeNothing) {
    eval("polyCube -n source; connectAttr sourceShape.outMesh boxShape.inMesh;");
    auto [path, component] = item("box.vtx[0]");
    ZItMeshVertex it(path, component);
    const ZPoint before = it.position();
    EXPECT_EQ(it.translateBy(ZVector(1, 0, 0)), ZS::kFailure);
    EXPECT_EQ(it.position(), before);
}

// Moving every vertex of a shape changes the shape's own mesh, never a value
// someone else holds: a mesh data object read from the shape before the moves
// keeps its points, and what is connected downstream follows the moves.
TEST_F(Components, MovesLeaveValuesHandedOnBeforeAloneAndReachTheShape) {
    auto [path, component] = item("box");
    eval("polyCube -n copy; connectAttr boxShape.outMesh copyShape.inMesh;");
    ZObject held;
    ASSERT_TRUE(ZPlug(handleOf(node("boxShape")),
                      ZFnDependencyNode(handleOf(node("boxShape"))).attribute("outMesh"))
                    .getValue(held));
    ZPointArray before;
    ASSERT_TRUE(ZFnMesh(held).getPoints(before));

    ZItMeshVertex it(path);
    for (; !it.isDone(); it.next()) {
        ASSERT_TRUE(it.translateBy(ZVector(0, 0, 1)));
        ASSERT_TRUE(it.translateBy(ZVector(0, 0, 1)));  // a second move of the same vertex
    }
    ASSERT_TRUE(it.updateSurface());
    for (const char* shape : {"boxShape", "copyShape"}) {
        SCOPED_TRACE(shape);
        ZPointArray after;
        ASSERT_TRUE(ZFnMesh(handleOf(node(shape))).getPoints(after));
        ASSERT_EQ(after.length(), 6u);
        for (unsigned i = 0; i < 6; ++i) EXPECT_NEAR(after[i].z, before[i].z + 2, kEps) << i;
    }
    ZPointArray still;
    ASSERT_TRUE(ZFnMesh(held).getPoints(still));
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(still[i], before[i]) << i;
}

// Moves made one after another reach what depends on the shape each time,
// also when it was read in between (here a motion path that follows the
// curve's world-space geometry, read after every move).
TEST_F(Components, EveryMoveReachesWhatDependsOnTheShape) {
    eval("file -new; curve -d 1 -p 0 0 0 -p 1 0 0; createNode transform -n rider;");
    ZSelectionList list;
    list.add("curve1");
    list.add("rider");
    ZDagPath curvePath, riderPath;
    list.getDagPath(0, curvePath);
    list.getDagPath(1, riderPath);
    ASSERT_TRUE(ZFnMotionPath().create(curvePath, riderPath, ZTime(0), ZTime(10)).isNull() ==
                false);
    eval("currentTime 10;");  // the rider at the curve's end, CV 1
    ZItCurveCV it(curvePath);
    ASSERT_TRUE(it.next());
    for (int step = 1; step <= 3; ++step) {
        ASSERT_TRUE(it.translateBy(ZVector(0, 1, 0)));
        EXPECT_EQ(eval("getAttr rider.translateY;").asFloat(), step) << "after move " << step;
    }
    ASSERT_TRUE(it.setPosition(ZPoint(5, 0, 0)));
    ASSERT_TRUE(it.setPosition(ZPoint(7, 0, 0)));  // two moves before a read
    EXPECT_EQ(eval("getAttr rider.translateX;").asFloat(), 7.0);
}

// Lists find the items they compare with by object and by exact components:
// duplicates stay out, merges go into the first item of that shape and kind,
// also after removals and copies change the positions.
TEST_F(Components, ListsKeepItemsUniqueThroughMergesRemovalsAndCopies) {
    ZSelectionList list;
    auto [sheet, all] = item("sheet");
    for (ZItSurfaceCV it(sheet); !it.isDone(); it.next())
        ASSERT_TRUE(list.add(sheet, it.cv(), false));
    EXPECT_EQ(list.length(), 30u) << "one item per CV, added without merging";
    ZItSurfaceCV again(sheet);
    ASSERT_TRUE(list.add(sheet, again.cv(), false));
    EXPECT_EQ(list.length(), 30u) << "the same CV again is refused";
    ASSERT_TRUE(list.remove(0));
    ASSERT_TRUE(list.add(sheet, again.cv(), false));
    EXPECT_EQ(list.length(), 30u) << "put back at the end once removed";
    ZSelectionList copy = list;
    ASSERT_TRUE(copy.add("box"));
    ASSERT_TRUE(copy.add("box"));
    ASSERT_TRUE(copy.add("sheet.cv[4][5]"));  // merged into the first item of the sheet's CVs
    ZStringArray texts;
    copy.getSelectionStrings(texts);
    ASSERT_EQ(copy.length(), 31u);
    EXPECT_EQ(texts[0], "sheetShape.cv[0][1]");
    EXPECT_EQ(texts[1], "sheetShape.cv[4][5]") << "the merged CV joins the first item";
    EXPECT_EQ(texts[texts.length() - 1], "box");
    EXPECT_EQ(list.length(), 30u) << "the copy is a list of its own";
}

}  // namespace
