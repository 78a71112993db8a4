// Lattices: their geometry, the trivariate deformation, the lattice shape and
// deformer, the lattice command with undo, ZFnLattice and OBJ export.
#include "support/Files.h"
#include "support/HostFixture.h"

#include "deform/Lattices.h"
#include "geometry/Lattice.h"

#include <OpenZinnor/ZFnLattice.h>
#include <OpenZinnor/ZFnLatticeData.h>
#include <OpenZinnor/ZFnLatticeDeformer.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <Foundation/ZPointArray.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using zinnor::LatticeDeformation;
using zinnor::LatticeGeometry;

// The translation sits in the fourth row, so points multiply from the left as row vectors: scale
// first, then translate. With t (2, 1, 1) and s (2, 2, 2) the lattice corner (0.5, 0.5, 0.5) lands
// on (3, 2, 2). Entries not set here keep what a new ZMatrix holds.
ZMatrix translateScale(ZVector t, ZVector s) {
    ZMatrix m;
    m.matrix[0][0] = s.x, m.matrix[1][1] = s.y, m.matrix[2][2] = s.z;
    m.matrix[3][0] = t.x, m.matrix[3][1] = t.y, m.matrix[3][2] = t.z;
    return m;
}

/// A command's result as `print` shows it.
std::string text(const zinnor::lang::Value& v) {
    // Elements are joined by single spaces with none at either end, so a value without elements
    // gives an empty string.
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? " " : "") + v.element(i).asString();
    return out;
}

// The tolerance is absolute and applies to each axis separately. A miss is reported without ending
// the test, so one run shows every axis that is off.
void expectNear(const ZPoint& a, const ZPoint& b, double tolerance = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Two limits apply together. 200 x 200 x 51 is 2,040,000 points and fails on the total alone,
// since each axis is well under 1000, while 200 x 200 x 50 is exactly 2,000,000 and still passes.
TEST(LatticeGeometry, DivisionsCountPointsAndAreBounded) {
    const struct {
        const char* why;
        unsigned s, t, u;
        bool ok;
    } rows[] = {
        {"the smallest", 2, 2, 2, true},
        {"the command's 2 x 5 x 2", 2, 5, 2, true},
        {"no points along an axis", 0, 5, 2, false},
        {"one point along an axis is no cell", 2, 1, 2, false},
        {"more than 1000 along an axis", 1001, 2, 2, false},
        {"more than two million in all", 200, 200, 51, false},
        {"exactly two million", 200, 200, 50, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // A fresh lattice for each row starts at 2 x 2 x 2, which is why a refused division must
        // still show 8 points.
        LatticeGeometry g;
        const ZStatus s = g.setDivisions(r.s, r.t, r.u);
        EXPECT_EQ(static_cast<bool>(s), r.ok) << s.errorString();
        if (!r.ok) {
            EXPECT_EQ(g.size(), 8u) << "a refusal changes nothing";
        }
    }
}

TEST(LatticeGeometry, ANewLatticeIsTheRegularGridWithUInnermost) {
    LatticeGeometry g;
    ASSERT_TRUE(g.setDivisions(3, 2, 2));
    // With u innermost the index is (s * 2 + t) * 2 + u, so (1, 0, 1) gives (1 * 2 + 0) * 2 + 1 =
    // 5. The grid spans -0.5 to 0.5 on each axis, so the middle of three s divisions lies at 0.
    EXPECT_EQ(g.index(1, 0, 1), 5u);
    expectNear(g.points()[5], ZPoint(0, -0.5, 0.5));
    expectNear(g.point(2, 1, 0), ZPoint(0.5, 0.5, -0.5));
    expectNear(g.point(0, 0, 0), ZPoint(-0.5, -0.5, -0.5));
}

TEST(LatticeDeformation, PointsInsideFollowTheLatticeByTrilinearBlending) {
    // Base: the box from (1, 0, 0) to (3, 2, 2) (the unit cube scaled by 2
    // about its centre (2, 1, 1)).
    const ZMatrix base = translateScale({2, 1, 1}, {2, 2, 2});
    LatticeGeometry g;  // 2 x 2 x 2: one cell
    LatticeDeformation d;
    // The matrix arguments are the lattice's own placement and then the base's; with the same
    // matrix for both, only moved points can deform anything.
    ASSERT_TRUE(d.prepare(g, base, base, 1.0));
    const ZPoint inside(1.5, 0.25, 1.75);
    expectNear(d.apply(inside), inside);  // at rest nothing moves

    // One corner, (s, t, u) = (1, 1, 1) at world (3, 2, 2), moved by (0, 0.8, 0).
    g.point(1, 1, 1) = ZPoint(0.5, 0.5 + 0.4, 0.5);  // 0.4 in the lattice's space, 0.8 in world
    // Preparing again after the edit keeps the checks below independent of whether the deformation
    // copied the points the first time.
    ASSERT_TRUE(d.prepare(g, base, base, 1.0));
    // A point's displacement is the corner's 0.8 times its trilinear weight. At the centre that is
    // 0.5 * 0.5 * 0.5 = 1/8, or 0.1; at (3, 2, 1.5) s and t are 1 and u is 1.5 / 2 = 3/4, or 0.6.
    // The base's faces count as inside, so the result jumps from 0.8 to nothing just past the
    // corner.
    const struct {
        const char* why;
        ZPoint at, moved;
    } rows[] = {
        {"the corner itself moves all the way", {3, 2, 2}, {3, 2.8, 2}},
        {"the centre moves by an eighth", {2, 1, 1}, {2, 1.1, 1}},
        {"a face's centre far from the corner stays", {1, 1, 1}, {1, 1, 1}},
        {"on an edge to the corner, weight 3/4", {3, 2, 1.5}, {3, 2.6, 1.5}},
        {"outside the base nothing moves", {0, 0, 0}, {0, 0, 0}},
        {"just beyond the face, still nothing", {3.001, 2, 2}, {3.001, 2, 2}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        expectNear(d.apply(r.at), r.moved);
    }
    // The envelope scales every displacement.
    ASSERT_TRUE(d.prepare(g, base, base, 0.5));
    // Half of the corner's 0.8 is 0.4, so y goes from 2 to 2.4.
    expectNear(d.apply({3, 2, 2}), {3, 2.4, 2});
}

TEST(LatticeDeformation, MovingTheWholeLatticeMovesWhatIsInsideRigidly) {
    LatticeGeometry g;
    // Unequal divisions would show up a mix-up between axes, and blending a regular grid must give
    // back the plain position whatever cell a point falls in.
    ASSERT_TRUE(g.setDivisions(3, 4, 5));
    const ZMatrix base = translateScale({0, 0, 0}, {4, 4, 4});
    const ZMatrix moved = translateScale({0.5, -1, 2}, {4, 4, 4});
    LatticeDeformation d;
    ASSERT_TRUE(d.prepare(g, moved, base, 1.0));
    // The base box runs from -2 to 2, so (-2, 2, 2) is one of its corners and has to move like the
    // interior points.
    for (const ZPoint& p : {ZPoint(0.3, 1.1, -1.9), ZPoint(-2, 2, 2), ZPoint(1.7, -0.2, 0)})
        expectNear(d.apply(p), ZPoint(p.x + 0.5, p.y - 1, p.z + 2));
}

TEST(LatticeDeformation, ABaseThatCannotBeInvertedOrAnEndlessPointIsRefused) {
    LatticeGeometry g;
    LatticeDeformation d;
    // A y scale of 0 flattens the base, so world points have no single position inside it.
    EXPECT_FALSE(d.prepare(g, ZMatrix(), translateScale({0, 0, 0}, {1, 0, 1}), 1.0));
    // Both matrices are now plain defaults, which leaves the infinite point as the only reason to
    // refuse.
    g.point(0, 0, 0) = ZPoint(INFINITY, 0, 0);
    EXPECT_FALSE(d.prepare(g, ZMatrix(), ZMatrix(), 1.0));
}

// --- the scene ------------------------------------------------------------------

class Lattices : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // Starting from a new scene lets the tests rely on generated names such as lattice1.
        eval("file -new;");
    }
    std::string info(const std::string& what) {
        return eval("geometryInfo " + what + ";").asString();
    }
    // Counts every node in the graph, so leftovers of a refused or undone command show up even
    // when nothing else refers to them.
    size_t nodeCount() { return host().graph.nodes().size(); }
};

TEST_F(Lattices, TheLatticeCommandFitsADeformerAroundTheObjectsAndSelectsTheLattice) {
    // A ball of radius 2 moved to x = 1 fills a box of size 4 around (1, 0, 0), which is what the
    // base's translate and scale must come out as.
    eval("polySphere -n ball -r 2; setAttr ball.translate 1 0 0;");
    EXPECT_EQ(text(eval("lattice -d 3 3 3 ball;")), "latticeDeformer1 lattice1 latticeBase1");
    EXPECT_EQ(eval("ls -sl;").asString(), "lattice1");
    EXPECT_EQ(get("latticeBase1.translate"), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(get("latticeBase1.scale"), (std::vector<double>{4, 4, 4}));
    EXPECT_EQ(get("lattice1.translate"), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(eval("getAttr latticeShape1.sDivisions;").asInt(), 3);
    // The lattice at rest leaves the ball as it was.
    const std::string still = "mesh: 441 vertices, 400 faces, from -2 -2 -2 to 2 2 2";
    // The bounds are in the ball's own space: they stay centred on 0 although the ball is
    // translated by 1.
    EXPECT_EQ(info("ball"), still);
    // The top middle point, moved up by a quarter of the lattice's height,
    // lifts the top of the ball.
    EXPECT_EQ(text(eval("getAttr lattice1.pt[1][2][1];")), "0 0.5 0");
    // The point rises by 0.25 in lattice space, and the lattice's scale of 4 makes that 1 unit, so
    // the top goes from 2 to 3.
    eval("setAttr lattice1.pt[1][2][1] 0 0.75 0;");
    EXPECT_EQ(info("ball"), "mesh: 441 vertices, 400 faces, from -2 -2 -2 to 2 3 2");
    // Moving the lattice's transform moves what it deforms.
    eval("setAttr lattice1.pt[1][2][1] 0 0.5 0; setAttr lattice1.translateZ 0.5;");
    EXPECT_EQ(info("ball"), "mesh: 441 vertices, 400 faces, from -2 -2 -1.5 to 2 2 2.5");
}

TEST_F(Lattices, UndoGivesTheShapesBackWhatFedThemAndRedoPutsTheDeformerBack) {
    // One shape holds its own mesh, the other is fed by a connection.
    eval(
        "polyCube -n own; polySphere -n src; createNode transform -n fed;"
        "createNode mesh -n fedShape -p fed; connectAttr srcShape.outMesh fedShape.inMesh;"
        "setAttr src.visibility 0;");
    const size_t before = nodeCount();
    const std::string ownStill = info("own");
    // The two commands make two undo steps, which the paired undo and redo calls below rely on.
    eval("lattice own fed; setAttr lattice1.pt[1][1][1] 1 1 1;");
    const std::string ownMoved = info("own"), fedMoved = info("fed");
    EXPECT_NE(ownMoved, info("src"));
    eval("undo; undo;");
    EXPECT_EQ(nodeCount(), before);
    EXPECT_EQ(info("own"), ownStill);
    EXPECT_EQ(info("fed"), info("src"));
    // Matching bounds could also come from a copied mesh, so the connection from srcShape itself
    // is checked.
    EXPECT_EQ(plug("fedShape.inMesh").node->incoming.front()->src, node("srcShape"));
    eval("redo; redo;");
    EXPECT_EQ(info("own"), ownMoved);
    EXPECT_EQ(info("fed"), fedMoved);
}

TEST_F(Lattices, WhatTheCommandRefusesLeavesTheSceneAsItWas) {
    eval("polySphere -n ball; camera -n cam; lattice -n first ball;");
    const size_t before = nodeCount();
    const struct {
        const char* why;
        const char* text;
        const char* message;
    } rows[] = {
        {"no points along an axis", "lattice -d 0 5 2 ball;", "at least 2 points"},
        {"a name taken for a division", "lattice -d 2 2 ball;", "needs three whole numbers"},
        {"a division that is not whole", "lattice -d 2 2.5 2 ball;", "whole numbers"},
        {"a camera", "lattice cam;", "not a mesh, curve or surface"},
        {"a lattice", "lattice firstLattice;", "not a mesh, curve or surface"},
        {"a name that matches nothing", "lattice ghost;", "no node named 'ghost'"},
        {"the same shape twice", "lattice ball ballShape;", "named twice"},
        {"nothing named and nothing selected", "select -cl; lattice;", "nothing to deform"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // A command may fail after part of its work, so each row checks the node count as well as
        // the error text.
        const zinnor::lang::ExecResult res = run(r.text);
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error.find(r.message), std::string::npos) << res.error;
        EXPECT_EQ(nodeCount(), before);
        // Restores a selection after each row, so that only the last row's own `select -cl` leaves
        // the command with nothing to work on.
        eval("select ball;");
    }
    // A point outside the lattice is named as such.
    const zinnor::lang::ExecResult res = run("getAttr firstLattice.pt[2][0][0];");
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("has no point [2][0][0] (it has 2 x 2 x 2)"), std::string::npos)
        << res.error;
}

TEST_F(Lattices, ADeformerMovesTheCVsOfCurvesAndSurfaces) {
    eval("curve -d 1 -p 0 0 0 -p 1 0 1 -p 2 0 0; nurbsPlane -n patch; lattice curve1 patch;");
    // Curve CVs come first and surface CVs after them in both calls, so equal indices before and
    // after mean the same CV.
    auto cvs = [this]() {
        ZPointArray curve, surface;
        ZFnNurbsCurve(handleOf(node("curve1"))).getCVs(curve);
        ZFnNurbsSurface(handleOf(node("patch"))).getCVs(surface);
        std::vector<ZPoint> all(curve.begin(), curve.end());
        all.insert(all.end(), surface.begin(), surface.end());
        return all;
    };
    const std::vector<ZPoint> before = cvs();
    // Three CVs from the curve's three points and 16 from the patch; this also guards against
    // comparing empty lists.
    ASSERT_EQ(before.size(), 3u + 16u);
    eval("setAttr lattice1.translateY 5;");
    const std::vector<ZPoint> after = cvs();
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(after[i], ZPoint(before[i].x, before[i].y + 5, before[i].z), 1e-9);
    }
}

TEST_F(Lattices, ZFnLatticeReadsAndEditsDataAndShapes) {
    // On data: points are the value's own.
    ZFnLatticeData dataFn;
    ZObject data = dataFn.create();
    ZFnLattice onData(dataFn.lattice());
    unsigned s = 0, t = 0, u = 0;
    ASSERT_TRUE(onData.getDivisions(s, t, u));
    // No axis can have fewer than 2 points, so a sum of 6 can only be 2 x 2 x 2.
    EXPECT_EQ(s + t + u, 6u);
    // The point comes back as a reference into the data, so a second function set on the same data
    // must see the 7.
    onData.point(1, 1, 1).y = 7;
    EXPECT_EQ(ZFnLattice(data).point(1, 1, 1).y, 7);
    ZStatus status;
    onData.point(2, 0, 0, &status);
    EXPECT_EQ(status.statusCode(), ZS::kInvalidParameter);
    EXPECT_EQ(status.errorString(), "no point (2, 0, 0) in a lattice of 2 x 2 x 2");
    EXPECT_FALSE(onData.setDivisions(3, 0, 3));
    ASSERT_TRUE(onData.getDivisions(s, t, u));
    EXPECT_EQ(s + t + u, 6u) << "a refused division changes nothing";

    // On a shape (by its transform): changes are stored at once.
    eval("createNode transform -n box; createNode lattice -n boxShape -p box;");
    // Given a transform, the function set attaches to the lattice shape beneath it, as the name
    // shows.
    ZFnLattice onShape(handleOf(node("box")), &status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_EQ(onShape.name(), "boxShape");
    ASSERT_TRUE(onShape.setDivisions(2, 3, 2));
    EXPECT_EQ(text(eval("getAttr boxShape.pt[0][1][0];")), "-0.5 0 -0.5");
    ASSERT_TRUE(onShape.setPoint(0, 1, 0, ZPoint(1, 2, 3)));
    EXPECT_EQ(text(eval("getAttr box.pt[0][1][0];")), "1 2 3");
    EXPECT_EQ(onShape.point(0, 1, 0).z, 3);
    // Reset restores the regular grid but keeps the 2 x 3 x 2 divisions: y is 0 at t = 1 only
    // while t has three points.
    ASSERT_TRUE(onShape.reset());
    EXPECT_EQ(text(eval("getAttr box.pt[0][1][0];")), "-0.5 0 -0.5");
    // The constructor reports the failure through the status, and the unattached function set then
    // refuses edits.
    EXPECT_FALSE(ZFnLattice(handleOf(node("persp")), &status).setDivisions(2, 2, 2));
    EXPECT_EQ(status.errorString(), "not a lattice");
}

TEST_F(Lattices, ZFnLatticeDeformerMakesAndFitsADeformer) {
    eval("polyCube -n box -w 2 -h 4 -d 6; setAttr box.translate 0 1 0;");
    ZFnLatticeDeformer fn;
    ZStatus status;
    ZObject deformer = fn.create(2, 5, 2, &status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_EQ(fn.name(), "latticeDeformer1");
    ASSERT_TRUE(fn.addGeometry(handleOf(node("box"))));
    // The box was added by its transform; naming its shape reaches the same geometry and counts as
    // a duplicate.
    EXPECT_EQ(fn.addGeometry(handleOf(node("boxShape"))).errorString(),
              "'latticeDeformer1' already deforms 'boxShape'");
    EXPECT_FALSE(fn.addGeometry(fn.deformLattice()));
    ZObjectArray shapes;
    ASSERT_TRUE(fn.getAffectedGeometry(shapes));
    ASSERT_EQ(shapes.length(), 1u);
    // The cube measures 2 x 4 x 6 and sits at y = 1, so fitting gives the base exactly that scale
    // and translation.
    ASSERT_TRUE(fn.resetLattice(true));
    EXPECT_EQ(get("latticeBase1.scale"), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(get("latticeBase1.translate"), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(ZFnLattice(fn.deformLattice()).name(), "latticeShape1");
    EXPECT_EQ(ZFnLattice(fn.baseLattice()).name(), "latticeBaseShape1");
    // Without a status argument, the null object is the only sign that one point along t was
    // refused.
    EXPECT_TRUE(ZFnLatticeDeformer().create(2, 1, 2).isNull());
    (void)deformer;
}

TEST_F(Lattices, ExportObjWritesALatticesPointsInWorldSpaceAndItsGridLines) {
    ztest::TempDir dir;
    eval(
        "createNode transform -n cage; createNode lattice -n cageShape -p cage;"
        "setAttr cage.translate 1 0 0; setAttr cage.pt[1][1][1] 0.5 0.5 2;");
    eval("exportObj \"" + (dir / "cage.obj") + "\" cage;");
    // Vertices follow the lattice's index order, numbered from 1 as OBJ requires. Neighbours along
    // u differ by 1, along t by 2 and along s by 4, giving three groups of four lines. The moved
    // point (1, 1, 1) has index 7, so it is vertex 8, with x = 0.5 + 1 = 1.5 in world space.
    EXPECT_EQ(ztest::readBytes(dir / "cage.obj"),
              "o cageShape\n"
              "v 0.5 -0.5 -0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 -0.5\nv 0.5 0.5 0.5\n"
              "v 1.5 -0.5 -0.5\nv 1.5 -0.5 0.5\nv 1.5 0.5 -0.5\nv 1.5 0.5 2\n"
              "l 1 2\nl 3 4\nl 5 6\nl 7 8\n"
              "l 1 3\nl 2 4\nl 5 7\nl 6 8\n"
              "l 1 5\nl 2 6\nl 3 7\nl 4 8\n");
}

}  // namespace
