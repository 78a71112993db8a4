// Behaviour of the curve-array loft node "fullLoft".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "dg/Data.h"
#include "geometry/GeometryData.h"

#include <Foundation/ZPoint.h>

#include <string>
#include <vector>

namespace {

class CurveLoftFull : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("curveLoftFull");
        eval("createNode fullLoft -n loft;");
    }
    /// Curve `j` of a loft: m CVs at x = i, y = j, z = sin-like bumps, with
    /// the knots given (uniform clamped when empty), into element j.
    void addCurve(int j, int m, const std::string& knots = "", int degree = 3) {
        // y holds the curve's number, so a CV of the surface tells which curve it came from. z
        // varies with j as well: for j = 1 it runs 0, 2, 1, 0.
        std::string cmd = "curve -d " + std::to_string(degree);
        for (int i = 0; i < m; ++i)
            cmd += " -p " + std::to_string(i) + " " + std::to_string(j) + " " +
                   std::to_string((i * (j + 1)) % 3);
        // The command returns the transform, but the worldSpace output belongs to the shape below
        // it.
        const std::string t = eval(cmd + knots + ";").asString();
        const std::string shape = eval("listRelatives -s " + t + ";").asString();
        eval("connectAttr " + shape + ".worldSpace[0] loft.inputCurve[" + std::to_string(j) + "];");
    }
    // Evaluates the output and returns whatever data it holds afterwards, even when the evaluation
    // failed. Check the status to tell a new result from an old one.
    const zinnor::NurbsSurfaceData* value(ZStatus* status = nullptr) {
        zinnor::PlugRef p = plug("loft.outputSurface");
        ztest::StreamCapture cap;
        ZStatus s = p.node->evaluate(p.attr, -1);
        cap.stop();
        // Overwritten by each call, also through surface(), so a message must be checked before
        // the next evaluation.
        printed = cap.err();
        if (status) *status = s;
        return dynamic_cast<const zinnor::NurbsSurfaceData*>(
            zinnor::storedData(p.node->valuePtr(p.attr, -1, false)));
    }
    // Null stands for two cases, no data at all and a data object without a surface; use value()
    // to tell them apart.
    const zinnor::NurbsSurface* surface(ZStatus* status = nullptr) {
        const zinnor::NurbsSurfaceData* d = value(status);
        return d && d->surface ? &*d->surface : nullptr;
    }
    // Relies on curve j being the (j + 1)th curve made in the scene, which holds when curves are
    // added in order from 0 after a new scene.
    ZPoint curvePoint(int j, double v) {
        zinnor::PlugRef local = plug("curveShape" + std::to_string(j + 1) + ".local");
        local.node->evaluate(local.attr, -1);
        auto* c = dynamic_cast<const zinnor::NurbsCurveData*>(
            zinnor::storedData(local.node->valuePtr(local.attr, -1, false)));
        return c->curve->point(v);
    }
    std::string printed;
};

TEST_F(CurveLoftFull, RowsAndKnotsByTheNumberOfCurvesAndCVs) {
    // Across the curves there are 3n - 2 rows, which for degree 3 need 3n knots: 0 to n - 1, three
    // times each. Along the curves there are m + 2 knots; m = 6 gives 8, ending at m - 3 = 3.
    const struct {
        int n, m;
        std::vector<double> uKnots, vKnots;
    } rows[] = {
        {2, 4, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}},
        {3, 6, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 3, 3, 3}},
        {4, 5, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {0, 0, 0, 1, 2, 2, 2}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.n) + " curves of " + std::to_string(r.m));
        // A new scene restarts the numbering of the curve shapes, on which curvePoint depends.
        eval("file -new; createNode fullLoft -n loft;");
        for (int j = 0; j < r.n; ++j) addCurve(j, r.m);
        const zinnor::NurbsSurface* s = surface();
        ASSERT_NE(s, nullptr) << printed;
        EXPECT_EQ(printed, "");
        EXPECT_EQ(s->knotsU(), r.uKnots);
        EXPECT_EQ(s->knotsV(), r.vKnots);
        ASSERT_EQ(s->numCVsU(), 3 * r.n - 2);
        ASSERT_EQ(s->numCVsV(), r.m);
        // Rows: curve 0 once, then every later curve three times.
        for (int row = 0; row < 3 * r.n - 2; ++row) {
            // Integer division groups the rows by three: rows 1 to 3 give curve 1, and rows 4 to 6
            // give curve 2.
            const int curve = row == 0 ? 0 : (row - 1) / 3 + 1;
            for (int i = 0; i < r.m; ++i) EXPECT_EQ(s->cv(row, i).y, curve) << "row " << row;
        }
        // The surface passes through every curve: S(j, v) = Cj(v).
        for (int j = 0; j < r.n; ++j)
            for (double v : {0.0, 0.7, 1.0, 1.6, static_cast<double>(r.m - 3)}) {
                // A knot repeated three times makes a cubic pass through a CV row, so at u = j the
                // surface meets row 3j, which belongs to curve j.
                const ZPoint a = s->point(j, v), c = curvePoint(j, v);
                EXPECT_NEAR(a.x, c.x, 1e-12);
                EXPECT_NEAR(a.y, c.y, 1e-12);
                EXPECT_NEAR(a.z, c.z, 1e-12) << "curve " << j << ", v " << v;
            }
    }
}

TEST_F(CurveLoftFull, TheCurvesOwnKnotsAreNotUsed) {
    addCurve(0, 5);
    addCurve(1, 5);
    // Taken as copies, because the new scene below discards the node that owns the surface.
    const std::vector<ZPoint> clamped = surface()->cvs();
    const std::vector<double> knots = surface()->knotsV();
    eval("file -new; createNode fullLoft -n loft;");
    // One curve has its range stretched to 0..3 and the other is unclamped with uneven steps. If
    // either knot vector were used, the surface's v knots would differ from the uniform clamped
    // ones.
    addCurve(0, 5, " -k 0 -k 0 -k 0 -k 3 -k 3 -k 3 -k 3");
    addCurve(1, 5, " -k 0 -k 1 -k 2 -k 5 -k 6 -k 7 -k 8");
    EXPECT_EQ(surface()->cvs(), clamped);
    EXPECT_EQ(surface()->knotsV(), knots);
}

TEST_F(CurveLoftFull, CurvesWithDifferentCVCountsAreRefused) {
    addCurve(0, 4);
    addCurve(1, 4);
    const zinnor::NurbsSurfaceData* before = value();
    ASSERT_NE(before, nullptr);
    // Element 1 has to be freed first, because addCurve connects without -f.
    eval("disconnectAttr curveShape2.worldSpace[0] loft.inputCurve[1];");
    addCurve(1, 5);
    ZStatus s;
    value(&s);
    EXPECT_EQ(s, ZS::kFailure);
    // Checked before the pointer comparison below, whose call to value() evaluates again and
    // replaces the text.
    EXPECT_EQ(printed, "fullLoft::loft inconsistent number of CVs - rebuild curves: failure\n");
    EXPECT_EQ(value(), before) << "the output keeps its surface";
    // A failed evaluation leaves the output dirty, so a later read tries again instead of taking
    // the old surface as current.
    EXPECT_TRUE(isDirty("loft.outputSurface"));
}

TEST_F(CurveLoftFull, NoCurvesGiveAnEmptySurfaceAndTooFewAreRefused) {
    ZStatus s;
    // With no elements the evaluation succeeds and leaves the output clean, unlike the rows below,
    // where too little input is an error.
    const zinnor::NurbsSurfaceData* empty = value(&s);
    EXPECT_TRUE(s);
    ASSERT_NE(empty, nullptr) << "an empty surface data object";
    EXPECT_FALSE(empty->surface.has_value());
    EXPECT_FALSE(isDirty("loft.outputSurface"));

    const struct {
        const char* why;
        int n, m, degree;
    } rows[] = {
        {"one curve: one row, too few for degree 3", 1, 4, 3},
        {"three CVs: six zero knots along the curves", 2, 3, 2},
    };
    // One curve gives 3 * 1 - 2 = 1 row. Three CVs need a curve of degree 2, since a cubic needs
    // at least four.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        eval("file -new; createNode fullLoft -n loft;");
        for (int j = 0; j < r.n; ++j) addCurve(j, r.m, "", r.degree);
        EXPECT_EQ(surface(&s), nullptr);
        EXPECT_FALSE(s);
        // rfind with position 0 tests for a prefix; the rest of the message is the reason reported
        // for the failure and is left open.
        EXPECT_EQ(printed.rfind("fullLoft::Loft create surface: ", 0), 0u) << printed;
    }
}

TEST_F(CurveLoftFull, AnElementWithNoCurveIsReportedAndTheWalkStartsAtTheFirstElement) {
    // Elements 1 and 2 only: no element 0, the loft starts with element 1.
    eval("file -new; createNode fullLoft -n loft;");
    addCurve(1, 4);
    addCurve(2, 4);
    const zinnor::NurbsSurface* s = surface();
    ASSERT_NE(s, nullptr) << printed;
    // Row 0 comes from element 1 and row 1 from element 2: rows follow the order of the existing
    // elements, not their logical indices.
    EXPECT_EQ(s->cv(0, 0).y, 1.0);
    EXPECT_EQ(s->cv(1, 0).y, 2.0);
    // A connected element whose source holds no curve.
    eval("createNode nurbsCurve -n empty; connectAttr empty.local loft.inputCurve[5];");
    ZStatus status;
    surface(&status);
    EXPECT_FALSE(status);
    // The prefix differs from the one for a failed surface creation, which shows that the loft
    // stopped earlier, while reading the curves.
    EXPECT_EQ(printed.rfind("fullLoft::loft getting CVs: ", 0), 0u) << printed;
    zinnor::NodeImpl* n = node("loft");
    ZPlug in = ztest::requestedPlug(n, "inputCurve");
    ZDataBlock block = ztest::dataBlockOf(n);
    EXPECT_EQ(n->user->compute(in, block), ZS::kUnknownParameter);
}

}  // namespace
