// Behaviour of the rotation builder "buildRotation".
#include "support/HostFixture.h"

#include <Foundation/ZEulerRotation.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZVector.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives a buildRotation node named b through its attributes and checks the matrix and Euler
// angles it produces. The fixture makes a fresh node for each test; aim writes the inputs, while
// matrix and rotate pull the two outputs. Vectors are rows multiplied from the left, so yAxis * m
// must land on up and zAxis * m on the part of forward perpendicular to up. Angles are mostly
// judged by rebuilding a matrix from them, because several triples can describe one rotation.
const double kPi = 3.14159265358979323846;

class AimRotation : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("aimRotation");
        eval("createNode buildRotation -n b;");
    }
    // Writes the rotate order too, so a call without one puts it back to 0; a test that tries
    // other orders must set them after aiming.
    void aim(const ZVector& up, const ZVector& forward, int order = 0) {
        set("b.up", {up.x, up.y, up.z});
        set("b.forward", {forward.x, forward.y, forward.z});
        set("b.rotateOrder", {static_cast<double>(order)});
    }
    ZMatrix matrix() {
        // A matrix prints as 16 numbers, row by row.
        const zinnor::lang::Value v = eval("getAttr b.rotateMatrix;");
        // A non-fatal check, since the fatal kind cannot be used in a function that returns a
        // value; the loop below also stops at v.size(), so a short result is not read past its
        // end.
        EXPECT_EQ(v.size(), 16u);
        ZMatrix out;
        for (unsigned i = 0; i < 16 && i < v.size(); ++i)
            out[i / 4][i % 4] = v.element(i).asFloat();
        return out;
    }
    // These angles are in radians, unlike what getAttr prints: a quarter turn is kPi / 2 here and
    // 90 there.
    ZVector rotate() {
        const std::vector<double> r = get("b.rotate");
        return ZVector(r[0], r[1], r[2]);
    }
};

void expectNear(const ZVector& a, const ZVector& b, double tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(AimRotation, TheWorkedCases) {
    const struct {
        const char* why;
        ZVector up, forward, rotate;
    } rows[] = {
        {"defaults: no rotation", {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
        {"forward along +X: a quarter turn about Y", {0, 1, 0}, {1, 0, 0}, {0, kPi / 2, 0}},
        {"forward along -X: the other way", {0, 1, 0}, {-1, 0, 0}, {0, -kPi / 2, 0}},
        {"forward tilted toward up is made perpendicular first",
         {0, 1, 0},
         {1, 1, 0},
         {0, kPi / 2, 0}},
        {"forward backward: a half turn", {0, 1, 0}, {0, 0, -1}, {0, 0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        aim(r.up, r.forward);
        const ZMatrix m = matrix();
        expectNear(ZVector::yAxis * m, r.up, 1e-12, "Y goes to up");
        // Takes away the part of forward that lies along up. With up (0, 1, 0) and forward (1, 1,
        // 0) the dot product is 1, which leaves (1, 0, 0). This needs a unit up, as the rows above
        // have.
        ZVector f = r.forward - r.up * (r.forward * r.up);
        f.normalize();
        expectNear(ZVector::zAxis * m, f, 1e-12, "Z goes to forward");
        // For forward (0, 0, -1) both (0, π, 0) and (π, 0, π) are right, so that row's angles are
        // not compared.
        if (r.forward.z < 0) continue;  // a half turn has more than one set of angles
        expectNear(rotate(), r.rotate, 1e-12, "Euler angles, xyz");
    }
    aim({0, 1, 0}, {0, 0, 1});
    EXPECT_TRUE(matrix().isIdentity(1e-15));
}

TEST_F(AimRotation, AnyUpAndForwardGiveARotationThatCarriesTheAxesOntoThem) {
    // Most of these are not of unit length, so the expected values use normal(). No up is parallel
    // to a forward, which keeps the perpendicular part from vanishing.
    const ZVector ups[] = {{0.3, 0.9, -0.2}, {-1, 0.2, 0.4}, {0, 0, 1}, {0.5, -0.7, 0.5}};
    const ZVector forwards[] = {{0.2, -0.4, 1}, {1, 0, 0}, {0, 1, 0.3}, {-0.3, 0.1, -1}};
    for (const ZVector& u0 : ups)
        for (const ZVector& f0 : forwards) {
            SCOPED_TRACE(testing::Message() << "up " << u0 << ", forward " << f0);
            aim(u0, f0);
            const ZMatrix m = matrix();
            // The determinant tells a rotation from a mirroring: a reflected basis is orthonormal
            // as well but gives -1.
            EXPECT_NEAR(m.det3x3(), 1.0, 1e-12);
            EXPECT_TRUE((m * m.transpose()).isEquivalent(ZMatrix(), 1e-12)) << "orthonormal";
            expectNear(ZVector::yAxis * m, u0.normal(), 1e-12, "Y goes to up");
            ZVector f = f0 - u0.normal() * (f0 * u0.normal());
            f.normalize();
            expectNear(ZVector::zAxis * m, f, 1e-9, "Z goes to forward made perpendicular");
        }
}

TEST_F(AimRotation, EachOrderGivesAnglesThatRebuildTheMatrix) {
    aim({0.3, 0.9, -0.2}, {0.2, -0.4, 1});
    const ZMatrix m = matrix();
    std::vector<ZVector> seen;
    // The node counts its orders from 0 and the Euler class one higher, hence order + 1 in the
    // cast below.
    for (int order = 0; order <= 5; ++order) {
        SCOPED_TRACE(order);
        set("b.rotateOrder", {static_cast<double>(order)});
        // Order 0 is the value aim already wrote, and even that write is expected to dirty the
        // angles.
        EXPECT_TRUE(isDirty("b.rotate"));
        const ZVector r = rotate();
        const ZMatrix rebuilt =
            ZEulerRotation(r.x, r.y, r.z, static_cast<ZEulerRotation::RotationOrder>(order + 1))
                .asMatrix();
        EXPECT_TRUE(rebuilt.isEquivalent(m, 1e-12));
        EXPECT_TRUE(matrix().isEquivalent(m, 0.0)) << "the order changes the angles only";
        // Each order must give a triple unlike all earlier ones; a node that ignored rotateOrder
        // would fail at order 1.
        for (const ZVector& s : seen) EXPECT_FALSE(s.isEquivalent(r, 1e-6));
        seen.push_back(r);
    }
    // The field names work in the language; another value keeps xyz.
    eval("setAttr b.rotateOrder zyx;");
    EXPECT_EQ(get("b.rotateOrder")[0], 5);
    set("b.rotateOrder", {9});
    const ZVector r = rotate();
    EXPECT_TRUE(ZEulerRotation(r.x, r.y, r.z).asMatrix().isEquivalent(m, 1e-12));
}

TEST_F(AimRotation, DegenerateVectorsGiveFiniteSoundRotations) {
    // Up along -Y: a half turn about X (Y to -Y, Z to -Z).
    aim({0, -1, 0}, {0, 0, 1});
    ZMatrix m = matrix();
    expectNear(ZVector::yAxis * m, {0, -1, 0}, 1e-12, "Y to -Y");
    EXPECT_NEAR(m.det3x3(), 1.0, 1e-12);
    // Up along forward: no direction left for Z; the turn about up is none.
    aim({0, 0, 1}, {0, 0, 2});
    // The perpendicular part of forward is zero here, so only Y and the determinant are checked,
    // not where Z goes.
    m = matrix();
    expectNear(ZVector::yAxis * m, {0, 0, 1}, 1e-12, "Y to up");
    EXPECT_NEAR(m.det3x3(), 1.0, 1e-12);
    // No up at all: the identity.
    aim({0, 0, 0}, {1, 0, 0});
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(matrix()[i][j]));
    // The xyz order's own gimbal lock: the middle angle ±π/2, the last 0.
    aim({0, 0, 1}, {1, 0, 0});
    const ZVector r = rotate();
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
    EXPECT_TRUE(ZEulerRotation(r.x, r.y, r.z).asMatrix().isEquivalent(matrix(), 1e-9));
}

TEST_F(AimRotation, BothOutputsFromOneRequestAndNoChildOnItsOwn) {
    aim({0, 1, 0}, {1, 0, 0});
    // Taken before the first read: pulling rotate must fill rotateMatrix as well, so the second
    // read adds no compute and the count rises by exactly one.
    const uint64_t before = node("b")->computeCount;
    get("b.rotate");
    EXPECT_FALSE(isDirty("b.rotateMatrix"));
    EXPECT_FALSE(isDirty("b.rotateX"));
    get("b.rotateMatrix");
    EXPECT_EQ(node("b")->computeCount, before + 1);
    zinnor::NodeImpl* n = node("b");
    ZDataBlock block = ztest::dataBlockOf(n);
    // Calls compute directly with single children and with inputs; it must refuse them, as it
    // answers for whole outputs.
    for (const char* child : {"rotateX", "rotateY", "up", "upX"}) {
        ZPlug p = ztest::requestedPlug(n, child);
        EXPECT_EQ(n->user->compute(p, block), ZS::kUnknownParameter) << child;
    }
    // The language shows the angles in degrees.
    EXPECT_NEAR(eval("getAttr b.rotateY;").asFloat(), 90.0, 1e-9);
}

}  // namespace
