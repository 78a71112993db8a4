// Behaviour of "surfaceTwist": every selected surface CV or mesh vertex turned
// about the world Y axis by half its world height, selections it refuses, and
// moves that fail.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <Foundation/ZFloatPointArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnNurbsSurface.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

class SurfaceTwist : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("twistCommand");
    }
    /// A mesh named `name` of one triangle over the given points (the fourth
    /// and later only as vertices), under a transform at `at`.
    void mesh(const std::string& name, const std::vector<ZPoint>& points, ZVector at = {}) {
        ZFloatPointArray vertices;
        for (const ZPoint& p : points)
            vertices.append(ZFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y),
                                        static_cast<float>(p.z)));
        ZIntArray counts, connects;
        counts.append(3);
        for (int i : {0, 1, 2}) connects.append(i);
        ZStatus s;
        ZFnMesh().create(static_cast<int>(points.size()), 1, vertices, counts, connects,
                         ZObject::kNullObj, &s);
        ASSERT_TRUE(s) << s.errorString().str();
        const std::string made = eval("ls -type transform;").strings().back();
        eval("rename " + made + " " + name + ";");
        eval("setAttr " + name + ".translate " + std::to_string(at.x) + " " + std::to_string(at.y) +
             " " + std::to_string(at.z) + ";");
    }
    void restore(const std::string& name, const ztest::SurfaceInfo& s) {
        ZPointArray cvs;
        for (const ZPoint& p : s.cvs) cvs.append(p);
        ASSERT_TRUE(ZFnNurbsSurface(handleOf(node(name))).setCVs(cvs));
    }
};

// Single precision points (the mesh stores floats): a tolerance of 1e-6.
TEST_F(SurfaceTwist, PointsTurnByHalfTheirHeightAboutTheWorldYAxis) {
    mesh("m", {{1, 0, 0}, {1, kPi, 0}, {1, -kPi, 0}, {0, 5, 0}, {2, 1, -1}});
    eval("select m; surfaceTwist;");
    const std::vector<ZPoint> after = ztest::meshOf("m").points;
    const struct {
        ZPoint expected;
        const char* why;
    } rows[] = {
        {{1, 0, 0}, "on the plane y = 0: unmoved"},
        {{0, kPi, 1}, "at height π: a quarter turn, x to z"},
        {{0, -kPi, -1}, "at height -π: a quarter turn the other way"},
        {{0, 5, 0}, "on the axis: unmoved at any height"},
        {{2 * std::cos(0.5) + std::sin(0.5), 1, 2 * std::sin(0.5) - std::cos(0.5)},
         "x' = x cos a - z sin a, z' = x sin a + z cos a"},
    };
    ASSERT_EQ(after.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].why);
        EXPECT_TRUE(ztest::near(after[i], rows[i].expected, 1e-6)) << after[i];
    }
}

// The twist is in world space about the world origin: the transform's
// translation counts in the height and the distance from the axis.
TEST_F(SurfaceTwist, TheTwistIsInWorldSpace) {
    mesh("lifted", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, ZVector(0, 2, 0));
    mesh("aside", {{0, kPi, 0}, {0, 1, 0}, {0, 0, 1}}, ZVector(3, 0, 0));
    eval("select lifted.vtx[0] aside.vtx[0]; surfaceTwist;");
    // World (1, 2, 0) turns by 1 radian; the object point is that less (0, 2, 0).
    EXPECT_TRUE(ztest::near(ztest::meshOf("lifted").points[0],
                            ZPoint(std::cos(1.0), 0, std::sin(1.0)), 1e-6));
    // World (3, π, 0) turns to (0, π, 3): object (-3, π, 3).
    EXPECT_TRUE(ztest::near(ztest::meshOf("aside").points[0], ZPoint(-3, kPi, 3), 1e-6));
    EXPECT_EQ(ztest::meshOf("lifted").points[1], ZPoint(0, 1, 0)) << "unselected vertices stay";
}

TEST_F(SurfaceTwist, SelectedCVsAloneTwistAndEveryOtherCVStaysBitForBit) {
    eval("nurbsPlane -n sheet -w 4 -u 2 -v 3; setAttr sheet.translateY 2;");
    const ztest::SurfaceInfo before = ztest::surfaceOf("sheet");
    eval("select sheet.cv[1][2] sheet.cv[3][0]; surfaceTwist;");
    const ztest::SurfaceInfo after = ztest::surfaceOf("sheet");
    ASSERT_EQ(after.cvs.size(), before.cvs.size());
    for (int i = 0; i < after.numU; ++i)
        for (int j = 0; j < after.numV; ++j) {
            const size_t k =
                static_cast<size_t>(i) * static_cast<size_t>(after.numV) + static_cast<size_t>(j);
            const bool selected = (i == 1 && j == 2) || (i == 3 && j == 0);
            if (selected)
                EXPECT_FALSE(ztest::near(after.cvs[k], before.cvs[k], 1e-9)) << i << "," << j;
            else
                EXPECT_EQ(after.cvs[k], before.cvs[k]) << i << "," << j;
        }
}

TEST_F(SurfaceTwist, ItStopsAtTheFirstItemOfAnotherKind) {
    eval("nurbsPlane -n sheet; setAttr sheet.translateY 1; camera -n cam;");
    const ztest::SurfaceInfo flat = ztest::surfaceOf("sheet");
    const struct {
        const char* select;
        bool twisted;
        const char* err;
        bool ok;
    } rows[] = {
        {"select sheet cam;", true, "Selected object is not a NURBS surface or a polygon\n", false},
        {"select cam sheet;", false, "Selected object is not a NURBS surface or a polygon\n",
         false},
        {"select -cl;", false, "Nothing selected\n", false},
        {"select sheet;", true, "", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.select);
        restore("sheet", flat);
        eval(r.select);
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult res = run("surfaceTwist;");
        capture.stop();
        EXPECT_EQ(res.ok, r.ok);
        EXPECT_EQ(capture.err(), r.err);
        EXPECT_EQ(ztest::surfaceOf("sheet").cvs != flat.cvs, r.twisted);
    }
}

// A CV that cannot be moved skips the rest of its row and the later rows
// still turn; a vertex that cannot be moved stops the mesh. Either way the
// command now says it failed.
TEST_F(SurfaceTwist, AFailedMoveSkipsItsRowAndIsReported) {
    eval("nurbsPlane -n sheet -u 1 -v 1; setAttr sheet.translateY 1;");  // 4 x 4 CVs at height 1
    const ztest::SurfaceInfo before = ztest::surfaceOf("sheet");
    eval("select sheet; injectFault setPosition 6;");  // row 1, CV 1
    const zinnor::lang::ExecResult r = run("surfaceTwist;");
    EXPECT_FALSE(r.ok);
    const ztest::SurfaceInfo after = ztest::surfaceOf("sheet");
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const size_t k = static_cast<size_t>(i) * 4 + static_cast<size_t>(j);
            const bool skipped = i == 1 && j >= 1;
            EXPECT_EQ(after.cvs[k] != before.cvs[k], !skipped) << i << "," << j;
        }

    mesh("m", {{1, 1, 0}, {1, 2, 0}, {1, 3, 0}});
    eval("select m; injectFault setPosition 2;");
    EXPECT_FALSE(run("surfaceTwist;").ok);
    const std::vector<ZPoint> p = ztest::meshOf("m").points;
    EXPECT_NE(p[0], ZPoint(1, 1, 0));
    EXPECT_EQ(p[1], ZPoint(1, 2, 0)) << "the failed one";
    EXPECT_EQ(p[2], ZPoint(1, 3, 0)) << "after the failed one: the loop stopped";
}

}  // namespace
