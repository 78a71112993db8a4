// IK in the host: joints and handles, the chain a handle drives, when the
// driver solves (only what moved; on currentTime, play, render and ikSolve),
// undo of what solves turned, and the solver instances' lifetime.
#include "support/HostFixture.h"

#include "dag/Dag.h"
#include "ik/Ik.h"

#include <OpenZinnor/ZFnIkEffector.h>
#include <OpenZinnor/ZFnIkHandle.h>
#include <OpenZinnor/ZFnIkJoint.h>
#include <OpenZinnor/ZIkHandleGroup.h>

#include <cmath>
#include <string>

namespace {

// Solved angles are read in radians, so a quarter turn is expected as kPi / 2.
constexpr double kPi = 3.14159265358979323846;

// Most tests build the same two-joint arm, move its handle and read the start joint's rotateZ. The
// solver plug-in is loaded for each test because ikHandle refuses to make a handle while no solver
// is registered.
class Ik : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("singleBoneSolver");
        eval("file -new;");
    }
    /// An arm of two units along x from the origin, and its handle.
    void arm() { eval("select -cl; joint -n s; joint -n e -p 2 0 0; ikHandle -sj s -ee e -n h;"); }
    // NAN is unequal to every number, so if it comes back no angle check can pass by mistake, as
    // it could with a default of 0.
    double angle(const char* joint) {
        return zinnor::dag::numberValue(node(joint), "rotateZ", NAN);
    }
    size_t nodeCount() { return host().graph.nodes().size(); }
    // Runs the driver directly, naming no handles, and returns the names it solved. The call
    // changes the scene and brings handles up to date, so a second call with nothing moved in
    // between returns an empty list.
    std::vector<std::string> solvedNow() {
        zinnor::ik::SolveReport r;
        zinnor::ik::solveHandles(host().registry, host().graph, {}, false, r);
        return r.solved;
    }
};

TEST_F(Ik, JointsChainUnderTheSelectedJointAtWorldPositions) {
    eval("select -cl; joint -n a -p 1 0 0; joint -n b -p 1 2 0; setAttr a.rotateZ 90;");
    EXPECT_EQ(eval("ls -sl;").asString(), "b");
    EXPECT_EQ(zinnor::dag::parentOf(node("b")), node("a"));
    // Position b was given in the world as (1, 2, 0); relative to a at (1, 0, 0) that is (0, 2,
    // 0). Turning a afterwards leaves this local value as it is.
    EXPECT_EQ(get("b.translate"), (std::vector<double>{0, 2, 0}));
    // Under a turned joint the world position is kept: the translation is local.
    eval("select a; joint -n c -p 1 3 0;");
    EXPECT_EQ(zinnor::dag::parentOf(node("c")), node("a"));
    // pivotOf gives the world position, which must be the (1, 3, 0) asked for although a's
    // rotation makes the local translation different.
    const ZPoint c = zinnor::ik::pivotOf(node("c"));
    EXPECT_NEAR(c.x, 1, 1e-12);
    EXPECT_NEAR(c.y, 3, 1e-12);
    // A selection that is not a joint puts the joint under the world.
    eval("polyCube -n box; select box; joint -n d;");
    EXPECT_EQ(zinnor::dag::parentOf(node("d")), nullptr);
    // Joints are transforms with a kind of their own.
    EXPECT_TRUE(node("a")->hasFn(ZFn::kTransform));
    EXPECT_EQ(handleOf(node("a")).apiType(), ZFn::kJoint);
    eval("undo;");
    EXPECT_FALSE(eval("exists d;").asInt());
}

TEST_F(Ik, AHandleNeedsAChainAndASolver) {
    // Clearing the selection before a joint starts a new chain, so other is unrelated to s. The
    // joints here and same are made without positions and coincide, which gives the bone of no
    // length.
    eval(
        "select -cl; joint -n s; joint -n e -p 2 0 0; select -cl; joint -n other -p 5 0 0;"
        "select -cl; joint -n here; joint -n same;");
    eval("createNode transform -n t;");
    const size_t before = nodeCount();
    const struct {
        const char* why;
        const char* text;
        const char* message;
    } rows[] = {
        {"no start joint given", "ikHandle -ee e;", "usage: ikHandle"},
        {"a start that is not there", "ikHandle -sj ghost -ee e;", "no node named 'ghost'"},
        {"a transform is not a joint", "ikHandle -sj t -ee e;", "'t' is not a joint"},
        {"the end above the start", "ikHandle -sj e -ee s;", "is not below the start joint"},
        {"a joint is no chain of itself", "ikHandle -sj s -ee s;", "there is no chain"},
        {"joints of different chains", "ikHandle -sj s -ee other;", "there is no chain"},
        {"a bone of no length", "ikHandle -sj here -ee same;", "has no length"},
        {"a solver that is not registered", "ikHandle -sj s -ee e -sol nothing;",
         "no IK solver named 'nothing' is registered"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const zinnor::lang::ExecResult res = run(r.text);
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error.find(r.message), std::string::npos) << res.error;
        // A refused command must leave neither a handle nor an effector behind, so the node count
        // stays what it was before the table.
        EXPECT_EQ(nodeCount(), before);
    }
    // With the only solver gone the message differs from the one for an unknown solver name in the
    // table.
    eval("unloadPlugin singleBoneSolver;");
    const zinnor::lang::ExecResult none = run("ikHandle -sj s -ee e;");
    EXPECT_NE(none.error.find("no IK solver is registered"), std::string::npos) << none.error;
}

TEST_F(Ik, AHandleStartsAtTheEndJointWithAnEffectorUnderIt) {
    eval("select -cl; joint -n s -p 1 1 0; joint -n m -p 2 1 0; joint -n e -p 3 2 0;");
    EXPECT_EQ(eval("ikHandle -sj s -ee e -n h;").asString(), "h");
    // The handle sits at the end joint's world position. The local translation of e under m would
    // be (1, 1, 0).
    EXPECT_EQ(get("h.translate"), (std::vector<double>{3, 2, 0}));
    EXPECT_EQ(zinnor::dag::parentOf(node("effector1")), node("e"));
    zinnor::ik::Chain chain;
    ASSERT_TRUE(zinnor::ik::chainOf(node("h"), chain));
    // The chain lists its joints from the start to the end, both included.
    EXPECT_EQ(chain.joints, (std::vector<zinnor::NodeImpl*>{node("s"), node("m"), node("e")}));
    EXPECT_EQ(chain.solver, "singleBoneSolver");
    // Through the SDK.
    ZFnIkHandle fn(handleOf(node("h")));
    ZDagPath start, effector;
    ASSERT_TRUE(fn.getStartJoint(start));
    ASSERT_TRUE(fn.getEffector(effector));
    EXPECT_EQ(start.fullPathName(), "|s");
    EXPECT_EQ(effector.fullPathName(), "|s|m|e|effector1");
    EXPECT_EQ(fn.solverName(), "singleBoneSolver");
    ZStatus status;
    const ZFnIkEffector onEffector(effector, &status);
    EXPECT_TRUE(status);
    // The status is reused: attaching the handle function set to a joint's path must overwrite the
    // earlier success with an error.
    const ZFnIkHandle onJoint(start, &status);
    EXPECT_EQ(status.errorString(), "not an IK handle");
    ZIkHandleGroup group;
    EXPECT_FALSE(group.add(handleOf(node("s"))));
    EXPECT_TRUE(group.add(handleOf(node("h"))));
    EXPECT_EQ(group.handleCount(), 1u);
}

TEST_F(Ik, OnlyHandlesWhoseGoalOrChainMovedAreSolved) {
    arm();
    EXPECT_EQ(solvedNow(), (std::vector<std::string>{"h"})) << "never solved yet";
    EXPECT_TRUE(solvedNow().empty());
    set("h.translate", {0, 3, 0});
    EXPECT_EQ(solvedNow(), (std::vector<std::string>{"h"}));
    EXPECT_TRUE(solvedNow().empty());
    // The goal is still at (0, 3, 0), straight above the start joint. It lies beyond the arm's two
    // units, so only its direction counts, and the solve returns s to a quarter turn.
    eval("setAttr s.rotateZ 10;");  // the chain moved: solved back onto the goal
    EXPECT_EQ(solvedNow(), (std::vector<std::string>{"h"}));
    EXPECT_NEAR(angle("s"), kPi / 2, 1e-12);
}

TEST_F(Ik, TheSceneIsSolvedWhenTheTimeChangesAndBeforeARender) {
    arm();
    set("h.translate", {0, 2, 0});
    eval("currentTime 3;");
    // The arm lies along x and the goal is now on the y axis, hence a quarter turn. The goal at
    // (-2, 0, 0) below needs a half turn, so the render's solve shows as a change.
    EXPECT_NEAR(angle("s"), kPi / 2, 1e-12);
    set("h.translate", {-2, 0, 0});
    eval("render -w 4 -h 4 -quiet -o \"" + std::string(::testing::TempDir()) + "ik.png\";");
    EXPECT_NEAR(angle("s"), kPi, 1e-12);
}

TEST_F(Ik, OneUndoTakesBackWhatASolvingCommandTurned) {
    arm();
    set("h.translate", {0, 2, 0});
    eval("ikSolve h;");
    EXPECT_NEAR(angle("s"), kPi / 2, 1e-12);
    eval("undo;");
    EXPECT_EQ(angle("s"), 0);
    eval("redo;");
    EXPECT_NEAR(angle("s"), kPi / 2, 1e-12);
    // Every frame of a play solves; one undo takes all of it back.
    load("orbitNode");
    eval(
        "createNode circle -n orbit; connectAttr time1.outTime orbit.input;"
        "connectAttr orbit.cosineOutput h.translateX; connectAttr orbit.sineOutput h.translateY;");
    // Connecting the orbit gives the handle a new goal. Solving at time 0 first gives a baseline
    // that differs from the state after play only by what play turned.
    eval("currentTime 0;");
    const double atZero = angle("s");
    eval("play -s 1 -e 12 -c \"\";");
    EXPECT_NEAR(angle("s"), kPi / 2, 1e-6);
    eval("undo;");
    EXPECT_EQ(angle("s"), atZero);
}

TEST_F(Ik, WhatCannotBeSolvedIsSaidOnceAndTheSceneStaysAsItWas) {
    arm();
    set("h.translate", {0, 0, 0});
    // Each time change meets the same unsolvable goal, yet only one warning may result: with the
    // goal on the start joint there is no direction to turn towards.
    for (int frame = 1; frame <= 3; ++frame) eval("currentTime " + std::to_string(frame) + ";");
    ASSERT_EQ(diag().warnings().size(), 1u);
    EXPECT_EQ(diag().warnings()[0],
              "IK handle 'h': the goal is at the start joint 's'; the chain is left as it is");
    EXPECT_EQ(angle("s"), 0);
    // A joint moved onto the start: the chain has no length.
    diag().clear();
    set("h.translate", {1, 1, 0});
    // The goal has been moved off the start joint, so the coinciding joints are the one remaining
    // obstacle. It is a new reason and is warned about anew, again once for two time changes.
    eval("setAttr e.translate 0 0 0; currentTime 4; currentTime 5;");
    ASSERT_EQ(diag().warnings().size(), 1u);
    EXPECT_NE(diag().warnings()[0].find("the chain from 's' has no length"), std::string::npos);
    // The start joint gone: the handle has no chain; asked for by name, it fails.
    eval("setAttr e.translate 2 0 0; delete s;");
    // Run by name, ikSolve reports the handle as an error, where a time change only gives a
    // warning.
    const zinnor::lang::ExecResult r = run("ikSolve h;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("IK handle 'h' has no start joint"), std::string::npos) << r.error;
}

TEST_F(Ik, ASolverThatFailsOrIsGoneIsNamedAndNothingBreaks) {
    load("ikSolverPlugin", true);  // a solver whose solve is the base's: it fails
    eval("select -cl; joint -n s; joint -n e -p 2 0 0; ikHandle -sj s -ee e -sol testSolver -n h;");
    set("h.translate", {0, 2, 0});
    const zinnor::lang::ExecResult failed = run("ikSolve h;");
    EXPECT_NE(failed.error.find("solver 'testSolver' failed: the solver does nothing"),
              std::string::npos)
        << failed.error;
    // The handle keeps its solver by name, so after unloading the failure is a lookup that finds
    // nothing, not a call into the closed library.
    eval("unloadPlugin ikSolverPlugin;");
    const zinnor::lang::ExecResult gone = run("ikSolve h;");
    EXPECT_NE(gone.error.find("no IK solver named 'testSolver' is registered"), std::string::npos)
        << gone.error;
    EXPECT_EQ(angle("s"), 0);
}

TEST_F(Ik, ASolverMadeForAHandleGoesWithItsPlugInAndComesBackWithIt) {
    arm();
    set("h.translate", {0, 2, 0});
    // This first solve makes the solver instance, so that the unloading below has one to delete.
    eval("ikSolve h;");
    // The instance lives in the library: unloading deletes it, so the library
    // can close; loaded again, a new one solves.
    eval("unloadPlugin singleBoneSolver; loadPlugin singleBoneSolver;");
    set("h.translate", {-2, 0, 0});
    eval("ikSolve h;");
    EXPECT_NEAR(angle("s"), kPi, 1e-12);
}

TEST_F(Ik, TheFunctionSetsMakeJointsAndHandles) {
    ZStatus status;
    ZFnIkJoint joints;
    // A null parent puts the joint under the world. Positions given to create are world positions,
    // as with the joint command.
    const ZObject a = joints.create(ZObject(), ZPoint(0, 1, 0), "root", &status);
    ASSERT_TRUE(status) << status.errorString();
    const ZObject b = joints.create(a, ZPoint(2, 1, 0), ZString(), &status);
    ASSERT_TRUE(status) << status.errorString();
    // An empty name gets a generated one, and the function set now refers to the joint it made
    // last.
    EXPECT_EQ(joints.name(), "joint1");
    joints.create(a, ZPoint(NAN, 0, 0), ZString(), &status);
    EXPECT_EQ(status.errorString(), "a joint's position must be finite");
    ZDagPath pa, pb;
    ZDagPath::getAPathTo(a, pa);
    ZDagPath::getAPathTo(b, pb);
    ZFnIkHandle handle;
    handle.create(pa, pb, "singleBoneSolver", "grip", &status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_EQ(handle.name(), "grip");
    // The handle is placed at b's world position, (2, 1, 0); b's own translation under a would be
    // (2, 0, 0).
    EXPECT_EQ(get("grip.translate"), (std::vector<double>{2, 1, 0}));
    // With the paths swapped the end joint lies above the start joint, which create refuses just
    // as the ikHandle command does.
    handle.create(pb, pa, "singleBoneSolver", "", &status);
    EXPECT_FALSE(status);
}

}  // namespace
