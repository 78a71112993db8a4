// The scene the host's own node types make up: the DAG, transforms, shapes,
// cameras, shading assignments, and the commands that build them.
#include "dag/Dag.h"
#include "dag/Shapes.h"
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
    ASSERT_EQ(eval("listRelatives -s box;").asString(), "boxShape");
    eval("delete box;");
    EXPECT_EQ(eval("exists box;").asInt(), 0);
    EXPECT_EQ(host().graph.find("boxShape"), nullptr);
    eval("undo;");
    ASSERT_NE(host().graph.find("boxShape"), nullptr);
    EXPECT_EQ(eval("listRelatives -p boxShape;").asString(), "box");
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

TEST_F(SceneTest, AssignmentsOnlyCountInTheScene) {
    load("matteSurface");
    eval(
        "polySphere -n ball; sets -renderable true -empty -name sg; sets -e -forceElement sg "
        "ball;");
    EXPECT_EQ(eval("sets -q sg;").asString(), "ballShape");
    eval("delete sg;");
    EXPECT_EQ(host().shading.groupOf(node("ballShape")), nullptr);
    eval("undo;");
    EXPECT_EQ(eval("sets -q sg;").asString(), "ballShape");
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
