// Behaviour of the arc length node "arcLen".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZFnNurbsCurve.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

class CurveLength : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("curveLengthNode");
        eval("createNode arcLen -n len;");
    }
    // Reading the plug brings the output up to date first, so each call reflects the current
    // connections and transforms.
    double length() { return get("len.output")[0]; }
};

TEST_F(CurveLength, LengthsOfCurvesKnownByHand) {
    // A rational quadratic quarter circle of radius 3: 3π/2.
    ZPointArray arc;
    // The middle CV sits at the corner (3, 3), where the end tangents meet, with weight cos 45° =
    // sqrt(0.5). That weight makes the quadratic an exact circular arc; with weight 1 it would be
    // a parabola of another length.
    const double w = std::sqrt(0.5);
    for (const ZPoint& p : {ZPoint(3, 0, 0, 1), ZPoint(3, 3, 0, w), ZPoint(0, 3, 0, 1)})
        arc.append(p);
    // The knot count is CVs + degree - 1, here 3 + 2 - 1 = 4, without the extra knot at each end
    // that some conventions add.
    ZDoubleArray arcKnots;
    for (double k : {0.0, 0.0, 1.0, 1.0}) arcKnots.append(k);
    ZStatus s;
    ZFnNurbsCurve().create(arc, arcKnots, 2, ZFnNurbsCurve::kOpen, false, true, ZObject::kNullObj,
                           &s);
    ASSERT_TRUE(s) << s.errorString();
    // Curves of degree 1 are held to 1e-12, while the cubic and the arc are allowed 1e-3.
    const struct {
        const char* why;
        const char* curve;  // made with the curve command, or the arc above ("arc")
        double expected, tolerance;
    } rows[] = {
        {"a straight segment: 5", "curve -d 1 -p 0 0 0 -p 3 4 0;", 5.0, 1e-12},
        {"a polyline: the sum of its segments", "curve -d 1 -p 0 0 0 -p 1 0 0 -p 1 2 0 -p 1 2 -2;",
         5.0, 1e-12},
        {"a cubic on evenly spaced collinear CVs: the chord",
         "curve -d 3 -p 0 0 0 -p 1 1 1 -p 2 2 2 -p 3 3 3;", 3.0 * std::sqrt(3.0), 1e-3},
        {"a quarter circle of radius 3", "arc", 1.5 * kPi, 1e-3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // The arc was created first in the new scene, so its shape has this name. The other rows
        // ask the scene for the shape under the transform that the curve command returned.
        std::string shape = "curveShape1";
        if (std::string(r.curve) != "arc") {
            const std::string t = eval(r.curve).asString();
            shape = eval("listRelatives -s " + t + ";").asString();
        }
        // The -f flag replaces the connection left by the previous row; the input is already taken
        // from the second row on.
        eval("connectAttr -f " + shape + ".worldSpace[0] len.inputCurve;");
        EXPECT_NEAR(length(), r.expected, r.tolerance);
    }
}

TEST_F(CurveLength, TheCurveIsMeasuredWhereTheWorldHasIt) {
    eval("curve -d 1 -p 0 0 0 -p 3 4 0; connectAttr curveShape1.worldSpace[0] len.inputCurve;");
    EXPECT_DOUBLE_EQ(length(), 5.0);
    // The rotation also prepares the later group scale: it gives the curve, which lies in the xy
    // plane, an extent along z.
    eval("setAttr curve1.translate 10 -3 2; setAttr curve1.rotate 30 45 60;");
    EXPECT_TRUE(isDirty("len.output"));
    EXPECT_NEAR(length(), 5.0, 1e-12) << "moving and turning keeps the length";
    eval("setAttr curve1.scale 2 2 2;");
    EXPECT_NEAR(length(), 10.0, 1e-12);
    eval("createNode transform -n group1; parent curve1 group1; setAttr group1.scale 1 1 0.5;");
    EXPECT_TRUE(isDirty("len.output")) << "a transform above it counts too";
    // Halving z shortens the curve only by its z part, so the test asks for less than 10 and not
    // for a fixed value.
    EXPECT_LT(length(), 10.0);
    // Through the shape's own space the transforms are ignored.
    eval(
        "disconnectAttr curveShape1.worldSpace[0] len.inputCurve;"
        "connectAttr curveShape1.local len.inputCurve;");
    EXPECT_NEAR(length(), 5.0, 1e-12);
}

TEST_F(CurveLength, WithNoCurveTheReadFailsAndTheOutputStays) {
    eval("curve -d 1 -p 0 0 0 -p 3 4 0; connectAttr curveShape1.worldSpace[0] len.inputCurve;");
    EXPECT_DOUBLE_EQ(length(), 5.0);
    eval("disconnectAttr curveShape1.worldSpace[0] len.inputCurve; createNode arcLen -n bare;");
    ztest::StreamCapture cap;
    // compute is called directly on a node that was never connected, so its own status can be
    // seen: it reports success although the read failed and printed an error. The output is left
    // dirty and at 0.
    zinnor::NodeImpl* n = node("bare");
    ZPlug plug = ztest::requestedPlug(n, "output");
    ZDataBlock block = ztest::dataBlockOf(n);
    const ZStatus s = n->user->compute(plug, block);
    cap.stop();
    EXPECT_EQ(s, ZS::kSuccess);
    EXPECT_EQ(cap.err(), "ERROR getting data: 'inputCurve' holds no data\n");
    EXPECT_TRUE(isDirty("bare.output"));
    EXPECT_EQ(plug.asDouble(), 0.0);
    // The disconnected node keeps the curve it was last given.
    EXPECT_DOUBLE_EQ(length(), 5.0);
    // Asking for an input plug is refused with its own status, unlike the failed read above, which
    // returns success.
    ZPlug input = ztest::requestedPlug(n, "inputCurve");
    EXPECT_EQ(n->user->compute(input, block), ZS::kUnknownParameter);
}

}  // namespace
