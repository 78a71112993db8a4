// Behaviour of the solid checker texture "SolidChecker".
#include "support/HostFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const char* const kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
// Maps each coordinate w to 0.5 (2w + 1) - 0.5, which is w exactly for the
// coordinates used here, so that tests can place texture-space points directly.
const char* const kDirect = "2 0 0 0 0 2 0 0 0 0 2 0 -0.5 -0.5 -0.5 1";

const bool kWhite = true;
const bool kBlack = false;

// The colour follows the number of components whose folded value is above 0.5: one or three give
// white, none or two give black. A component of exactly 0.5 makes the result black whatever the
// other two are.
struct CheckerCase {
    const char* why;
    double q[3];
    bool white;
};

class SolidChecker : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("cubeChecker");
        eval("createNode SolidChecker -n k;");
    }
    void placement(const std::string& matrix) {
        eval("setAttr k.placementMatrix -type matrix " + matrix + ";");
    }
    // Goes through the plugs, so reading the colour is what triggers the computation. The
    // comparison is exact because the output is either 0 or 1 on each channel, with no shades
    // between.
    void expectColour(double x, double y, double z, bool white) {
        set("k.pointWorld", {x, y, z});
        const double k = white ? 1.0 : 0.0;
        EXPECT_EQ(get("k.outColor"), (std::vector<double>{k, k, k}));
        EXPECT_EQ(get("k.outAlpha")[0], k);
    }
    // Set `identity` to false only after placement(kDirect), because q is then written to
    // pointWorld unchanged. With true, q = 0.75 is sent as pointWorld 0.5, which the node maps
    // back to (0.5 + 1) / 2 = 0.75.
    void runTable(const CheckerCase* cases, size_t n, bool identity) {
        for (size_t i = 0; i < n; ++i) {
            // The trace puts the row's text into a failure message; without it a failed colour
            // could not be tied to its row.
            SCOPED_TRACE(cases[i].why);
            const double* q = cases[i].q;
            // With the identity, pointWorld = 2 q - 1 maps to q.
            if (identity)
                expectColour(2 * q[0] - 1, 2 * q[1] - 1, 2 * q[2] - 1, cases[i].white);
            else
                expectColour(q[0], q[1], q[2], cases[i].white);
        }
    }
};

TEST_F(SolidChecker, OctantsAndFolding) {
    // The companions of the coordinate under test are picked so that misreading it changes the
    // parity. For 1.000005 beside two lows, folding would give 0.000005, low, and so black instead
    // of white. For 0.5 beside two highs, counting it as high would give three highs and white;
    // beside 0.25 and 0.75, counting it as low would give one high and white.
    const CheckerCase cases[] = {
        {"all three high", {0.75, 0.75, 0.75}, kWhite},
        {"all three low", {0.25, 0.25, 0.25}, kBlack},
        {"two low, one high", {0.25, 0.25, 0.75}, kWhite},
        {"one low, two high", {0.75, 0.75, 0.25}, kBlack},
        {"on a midplane: not high", {0.5, 0.75, 0.75}, kBlack},
        {"on a midplane: not low either", {0.5, 0.25, 0.75}, kBlack},
        {"on two midplanes", {0.75, 0.5, 0.5}, kBlack},
        {"-0.3 folds up to 0.7", {-0.3, 0.75, 0.75}, kWhite},
        {"1.7 folds down to 0.7", {1.7, 0.75, 0.75}, kWhite},
        {"-2.0 folds to 1.0, high", {-2.0, 0.75, 0.75}, kWhite},
        {"2.0 folds to 0.0, low", {2.0, 0.25, 0.75}, kWhite},
        {"1.000005 is within the tolerance: not folded, high", {1.000005, 0.25, 0.25}, kWhite},
        {"-0.000005 is within the tolerance: not folded, low", {-0.000005, 0.25, 0.75}, kWhite},
        {"-4.75 folds to 0.25", {-4.75, 0.25, 0.25}, kBlack},
        {"whole units fold away on every axis", {5.75, -3.25, 1.75}, kWhite},
    };
    // No placement is set in this test, so it also requires the node's default matrix to act as
    // the identity.
    runTable(cases, std::size(cases), true);
}

TEST_F(SolidChecker, FoldThresholdsAreDoubles) {
    placement(kDirect);
    // Both faces keep their own side: 1.0 stays high and makes one high, white, while 0.0 stays
    // low beside one high, also white. The float case would be white too if the limit were held in
    // single precision, since it would then not be exceeded and the value would stay high.
    const CheckerCase cases[] = {
        {"the face 1.0 is not folded", {1.0, 0.25, 0.25}, kWhite},
        {"the float 1.00001f lies above the double 1.00001: folded, low",
         {1.00001f, 0.25, 0.25},
         kBlack},
        {"the face 0.0 is not folded", {0.0, 0.25, 0.75}, kWhite},
    };
    runTable(cases, std::size(cases), false);
}

// Huge coordinates fold like any other (their fraction is 0); a coordinate that
// is not finite has no octant and gives black.
TEST_F(SolidChecker, HugeAndNonFiniteCoordinates) {
    placement(kDirect);
    // 3e9 is beyond the range of a 32-bit int, so a fold that went through such an integer would
    // break here. The neighbours of the non-finite values are chosen so that counting infinity or
    // NaN as low, or minus infinity as high, would make the number of highs odd and the result
    // white.
    const CheckerCase cases[] = {
        {"3e9 folds to 0.0", {3e9, 0.25, 0.75}, kWhite},
        {"-3e9 folds to 1.0", {-3e9, 0.25, 0.75}, kBlack},
        {"-3e9 folds to 1.0, with two highs", {-3e9, 0.75, 0.75}, kWhite},
        {"1e30 folds to 0.0", {1e30, 0.75, 0.25}, kWhite},
        {"infinity", {kInf, 0.25, 0.75}, kBlack},
        {"minus infinity", {0.75, 0.75, -kInf}, kBlack},
        {"not a number", {0.25, kNaN, 0.75}, kBlack},
    };
    runTable(cases, std::size(cases), false);
}

// Only the diagonal term of each component is halved and shifted by 0.5; the
// others and the translation row enter unscaled, M[row][column] with the point
// as a row. Each row's colour flips under any other reading of the matrix.
TEST_F(SolidChecker, PlacementMapping) {
    // Each component is 0.5 (M[i][i] w + 1) plus the unscaled terms. For M[1][0] = 0.6 and the
    // point (-0.4, 0.5, 0.5), x is 0.3 + 0.6 * 0.5 = 0.6, high, so three highs give white. Halving
    // the extra term would give 0.45, low, and black. For the mirrored axis, x is 0.5 (-0.5 + 1) =
    // 0.25, low, which leaves two highs and black.
    const struct {
        const char* why;
        const char* matrix;
        double p[3];
        bool white;
    } cases[] = {
        {"identity: (w + 1) / 2", kIdentity, {0.5, 0.5, 0.5}, kWhite},
        {"translation x, unscaled: 1.25 folds to 0.25",
         "1 0 0 0 0 1 0 0 0 0 1 0 0.5 0 0 1",
         {0.5, 0.5, 0.5},
         kBlack},
        {"translation z, unscaled: 0.25",
         "1 0 0 0 0 1 0 0 0 0 1 0 0 0 -0.5 1",
         {0.5, 0.5, 0.5},
         kBlack},
        {"M[1][0] adds y into x unhalved: 0.3 + 0.3",
         "1 0 0 0 0.6 1 0 0 0 0 1 0 0 0 0 1",
         {-0.4, 0.5, 0.5},
         kWhite},
        {"M[0][1] adds x into y unhalved: 0.3 + 0.3",
         "1 0.6 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
         {0.5, -0.4, 0.5},
         kWhite},
        {"M[2][0] adds z into x: 0.75 + 0.5 folds to 0.25",
         "1 0 0 0 0 1 0 0 1 0 1 0 0 0 0 1",
         {0.5, 0.5, 0.5},
         kBlack},
        {"a negative diagonal mirrors the axis",
         "-1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
         {0.5, 0.5, 0.5},
         kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each row replaces the whole matrix, so nothing carries over from the row before.
        placement(c.matrix);
        expectColour(c.p[0], c.p[1], c.p[2], c.white);
    }
}

TEST_F(SolidChecker, AnyOutputPlugComputesAndCleansBoth) {
    for (const char* p : {"outColor", "outColorR", "outColorG", "outColorB", "outAlpha"}) {
        SCOPED_TRACE(p);
        set("k.pointWorld", {0.5, 0.5, 0.5});
        // From the second pass on, the same point is written again, and the outputs must still
        // turn dirty. Without that, the read below would find a clean value and the count would
        // not move.
        ASSERT_TRUE(isDirty("k.outColor"));
        ASSERT_TRUE(isDirty("k.outAlpha"));
        const uint64_t before = node("k")->computeCount;
        get(std::string("k.") + p);
        // One compute must serve both outputs, whichever plug was asked for, including a single
        // colour channel.
        EXPECT_EQ(node("k")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("k.outColor"));
        EXPECT_FALSE(isDirty("k.outColorR"));
        EXPECT_FALSE(isDirty("k.outAlpha"));
        EXPECT_EQ(get("k.outAlpha")[0], 1.0);
        // Reading outAlpha above must have used the stored value; a second compute would mean that
        // the first had left it unset or dirty.
        EXPECT_EQ(node("k")->computeCount, before + 1);
    }
}

TEST_F(SolidChecker, InputsAreNotComputed) {
    zinnor::NodeImpl* n = node("k");
    for (const char* input : {"pointWorld", "pointWorldZ", "placementMatrix"}) {
        SCOPED_TRACE(input);
        const uint64_t before = n->computeCount;
        // Evaluating an input succeeds without reaching the node's compute, also for a child such
        // as pointWorldZ.
        EXPECT_EQ(n->evaluate(n->findAttribute(input), -1), ZS::kSuccess);
        EXPECT_EQ(n->computeCount, before);
    }
}

TEST_F(SolidChecker, PositionAndPlacementDirtyBothOutputs) {
    const struct {
        const char* plug;
        std::initializer_list<double> value;
    } cases[] = {
        {"k.pointWorld", {0.1, 0.2, 0.3}},
        {"k.pointWorldX", {0.7}},
    };
    // The read at the top of each pass cleans the outputs, so that the dirty flags seen afterwards
    // come from this row's write. The second row writes a single child, which must dirty the
    // outputs just as the whole point does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plug);
        get("k.outColor");
        set(c.plug, c.value);
        EXPECT_TRUE(isDirty("k.outColor"));
        EXPECT_TRUE(isDirty("k.outAlpha"));
    }
    get("k.outColor");
    placement(kDirect);
    EXPECT_TRUE(isDirty("k.outColor"));
    EXPECT_TRUE(isDirty("k.outAlpha"));
}

}  // namespace
