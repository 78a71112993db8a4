// Behaviour of the IK solver "singleBoneSolver".
#include "support/HostFixture.h"

#include "dag/Dag.h"
#include "ik/Ik.h"

#include <OpenZinnor/ZPxIkSolver.h>

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P {
    double x, y, z;
};

std::string xyz(P p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g", p.x, p.y, p.z);
    return buf;
}

class SingleBoneSolver : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("singleBoneSolver");
    }
    /// A start joint `s` at S, an end joint `e` at E below it, and a handle `h`.
    void chain(P S, P E) {
        eval("file -new; select -cl; joint -n s -p " + xyz(S) + "; joint -n e -p " + xyz(E) +
             "; ikHandle -sj s -ee e -n h;");
    }
    void goal(P H) { set("h.translate", {H.x, H.y, H.z}); }
    /// A joint's turn about Z, radians.
    double angle(const char* joint) {
        return zinnor::dag::numberValue(node(joint), "rotateZ", NAN);
    }
    /// How far one solve turns the start joint.
    double solveTurn() {
        const double before = angle("s");
        eval("ikSolve h;");
        return angle("s") - before;
    }
    ZPoint pivot(const char* n) { return zinnor::ik::pivotOf(node(n)); }
};

TEST_F(SingleBoneSolver, TurnsTheFirstJointByTheAngleToTheHandle) {
    const double e = 1e-6;
    const struct {
        const char* why;
        P S, E, H;
        double turn;
    } rows[] = {
        {"a quarter turn up (+pi/2)", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kPi / 2},
        {"a quarter turn down (-pi/2)", {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, -kPi / 2},
        {"the handle at the effector: no turn", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0},
        {"the handle on the line beyond the effector: no turn", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0},
        {"a start joint away from the origin", {1, 1, 0}, {2, 1, 0}, {1, 2, 0}, kPi / 2},
        {"a longer bone and a farther goal", {0, 0, 0}, {3, 0, 0}, {-5, 5, 0}, 3 * kPi / 4},
        {"straight behind: the sign rule turns it by -pi", {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, -kPi},
        {"behind and a hair above", {0, 0, 0}, {1, 0, 0}, {-1, e, 0}, kPi - e},
        {"behind and a hair below", {0, 0, 0}, {1, 0, 0}, {-1, -e, 0}, -kPi + e},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        chain(r.S, r.E);
        goal(r.H);
        EXPECT_NEAR(solveTurn(), r.turn, 1e-9);
    }
}

TEST_F(SingleBoneSolver, AGoalInThePlaneIsReachedInOneSolveAndTheNextTurnsNothing) {
    chain({0.5, -1, 0}, {2.5, -0.25, 0});
    goal({-3, 4, 0});
    solveTurn();
    // The effector lies on the ray from the start joint through the goal.
    const ZPoint S = pivot("s"), E = pivot("effector1"), H = pivot("h");
    const ZVector toE = (E - S).normal(), toH = (H - S).normal();
    EXPECT_NEAR(toE.x, toH.x, 1e-12);
    EXPECT_NEAR(toE.y, toH.y, 1e-12);
    EXPECT_NEAR(solveTurn(), 0, 1e-12);
}

// The angle is measured in the plane the joint turns in, so a handle above or
// below that plane pulls the effector toward its shadow and the chain settles.
// (Measured in space it would swing: -45, +15, -31.9, +21.2 degrees ...)
TEST_F(SingleBoneSolver, AGoalOffThePlaneIsFollowedByItsShadowAndSettles) {
    const struct {
        const char* why;
        P H;
        double first;
    } rows[] = {
        {"above the effector: already lined up", {1, 0, 1}, 0},
        {"above the y axis: a quarter turn", {0, 1, 3}, kPi / 2},
        {"below and behind at 135 degrees", {-2, 2, -7}, 3 * kPi / 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        chain({0, 0, 0}, {1, 0, 0});
        goal(r.H);
        EXPECT_NEAR(solveTurn(), r.first, 1e-12);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(solveTurn(), 0, 1e-12) << "solve " << i + 2;
    }
}

TEST_F(SingleBoneSolver, OnlyTheFirstJointOfALongerChainTurns) {
    eval("select -cl; joint -n s; joint -n m -p 1 0 0; joint -n e -p 2 1 0;");
    eval("setAttr m.rotateZ 10; setAttr e.rotateZ -20; ikHandle -sj s -ee e -n h;");
    goal({-2, 2, 0});
    const double m = angle("m"), e = angle("e");
    EXPECT_GT(std::fabs(solveTurn()), 0.1);
    EXPECT_EQ(angle("m"), m);
    EXPECT_EQ(angle("e"), e);
}

TEST_F(SingleBoneSolver, AGoalMovingOverFramesIsFollowedAtEachFrame) {
    load("orbitNode");
    chain({0, 0, 0}, {2, 0, 0});
    // The goal goes round a circle of radius 10, once in 48 frames.
    eval(
        "createNode circle -n orbit; connectAttr time1.outTime orbit.input;"
        "connectAttr orbit.cosineOutput h.translateX; connectAttr orbit.sineOutput h.translateY;");
    for (int frame : {0, 3, 6, 12, 18, 30}) {
        SCOPED_TRACE(frame);
        eval("currentTime " + std::to_string(frame) + ";");
        // The circle node computes in single precision.
        EXPECT_NEAR(angle("s"), 2 * kPi * frame / 48, 1e-6);
    }
}

TEST_F(SingleBoneSolver, TheIterationCountIsHonoured) {
    // Below a joint tilted about x, a turn about the start joint's own z moves
    // the effector less than the angle measured in the world's plane, so each
    // iteration closes only part of the gap.
    auto setUp = [this](int iterations) {
        eval(
            "file -new; select -cl; joint -n tilt; setAttr tilt.rotateX 60; joint -n s;"
            "joint -n e -p 2 0 0; ikHandle -sj s -ee e -n h;");
        set("h.maxIterations", {static_cast<double>(iterations)});
        goal({1.2, 1.6, 0});
    };
    auto gap = [this]() {
        const ZPoint S = pivot("s"), E = pivot("effector1"), H = pivot("h");
        return std::fabs(std::atan2(H.y - S.y, H.x - S.x) - std::atan2(E.y - S.y, E.x - S.x));
    };
    setUp(1);
    eval("ikSolve h;");
    const double oneGap = gap();
    eval("ikSolve h; ikSolve h;");
    const double thriceByHand = angle("s");
    const double threeGap = gap();
    setUp(3);
    eval("ikSolve h;");
    EXPECT_DOUBLE_EQ(angle("s"), thriceByHand);
    EXPECT_DOUBLE_EQ(gap(), threeGap);
    EXPECT_GT(oneGap, 1e-3);
    EXPECT_LT(threeGap, oneGap / 5);
}

TEST_F(SingleBoneSolver, ItsOwnCountIsOneAndItNamesItself) {
    std::string why;
    ZPxIkSolver* solver = zinnor::ik::solverInstance(host().registry, "singleBoneSolver", why);
    ASSERT_NE(solver, nullptr) << why;
    EXPECT_EQ(solver->maxIterations(), 1);
    EXPECT_EQ(solver->typeName(), "singleBoneSolver");
    // What it does not override keeps the base behaviour.
    EXPECT_EQ(solver->className(), "ZPxIkSolver");
    EXPECT_TRUE(solver->preSolve());
}

TEST_F(SingleBoneSolver, WhenTheAnglesCannotBeReadNothingTurnsAndTheSolveSucceeds) {
    chain({0, 0, 0}, {1, 0, 0});
    goal({0, 1, 0});
    zinnor::faults().arm("getJointAngles");
    EXPECT_TRUE(run("ikSolve h;").ok);
    EXPECT_EQ(angle("s"), 0);
    EXPECT_EQ(diag().warnings().size(), 0u);
    // Once the angles are there again it turns.
    EXPECT_NEAR(solveTurn(), kPi / 2, 1e-12);
}

TEST_F(SingleBoneSolver, DegenerateGoalsLeaveTheChainAsItIs) {
    const struct {
        const char* why;
        P H;
    } rows[] = {
        {"a goal at the start joint", {0, 0, 0}},
        {"a goal straight above the start joint", {0, 0, 4}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        chain({0, 0, 0}, {1, 0, 0});
        eval("setAttr s.rotateZ 30;");
        goal(r.H);
        run("ikSolve h;");
        EXPECT_NEAR(angle("s"), 30 * kPi / 180, 1e-12);
        EXPECT_TRUE(std::isfinite(angle("s")));
    }
}

}  // namespace
