// Behaviour of the lattice wobble node and command "latticeWobble".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "deform/Lattices.h"
#include "dg/Data.h"
#include "geometry/Lattice.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using zinnor::LatticeGeometry;

/// The worked noise values: the value tables drawn after srand48(23479015),
/// at the indices the hash gives (the permutation's listed entries only).
struct Triple {
    double x, y, z;
};
// A value n moves its coordinate by (2n - 1) x amplitude. With 0.2, x = 0.930042207 gives
// 0.860084414 x 0.2 = 0.172017, so a point at 2 goes to about 2.172017.
const Triple kValue254 = {0.930042207, 0.0266959108, 0.699246645};
const Triple kValue208 = {0.664586365, 0.247714207, 0.704564452};

// Tests build a small network with wobble, then pull results through it with at or output. The
// node names are fixed, so a test that calls wobble again first clears the scene with "file -new".
class LatticeWobble : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("latticeWobble");
    }
    /// A wobble node "w" fed by a lattice shape "src" holding `lattice`.
    void wobble(const LatticeGeometry& lattice) {
        // The time input is left unconnected, so at can set it directly.
        eval(
            "createNode lattice -n src; createNode latticeWobble -n w;"
            "connectAttr src.latticeOutput w.input;");
        // Written after the connection is made; the wobble reads the lattice through its input
        // when it is next evaluated.
        zinnor::deform::writeLattice(node("src"), lattice);
    }
    /// The wobble's lattice at `seconds` (the node's time is kept in frames).
    const LatticeGeometry* at(double seconds) {
        set("w.time", {seconds * 24});
        // 24 frames make one second, so at(0.5) sets the time to 12. The result points into the
        // node's stored data: copy a point before the next evaluation or a new scene.
        return output();
    }
    // Evaluates the plug and then reads its stored value without looking at any status, so after a
    // refused evaluation the caller still gets whatever the node holds.
    const LatticeGeometry* output() {
        zinnor::PlugRef p = plug("w.output");
        p.node->evaluate(p.attr, -1);
        const unsigned char* v = p.node->valuePtr(p.attr, -1, false);
        // Gives null both when there is no value and when the stored data is of another type.
        auto* d = v ? dynamic_cast<zinnor::LatticeData*>(zinnor::storedData(v)) : nullptr;
        return d ? &d->lattice : nullptr;
    }
    /// A 2 × 2 × 2 lattice whose first point is `p`.
    static LatticeGeometry withPoint(double x, double y, double z) {
        // The seven other points keep the positions of a default lattice.
        LatticeGeometry g;
        g.points()[0] = ZPoint(x, y, z);
        return g;
    }
};

TEST_F(LatticeWobble, AtWholeCoordinatesThePointMovesByTheTableValue) {
    // Output = p + (2 n − 1) × 0.2, n the table's value at the hashed index;
    // time × frequency (4) is the fourth coordinate.
    const struct {
        const char* why;
        double x, y, z, seconds;
        // The table value expected for the row's hashed index, one component for each axis.
        Triple n;
    } rows[] = {
        {"(2, 2, 2, 0) hashes to 254", 2, 2, 2, 0, kValue254},
        {"the period of 256 in w: (2, 2, 2, 256)", 2, 2, 2, 64, kValue254},
        {"(-6, 2, 2, 0) hashes to 208 (x is hashed last)", -6, 2, 2, 0, kValue208},
        {"w = -1 is masked to 255: (2, 2, 47, -1) hashes to 254", 2, 2, 47, -0.25, kValue254},
        {"the period in x: (258, 2, 2, 0)", 258, 2, 2, 0, kValue254},
    };
    // The fourth coordinate is seconds x 4: 64 s gives 256, one full period, and -0.25 s gives -1,
    // which the mask turns into 255. At whole coordinates no interpolation between table entries
    // enters the result.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        wobble(withPoint(r.x, r.y, r.z));
        const LatticeGeometry* out = at(r.seconds);
        // Stops before the pointer is used if the node produced no lattice.
        ASSERT_NE(out, nullptr);
        const ZPoint& q = out->points()[0];
        EXPECT_NEAR(q.x, r.x + (2 * r.n.x - 1) * 0.2, 1e-7);
        EXPECT_NEAR(q.y, r.y + (2 * r.n.y - 1) * 0.2, 1e-7);
        EXPECT_NEAR(q.z, r.z + (2 * r.n.z - 1) * 0.2, 1e-7);
        // Removes "src" and "w", so the next row can create them under the same names.
        eval("file -new;");
    }
}

TEST_F(LatticeWobble, TheTablesComeFromItsOwnSeedWhateverDrewBefore) {
    // The flame texture reseeds the shared generator with 0 when it loads, and
    // other code draws from it; the wobble seeds it itself when it first evaluates.
    load("fireTexture");
    // Moves the shared generator far from any fresh state before the wobble's first evaluation.
    // Tables drawn without reseeding would then differ from the worked values.
    for (int i = 0; i < 1000; ++i) drand48();
    wobble(withPoint(2, 2, 2));
    const ZPoint q = at(0)->points()[0];
    EXPECT_NEAR(q.x, 2 + (2 * kValue254.x - 1) * 0.2, 1e-7);
}

TEST_F(LatticeWobble, ZeroAmplitudeLeavesEveryPointWhereItWas) {
    LatticeGeometry g;
    // The divisions are set first because they decide how many points there are to fill: 3 x 4 x 2
    // = 24.
    ASSERT_TRUE(g.setDivisions(3, 4, 2));
    // A fixed seed keeps the points the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> any(-20, 20);
    for (ZPoint& p : g.points()) p = ZPoint(any(rng), any(rng), any(rng));
    wobble(g);
    set("w.amplitude", {0});
    // 1.7 s is 6.8 in the fourth coordinate, between whole values, so the noise is interpolated
    // and is cancelled by the zero amplitude alone.
    const LatticeGeometry* out = at(1.7);
    ASSERT_EQ(out->size(), g.size());
    for (size_t i = 0; i < g.size(); ++i) {
        // Compared exactly: adding a zero displacement must not round the coordinate, so it has to
        // pass through at full double precision.
        EXPECT_EQ(out->points()[i].x, g.points()[i].x);
        EXPECT_EQ(out->points()[i].y, g.points()[i].y);
        EXPECT_EQ(out->points()[i].z, g.points()[i].z);
    }
}

TEST_F(LatticeWobble, DisplacementsStayNearTheAmplitude) {
    // Cubic interpolation overshoots: a component lies in [-0.25, 1.25] along
    // each axis, so |2n - 1| <= 1.25^4 ... in practice barely above 1.
    LatticeGeometry g;
    ASSERT_TRUE(g.setDivisions(10, 10, 10));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> any(-50, 50);
    for (ZPoint& p : g.points()) p = ZPoint(any(rng), any(rng), any(rng));
    wobble(g);
    set("w.amplitude", {0.5});
    double most = 0;
    // Guards against a node that moves nothing, which would satisfy the upper bound trivially.
    bool moved = false;
    for (double t : {0.0, 0.37, 9.1}) {
        const LatticeGeometry* out = at(t);
        for (size_t i = 0; i < g.size(); ++i)
            for (unsigned k = 0; k < 3; ++k) {
                const double d = std::fabs(out->points()[i][k] - g.points()[i][k]);
                // Keeps the largest displacement of any component over all 1000 points and the
                // three times.
                most = std::max(most, d);
                moved = moved || d > 0.05;
            }
    }
    EXPECT_TRUE(moved);
    // 1.25^4 is 2.44140625, rounded up here to 2.4415; with amplitude 0.5 the limit is about 1.22.
    EXPECT_LE(most, 0.5 * 2.4415);
}

TEST_F(LatticeWobble, SmoothInSpaceAndTime) {
    // Across a cell's boundary and from one instant to the next, a tiny step
    // moves the point by a tiny amount (the interpolation is continuous with
    // a bounded slope).
    const double h = 1e-4;
    // The boundary rows start half a step before a whole coordinate and end half a step after it.
    // For w, seconds count four times: 0.25 - h/8 gives 1 - h/2, and adding h/4 s gives 1 + h/2.
    const struct {
        const char* why;
        double x, y, z, seconds, dx, dSeconds;
    } rows[] = {
        {"across x = 2", 2 - h / 2, 0.3, 0.7, 0.1, h, 0},
        {"across y = -1", 0.4, -1 - h / 2, 5.5, 0.1, 0, 0},
        {"across w = 1 (a quarter second at frequency 4)", 0.4, 0.6, 0.2, 0.25 - h / 8, 0, h / 4},
        {"inside a cell", 0.31, 0.62, 0.93, 3.3, h, h},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        wobble(withPoint(r.x, r.y, r.z));
        // Copied by value, because the new scene below destroys the lattice it comes from.
        const ZPoint a = at(r.seconds)->points()[0];
        eval("file -new;");
        // A row with neither dx nor dSeconds stands for a step in y, as in the row across y = -1.
        wobble(withPoint(r.x + r.dx, r.y + (r.dx == 0 && r.dSeconds == 0 ? h : 0), r.z));
        const ZPoint b = at(r.seconds + r.dSeconds)->points()[0];
        for (unsigned k = 0; k < 3; ++k) EXPECT_LT(std::fabs(b[k] - a[k]), 1e-3) << k;
        eval("file -new;");
    }
}

TEST_F(LatticeWobble, TheNoiseRepeatsEvery256InEachCoordinate) {
    // Fractions that floats hold exactly in both places: 0.25 and 256.25.
    wobble(withPoint(0.25, 1.5, -2.75));
    const ZPoint a = at(0.0625)->points()[0];   // w = 0.25
    const ZPoint b = at(64.0625)->points()[0];  // w = 256.25
    // The point is the same in both evaluations and both times are exact, so the results must
    // match to the last bit.
    for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(a[k], b[k]);
    eval("file -new;");
    wobble(withPoint(256.25, 1.5 - 256, -2.75 + 512));
    const ZPoint c = at(0.0625)->points()[0];
    // A tolerance is needed here: the displacement is added to 256.25 instead of 0.25, and the sum
    // rounds differently at that size.
    EXPECT_NEAR(c.x - 256, a.x, 1e-9);
    EXPECT_NEAR(c.y + 256, a.y, 1e-9);
    EXPECT_NEAR(c.z - 512, a.z, 1e-9);
}

TEST_F(LatticeWobble, TheOutputTakesTheInputsDivisionsAtEveryEvaluation) {
    LatticeGeometry g;
    ASSERT_TRUE(g.setDivisions(3, 3, 3));
    wobble(g);
    unsigned s, t, u;
    at(0)->getDivisions(s, t, u);
    // Packs the three divisions into one number, which works while each is a single digit: 3, 3, 3
    // gives 333.
    EXPECT_EQ(s * 100 + t * 10 + u, 333u);
    ASSERT_TRUE(g.setDivisions(2, 5, 2));
    // The same node now goes from 27 points to 2 x 5 x 2 = 20, so an output lattice kept from the
    // first evaluation would have the wrong shape.
    zinnor::deform::writeLattice(node("src"), g);
    at(0)->getDivisions(s, t, u);
    EXPECT_EQ(s * 100 + t * 10 + u, 252u);
}

TEST_F(LatticeWobble, OnlyTheOutputIsComputed) {
    wobble(LatticeGeometry());
    zinnor::NodeImpl* n = node("w");
    // compute is called directly, since reading an input through the host would not ask the node
    // for it.
    for (const char* other : {"amplitude", "input", "time"}) {
        SCOPED_TRACE(other);
        ZPlug plug = ztest::requestedPlug(n, other);
        ZDataBlock block = ztest::dataBlockOf(n);
        EXPECT_EQ(n->user->compute(plug, block).statusCode(), ZS::kUnknownParameter);
    }
}

TEST_F(LatticeWobble, InputsThatWouldMakeNoNumbersAreRefusedAndTheOutputStays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* why;
        const char* attribute;
        double value;
    } rows[] = {
        {"amplitude not a number", "w.amplitude", nan},
        {"frequency not a number", "w.frequency", nan},
        {"an infinite frequency", "w.frequency", inf},
        {"an infinite amplitude", "w.amplitude", -inf},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        wobble(withPoint(2, 2, 2));
        // Computed while the inputs are still finite; this is the value that must survive the
        // refusal.
        const ZPoint before = at(0.5)->points()[0];
        set(r.attribute, {r.value});
        ztest::StreamCapture cap;
        // Uses output instead of at so that the bad input is the one thing changed since `before`.
        // The capture is already running because the message is written during this evaluation.
        const ZPoint after = output()->points()[0];
        cap.stop();
        EXPECT_NE(cap.err().find("must be finite"), std::string::npos) << cap.err();
        // Exact equality: the stored lattice must be left alone, not computed again or partly
        // overwritten.
        for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(after[k], before[k]);
        eval("file -new;");
    }
}

TEST_F(LatticeWobble, HugeTimesAndCoordinatesStayDefined) {
    // Beyond the range of an int the cell is still found (the coordinate is
    // reduced by the period first); the point moves by a finite amount.
    LatticeGeometry g;
    // These coordinates are what goes beyond an int. The times below stay within it: 4e7 s x 4 is
    // 1.6e8.
    g.points()[0] = ZPoint(3e12, -7e15, 1e30);
    wobble(g);
    // Both signs are tried because the reduction by the period must also cope with a negative
    // fourth coordinate.
    for (double seconds : {4e7, -4e7}) {
        const LatticeGeometry* out = at(seconds);
        ASSERT_NE(out, nullptr);
        for (const ZPoint& p : out->points())
            for (unsigned k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(p[k]));
    }
}

TEST_F(LatticeWobble, WithoutAnInputLatticeItSaysSoAndFails) {
    // An input that holds no lattice cannot be read.
    eval("createNode latticeWobble -n w;");
    zinnor::NodeImpl* n = node("w");
    ZPlug plug = ztest::requestedPlug(n, "output");
    ZDataBlock block = ztest::dataBlockOf(n);
    ztest::StreamCapture cap;
    // Called directly to get at the returned status, which output would drop.
    const ZStatus s = n->user->compute(plug, block);
    cap.stop();
    EXPECT_FALSE(s);
    // The whole text is compared, so a second message would fail the test too.
    EXPECT_EQ(cap.err(), "ERROR getting lattice data handle\n");
}

// --- the command ---------------------------------------------------------------

class LatticeWobbleCommand : public LatticeWobble {
  protected:
    void SetUp() override {
        LatticeWobble::SetUp();
        eval("file -new;");  // the default scene, with its time node
    }
    // Looks through the connections arriving at the destination node for one that matches both
    // ends. It finds direct connections between exactly these attributes, not paths through
    // another node.
    bool connected(const std::string& from, const std::string& to) {
        zinnor::PlugRef src = plug(from), dst = plug(to);
        for (const zinnor::Connection* c : dst.node->incoming)
            if (c->src == src.node && c->srcAttr == src.attr && c->dstAttr == dst.attr) return true;
        return false;
    }
    // The text serves as a fingerprint of the object's shape: tests compare two of them for
    // equality and do not read their contents.
    std::string info(const char* object) {
        return eval(std::string("geometryInfo ") + object + ";").asString();
    }
};

TEST_F(LatticeWobbleCommand, WiresADeformerAroundTheSelectionDrivenByTime) {
    eval("polySphere -n ball; select ball;");
    // Taken before the command runs, as the undeformed shape to compare with.
    const std::string still = info("ball");
    ztest::StreamCapture cap;
    eval("latticeWobble;");
    cap.stop();
    EXPECT_EQ(cap.err(), "Lattice Wobble Command\n");
    EXPECT_EQ(eval("ls -type latticeDeformer;").asString(), "latticeDeformer1");
    EXPECT_EQ(eval("ls -type latticeWobble;").asString(), "latticeWobble1");
    EXPECT_TRUE(connected("time1.outTime", "latticeWobble1.time"));
    EXPECT_TRUE(connected("latticeShape1.latticeOutput", "latticeWobble1.input"));
    EXPECT_TRUE(connected("latticeWobble1.output", "latticeDeformer1.deformedLatticePoints"));
    // The wobble has to replace the direct connection. If it stayed, the deformer would not be
    // driven by the wobble alone.
    EXPECT_FALSE(
        connected("latticeShape1.latticeOutput", "latticeDeformer1.deformedLatticePoints"));
    EXPECT_EQ(eval("ls -sl;").asString(), "latticeShape1");
    // A 2 x 5 x 2 lattice fitted round the ball.
    EXPECT_EQ(eval("getAttr latticeShape1.tDivisions;").asInt(), 5);
    EXPECT_EQ(get("latticeBase1.scale"), (std::vector<double>{2, 2, 2}));
    // The ball wobbles, and differently at another time.
    const std::string zero = info("ball");
    EXPECT_NE(zero, still);
    eval("currentTime 12;");
    EXPECT_NE(info("ball"), zero);
    eval("currentTime 0;");
    // Back at time 0 the shape must match the first reading exactly, so the wobble depends on the
    // time and not on the frames visited before.
    EXPECT_EQ(info("ball"), zero);
}

TEST_F(LatticeWobbleCommand, NamedObjectsAndArgumentsThatAreRefusedBeforeAnythingIsMade) {
    eval("polySphere -n ball; polyCube -n box; select -cl;");
    // The selection is empty, so the object must come from the argument. This run also makes the
    // nodes ending in 1 that the checks below count on.
    eval("latticeWobble box;");
    EXPECT_EQ(eval("ls -type latticeDeformer;").asString(), "latticeDeformer1");
    const struct {
        const char* why;
        const char* text;
        const char* message;
    } rows[] = {
        {"a number is not a name", "latticeWobble 3;", "Invalid argument type\n"},
        {"a name that matches nothing", "latticeWobble ball ghost;", "Invalid object\n"},
    };
    // In "ball ghost" the first name is valid, so each argument has to be resolved before any node
    // is created.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        ztest::StreamCapture cap;
        EXPECT_FALSE(run(r.text).ok);
        cap.stop();
        EXPECT_EQ(cap.err(), std::string("Lattice Wobble Command\n") + r.message);
        // The whole listing is compared, so a second deformer left over from a refused run would
        // change it.
        EXPECT_EQ(eval("ls -type latticeDeformer;").asString(), "latticeDeformer1");
        EXPECT_EQ(eval("ls -type latticeWobble;").asString(), "latticeWobble1");
    }
}

TEST_F(LatticeWobbleCommand, ItIsNotUndoableSoUndoTakesBackWhatCameBefore) {
    eval("polySphere -n ball; latticeWobble ball;");
    eval("currentTime 5;");
    // Recorded at time 5 and compared again at time 5, since the shape depends on the time.
    const std::string wobbled = info("ball");
    // The sphere's creation is undone; the deformer stays and nothing breaks.
    eval("undo;");
    EXPECT_FALSE(eval("exists ball;").asInt());
    EXPECT_EQ(eval("ls -type latticeWobble;").asString(), "latticeWobble1");
    // Leaving time 5 and coming back makes the scene evaluate again after the redo, so the match
    // does not rest on a value kept from before the undo.
    eval("currentTime 6; redo; currentTime 5;");
    EXPECT_EQ(info("ball"), wobbled);
}

TEST_F(LatticeWobbleCommand, WithoutTheTimeNodeItFailsAndLeavesWhatItMade) {
    eval("polySphere -n ball; delete time1;");
    ztest::StreamCapture cap;
    // The missing time node is noticed after the deformer and the wobble exist. The command
    // reports failure without removing them, as the listings below show.
    EXPECT_FALSE(run("latticeWobble ball;").ok);
    cap.stop();
    EXPECT_EQ(cap.err(), "Lattice Wobble Command\nCould not get the time node\n");
    EXPECT_EQ(eval("ls -type latticeDeformer;").asString(), "latticeDeformer1");
    EXPECT_EQ(eval("ls -type latticeWobble;").asString(), "latticeWobble1");
}

}  // namespace
