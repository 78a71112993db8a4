// Behaviour of "moveCurveCVs": the selected CVs of curves moved to the world
// origin (as a point, their weights kept); other selections move nothing.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsCurveData.h>
#include <OpenZinnor/ZPlug.h>

#include <string>
#include <vector>

namespace {

class MoveCurveCVs : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("cvShiftCommand");
        // A rational cubic under a transform at (5, 0, 0); CV 1 has weight 2.
        ZPointArray cvs;
        for (int i = 0; i < 4; ++i) cvs.append(ZPoint(i, 1, 0, i == 1 ? 2.0 : 1.0));
        ZDoubleArray knots;
        for (double k : {0, 0, 0, 1, 1, 1}) knots.append(k);
        ZStatus s;
        ZFnNurbsCurve().create(cvs, knots, 3, ZFnNurbsCurve::kOpen, false, true, ZObject::kNullObj,
                               &s);
        ASSERT_TRUE(s) << s.errorString().str();
        eval("setAttr curve1.translateX 5; polyCube -n box;");
        before = ztest::curveOf("curve1").cvs;
    }
    std::vector<ZPoint> before;
};

TEST_F(MoveCurveCVs, SelectedCVsGoToTheWorldOriginKeepingTheirWeights) {
    eval("select curve1.cv[1:2]; moveCurveCVs;");
    const std::vector<ZPoint> after = ztest::curveOf("curve1").cvs;
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1], ZPoint(-5, 0, 0, 2)) << "the origin in object space; the weight stays";
    EXPECT_EQ(after[2], ZPoint(-5, 0, 0, 1));
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[3], before[3]);
}

TEST_F(MoveCurveCVs, SelectionsWithoutCurveCVsMoveNothing) {
    for (const char* select : {"select curve1;", "select box.vtx[0];", "select -cl;"}) {
        SCOPED_TRACE(select);
        eval(select);
        ztest::StreamCapture capture;
        EXPECT_TRUE(run("moveCurveCVs;").ok);
        capture.stop();
        EXPECT_EQ(capture.err(), "");
        EXPECT_EQ(ztest::curveOf("curve1").cvs, before);
    }
}

// CVs selected on a curve that has since been rebuilt with fewer CVs cannot
// be walked: the message, and that item's failure returned.
TEST_F(MoveCurveCVs, CVsThatNoLongerExistAreReported) {
    eval("select curve1.cv[3];");
    ZStatus s;
    ZObject data = ZFnNurbsCurveData().create(&s);
    ZPointArray three;
    for (int i = 0; i < 3; ++i) three.append(ZPoint(i, 0, 0));
    ZDoubleArray knots;
    for (double k : {0, 0, 1, 1}) knots.append(k);
    ZFnNurbsCurve().create(three, knots, 2, ZFnNurbsCurve::kOpen, false, false, data, &s);
    ASSERT_TRUE(s) << s.errorString().str();
    ASSERT_TRUE(ZPlug(handleOf(node("curveShape1")),
                      ZFnDependencyNode(handleOf(node("curveShape1"))).attribute("create"))
                    .setValue(data));
    ztest::StreamCapture capture;
    EXPECT_FALSE(run("moveCurveCVs;").ok);
    capture.stop();
    EXPECT_EQ(capture.err(), "Function set error\n");
    EXPECT_EQ(ztest::curveOf("curve1").cvs.size(), 3u);
}

}  // namespace
