// Behaviour of the animated cube node "animCube".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "dag/Shapes.h"
#include "dg/Data.h"
#include "geometry/Mesh.h"

#include <Foundation/ZTime.h>
#include <OpenZinnor/ZPlug.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test starts with one node named c. Tests drive it through c.time and look at the mesh held
// by c.outputMesh.
class PulsingCube : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("pulsingCube");
        eval("createNode animCube -n c;");
    }
    /// The mesh the output holds after evaluating it.
    const zinnor::MeshData* mesh() {
        // Evaluates first and then reads the node's stored value. The cast gives null when nothing
        // is stored or when the data is not a mesh, so callers have to check before using it.
        zinnor::PlugRef p = plug("c.outputMesh");
        p.node->evaluate(p.attr, -1);
        return dynamic_cast<const zinnor::MeshData*>(
            zinnor::storedData(p.node->valuePtr(p.attr, -1, false)));
    }
    /// The mesh the output holds now, evaluating nothing.
    const zinnor::MeshData* held() {
        // Same lookup as mesh() but without the evaluation, so a dirty output stays dirty. The
        // failure test needs this to see what a failed build left behind.
        zinnor::PlugRef p = plug("c.outputMesh");
        return dynamic_cast<const zinnor::MeshData*>(
            zinnor::storedData(p.node->valuePtr(p.attr, -1, false)));
    }
    /// Half the edge: the largest coordinate of vertex 6, (+h, +h, +h).
    double half() {
        // EXPECT_NE does not leave the function, so the null case is handled again in the return.
        // NAN compares unequal to everything, so the caller's own comparison fails as well.
        const zinnor::MeshData* m = mesh();
        EXPECT_NE(m, nullptr);
        return m ? m->geometry.points[6].x : NAN;
    }
};

TEST_F(PulsingCube, TheFrameStepsTheHalfEdge) {
    // The rows follow one rule: truncate the frame towards zero, turn 0 into 1, take the remainder
    // by 10 and multiply by 0.5. Frame 19.99 gives 19, then 9, then 4.5. The swap of 0 for 1 comes
    // before the remainder, so frame 10 still yields 0, and −3 keeps its sign and gives −1.5.
    const struct {
        const char* why;
        double frame, h;
    } rows[] = {
        {"frame 0 counts as frame 1", 0, 0.5},
        {"frame 1", 1, 0.5},
        {"truncated: 2.9 is 2", 2.9, 1.0},
        {"frame 9 is the largest", 9, 4.5},
        {"frame 10 collapses to a point", 10, 0},
        {"and grows again", 11, 0.5},
        {"19.99 is 19", 19.99, 4.5},
        {"0.5 is 0, which counts as 1", 0.5, 0.5},
        {"-3: the sign of the frame", -3, -1.5},
        {"-0.5 is 0 too", -0.5, 0.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        set("c.time", {r.frame});
        // The half edges are multiples of 0.5, which binary floating point holds exactly, so no
        // tolerance is needed.
        EXPECT_EQ(half(), r.h);
    }
}

TEST_F(PulsingCube, EightCornersSixQuadsClosedAndFacingOut) {
    set("c.time", {3});
    const zinnor::MeshGeometry& g = mesh()->geometry;
    // Frame 3 gives 3 × 0.5.
    const double h = 1.5;
    const std::vector<ZPoint> corners = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h},
                                         {-h, h, -h},  {-h, h, h},  {h, h, h},  {h, h, -h}};
    ASSERT_EQ(g.points.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(g.points[i], corners[i]) << "vertex " << i;
    EXPECT_EQ(g.faceCounts, std::vector<int>(6, 4));
    EXPECT_EQ(g.faceConnects, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 3, 2, 6, 5,
                                                0, 3, 5, 4, 0, 4, 7, 1, 1, 7, 6, 2}));
    // Every edge is used once in each direction (closed), and each face's
    // Newell normal points away from the centre.
    EXPECT_EQ(g.edges().size(), 12u);
    // Sums the Newell normal n and the mean corner c of each face; (k + 1) % 4 joins the last
    // corner back to the first. The cube is centred on the origin, so c points outwards and n * c
    // is positive for an outward face. For the first face at h = 1.5, n = (0, −18, 0) and c = (0,
    // −1.5, 0), which gives 27.
    for (int f = 0; f < 6; ++f) {
        ZVector n, c;
        for (int k = 0; k < 4; ++k) {
            const ZPoint& a = g.points[static_cast<size_t>(g.faceConnects[4 * f + k])];
            const ZPoint& b = g.points[static_cast<size_t>(g.faceConnects[4 * f + (k + 1) % 4])];
            n += ZVector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                         (a.x - b.x) * (a.y + b.y));
            c += ZVector(a.x, a.y, a.z) * 0.25;
        }
        EXPECT_GT(n * c, 0.0) << "face " << f << ": counter-clockwise seen from outside";
    }
}

TEST_F(PulsingCube, ANewMeshEachEvaluationAcrossTheFramesOfTheTimeNode) {
    // The new scene discards the node made in SetUp, so c is created again before it is connected
    // to the time node and to a mesh shape.
    eval(
        "file -new; createNode animCube -n c; connectAttr time1.outTime c.time;"
        "createNode transform -n box; createNode mesh -n boxShape -p box;"
        "connectAttr c.outputMesh boxShape.inMesh;");
    std::vector<double> sizes;
    const zinnor::DataObject* previous = nullptr;
    for (int frame = 0; frame <= 20; ++frame) {
        eval("currentTime " + std::to_string(frame) + ";");
        const zinnor::MeshGeometry* shown = zinnor::meshGeometry(node("boxShape"));
        ASSERT_NE(shown, nullptr);
        sizes.push_back(shown->points[6].x);
        // Compares addresses only. Reusing one mesh object would change data that a connected
        // shape may still hold from the previous frame. On the first pass previous is null, so the
        // check also requires a mesh.
        EXPECT_NE(mesh(), previous) << "frame " << frame << " has a mesh of its own";
        previous = mesh();
    }
    // One entry for each frame from 0 to 20: frames 10 and 20 collapse to 0, and frame 0 counts as
    // 1.
    EXPECT_EQ(sizes, (std::vector<double>{0.5, 0.5, 1,   1.5, 2,   2.5, 3,   3.5, 4,   4.5, 0,
                                          0.5, 1,   1.5, 2,   2.5, 3,   3.5, 4,   4.5, 0}));
}

TEST_F(PulsingCube, ATimeInAnotherUnitIsCountedInFilmFrames) {
    // The value is set through a ZPlug because ZTime carries its unit with it, unlike the bare
    // number passed to set().
    ZPlug time(handleOf(node("c")), handleOf(node("c")->findAttribute("time")));
    ASSERT_TRUE(time.setValue(ZTime(1.0, ZTime::kSeconds)));  // frame 24
    // One second is 24 film frames, and 24 leaves a remainder of 4, so the half edge is 4 × 0.5.
    EXPECT_EQ(half(), 2.0);
    ASSERT_TRUE(time.setValue(ZTime(0.5, ZTime::kPALFrame)));  // 0.48 frames: 0, so 1
    EXPECT_EQ(half(), 0.5);
}

TEST_F(PulsingCube, AFailedBuildKeepsTheOutputAndSaysSo) {
    set("c.time", {4});
    // Builds the frame 4 cube before the fault is armed, so there is a good mesh to compare
    // against after the failure.
    const zinnor::MeshData* before = mesh();
    ASSERT_NE(before, nullptr);
    set("c.time", {5});
    zinnor::faults().arm("createData");
    ztest::StreamCapture cap;
    ZPlug out(handleOf(node("c")), handleOf(node("c")->findAttribute("outputMesh")));
    ZObject data;
    // This read triggers the evaluation that meets the fault. Its status is not checked; the test
    // looks at the message, the held mesh and the dirty flag instead.
    out.getValue(data);
    cap.stop();
    EXPECT_EQ(cap.err(), "ERROR creating outputData");
    EXPECT_EQ(held(), before) << "the output holds the frame 4 cube";
    EXPECT_TRUE(isDirty("c.outputMesh"));
    // The output stayed dirty, so asking again runs compute once more, and this time no fault is
    // waiting. Frame 5 gives 2.5.
    EXPECT_EQ(half(), 2.5) << "the next evaluation builds it";
    // A time that is not a number gives no cube.
    set("c.time", {NAN});
    ztest::StreamCapture cap2;
    out.getValue(data);
    cap2.stop();
    // The message differs from the first failure because the output data is created but the cube
    // is not.
    EXPECT_EQ(cap2.err(), "ERROR creating new Cube");
    // held() is used rather than half(), since half() would evaluate again and repeat the failure.
    EXPECT_EQ(held()->geometry.points[6].x, 2.5);
    EXPECT_TRUE(isDirty("c.outputMesh"));
}

TEST_F(PulsingCube, OnlyTheMeshIsComputed) {
    zinnor::NodeImpl* n = node("c");
    ZPlug plug = ztest::requestedPlug(n, "time");
    ZDataBlock block = ztest::dataBlockOf(n);
    // compute must refuse a plug other than the mesh, here the input time.
    EXPECT_EQ(n->user->compute(plug, block), ZS::kUnknownParameter);
}

}  // namespace
