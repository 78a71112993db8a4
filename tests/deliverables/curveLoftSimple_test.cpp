// Behaviour of the extruded loft node "simpleLoft".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "dg/Data.h"
#include "geometry/GeometryData.h"

#include <Foundation/ZPoint.h>

#include <string>
#include <vector>

namespace {

class CurveLoftSimple : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("curveLoftSimple");
        eval("createNode simpleLoft -n loft;");
    }
    /// A cubic through `m` CVs (x = i, y = i², z = 0.5 i), uniform clamped,
    /// connected into the loft from the curve's world-space output.
    void curveOf(int m) {
        std::string cmd = "curve -d 3";
        for (int i = 0; i < m; ++i)
            cmd += " -p " + std::to_string(i) + " " + std::to_string(i * i) + " " +
                   std::to_string(0.5 * i);
        eval(cmd + ";");
        eval("connectAttr -f curveShape1.worldSpace[0] loft.inputCurve;");
    }
    /// Evaluates the output, keeping what it printed.
    const zinnor::NurbsSurface* surface(ZStatus* status = nullptr) {
        zinnor::PlugRef p = plug("loft.outputSurface");
        ztest::StreamCapture cap;
        ZStatus s = p.node->evaluate(p.attr, -1);
        cap.stop();
        printed = cap.err();
        if (status) *status = s;
        auto* d = dynamic_cast<zinnor::NurbsSurfaceData*>(
            zinnor::storedData(p.node->valuePtr(p.attr, -1, false)));
        return d && d->surface ? &*d->surface : nullptr;
    }
    std::string printed;
};

TEST_F(CurveLoftSimple, FourRowsOfTheCurveSweptAlongZWithClampedKnots) {
    // The v knots number m + 2, clamped, with steps of 1: m = 5 gives 7 knots ending at m - 3 = 2.
    // The u knots stay the same because there are four rows whatever the curve.
    const struct {
        int m;
        std::vector<double> vKnots;
    } rows[] = {
        {4, {0, 0, 0, 1, 1, 1}},
        {5, {0, 0, 0, 1, 2, 2, 2}},
        {6, {0, 0, 0, 1, 2, 3, 3, 3}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m);
        eval("file -new; createNode simpleLoft -n loft;");
        curveOf(r.m);
        const zinnor::NurbsSurface* s = surface();
        ASSERT_NE(s, nullptr) << printed;
        // The announcement is the whole output of a successful run, so the exact match also rules
        // out any error text.
        EXPECT_EQ(printed, "Computing...output surface\n");
        EXPECT_EQ(s->knotsU(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
        EXPECT_EQ(s->knotsV(), r.vKnots);
        EXPECT_EQ(s->degreeU(), 3);
        EXPECT_EQ(s->degreeV(), 3);
        EXPECT_FALSE(s->isRational());
        ASSERT_EQ(s->numCVsU(), 4);
        ASSERT_EQ(s->numCVsV(), r.m);
        // Row k is the curve moved by k along z, so CV 2 of row 3 is (2, 4, 0.5 * 2 + 3) = (2, 4,
        // 4).
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < r.m; ++j)
                EXPECT_EQ(s->cv(k, j), ZPoint(j, j * j, 0.5 * j + k))
                    << "row " << k << ", CV " << j;
    }
}

TEST_F(CurveLoftSimple, TheSurfaceIsTheCurveSweptLinearly) {
    curveOf(6);
    const zinnor::NurbsSurface* s = surface();
    ASSERT_NE(s, nullptr);
    // The curve's own parameter runs 0..3 as the surface's v does.
    for (double v : {0.0, 0.4, 1.5, 2.9, 3.0})
        for (double u : {0.0, 0.25, 1.0}) {
            // The row u = 0 is the unmoved curve and serves as the reference. The four rows lie at
            // z offsets 0, 1, 2, 3, which a cubic with these clamped knots blends linearly into
            // 3u; u = 0.25 gives 0.75.
            const ZPoint c = s->point(0, v);
            const ZPoint p = s->point(u, v);
            EXPECT_NEAR(p.x, c.x, 1e-12);
            EXPECT_NEAR(p.y, c.y, 1e-12);
            EXPECT_NEAR(p.z, c.z + 3 * u, 1e-12) << "u " << u << ", v " << v;
        }
    zinnor::PlugRef local = plug("curveShape1.local");
    local.node->evaluate(local.attr, -1);
    const zinnor::NurbsCurveData* curve = dynamic_cast<const zinnor::NurbsCurveData*>(
        zinnor::storedData(local.node->valuePtr(local.attr, -1, false)));
    ASSERT_NE(curve, nullptr);
    // The sweep above compares the surface only with itself; this ties its edge u = 0 to the
    // source curve at the same parameter, without rescaling.
    for (double v : {0.4, 2.2}) {
        const ZPoint a = curve->curve->point(v), b = s->point(0, v);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
    }
}

TEST_F(CurveLoftSimple, TheCurvesOwnSpaceIsUsedNotItsTransform) {
    curveOf(4);
    // Copied before the transform changes, since the next call evaluates the node again and may
    // replace the surface behind the pointer.
    const std::vector<ZPoint> before = surface()->cvs();
    eval("setAttr curve1.translate 5 5 5; setAttr curve1.rotateY 90;");
    // The loft is fed from worldSpace[0], yet the CVs must be exactly equal, so a tolerance would
    // hide a transform that had been applied and undone.
    EXPECT_EQ(surface()->cvs(), before);
}

TEST_F(CurveLoftSimple, TooFewCVsForCubicsFail) {
    for (int m : {2, 3}) {
        SCOPED_TRACE(m);
        eval("file -new; createNode simpleLoft -n loft;");
        // A cubic needs four CVs, so the shorter curves are made with degree 1 and degree 2.
        if (m == 2)
            eval("curve -d 1 -p 0 0 0 -p 1 0 0;");
        else
            eval("curve -d 2 -p 0 0 0 -p 1 0 0 -p 2 1 0;");
        eval("connectAttr curveShape1.worldSpace[0] loft.inputCurve;");
        ZStatus status;
        EXPECT_EQ(surface(&status), nullptr);
        EXPECT_FALSE(status);
        // Only the start is compared: the announcement, then the error prefix. The reason after it
        // is left open.
        EXPECT_EQ(printed.rfind("Computing...output surface\nError in creating surface: ", 0), 0u)
            << printed;
        // The failed output stays dirty, so the next request computes again.
        EXPECT_TRUE(isDirty("loft.outputSurface"));
    }
}

TEST_F(CurveLoftSimple, EveryRequestSaysItIsComputingAndNoCurveIsAReadFailure) {
    zinnor::NodeImpl* n = node("loft");
    ZPlug in = ztest::requestedPlug(n, "inputCurve");
    ZDataBlock block = ztest::dataBlockOf(n);
    // The two captures nest. surface() collects its own text in `printed`, so this outer one
    // receives what the direct compute call wrote and nothing from the evaluation.
    ztest::StreamCapture cap;
    const ZStatus refused = n->user->compute(in, block);
    ZStatus status;
    surface(&status);
    cap.stop();
    EXPECT_EQ(refused, ZS::kUnknownParameter);
    // The announcement comes before the plug is checked, so a refused request prints its first
    // half, without "output surface".
    EXPECT_EQ(cap.err(), "Computing...");
    EXPECT_EQ(printed,
              "Computing...output surface\nERROR getting data: 'inputCurve' holds no data\n");
    EXPECT_FALSE(status);
}

}  // namespace
