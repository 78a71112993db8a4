// Behaviour of "helix2": the first selected curve's CVs moved onto the helix
// of radius 4 and pitch 0.5 with knots and degree kept, undo and redo that
// restore exactly, the selections it refuses and its messages on failure.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZGlobal.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class Helix2 : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("coilRebuildCommand");
        // A rational cubic of 7 CVs, one of weight 2, clamped knots.
        ZPointArray cvs;
        for (int i = 0; i < 7; ++i) cvs.append(ZPoint(i, (i % 2) * 0.25, -1, i == 3 ? 2.0 : 1.0));
        ZDoubleArray knots;
        for (double k : {0, 0, 0, 1, 2, 3, 4, 4, 4}) knots.append(k);
        ZStatus s;
        ZFnNurbsCurve().create(cvs, knots, 3, ZFnNurbsCurve::kOpen, false, true, ZObject::kNullObj,
                               &s);
        ASSERT_TRUE(s) << s.errorString().str();
        eval("curve -d 1 -p 0 0 0 -p 1 1 1; polyCube -n box;");  // curve2, a mesh
        original = ztest::curveOf("curve1");
    }
    static std::vector<ZPoint> helixOf(size_t n) {
        std::vector<ZPoint> out;
        for (size_t i = 0; i < n; ++i) {
            const double a = static_cast<double>(i);
            out.emplace_back(4.0 * std::cos(a), 0.5 * a, 4.0 * std::sin(a), 1.0);
        }
        return out;
    }
    ztest::CurveInfo original;
};

// Undo gives back the CVs bit for bit (the weight included); redo gives what
// the first run gave; knots and degree never change.
TEST_F(Helix2, UndoRestoresExactlyAndRedoRepeatsTheFirstRun) {
    eval("select curve1;");
    host().undo.clear();
    ztest::StreamCapture capture;
    eval("helix2;");
    const ztest::CurveInfo done = ztest::curveOf("curve1");
    EXPECT_EQ(done.cvs, helixOf(7));
    EXPECT_EQ(done.knots, original.knots);
    EXPECT_EQ(done.degree, 3);
    ASSERT_EQ(host().undo.doneTexts().back(), "helix2");

    eval("undo;");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, original.cvs);
    eval("redo;");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, done.cvs);
    eval("undo;");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, original.cvs);
    EXPECT_EQ(ztest::curveOf("curve1").knots, original.knots);
    // Past the start of the queue: a warning, nothing changes.
    eval("undo; undo;");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, original.cvs);
    capture.stop();
    EXPECT_EQ(capture.err(), "") << "the warning is recorded, not echoed, in tests";
    ASSERT_FALSE(diag().warnings().empty());
    EXPECT_EQ(diag().warnings().back(), "there is nothing to undo");
}

TEST_F(Helix2, OnlyTheFirstSelectedCurveChanges) {
    const struct {
        const char* select;
        bool first, second;
        const char* why;
    } rows[] = {
        {"select box curve1 curve2;", true, false, "a mesh first, then two curves"},
        {"select curve2 curve1;", false, true, "the order of selection"},
        {"select curveShape1;", true, false, "the shape itself"},
        {"select curve1.cv[2];", true, false, "a curve with CVs selected counts as the curve"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const ztest::CurveInfo before2 = ztest::curveOf("curve2");
        eval(r.select);
        eval("helix2;");
        EXPECT_EQ(ztest::curveOf("curve1").cvs == original.cvs, !r.first);
        EXPECT_EQ(ztest::curveOf("curve2").cvs == before2.cvs, !r.second);
        eval("undo;");
        EXPECT_EQ(ztest::curveOf("curve1").cvs, original.cvs);
    }
}

TEST_F(Helix2, WithoutACurveSelectedItFailsAndIsNotQueued) {
    for (const char* select : {"select -cl;", "select box;", "select box.vtx[0];"}) {
        SCOPED_TRACE(select);
        eval(select);
        const size_t queued = host().undo.doneTexts().size();
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run("helix2;");
        capture.stop();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(capture.err(), "doIt: no curve has been selected\n");
        EXPECT_EQ(host().undo.doneTexts().size(), queued);
    }
}

// Failures of the host's curve calls: the message with the status, the
// status returned, and the curve as the host left it.
TEST_F(Helix2, FailingCurveCallsAreReportedWithTheirStatus) {
    eval("select curve1;");
    const struct {
        const char* fault;
        const char* message;
        bool changed;
    } rows[] = {
        {"getCVs", "redoIt: could not get cvs status: injected failure of getCVs\n", false},
        {"setCVs", "redoIt: could not setCVs status: injected failure of setCVs\n", false},
        {"updateCurve", "redoIt: updateCurve() failed status: injected failure of updateCurve\n",
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fault);
        eval(std::string("injectFault ") + r.fault + ";");
        const size_t queued = host().undo.doneTexts().size();
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult res = run("helix2;");
        capture.stop();
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(capture.err(), r.message);
        EXPECT_EQ(ztest::curveOf("curve1").cvs != original.cvs, r.changed);
        EXPECT_EQ(host().undo.doneTexts().size(), queued) << "a failed command is not queued";
        ZFnNurbsCurve(handleOf(node("curve1"))).setCVs([&] {
            ZPointArray a;
            for (const ZPoint& p : original.cvs) a.append(p);
            return a;
        }());
    }
}

// An undo whose setCVs fails reports the saved length and fails; the host then
// drops the command, and the curve keeps the helix.
TEST_F(Helix2, AFailedUndoReportsTheSavedLengthAndLeavesTheCurve) {
    eval("select curve1; helix2; injectFault setCVs;");
    ztest::StreamCapture capture;
    const zinnor::lang::ExecResult r = run("undo;");
    capture.stop();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(capture.err(), "undoIt: array length is 7bad status: injected failure of setCVs\n");
    EXPECT_EQ(ztest::curveOf("curve1").cvs, helixOf(7));

    // A curve deleted behind the queue's back after helix2: the undo fails cleanly.
    eval("select curve2; helix2;");
    ASSERT_TRUE(ZGlobal::executeCommand("delete curve2"));  // undo off: not queued
    ztest::StreamCapture gone;
    EXPECT_FALSE(run("undo;").ok);
    gone.stop();
    EXPECT_EQ(gone.err().rfind("undoIt: array length is 2bad status: ", 0), 0u) << gone.err();
}

}  // namespace
