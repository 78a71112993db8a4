// The scene the host's own node types make up: the DAG, transforms, shapes,
// cameras, shading assignments, and the commands that build them.
#include "dag/Dag.h"
#include "dag/Shapes.h"
#include "geometry/NurbsSurface.h"
#include "support/HostFixture.h"

#include <algorithm>
#include <cmath>

namespace {

class SceneTest : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
    }
    size_t nodeCount() { return host().graph.nodes().size(); }
    /// Every route of the DAG, depth first, as full path names.
    std::string tree() { return eval("ls -dag -l;").toText(); }
    /// The routes under the default cameras, for scenes built on a new one.
    std::string treeBelowCameras() {
        std::string t = tree();
        const std::string cameras =
            "|persp |persp|perspShape |top |top|topShape |front |front|frontShape |side "
            "|side|sideShape";
        EXPECT_EQ(t.rfind(cameras, 0), 0u) << t;
        return t.size() > cameras.size() ? t.substr(cameras.size() + 1) : "";
    }
    ZPoint originOf(const zinnor::dag::Path& path) {
        return ZPoint(0, 0, 0) * zinnor::dag::worldMatrix(path);
    }
};

TEST_F(SceneTest, NewScenesHaveTheDefaultCamerasAndLightList) {
    const zinnor::lang::Value v = eval("ls;");
    for (const char* n : {"persp", "perspShape", "top", "topShape", "front", "frontShape", "side",
                          "sideShape", "defaultLightList1"})
        EXPECT_NE(std::find(v.strings().begin(), v.strings().end(), n), v.strings().end()) << n;
    EXPECT_EQ(eval("getAttr topShape.orthographic;").asInt(), 1);
}

// A transform's local matrix scales, then rotates, then translates (row vectors);
// a child's world matrix applies its own local matrix first, then its parent's.
TEST_F(SceneTest, WorldMatricesComposeFromTheLeafUp) {
    eval(
        "createNode transform -n outer; createNode transform -n inner; parent inner outer;"
        "setAttr outer.translate 10 0 0; setAttr outer.rotate 0 0 90;"
        "setAttr inner.translate 1 0 0; setAttr inner.scale 2 2 2;");
    const ZMatrix w = zinnor::dag::worldMatrix(node("inner"));
    // The local origin goes to inner's (1, 0, 0), which outer turns to (0, 1, 0) and moves to (10,
    // 1, 0).
    const ZPoint p = ZPoint(0, 0, 0) * w;
    EXPECT_NEAR(p.x, 10, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    // A unit x direction is scaled by 2, then turned to +y.
    const ZVector d = ZVector(1, 0, 0) * w;
    EXPECT_NEAR(d.x, 0, 1e-12);
    EXPECT_NEAR(d.y, 2, 1e-12);
    EXPECT_EQ(eval("getAttr outer.rotateZ;").asFloat(), 90.0) << "angles show in degrees";
}

TEST_F(SceneTest, ViewPlacePointsTheCameraAtItsTarget) {
    const struct {
        double eye[3], at[3];
    } cases[] = {{{0, 0, 5}, {0, 0, 0}},
                 {{3, 4, 5}, {1, -1, 0}},
                 {{0, 10, 0}, {0, 0, 0}},
                 {{-2, 1, -7}, {0, 0, 0}}};
    for (const auto& c : cases) {
        eval("viewPlace persp -eye " + std::to_string(c.eye[0]) + " " + std::to_string(c.eye[1]) +
             " " + std::to_string(c.eye[2]) + " -lookAt " + std::to_string(c.at[0]) + " " +
             std::to_string(c.at[1]) + " " + std::to_string(c.at[2]) + ";");
        const ZMatrix w = zinnor::dag::worldMatrix(node("persp"));
        ZVector forward = ZVector(0, 0, -1) * w;  // a camera looks down its local -z
        ZVector want(c.at[0] - c.eye[0], c.at[1] - c.eye[1], c.at[2] - c.eye[2]);
        want.normalize();
        EXPECT_LT((forward - want).length(), 1e-9);
        EXPECT_NEAR(w[3][0], c.eye[0], 1e-12);
    }
}

TEST_F(SceneTest, DeletingATransformTakesItsShapeAndUndoPutsBothBack) {
    eval("polyCube -n box;");
    ASSERT_EQ(eval("listRelatives -s box;").toText(), "boxShape");
    eval("delete box;");
    EXPECT_EQ(eval("exists box;").asInt(), 0);
    EXPECT_EQ(host().graph.find("boxShape"), nullptr);
    eval("undo;");
    ASSERT_NE(host().graph.find("boxShape"), nullptr);
    EXPECT_EQ(eval("listRelatives -p boxShape;").toText(), "box");
    EXPECT_NE(zinnor::meshGeometry(node("boxShape")), nullptr);
}

TEST_F(SceneTest, PrimitivesHaveValidGeometry) {
    eval("polySphere -n s -sx 8 -sy 4; polyPlane -n p -sx 3 -sy 2; polyCube -n c -sx 2;");
    const struct {
        const char* shape;
        size_t faces;
    } expected[] = {{"sShape", 32}, {"pShape", 6}, {"cShape", 24}};
    for (const auto& e : expected) {
        const zinnor::MeshGeometry* g = zinnor::meshGeometry(node(e.shape));
        ASSERT_NE(g, nullptr) << e.shape;
        std::string why;
        EXPECT_TRUE(g->validate(why)) << e.shape << ": " << why;
        EXPECT_EQ(g->faceCounts.size(), e.faces) << e.shape;
    }
}

TEST_F(SceneTest, BadSceneCommandsChangeNothing) {
    eval("polySphere -n ball; sets -renderable true -empty -name sg;");
    const size_t before = nodeCount();
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"polySphere -r -1;", "positive size"},
        {"polySphere -sx 0;", "whole number from 1"},
        {"polyPlane -w nope;", "needs a number"},
        {"polyCube -frobnicate;", "unknown flag"},
        {"sets -e -forceElement persp ball;", "not a shading group"},
        {"sets -e -forceElement sg nobody;", "no node named 'nobody'"},
        {"sets -e -forceElement sg persp;", "has no mesh"},
        {"viewPlace nobody -lookAt 0 0 0;", "no node named 'nobody'"},
        {"viewPlace persp -eye 1 1 1 -lookAt 1 1 1;", "the same"},
        {"parent ball ballShape;", "only transforms have children"},
        {"parent ball ball;", "under itself"},
        {"render -w 0 -h 10;", "at least 1 x 1"},
        {"render -camera ball -w 4 -h 4;", "not a camera"},
    };
    for (const auto& c : cases) {
        const zinnor::lang::ExecResult r = run(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << " -> " << r.error;
        EXPECT_EQ(nodeCount(), before) << c.text;
    }
}

// An assignment used to stay off the undo queue: undo right after it undid
// the command before.
TEST_F(SceneTest, ForceElementIsUndoneAndRedoneLikeAnyCommand) {
    eval(
        "polySphere -n ball; polyCube -n box; sets -renderable true -empty -name red;"
        "sets -renderable true -empty -name blue; sets -e -forceElement red box;"
        "setAttr ball.tx 3;");
    eval("sets -e -forceElement blue ball box;");
    EXPECT_EQ(eval("sets -q blue;").toText(), "ballShape boxShape");
    EXPECT_EQ(host().undo.doneTexts().back(), "sets -e -forceElement blue ball box");
    eval("undo;");
    EXPECT_EQ(eval("getAttr ball.tx;").toText(), "3") << "the command before is left alone";
    EXPECT_EQ(eval("sets -q blue;").toText(), "");
    EXPECT_EQ(eval("sets -q red;").toText(), "boxShape") << "box goes back to its old group";
    EXPECT_EQ(host().shading.groupOf(node("ballShape")), nullptr) << "ball had none";
    eval("redo;");
    EXPECT_EQ(eval("sets -q blue;").toText(), "ballShape boxShape");
    EXPECT_EQ(eval("sets -q red;").toText(), "");
}

TEST_F(SceneTest, AssignmentsOnlyCountInTheScene) {
    load("matteSurface");
    eval(
        "polySphere -n ball; sets -renderable true -empty -name sg; sets -e -forceElement sg "
        "ball;");
    EXPECT_EQ(eval("sets -q sg;").toText(), "ballShape");
    eval("delete sg;");
    EXPECT_EQ(host().shading.groupOf(node("ballShape")), nullptr);
    eval("undo;");
    EXPECT_EQ(eval("sets -q sg;").toText(), "ballShape");
}

}  // namespace

namespace {

// Function sets and iterators built on a transform attach to its shape, so a
// transform answers for the kind of the shape directly under it, and only while
// that shape is in the scene.
TEST_F(SceneTest, ATransformAnswersForTheKindOfTheShapeUnderIt) {
    eval("polyCube -n box; createNode transform -n empty; camera -n cam;");
    const struct {
        const char* node;
        ZFn::Type kind;
        bool answers;
    } rows[] = {
        {"box", ZFn::kMesh, true},
        {"box", ZFn::kTransform, true},
        {"box", ZFn::kCamera, false},
        {"cam", ZFn::kCamera, true},
        {"cam", ZFn::kMesh, false},
        {"empty", ZFn::kMesh, false},
        {"boxShape", ZFn::kTransform, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(node(row.node)->hasFn(row.kind), row.answers) << row.node << " " << row.kind;
    eval("delete boxShape;");
    EXPECT_FALSE(node("box")->hasFn(ZFn::kMesh));
    eval("undo;");
    EXPECT_TRUE(node("box")->hasFn(ZFn::kMesh));
}

}  // namespace

namespace {

// --- instancing, parenting and grouping -------------------------------------------

// An instance of a transform is a new transform over the same shape: the shape
// has one route per parent, each with its own name and world matrix.
TEST_F(SceneTest, InstancingGivesEveryRouteItsOwnPathAndMatrix) {
    eval("polyCube -n box; setAttr box.translate 1 0 0;");
    EXPECT_EQ(eval("instance box;").toText(), "box1");
    EXPECT_EQ(eval("getAttr box1.translate;").toText(), "1 0 0") << "the placement is copied";
    eval("setAttr box1.translate 0 5 0;");
    EXPECT_EQ(treeBelowCameras(), "|box |box|boxShape |box1 |box1|boxShape");
    EXPECT_EQ(eval("listRelatives -ap boxShape;").toText(), "box box1");
    const std::vector<zinnor::dag::Path> paths = zinnor::dag::pathsTo(node("boxShape"));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(originOf(paths[0]), ZPoint(1, 0, 0));
    EXPECT_EQ(originOf(paths[1]), ZPoint(0, 5, 0));
    const std::string names = eval("ls -dag;").toText();
    EXPECT_EQ(names.substr(names.find("box")), "box boxShape box1")
        << "without -l a node is listed once";

    eval("undo;");  // the setAttr
    eval("undo;");  // the instance
    EXPECT_EQ(treeBelowCameras(), "|box |box|boxShape");
    EXPECT_EQ(host().graph.find("box1"), nullptr);
    eval("redo;");
    EXPECT_EQ(treeBelowCameras(), "|box |box|boxShape |box1 |box1|boxShape");
}

// Deleting one parent of a shared shape takes only that route; deleting the
// shape takes every route; undo puts each back in its place.
TEST_F(SceneTest, DeletingAnInstanceLeavesTheSharedShapeUnderItsOtherParent) {
    eval("polyCube -n box; instance box;");
    const std::string both = "|box |box|boxShape |box1 |box1|boxShape";
    eval("delete box;");
    EXPECT_EQ(treeBelowCameras(), "|box1 |box1|boxShape");
    EXPECT_NE(zinnor::meshGeometry(node("boxShape")), nullptr);
    eval("undo;");
    EXPECT_EQ(treeBelowCameras(), both);
    eval("delete boxShape;");
    EXPECT_EQ(treeBelowCameras(), "|box |box1");
    eval("undo;");
    EXPECT_EQ(treeBelowCameras(), both);
    eval("delete box box1;");
    EXPECT_EQ(host().graph.find("boxShape"), nullptr) << "no parent left: the shape goes too";
    eval("undo;");
    EXPECT_EQ(treeBelowCameras(), both);
}

// Nodes destroyed for good (no undo holds them) take their edges with them.
TEST_F(SceneTest, DestroyedParentsLeaveNoEdgeBehind) {
    eval("polyCube -n box; instance box; group -n g box1;");
    host().undo.suspend();
    eval("delete box;");
    host().undo.resume();
    host().undo.clear();
    EXPECT_EQ(treeBelowCameras(), "|g |g|box1 |g|box1|boxShape");
    EXPECT_EQ(zinnor::dag::pathsTo(node("boxShape")).size(), 1u);
    eval("delete g;");
    host().undo.clear();
    EXPECT_EQ(treeBelowCameras(), "");
}

// A new scene (and the host at exit) destroys nodes newest first, so a parent
// made after its child goes first; the child used to keep a pointer to it.
// Under AddressSanitizer this was a heap use after free.
TEST_F(SceneTest, AParentMadeAfterItsChildGoesFirstWithoutADanglingPointer) {
    eval("createNode transform -n t; createNode transform -n u; parent t u; file -new;");
    EXPECT_EQ(host().graph.find("t"), nullptr);
    EXPECT_EQ(host().graph.find("u"), nullptr);
    eval("createNode transform -n t; createNode transform -n u; parent t u;");
    EXPECT_EQ(treeBelowCameras(), "|u |u|t");
    host().clearScene();  // what the host does at exit
    EXPECT_TRUE(host().graph.nodes().empty());
    eval("file -new; createNode transform -n t; createNode transform -n u; parent t u;");
    EXPECT_EQ(treeBelowCameras(), "|u |u|t");
}

TEST_F(SceneTest, ParentMovesOneRouteAndUndoPutsTheChildBackInItsPlace) {
    eval(
        "createNode transform -n p; createNode transform -n q;"
        "createNode transform -n a -p p; createNode transform -n b -p p;"
        "createNode transform -n c -p p;");
    eval("parent b q;");
    EXPECT_EQ(treeBelowCameras(), "|p |p|a |p|c |q |q|b");
    eval("undo;");
    EXPECT_EQ(treeBelowCameras(), "|p |p|a |p|b |p|c |q") << "b is back between a and c";
    eval("redo; parent -w b;");
    EXPECT_EQ(treeBelowCameras(), "|p |p|a |p|c |q |b");
    // A full path picks the route of an instanced node that moves.
    eval("polyCube -n box; instance box; parent \"|box1|boxShape\" q;");
    EXPECT_EQ(eval("listRelatives -ap boxShape;").toText(), "box q");
    EXPECT_EQ(eval("listRelatives -c box1;").toText(), "");
}

TEST_F(SceneTest, RefusedDagCommandsLeaveTheSceneAsItWas) {
    eval(
        "createNode transform -n p; createNode transform -n a -p p; polyCube -n box;"
        "createNode lightList -n list; instance box;");
    const std::string before = tree();
    const size_t count = nodeCount();
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"parent p a;", "under itself or a node below it"},
        {"parent a boxShape;", "only transforms have children"},
        {"parent list p;", "'list' is not a DAG node"},
        {"parent a nope;", "no object named 'nope'"},
        {"parent box;", "usage: parent CHILD PARENT | parent -w CHILD"},
        {"parent boxShape box1;", "already a child of 'box1'"},
        {"group a p;", "under itself or a node below it"},
        {"group a nope;", "no object named 'nope'"},
        {"group a a;", "named twice"},
        {"group;", "nothing to group"},
        {"instance list;", "'list' is not a DAG node"},
        {"instance a;", "has nothing under it"},
        {"instance nope;", "no object named 'nope'"},
        {"createNode transform -p nope;", "no object named 'nope'"},
        {"createNode transform -p boxShape;", "only transforms have children"},
        {"createNode lightList -p p;", "not a DAG node type"},
        {"createNode world;", "made by the host"},
        {"listRelatives -q a;", "unknown flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const zinnor::lang::ExecResult r = run(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(nodeCount(), count);
    }
    eval("createNode locator -n loose;");
    EXPECT_NE(run("instance loose;").error.find("is under the world"), std::string::npos);
}

// The group takes the first member's place under its parent.
TEST_F(SceneTest, GroupPutsTheNodesUnderANewTransformAndUndoTakesItAway) {
    eval(
        "createNode transform -n p; createNode transform -n a -p p;"
        "createNode transform -n b -p p; createNode transform -n c -p p;");
    EXPECT_EQ(eval("group -n g a c;").toText(), "g");
    EXPECT_EQ(treeBelowCameras(), "|p |p|b |p|g |p|g|a |p|g|c");
    eval("undo;");
    EXPECT_EQ(treeBelowCameras(), "|p |p|a |p|b |p|c");
    EXPECT_EQ(host().graph.find("g"), nullptr);
    eval("redo;");
    EXPECT_EQ(treeBelowCameras(), "|p |p|b |p|g |p|g|a |p|g|c");
    // No names: the selected objects; -w puts the group under the world.
    eval("select b; group -w;");
    EXPECT_EQ(treeBelowCameras(), "|p |p|g |p|g|a |p|g|c |group1 |group1|b");
}

TEST_F(SceneTest, CreateNodePutsADagNodeUnderItsParent) {
    eval("createNode transform -n t; createNode mesh -n tShape -p t;");
    EXPECT_EQ(treeBelowCameras(), "|t |t|tShape");
    EXPECT_EQ(host().undo.doneTexts().back(), "createNode mesh -n tShape -p t");
    eval("undo;");
    EXPECT_EQ(treeBelowCameras(), "|t");
    eval("redo;");
    EXPECT_EQ(treeBelowCameras(), "|t |t|tShape");
}

// p' = ((p - sp) S + sp - rp) R + rp + t.
TEST_F(SceneTest, PivotsMoveWhereATransformTurnsAndScales) {
    eval("createNode transform -n t;");
    const struct {
        const char* setup;
        ZPoint p, expected;
    } cases[] = {
        // A quarter turn about z through (1, 0, 0): the origin goes to (1, -1, 0).
        {"setAttr t.rotate 0 0 90; setAttr t.rotatePivot 1 0 0;", ZPoint(0, 0, 0),
         ZPoint(1, -1, 0)},
        // The pivot itself stays; the translation adds.
        {"setAttr t.translate 0 0 3;", ZPoint(1, 0, 0), ZPoint(1, 0, 3)},
        // Scaling by 2 about (1, 1, 1), no turn: the origin goes to (-1, -1, -1).
        {"setAttr t.rotate 0 0 0; setAttr t.rotatePivot 0 0 0; setAttr t.translate 0 0 0;"
         "setAttr t.scale 2 2 2; setAttr t.scalePivot 1 1 1;",
         ZPoint(0, 0, 0), ZPoint(-1, -1, -1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        eval(c.setup);
        const ZPoint q = c.p * zinnor::dag::localMatrix(node("t"));
        EXPECT_NEAR(q.x, c.expected.x, 1e-12);
        EXPECT_NEAR(q.y, c.expected.y, 1e-12);
        EXPECT_NEAR(q.z, c.expected.z, 1e-12);
    }
    // The matrix output follows the pivots.
    eval("setAttr t.scalePivot 0 0 0;");
    EXPECT_EQ(eval("getAttr t.matrix;").toText(), "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1");
}

// --- NURBS planes ---------------------------------------------------------------------

// A clamped plane of `spans` spans per direction, its CVs where the surface is
// a linear map of its parameters: it lies in the xz plane facing +y.
TEST_F(SceneTest, NurbsPlanesAreFlatLinearSurfacesOfTheirDegreeAndSpans) {
    const struct {
        const char* flags;
        int degree, spansU, spansV;
        double width, length;
    } cases[] = {
        {"", 3, 1, 1, 1, 1},
        {"-d 1 -u 2 -v 3 -w 4", 1, 2, 3, 4, 4},
        {"-d 2 -u 4 -v 1 -w 2 -lr 0.5", 2, 4, 1, 2, 1},
        {"-d 3 -u 2 -v 3", 3, 2, 3, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        eval("file -new;");
        EXPECT_EQ(eval(std::string("nurbsPlane -n sheet ") + c.flags + ";").toText(),
                  "sheet sheetShape");
        const zinnor::NurbsSurface* s = zinnor::nurbsSurfaceGeometry(node("sheetShape"));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->degreeU(), c.degree);
        EXPECT_EQ(s->numCVsU(), c.spansU + c.degree);
        EXPECT_EQ(s->numCVsV(), c.spansV + c.degree);
        EXPECT_EQ(s->knotsU().size(), static_cast<size_t>(c.spansU + 2 * c.degree - 1));
        EXPECT_EQ(s->numSpansU(), c.spansU);
        EXPECT_EQ(s->numSpansV(), c.spansV);
        const double u0 = s->rangeStartU(), u1 = s->rangeEndU();
        const double v0 = s->rangeStartV(), v1 = s->rangeEndV();
        for (double fu : {0.0, 0.25, 0.5, 1.0})
            for (double fv : {0.0, 0.3, 1.0}) {
                const ZPoint p = s->point(u0 + fu * (u1 - u0), v0 + fv * (v1 - v0));
                EXPECT_NEAR(p.x, c.width * (fu - 0.5), 1e-12);
                EXPECT_NEAR(p.y, 0.0, 1e-12);
                EXPECT_NEAR(p.z, c.length * (0.5 - fv), 1e-12);
            }
        const ZVector n = s->normal(u0 + 0.5 * (u1 - u0), v0 + 0.5 * (v1 - v0));
        EXPECT_NEAR(n.y, 1.0, 1e-12) << "faces +y";
    }
    eval("undo;");
    EXPECT_EQ(host().graph.find("sheetShape"), nullptr);
}

TEST_F(SceneTest, BadNurbsPlaneFlagsMakeNothing) {
    const size_t before = nodeCount();
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"nurbsPlane -d 0;", "'-d' needs a whole number from 1 to 7"},
        {"nurbsPlane -d 8;", "'-d' needs a whole number from 1 to 7"},
        {"nurbsPlane -d 2.5;", "'-d' needs a whole number"},
        {"nurbsPlane -u 0;", "'-u' needs a whole number from 1 to 256"},
        {"nurbsPlane -v 100000;", "'-v' needs a whole number from 1 to 256"},
        {"nurbsPlane -w -1;", "'-w' needs a positive width"},
        {"nurbsPlane -w 1e308 -lr 1e10;", "'-lr' needs a positive length ratio"},
        {"nurbsPlane -n 3x;", "not a valid node name"},
        {"nurbsPlane -x;", "unknown flag"},
        {"nurbsPlane sheet;", "usage: nurbsPlane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const zinnor::lang::ExecResult r = run(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_EQ(nodeCount(), before);
    }
}

}  // namespace
