// Behaviour of "translate": the vector it reads, every CV or vertex of the
// selected curves, surfaces and meshes (or just the selected ones) moved by it
// in the object's own space, and the moves that fail.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>
#include <vector>

namespace {

class Translate : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("nudgeCommand");
        eval(
            "curve -d 1 -p 0 0 0 -p 1 0 0 -p 2 0 0; nurbsPlane -n sheet -u 1 -v 1;"
            "polyPlane -n grid -sx 1 -sy 1; camera -n cam; createNode lightList -n list;");
        curve = ztest::curveOf("curve1").cvs;
        sheet = ztest::surfaceOf("sheet").cvs;
        grid = ztest::meshOf("grid").points;
    }
    static std::vector<ZPoint> moved(std::vector<ZPoint> points, ZVector by,
                                     const std::vector<size_t>& only = {}) {
        for (size_t i = 0; i < points.size(); ++i) {
            bool selected = only.empty();
            for (size_t k : only) selected = selected || k == i;
            if (selected) points[i] = points[i] + by;
        }
        return points;
    }
    std::vector<ZPoint> curve, sheet, grid;
};

TEST_F(Translate, TheVectorIsXUnlessThreeNumbersAreGiven) {
    const struct {
        const char* args;
        ZVector by;
    } rows[] = {
        {"", {1, 0, 0}},        {"0 2.5 0", {0, 2.5, 0}},   {"1 2", {1, 0, 0}},
        {"1 2 3 4", {1, 0, 0}}, {"-1 -2 -3", {-1, -2, -3}},
    };
    std::vector<ZPoint> expected = grid;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args);
        eval(std::string("select grid; translate ") + r.args + ";");
        expected = moved(expected, r.by);
        EXPECT_EQ(ztest::meshOf("grid").points, expected);
    }
}

// Three arguments that are not all numbers are refused before anything moves.
TEST_F(Translate, ThreeWordsThatAreNotNumbersAreRefused) {
    eval("select grid;");
    const zinnor::lang::ExecResult r = run("translate 1 up 0;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("argument 1 ('up') is not a number"), std::string::npos) << r.error;
    EXPECT_EQ(ztest::meshOf("grid").points, grid);
}

// Moves are in the object's own space: under a quarter turn about z the
// object's y is the world's -x, and the vertex moves along the object's y.
TEST_F(Translate, MovesAreInTheObjectsOwnSpace) {
    eval("setAttr grid.rotateZ 90; select grid.vtx[2]; translate 0 2.5 0;");
    EXPECT_EQ(ztest::meshOf("grid").points, moved(grid, ZVector(0, 2.5, 0), {2}));
}

TEST_F(Translate, EveryKindMovesAndComponentsRestrictTheMove) {
    eval("select curve1 sheet grid cam; translate 0 0 1;");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, moved(curve, ZVector(0, 0, 1)));
    EXPECT_EQ(ztest::surfaceOf("sheet").cvs, moved(sheet, ZVector(0, 0, 1)));
    EXPECT_EQ(ztest::meshOf("grid").points, moved(grid, ZVector(0, 0, 1)));

    eval("select curve1.cv[2] sheet.cv[1][0:1] grid.vtx[0]; translate 0 3 0;");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, moved(moved(curve, {0, 0, 1}), {0, 3, 0}, {2}));
    EXPECT_EQ(ztest::surfaceOf("sheet").cvs, moved(moved(sheet, {0, 0, 1}), {0, 3, 0}, {4, 5}));
    EXPECT_EQ(ztest::meshOf("grid").points, moved(moved(grid, {0, 0, 1}), {0, 3, 0}, {0}));

    // Nothing selected, or only what has no CVs: nothing moves, nothing is said.
    for (const char* select : {"select -cl;", "select cam;", "select list;"}) {
        SCOPED_TRACE(select);
        eval(select);
        ztest::StreamCapture capture;
        EXPECT_TRUE(run("translate;").ok);
        capture.stop();
        EXPECT_EQ(capture.err(), "");
    }
    EXPECT_TRUE(host().undo.doneTexts().back().rfind("select", 0) == 0) << "not undoable";
}

// A failed move is reported per element, by kind, and the others still move.
TEST_F(Translate, FailedMovesArePrintedAndTheRestStillMove) {
    eval("select curve1 grid; injectFault translateBy 2;");
    ztest::StreamCapture capture;
    EXPECT_TRUE(run("translate;").ok);
    capture.stop();
    EXPECT_EQ(capture.err(), "Error setting CV\n");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, moved(curve, ZVector(1, 0, 0), {0, 2}));

    // A mesh whose geometry comes through a connection cannot move.
    eval(
        "polyPlane -n source -sx 1 -sy 1; connectAttr sourceShape.outMesh gridShape.inMesh;"
        "select grid.vtx[0:1];");
    ztest::StreamCapture connected;
    EXPECT_TRUE(run("translate;").ok);
    connected.stop();
    EXPECT_EQ(connected.err(), "Error setting Vertex\nError setting Vertex\n");
}

}  // namespace
