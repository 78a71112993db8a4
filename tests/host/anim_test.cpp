// Time in the scene: the time node, the current time, playback, animation
// curves, motion paths and moving the scene to a time.
#include "support/Files.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"
#include "support/TestTypes.h"

#include "anim/AnimCurve.h"
#include "anim/Time.h"

#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnAnimCurve.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnMotionPath.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZSelectionList.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

// Fixture for tests that need to see when the graph recomputes. It registers a node type whose
// output is dirtied by its input, and counts the computes, so a test can tell a fresh evaluation
// from a cached value.
class TimeTest : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // The tests expect a scene that starts at time 0 and already has a time1 node to connect
        // from.
        eval("file -new;");
        // A node that counts its computes: out = in + 0.5.
        ASSERT_TRUE(plugin.addNodeType(
            "follower", 0x7E500,
            [this]() {
                // One function set makes both attributes. The handles go into the fixture's
                // members because the compute callback below compares and reads through them.
                ZFnNumericAttribute n;
                in = n.create("in", "i", ZFnNumericData::kFloat, 0.0);
                // The setWritable call that follows acts on the attribute created last, so it
                // makes out read-only. Creating in after out would lock in instead, and the tests
                // connect into it.
                out = n.create("out", "o", ZFnNumericData::kDouble, 0.0);
                n.setWritable(false);
                ZPxNode::addAttribute(in);
                ZPxNode::addAttribute(out);
                return ZPxNode::attributeAffects(in, out);
            },
            [this](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
                // Requests for another plug are declined before the counter goes up, so computes
                // counts evaluations of out alone.
                if (!(plug == out)) return ZS::kUnknownParameter;
                ++computes;
                ZDataHandle h = block.outputValue(out);
                // 0.5 is exact in binary, so the tests can compare results with EXPECT_EQ: frame
                // 12 gives exactly 12.5.
                h.set(block.inputValue(in).asFloat() + 0.5);
                h.setClean();
                return ZS::kSuccess;
            }));
    }
    ztest::FakePlugin plugin{"timeTests"};
    ZObject in, out;
    // Shared by all nodes of the type, not kept per node. Tests set it to 0 just before the step
    // they measure.
    int computes = 0;
};

TEST_F(TimeTest, TheTimeNodeFollowsTheCurrentTimeInFrames) {
    EXPECT_EQ(eval("currentTime;").asFloat(), 0.0);
    eval("createNode follower -n f; connectAttr time1.outTime f.in;");
    EXPECT_EQ(get("f.out"), (std::vector<double>{0.5}));
    EXPECT_EQ(eval("currentTime 12;").asFloat(), 12.0);
    // Must be asked before the read on the next line, since that read computes f.out and leaves it
    // clean.
    EXPECT_TRUE(isDirty("f.out"));
    EXPECT_EQ(get("f.out"), (std::vector<double>{12.5})) << "a time feeding a float gives frames";
    EXPECT_EQ(eval("getAttr time1.outTime;").asFloat(), 12.0);
    // Setting the same time again changes nothing downstream.
    computes = 0;
    // f.out is clean from the read above. If setting an equal time still spread dirtiness, the
    // next get would compute once and the count would be 1.
    eval("currentTime 12;");
    get("f.out");
    EXPECT_EQ(computes, 0);
    // A time node made later starts at the current time; users cannot set it.
    eval("createNode time -n time2;");
    EXPECT_EQ(eval("getAttr time2.outTime;").asFloat(), 12.0);
    EXPECT_FALSE(run("setAttr time1.outTime 3;").ok);
}

TEST_F(TimeTest, CurrentTimeRefusesWhatIsNoFrame) {
    for (const char* text :
         {"currentTime abc;", "currentTime 1e12;", "currentTime 1 2;", "currentTime -q 3;"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(run(text).ok);
        // Asked after each refused text, so a command that moved the time before checking its
        // arguments would be noticed.
        EXPECT_EQ(eval("currentTime;").asFloat(), 0.0) << "the time is as it was";
    }
}

TEST_F(TimeTest, PlayEvaluatesEveryFrameIncludingTheLastAndRunsTheScript) {
    // Two followers in a row each add 0.5, so g.out is the frame plus 1. Frames 1, 1.5 and 2
    // therefore print 2, 2.5 and 3.
    eval(
        "createNode follower -n f; connectAttr time1.outTime f.in;"
        "createNode follower -n g; connectAttr f.out g.in;");
    ztest::StreamCapture cap;
    eval("play -s 1 -e 2 -by 0.5 -c \"print `getAttr g.out`\";");
    // The capture ends before the expectations, so that failure messages go to the real streams
    // and not into the captured text.
    cap.stop();
    EXPECT_EQ(cap.out(), "2\n2.5\n3\n");
    EXPECT_EQ(eval("currentTime;").asFloat(), 2.0) << "the time stays at the last frame";

    // Without a script each frame is named; what is connected is evaluated
    // even when nobody reads it.
    computes = 0;
    ztest::StreamCapture plain;
    eval("play -s 5 -e 7;");
    plain.stop();
    EXPECT_EQ(plain.out(), "frame 5\nframe 6\nframe 7\n");
    // Both nodes share the counter. Three computes for three frames mean that f ran once a frame
    // and g, whose output nobody reads, did not run; six would mean both did.
    EXPECT_EQ(computes, 3) << "f is computed for g's input once a frame";
    EXPECT_FALSE(isDirty("g.in"));
}

TEST_F(TimeTest, PlayRefusesBadRangesAndStopsAtAFailingFrame) {
    // Each row is refused while the arguments are checked. The loop looks for the message as a
    // part of the error, because the host may put a position before it.
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"play -s 1;", "usage: play -s START -e END [-by STEP] [-c TEXT]"},
        {"play -s 5 -e 1;", "the end frame 1 is before the start frame 5"},
        {"play -s 1 -e 5 -by 0;", "the step must be a positive number"},
        {"play -s 1 -e 5 -by -1;", "the step must be a positive number"},
        {"play -s 0 -e 1e9;", "that is more than 1000000 frames"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        zinnor::lang::ExecResult res = run(r.text);
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error.find(r.message), std::string::npos) << res.error;
        EXPECT_EQ(eval("currentTime;").asFloat(), 0.0) << "nothing was played";
    }
    ztest::StreamCapture cap;
    zinnor::lang::ExecResult res =
        run("play -s 1 -e 10 -c \"if (`currentTime` == 3) { noSuchCommand; } print 1;\";");
    cap.stop();
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("frame 3: "), std::string::npos) << res.error;
    EXPECT_EQ(cap.out(), "1\n1\n") << "frames 1 and 2 ran, the rest did not";
}

// --- animation curves ----------------------------------------------------------

class AnimCurves : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // box is the plain transform to be driven. other supplies a mesh shape, otherShape, whose
        // inMesh attribute is typed data and not a number.
        eval("file -new; createNode transform -n box; polyCube -n other;");
    }
    ZObject nodeHandle(const char* name) { return zinnor::handleOf(node(name)); }
    // Looks the attribute up by name on the given node. The result is not tied to that node, so
    // tests can pair it with a different one on purpose.
    ZObject attribute(const char* nodeName, const char* attr) {
        return ZFnDependencyNode(nodeHandle(nodeName)).attribute(attr);
    }
    /// A curve on box.translateX with keys (1, 10), (3, 30), (7, -10).
    ZFnAnimCurve keyed() {
        ZFnAnimCurve curve;
        ZStatus s;
        curve.create(nodeHandle("box"), attribute("box", "translateX"), nullptr, &s);
        // A non-fatal check, because gtest's ASSERT macros need a function that returns void and
        // this one returns the curve.
        EXPECT_TRUE(s) << s.errorString().str();
        // Out of time order on purpose: keys are kept sorted.
        for (auto [t, v] : {std::pair{7.0, -10.0}, {1.0, 10.0}, {3.0, 30.0}})
            EXPECT_TRUE(curve.addKeyframe(ZTime(t, ZTime::kFilm), v));
        return curve;
    }
    // Moves the scene's current time and leaves it there, then reads the attribute through the
    // graph. std::to_string keeps six decimals, enough for frames such as 2.5.
    double translateXAt(double frame) {
        eval("currentTime " + std::to_string(frame) + ";");
        return eval("getAttr box.translateX;").asFloat();
    }
    std::string animCurves() { return eval("ls -type animCurve;").toText(); }
    /// A creation that the host's fault injection makes fail.
    void injectAndCreate() {
        zinnor::faults().arm("createNode");
        ZStatus s;
        // translateY is used because keyed() already drives translateX. There the creation would
        // be refused with kInvalidParameter before the injected failure could show.
        ZFnAnimCurve().create(nodeHandle("box"), attribute("box", "translateY"), nullptr, &s);
        EXPECT_EQ(s, ZS::kFailure);
        EXPECT_EQ(host().graph.incomingTo(plug("box.translateY")), nullptr);
    }
};

// Linear between keys, held outside them, exact at every key.
TEST_F(AnimCurves, KeysAreLinearBetweenAndHeldOutside) {
    ZFnAnimCurve curve = keyed();
    EXPECT_EQ(animCurves(), "box_translateX");
    EXPECT_EQ(curve.numKeys(), 3u);
    EXPECT_EQ(curve.time(0).value(), 1.0);
    // The key at 7 was added first, so finding it at index 2 shows that indices follow time and
    // not the order of adding.
    EXPECT_EQ(curve.time(2).value(), 7.0);
    // Between keys the value is v0 + (v1 - v0) * (t - t0) / (t1 - t0). Frame 2.5 gives 10 + 20 *
    // 1.5 / 2 = 25, and frame 6 gives 30 - 40 * 3 / 4 = 0.
    const struct {
        double frame, value;
        const char* why;
    } rows[] = {
        {-5, 10, "before the first key: its value"},
        {1, 10, "on a key"},
        {2, 20, "halfway between 10 and 30"},
        {2.5, 25, "a fraction of a frame"},
        {3, 30, "on a key"},
        {6, 0, "three quarters from 30 to -10"},
        {7, -10, "the last key"},
        {100, -10, "after the last key: its value"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_DOUBLE_EQ(translateXAt(r.frame), r.value);
        // The same row is checked a second way: evaluate asks the curve directly, without the
        // current time or the connection, and must agree with the driven attribute.
        double v = 0;
        ASSERT_TRUE(curve.evaluate(ZTime(r.frame, ZTime::kFilm), v));
        EXPECT_DOUBLE_EQ(v, r.value);
    }
    // A second key at a time replaces the first; a time in seconds is stored in frames.
    ASSERT_TRUE(curve.addKeyframe(ZTime(3, ZTime::kFilm), 50));
    // Film time has 24 frames a second, so 0.5 seconds is frame 12. It lands after the key at 7 as
    // index 3, and with the replaced key at 3 the count is 4.
    ASSERT_TRUE(curve.addKeyframe(ZTime(0.5, ZTime::kSeconds), 0));
    EXPECT_EQ(curve.numKeys(), 4u);
    EXPECT_EQ(curve.time(3).value(), 12.0);
    EXPECT_DOUBLE_EQ(translateXAt(3), 50) << "the change reaches the driven attribute";
    // Valid indices are now 0 to 3. Outside them value gives 0, and time reports kInvalidParameter
    // through its status.
    EXPECT_EQ(curve.value(9), 0.0);
    ZStatus s;
    curve.time(4, &s);
    EXPECT_EQ(s, ZS::kInvalidParameter);
}

TEST_F(AnimCurves, CreationRefusesWhatItCannotDriveAndLeavesNothing) {
    // Makes the "already driven" row true, and leaves exactly one curve for the final count to
    // compare against.
    keyed();
    const struct {
        const char* why;
        ZObject node, attribute;
        const char* message;
    } rows[] = {
        {"already driven", nodeHandle("box"), attribute("box", "translateX"),
         "'box.translateX' is already driven by 'box_translateX.output'"},
        {"a compound", nodeHandle("box"), attribute("box", "translate"),
         "'box.translate' is not a single number"},
        {"another node's attribute", nodeHandle("time1"), attribute("box", "translateY"),
         "'time1' has no attribute 'translateY'"},
        {"no attribute", nodeHandle("box"), ZObject(), "not an attribute"},
        {"no node", ZObject(), attribute("box", "translateY"), "not a node"},
        {"typed data", nodeHandle("otherShape"), attribute("otherShape", "inMesh"),
         "is not a single number"},
        {"not writable", nodeHandle("box"), attribute("box", "matrix"), "not a single number"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        ZFnAnimCurve curve;
        ZStatus s;
        EXPECT_TRUE(curve.create(r.node, r.attribute, nullptr, &s).isNull());
        EXPECT_EQ(s, ZS::kInvalidParameter);
        EXPECT_NE(s.errorString().str().find(r.message), std::string::npos)
            << s.errorString().str();
        EXPECT_TRUE(curve.object().isNull());
        // After a refused creation the function set holds no node, so using it further fails
        // cleanly with a status.
        EXPECT_EQ(curve.addKeyframe(ZTime(1, ZTime::kFilm), 1), ZS::kInvalidParameter);
    }
    injectAndCreate();
    // Checked once at the end, so it covers every row above as well as the injected failure.
    EXPECT_EQ(animCurves(), "box_translateX") << "no curve was left behind";
}

TEST_F(AnimCurves, KeysRefuseWhatIsNoTimeOrValue) {
    ZFnAnimCurve curve = keyed();
    // Each row breaks one argument. None of the times is that of an existing key, so a row wrongly
    // accepted would show as a fourth key.
    const struct {
        const char* why;
        ZTime time;
        double value;
    } rows[] = {
        {"a value that is not a number", ZTime(2, ZTime::kFilm), std::nan("")},
        {"an infinite time", ZTime(HUGE_VAL, ZTime::kFilm), 1},
        {"a time beyond 1e9 frames", ZTime(2e9, ZTime::kFilm), 1},
        {"a time without a unit", ZTime(2, ZTime::kInvalid), 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(curve.addKeyframe(r.time, r.value), ZS::kInvalidParameter);
        EXPECT_EQ(curve.numKeys(), 3u);
    }
    zinnor::faults().arm("addKeyframe");
    // The arguments are valid here, so kFailure comes from the injected fault and not from the
    // checks. The count shows that no half-made key stays behind.
    EXPECT_EQ(curve.addKeyframe(ZTime(2, ZTime::kFilm), 1), ZS::kFailure);
    EXPECT_EQ(curve.numKeys(), 3u);
}

// Deleting the curve frees the attribute, which keeps the value it had.
TEST_F(AnimCurves, DeletingTheCurveFreesTheAttribute) {
    keyed();
    EXPECT_DOUBLE_EQ(translateXAt(2), 20);
    eval("delete box_translateX;");
    // With the curve still connected, frame 7 would give -10. Reading 20 shows that the value last
    // evaluated, at frame 2, stayed in the attribute.
    EXPECT_DOUBLE_EQ(translateXAt(7), 20);
    eval("setAttr box.translateX 4;");
    EXPECT_DOUBLE_EQ(translateXAt(1), 4);
    // Works only because the attribute is free again: creation refuses an attribute that is
    // already driven.
    keyed();
    EXPECT_DOUBLE_EQ(translateXAt(1), 10) << "a new curve drives it again";
}

// The keys are the elements of "keyTimeValue": saved with the scene and read
// back, and set like any value (in any order; of two at one time the one of
// the higher index counts).
TEST_F(AnimCurves, KeysAreValuesOfTheCurveThatFilesKeepAndSetAttrChanges) {
    keyed();
    ztest::TempDir dir;
    const std::string file = dir / "keys.zsc";
    eval("file -save \"" + file + "\"; file -new; file -open \"" + file + "\";");
    EXPECT_DOUBLE_EQ(translateXAt(2), 20) << "the keys came back with the file";
    EXPECT_DOUBLE_EQ(translateXAt(6), 0);
    // Opening the file builds new nodes, so the function set is attached to the curve found by
    // name and not to the one keyed() returned.
    ZFnAnimCurve curve(nodeHandle("box_translateX"));
    EXPECT_EQ(curve.numKeys(), 3u);

    // Element indices need not be contiguous or in time order. With (5, 100) added, frame 4 lies
    // midway between 3 and 5: (30 + 100) / 2 = 65.
    eval("setAttr box_translateX.keyTimeValue[7] 5 100;");  // a new key between 3 and 7
    EXPECT_DOUBLE_EQ(translateXAt(4), 65) << "halfway from 30 to 100";
    eval("setAttr box_translateX.keyTimeValue[9] 5 -100;");  // the same time, a higher index
    EXPECT_DOUBLE_EQ(translateXAt(5), -100);
    // The array now has five elements but four distinct times, and numKeys counts the times.
    EXPECT_EQ(curve.numKeys(), 4u);
    ASSERT_TRUE(curve.addKeyframe(ZTime(5, ZTime::kFilm), 1));
    EXPECT_DOUBLE_EQ(translateXAt(5), 1) << "a key added through the function set replaces it";
    // addKeyframe wrote into element 9, the one that counts at frame 5. A write to element 7 would
    // have stayed hidden behind it.
    EXPECT_EQ(eval("getAttr box_translateX.keyTimeValue[9].keyValue;").asFloat(), 1.0);
}

// viewFrame moves the time and evaluates what it drives, so that reads after
// it see the values at that time.
TEST_F(AnimCurves, ViewFrameSetsTheTimeAndEvaluatesWhatItDrives) {
    keyed();
    ASSERT_TRUE(ZGlobal::viewFrame(ZTime(2, ZTime::kFilm)));
    EXPECT_EQ(eval("currentTime;").asFloat(), 2.0);
    // Has to come before the getAttr below, which would evaluate the plug itself and hide whether
    // viewFrame had done so.
    EXPECT_FALSE(isDirty("box.translateX")) << "evaluated by viewFrame, not by the read";
    EXPECT_DOUBLE_EQ(eval("getAttr box.translateX;").asFloat(), 20);
    // A quarter of a second is frame 6 at 24 frames a second, where the curve passes through 0.
    ASSERT_TRUE(ZGlobal::viewFrame(ZTime(0.25, ZTime::kSeconds)));
    EXPECT_EQ(eval("currentTime;").asFloat(), 6.0);
    double v = 0;
    ASSERT_TRUE(
        ZPlug(nodeHandle("box"), attribute("box", "translateX")).getValue(v, ZDGContext::fsNormal));
    EXPECT_DOUBLE_EQ(v, 0);
    // Not a number, out of range, and without a unit: each is refused before the current time is
    // touched.
    for (ZTime bad : {ZTime(std::nan(""), ZTime::kFilm), ZTime(1e10, ZTime::kFilm),
                      ZTime(1, ZTime::kInvalid)}) {
        EXPECT_EQ(ZGlobal::viewFrame(bad), ZS::kInvalidParameter);
        EXPECT_EQ(eval("currentTime;").asFloat(), 6.0) << "the time is as it was";
    }
}

// --- motion paths ------------------------------------------------------------------

class MotionPaths : public AnimCurves {
  protected:
    void SetUp() override {
        // The base setup must run first: it opens a new scene, which would discard a curve made
        // before it, and creates the box that the tests move.
        AnimCurves::SetUp();
        // Two legs: (0,0,0) to (2,0,0) to (2,2,0), u from 0 to 2, under a
        // transform that lifts it by 10 in z.
        eval("curve -d 1 -p 0 0 0 -p 2 0 0 -p 2 2 0; setAttr curve1.translateZ 10;");
    }
    // Turns a node name into a DAG path by way of a selection list, since motion paths take paths
    // and not node handles.
    ZDagPath path(const char* name) {
        ZSelectionList list;
        EXPECT_TRUE(list.add(name));
        ZDagPath p;
        list.getDagPath(0, p);
        return p;
    }
    std::vector<double> translateAt(double frame) {
        eval("currentTime " + std::to_string(frame) + ";");
        return eval("getAttr box.translate;").floats();
    }
};

TEST_F(MotionPaths, TheObjectFollowsTheCurvesWorldPointsOverTheRange) {
    ZFnMotionPath motion;
    ZStatus s;
    motion.create(path("curve1"), path("box"), ZTime(0, ZTime::kFilm), ZTime(48, ZTime::kFilm),
                  nullptr, &s);
    ASSERT_TRUE(s) << s.errorString().str();
    EXPECT_EQ(motion.startTime().value(), 0.0);
    EXPECT_EQ(motion.endTime().value(), 48.0);
    // u runs from 0 to 2 over 48 frames, so u = frame / 24. Frame 36 gives u = 1.5, halfway up the
    // second leg at (2, 1). The z of 10 comes from the curve's transform, which shows that world
    // points are used.
    const struct {
        double frame;
        std::vector<double> at;
        const char* why;
    } rows[] = {
        {-10, {0, 0, 10}, "before the start: the curve's start"},
        {0, {0, 0, 10}, "the start"},
        {12, {1, 0, 10}, "a quarter: u = 0.5, halfway along the first leg"},
        {24, {2, 0, 10}, "the middle: the corner"},
        {36, {2, 1, 10}, "three quarters"},
        {48, {2, 2, 10}, "the end"},
        {60, {2, 2, 10}, "after the end: held"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const std::vector<double> t = translateAt(r.frame);
        // Fatal, because the loop below indexes three components.
        ASSERT_EQ(t.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], r.at[i], 1e-12) << i;
    }
    // The last row left the time at frame 60, past the end, so u must be held at 2 and not run on
    // to 2.5.
    EXPECT_DOUBLE_EQ(eval("getAttr motionPath1.uValue;").asFloat(), 2.0);
    // The curve moves: the object follows.
    eval("setAttr curve1.translateZ -1;");
    EXPECT_NEAR(translateAt(24)[2], -1, 1e-12);
}

TEST_F(MotionPaths, CreationRefusesBadPathsAndTimesAndLeavesNothing) {
    // holder is the parent of curve2, so moving it along that curve would move the curve too.
    // taken gets a driven translateY below, and one driven channel is enough to refuse the whole
    // motion path.
    eval(
        "createNode transform -n holder; curve -d 1 -p 0 0 0 -p 1 0 0; parent curve2 holder;"
        "createNode transform -n taken; setAttr taken.translateY 3;");
    ZFnAnimCurve().create(nodeHandle("taken"), attribute("taken", "translateY"));
    const struct {
        const char* why;
        const char* curve;
        const char* object;
        double start, end;
        const char* message;
    } rows[] = {
        {"not a curve", "other", "box", 0, 48, "the path curve is not a NURBS curve"},
        {"an empty range", "curve1", "box", 10, 10, "the end time must come after the start"},
        {"a range backwards", "curve1", "box", 48, 0, "the end time must come after the start"},
        {"a curve it moves", "curve2", "holder", 0, 48, "'holder' cannot follow a curve below it"},
        {"the curve itself", "curve1", "curve1", 0, 48, "cannot follow a curve below it"},
        {"a driven translation", "curve1", "taken", 0, 48, "'taken.translateY' is already driven"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        ZFnMotionPath motion;
        ZStatus s;
        EXPECT_TRUE(motion
                        .create(path(r.curve), path(r.object), ZTime(r.start, ZTime::kFilm),
                                ZTime(r.end, ZTime::kFilm), nullptr, &s)
                        .isNull());
        EXPECT_EQ(s, ZS::kInvalidParameter);
        EXPECT_NE(s.errorString().str().find(r.message), std::string::npos)
            << s.errorString().str();
    }
    ZFnMotionPath motion;
    ZStatus s;
    motion.create(ZDagPath(), path("box"), ZTime(0), ZTime(1), nullptr, &s);
    EXPECT_EQ(s, ZS::kInvalidParameter);
    zinnor::faults().arm("createNode");
    // The same curve and object are valid in the test above, so only the injected fault can fail
    // this creation, and the status is kFailure instead of kInvalidParameter.
    motion.create(path("curve1"), path("box"), ZTime(0), ZTime(1), nullptr, &s);
    EXPECT_EQ(s, ZS::kFailure);
    EXPECT_EQ(eval("ls -type motionPath;").toText(), "") << "nothing was left behind";
    // The refused row for taken must not have replaced or removed the connection it found. The
    // null check is fatal because the next line dereferences the pointer.
    const zinnor::Connection* c = host().graph.incomingTo(plug("taken.translateY"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->src->name, "taken_translateY") << "still driven by its curve alone";
}

}  // namespace
