// cvColorLocator: the colour of each CV by the quadrant of the world X-Y plane
// it lies in once the locator's matrix applies, read back as pixels where the
// CVs are drawn; the point size; drawing switched off; the CV output; and a
// locator with no surface.
#include "support/StreamCapture.h"
#include "support/ViewFixture.h"

#include "dg/Data.h"
#include "geometry/GeometryData.h"

#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZFnNurbsSurface.h>

namespace {

const float kRed[3] = {1, 0, 0}, kCyan[3] = {0, 1, 1}, kBlue[3] = {0, 0, 1}, kYellow[3] = {1, 1, 0};

class CvColor : public ztest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        if (IsSkipped()) return;
        load("cvColorLocator");
        // A flat 2 x 2 surface of degree 1 whose CVs are the Part's corner
        // cases: (-1, -1, 5), (-1, 2, 0), (3, -1, 0), (0, 0, 0).
        ZPointArray cvs;
        for (const ZPoint& p : kCvs) cvs.append(p);
        ZDoubleArray knots;
        knots.append(0);
        knots.append(1);
        ZStatus status;
        ZFnNurbsSurface surface;
        surface.create(cvs, knots, knots, 1, 1, ZFnNurbsSurface::kOpen, ZFnNurbsSurface::kOpen,
                       false, ZObject::kNullObj, &status);
        ASSERT_TRUE(status) << status.errorString();
        eval(
            "createNode transform -n spot; createNode cvColor -n dots -p spot;"
            "connectAttr nurbsSurfaceShape1.local dots.inputSurface; view -camera front;");
    }
    static inline const ZPoint kCvs[4] = {ZPoint(-1, -1, 5), ZPoint(-1, 2, 0), ZPoint(3, -1, 0),
                                          ZPoint(0, 0, 0)};
};

TEST_F(CvColor, EachCvIsDrawnInTheColourOfItsWorldQuadrant) {
    ASSERT_TRUE(view().refresh());
    const zinnor::view::Pixels image = pixels();
    const float* expected[4] = {kRed, kCyan, kBlue, kYellow};
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = pixelOf(kCvs[i]);
        EXPECT_EQ(rgbAt(image, x, y), rgbOf(expected[i])) << "CV " << i;
    }
}

TEST_F(CvColor, MovingTheLocatorChangesTheColoursAndMovesThePointsWithIt) {
    // Moved by (5, 5) every CV lies in the upper right quadrant; the points
    // are drawn where the locator puts its unchanged vertices.
    eval("setAttr spot.translate 5 5 0;");
    ASSERT_TRUE(view().refresh());
    const zinnor::view::Pixels image = pixels();
    for (const ZPoint& p : kCvs) {
        const auto [x, y] = pixelOf(ZPoint(p.x + 5, p.y + 5, p.z));
        EXPECT_EQ(rgbAt(image, x, y), rgbOf(kYellow)) << p.x << " " << p.y;
        const auto [ox, oy] = pixelOf(p);
        EXPECT_NE(rgbAt(image, ox, oy), rgbOf(kYellow)) << "nothing is left where it was";
    }
}

TEST_F(CvColor, ThePointSizeIsHonouredAndDrawingCanBeSwitchedOff) {
    eval("setAttr dots.pointSize 9;");
    ASSERT_TRUE(view().refresh());
    const auto [x, y] = pixelOf(kCvs[2]);  // blue, away from the others
    int blue = 0;
    const zinnor::view::Pixels image = pixels();
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx)
            if (rgbAt(image, x + dx, y + dy) == rgbOf(kBlue)) ++blue;
    EXPECT_EQ(blue, 81) << "a 9 x 9 point";

    // Switched off, nothing is drawn and the CVs are not even read.
    eval("setAttr dots.drawingEnabled 0; setAttr dots.pointSize 5;");  // the CVs are due
    zinnor::NodeImpl* dots = node("dots");
    const uint64_t computes = dots->computeCount;
    ASSERT_TRUE(view().refresh());
    EXPECT_EQ(dots->computeCount, computes);
    EXPECT_NE(rgbAt(pixels(), x, y), rgbOf(kBlue));
}

TEST_F(CvColor, TheOutputHoldsTheSurfacesCvsInItsOwnSpace) {
    eval("setAttr nurbsSurface1.translate 0 0 7;");  // the surface's own space is unchanged
    zinnor::PlugRef out = plug("dots.cvLocations");
    ASSERT_TRUE(out.node->evaluate(out.attr, -1));
    auto* data = dynamic_cast<zinnor::PointArrayData*>(
        zinnor::storedData(out.node->valuePtr(out.attr, -1, false)));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(data->points[i], kCvs[i]) << i;
    ZPlug other = ztest::requestedPlug(node("dots"), "pointSize");
    ZDataBlock block = ztest::dataBlockOf(node("dots"));
    EXPECT_EQ(node("dots")->user->compute(other, block).statusCode(), ZS::kUnknownParameter);
}

TEST_F(CvColor, ALocatorWithNoSurfaceSaysSoAndDrawsNothing) {
    eval("delete spot; createNode cvColor -n bare;");
    std::string err;
    {
        ztest::StreamCapture streams;
        EXPECT_TRUE(view().refresh());
        err = streams.err();
    }
    EXPECT_NE(err.find("cvColor::compute get inputSurface: "), std::string::npos) << err;
    const zinnor::view::Pixels image = pixels();
    for (const ZPoint& p : kCvs) {
        const auto [x, y] = pixelOf(p);
        for (const float* c : {kRed, kCyan, kBlue, kYellow})
            EXPECT_NE(rgbAt(image, x, y), rgbOf(c));
    }
    EXPECT_TRUE(run("polyCube; refresh;").ok) << "the host goes on";
}

}  // namespace
