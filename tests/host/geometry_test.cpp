// The geometry kernels: NURBS curves and surfaces (creation checks, evaluation,
// arc length, transforms, sampling, tessellation), meshes, the typed data
// values and OBJ text.
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"
#include "geometry/NurbsCurve.h"
#include "geometry/NurbsSurface.h"
#include "geometry/ObjExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace zinnor;

namespace {

// Checks the geometry code against results worked out by hand: closed formulas, Bernstein weights,
// known lengths and exact text. The builders below return finished curves and surfaces and abort
// when a fixture is refused, so tests can use the results directly. Refusal tests call the
// creation functions themselves and look for a fragment of the status text through contains().
// Many tests loop over a local table whose last field names the case or the expected message.
// Where a refused call must leave its output alone, the output is first given a marker value that
// is checked afterwards.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kPi = 3.14159265358979323846;
// This is cos 45°, the weight that makes the middle CV of a 90° rational quadratic produce a true
// circular arc. It is written with more digits than a double holds, because the radius checks
// allow an error of only 1e-15.
const double kHalfRoot2 = 0.70710678118654752440;

// Knot vectors hold CVs + degree - 1 values, without the extra knot at each end that some
// conventions add: 4 CVs of degree 3 take 6 knots. A refused fixture is a mistake in the test
// itself. The status text is reported first, then the process stops, since a function returning a
// curve by value has nothing to return and cannot use the ASSERT macros.
NurbsCurve curve(const std::vector<ZPoint>& cvs, const std::vector<double>& knots, int degree,
                 bool rational = false, NurbsForm form = NurbsForm::Open) {
    ZStatus s;
    std::optional<NurbsCurve> c = NurbsCurve::create(cvs, knots, degree, form, rational, s);
    if (!c) {
        ADD_FAILURE() << s.errorString().asChar();
        std::abort();
    }
    return *c;
}

// CVs are listed with v running fastest, and the knots fix the grid size: each direction has knots
// - degree + 1 CVs. For the quarter cylinder, 4 knots of degree 2 give 3 rows and 2 knots of
// degree 1 give 2 columns, so 6 CVs are passed. Both directions are Open here; tests that need
// another form call create() directly.
NurbsSurface surface(const std::vector<ZPoint>& cvs, const std::vector<double>& ku,
                     const std::vector<double>& kv, int du, int dv, bool rational = false) {
    ZStatus s;
    auto sf =
        NurbsSurface::create(cvs, ku, kv, du, dv, NurbsForm::Open, NurbsForm::Open, rational, s);
    if (!sf) {
        ADD_FAILURE() << s.errorString().asChar();
        std::abort();
    }
    return *sf;
}

// A unit circle of four rational quadratic arcs (corner weights √2/2), centred on the origin.
NurbsCurve unitCircle() {
    // The coordinates are the real corner positions, not multiplied by the weight. Halfway along
    // the first arc x is (1/4 + w/2) / (1/2 + w/2) = 0.60355 / 0.85355 = 0.7071, which is on the
    // circle.
    const double w = kHalfRoot2;
    // The doubled knots cut the curve into four independent arcs, one per unit of parameter, that
    // meet at CVs 0, 2, 4, 6 and 8. The first and last CVs must stay identical, weight included,
    // or the Closed form no longer describes the curve. Nine CVs of degree 2 need 9 + 2 - 1 = 10
    // knots.
    return curve({{1, 0, 0, 1},
                  {1, 1, 0, w},
                  {0, 1, 0, 1},
                  {-1, 1, 0, w},
                  {-1, 0, 0, 1},
                  {-1, -1, 0, w},
                  {0, -1, 0, 1},
                  {1, -1, 0, w},
                  {1, 0, 0, 1}},
                 {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, 2, true, NurbsForm::Closed);
}

// S(u, v) = (u, v, uv) on [0, 1]²: a bilinear patch.
NurbsSurface bilinearPatch() {
    // The order is (u, v) = (0, 0), (0, 1), (1, 0), (1, 1). Only the last corner is raised, and
    // its bilinear weight is u · v, which is where the z of the formula comes from.
    return surface({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}, {0, 1}, {0, 1}, 1, 1);
}

// S(u, v) = (2u, 2v, 4u(1-u)v(1-v)): a biquadratic Bézier patch with a raised centre CV.
NurbsSurface biquadraticPatch() {
    // Evenly spaced CVs 0, 1, 2 reproduce a straight line, so x is 2u and y is 2v. The centre CV
    // has weight 2u(1-u) · 2v(1-v), which gives the z formula; at (0.5, 0.5) that is 1/4, a
    // quarter of the CV's height.
    std::vector<ZPoint> cvs;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cvs.emplace_back(i, j, (i == 1 && j == 1) ? 1.0 : 0.0);
    return surface(cvs, {0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2);
}

// A quarter of the unit cylinder around z: a rational quadratic arc in u, a line in v (z 0 to 2).
NurbsSurface quarterCylinder() {
    // Both CVs of a pair share one weight, so the weights cancel along v and z stays linear, equal
    // to 2v. Varying the weight within a pair would bend the parameterisation along the axis.
    const double w = kHalfRoot2;
    return surface(
        {{1, 0, 0, 1}, {1, 0, 2, 1}, {1, 1, 0, w}, {1, 1, 2, w}, {0, 1, 0, 1}, {0, 1, 2, 1}},
        {0, 0, 1, 1}, {0, 1}, 2, 1, true);
}

// The weight of p is not compared. A tolerance of 0 is allowed and asks for exact equality, which
// some callers use for corners and clamped parameters.
void expectPoint(const ZPoint& p, double x, double y, double z, double tol,
                 const std::string& why) {
    EXPECT_NEAR(p.x, x, tol) << why;
    EXPECT_NEAR(p.y, y, tol) << why;
    EXPECT_NEAR(p.z, z, tol) << why;
}

// This is a substring match, so a table row may give just the telling part of a message. An empty
// text matches any status, which is why tables that use "" for accepted input branch on it before
// coming here.
bool contains(const ZStatus& s, const std::string& text) {
    return std::string(s.errorString().asChar()).find(text) != std::string::npos;
}

// Arc length by composite Simpson over |C'(t)| given by hand.
template <class Speed>
double simpson(Speed speed, double a, double b, int n) {
    // n must be even, because the interior weights alternate 4, 2, 4 and have to end on 4. With n
    // = 4 the weights are 1, 4, 2, 4, 1, multiplied by h / 3.
    const double h = (b - a) / n;
    double sum = speed(a) + speed(b);
    for (int i = 1; i < n; ++i) sum += speed(a + i * h) * ((i % 2) ? 4 : 2);
    return sum * h / 3;
}

}  // namespace

// --- curves: evaluation ------------------------------------------------------------

TEST(NurbsCurveTest, PointsMatchHandComputedValues) {
    // At degree 1 there is one knot per CV, and CV i is reached at knot i. Parameter 1.5 is
    // therefore midway between CVs 1 and 2, at (2, 1).
    const NurbsCurve polyline = curve({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {0, 1, 2}, 1);
    // At t = 0.25 the weights 9/16, 6/16, 1/16 give x = 6/16 + 2/16 = 0.5 and y = 2 · 6/16 = 0.75.
    const NurbsCurve quadratic = curve({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, {0, 0, 1, 1}, 2);
    const NurbsCurve cubic =
        curve({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}}, {0, 0, 0, 1, 1, 1}, 3);
    // Uniform, unclamped: range [2, 3]; at a knot the point is (P[i] + 4 P[i+1] + P[i+2]) / 6.
    const NurbsCurve unclamped =
        curve({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}}, {0, 1, 2, 3, 4, 5}, 3);
    // The rows point at the curves above, which must outlive the table. For the unclamped curve
    // the knot formula gives (0 + 24 + 6) / 6 = 5 and (0 + 0 + 6) / 6 = 1 at t = 2. At t = 3 the
    // window moves on by one CV, and both coordinates come to 30 / 6 = 5.
    const struct {
        const NurbsCurve* c;
        double t, x, y;
        const char* why;
    } rows[] = {
        {&polyline, 0.5, 1, 0, "degree 1: halfway along the first segment"},
        {&polyline, 1.5, 2, 1, "degree 1: halfway along the second segment"},
        {&polyline, 2, 2, 2, "degree 1: the end"},
        {&polyline, -3, 0, 0, "below the range clamps to the start"},
        {&polyline, 7, 2, 2, "above the range clamps to the end"},
        {&polyline, kNaN, 0, 0, "NaN counts as the start"},
        {&quadratic, 0.5, 1, 1, "Bézier (1/4, 1/2, 1/4)"},
        {&quadratic, 0.25, 0.5, 0.75, "Bézier (9/16, 6/16, 1/16)"},
        {&cubic, 0.5, 1.5, 0, "Bézier (1, 3, 3, 1) / 8"},
        {&cubic, 1.0 / 3, 1, 2.0 / 9, "Bézier (8, 12, 6, 1) / 27"},
        {&cubic, 1, 3, 0, "clamped: ends on the last CV"},
        {&unclamped, 2, 5, 1, "unclamped: not on the first CV"},
        {&unclamped, 3, 5, 5, "unclamped: range end"},
    };
    for (const auto& r : rows) expectPoint(r.c->point(r.t), r.x, r.y, 0, 1e-14, r.why);
    // The usable range runs from knot degree - 1 to knot CVs - 1, here knots 2 and 3 of six. The
    // outer knots shape the basis functions but are not part of the range.
    EXPECT_EQ(unclamped.rangeStart(), 2);
    EXPECT_EQ(unclamped.rangeEnd(), 3);
}

TEST(NurbsCurveTest, RationalQuarterCircleLiesOnTheUnitCircle) {
    const NurbsCurve arc =
        curve({{1, 0, 0, 1}, {1, 1, 0, kHalfRoot2}, {0, 1, 0, 1}}, {0, 0, 1, 1}, 2, true);
    // The radius is checked at each sample and not the angle, because equal steps of t on a
    // rational arc are not equal steps of angle. The returned point is already divided by its
    // weight, so w must read 1.
    for (int i = 0; i <= 16; ++i) {
        const ZPoint p = arc.point(i / 16.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-15) << "t = " << i / 16.0;
        EXPECT_EQ(p.w, 1.0);
    }
    expectPoint(arc.point(0.5), kHalfRoot2, kHalfRoot2, 0, 1e-15, "the arc's midpoint");
    // C'(0) = 2 (w1 / w0) (P1 - P0) for a rational quadratic.
    ZPoint p;
    ZVector d;
    arc.derivative(0, p, d);
    // With w1 / w0 = √2/2 and P1 - P0 = (0, 1, 0), the formula gives 2 · √2/2 = √2 along y and
    // nothing along x. Leaving out the weights would give 2.
    EXPECT_NEAR(d.x, 0, 1e-15);
    EXPECT_NEAR(d.y, std::sqrt(2.0), 1e-15);
}

// dC/dt against central differences of the points, on curves where the
// weights and the unclamped knots both matter.
TEST(NurbsCurveTest, DerivativesMatchDifferencesOfPoints) {
    const NurbsCurve circle = unitCircle();
    const NurbsCurve uneven = curve({{0, 0, 0}, {1, 3, 1}, {4, 2, -1}, {5, -1, 2}, {7, 0, 0}},
                                    {0, 0.5, 0.7, 2, 3, 3.5, 4.5}, 3);
    for (const NurbsCurve* c : {&circle, &uneven}) {
        for (int i = 1; i < 40; ++i) {
            // The 0.37 keeps samples off the knots, where the circle's arcs join and a difference
            // across the join would mix two pieces. It also keeps t ± h inside the range, since
            // point() clamps outside it and the difference would come out too small. On the circle
            // the samples nearest knot 1 are 0.937 and 1.037.
            const double t = c->rangeStart() + (c->rangeEnd() - c->rangeStart()) * (i + 0.37) / 40;
            // The step balances two errors: the truncation error shrinks with h², while rounding
            // in the points is divided by 2h and grows as h shrinks. At 1e-6 both stay well below
            // the tolerance used here.
            const double h = 1e-6;
            const ZVector fd = (c->point(t + h) - c->point(t - h)) * (1 / (2 * h));
            ZPoint p;
            ZVector d;
            c->derivative(t, p, d);
            EXPECT_LT((d - fd).length(), 1e-6 * (1 + d.length())) << "t = " << t;
            // derivative() also returns the point, and it must agree with point() so that callers
            // can use either.
            EXPECT_LT(p.distanceTo(c->point(t)), 1e-14);
        }
    }
    // The circle's tangent is perpendicular to its radius.
    const ZVector t = circle.tangent(1.3);
    const ZPoint p = circle.point(1.3);
    EXPECT_NEAR(t.x * p.x + t.y * p.y, 0, 1e-14);
    EXPECT_NEAR(t.length(), 1, 1e-14);
}

// --- curves: creation checks -------------------------------------------------------

TEST(NurbsCurveTest, CreationRefusesBadInput) {
    // These CVs are valid for a cubic with 6 knots and have different ends. A row that uses them
    // unchanged fails because of its degree, knots or form.
    const std::vector<ZPoint> four = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
    // The form is an int so that a value outside the enumeration, such as 4, can be passed. Some
    // rows break two rules and so fix the order of the checks: degree 0 with four knots must
    // report the degree, and 3 CVs of degree 3 with four knots must report the CVs. In the ±1e308
    // row every knot is finite and so is the range [0, 1e308], but the first and last knots lie
    // 2e308 apart, beyond the largest double (about 1.8e308).
    const struct {
        std::vector<ZPoint> cvs;
        std::vector<double> knots;
        int degree;
        bool rational;
        int form;
        const char* message;
    } rows[] = {
        {four, {0, 1, 2, 3}, 0, false, 1, "degree must be at least 1"},
        {four, {0, 1, 2, 3, 4}, -1, false, 1, "degree must be at least 1"},
        {four, {0, 1, 2, 3, 4}, 33, false, 1, "at most 32"},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 1, 1}, 3, false, 1, "needs at least 4 CVs"},
        {{{5, 5, 5}}, {0}, 1, false, 1, "needs at least 2 CVs"},
        {four, {0, 0, 0, 1, 1}, 3, false, 1, "need 6 knots (got 5)"},
        {four, {0, 0, 0, 1, 1, 1, 1}, 3, false, 1, "need 6 knots (got 7)"},
        {four, {0, 0, 1, 0.5, 1, 1}, 3, false, 1, "knot 3 (0.5) is less than knot 2 (1)"},
        {four, {0, 0, 0, kNaN, 1, 1}, 3, false, 1, "knot 3 is not a finite number"},
        {four, {-kInf, 0, 0, 1, 1, 1}, 3, false, 1, "knot 0 is not a finite number"},
        {{{0, 0, 0}, {1, 0, 0}}, {1, 1}, 1, false, 1, "empty parameter range [1, 1]"},
        {four, {0, 0, 0, 0, 0, 0}, 3, false, 1, "empty parameter range"},
        {four,
         {-1e308, -1e308, 0, 1e308, 1e308, 1e308},
         3,
         false,
         1,
         "the knots span more than a double can hold"},
        {{{0, 0, 0}, {kNaN, 0, 0}, {2, 1, 0}, {3, 0, 0}},
         {0, 0, 0, 1, 1, 1},
         3,
         false,
         1,
         "CV 1 has a coordinate that is not finite"},
        {{{0, 0, 0}, {1, 0, 0}, {2, kInf, 0}, {3, 0, 0}},
         {0, 0, 0, 1, 1, 1},
         3,
         false,
         1,
         "CV 2 has a coordinate that is not finite"},
        {{{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 1, 0, 1}, {3, 0, 0, 1}},
         {0, 0, 0, 1, 1, 1},
         3,
         true,
         1,
         "CV 1 has weight 0"},
        {{{0, 0, 0, 1}, {1, 0, 0, -2}, {2, 1, 0, 1}, {3, 0, 0, 1}},
         {0, 0, 0, 1, 1, 1},
         3,
         true,
         1,
         "CV 1 has weight -2"},
        {{{0, 0, 0, kNaN}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}},
         {0, 0, 0, 1, 1, 1},
         3,
         true,
         1,
         "CV 0 has weight nan"},
        {four, {0, 0, 0, 1, 1, 1}, 3, false, 4, "unknown curve form 4"},
        {four, {0, 0, 0, 1, 1, 1}, 3, false, 2, "closed curve"},
        {four, {0, 1, 2, 3, 4, 5}, 3, false, 3, "periodic curve"},
    };
    for (const auto& r : rows) {
        ZStatus s;
        auto c = NurbsCurve::create(r.cvs, r.knots, r.degree, static_cast<NurbsForm>(r.form),
                                    r.rational, s);
        // A refusal has to show in all three places: no value, the invalid-parameter code, and a
        // text that names the offending item. Callers may look at any one of them.
        EXPECT_FALSE(c.has_value()) << r.message;
        EXPECT_EQ(s.statusCode(), ZS::kInvalidParameter) << r.message;
        EXPECT_TRUE(contains(s, r.message))
            << "want '" << r.message << "', got '" << s.errorString().asChar() << "'";
    }
}

TEST(NurbsCurveTest, WeightsOfANonRationalCurveAreOne) {
    // The given weights 0 and 5 are replaced by 1 instead of being checked, so a zero weight is
    // not an error on a non-rational curve. The same input with rational set would be refused.
    const NurbsCurve c = curve({{0, 0, 0, 0}, {1, 0, 0, 5}}, {0, 1}, 1);
    EXPECT_EQ(c.cv(0).w, 1.0);
    EXPECT_EQ(c.cv(1).w, 1.0);
    NurbsCurve edited = c;
    // Editing follows the same rule as creation: the 0 passed as weight is stored as 1.
    ASSERT_TRUE(edited.setCV(1, ZPoint(2, 0, 0, 0)));
    EXPECT_EQ(edited.cv(1), ZPoint(2, 0, 0, 1));
}

TEST(NurbsCurveTest, UniformClampedKnots) {
    // Each end knot is repeated degree times and the inner knots count up by one, giving CVs -
    // degree spans. For 5 CVs of degree 3 that is two spans and 7 knots: 0 0 0 1 2 2 2. Impossible
    // requests, such as 3 CVs of degree 3 or degree 0, return an empty vector.
    const struct {
        int cvs, degree;
        std::vector<double> knots;
    } rows[] = {
        {4, 3, {0, 0, 0, 1, 1, 1}},
        {5, 3, {0, 0, 0, 1, 2, 2, 2}},
        {6, 3, {0, 0, 0, 1, 2, 3, 3, 3}},
        {2, 1, {0, 1}},
        {4, 1, {0, 1, 2, 3}},
        {3, 2, {0, 0, 1, 1}},
        {3, 3, {}},
        {4, 0, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(nurbs::uniformClampedKnots(r.cvs, r.degree), r.knots)
            << r.cvs << " CVs, degree " << r.degree;
    // A clamped curve starts and ends on its end CVs.
    ZStatus s;
    auto c = NurbsCurve::createClamped({{1, 2, 3}, {4, 0, 0}, {0, 5, 0}, {-1, -1, 7}, {9, 9, 9}}, 3,
                                       false, s);
    // The status has to be asserted before c is dereferenced, since a refused curve leaves the
    // optional empty.
    ASSERT_TRUE(s);
    EXPECT_EQ(c->point(c->rangeStart()), ZPoint(1, 2, 3));
    EXPECT_LT(c->point(c->rangeEnd()).distanceTo(ZPoint(9, 9, 9)), 1e-14);
    // Too few CVs must surface as the message about CVs, although uniformClampedKnots() has no
    // knots to offer for this request.
    EXPECT_FALSE(NurbsCurve::createClamped({{0, 0, 0}, {1, 0, 0}}, 3, false, s).has_value());
    EXPECT_TRUE(contains(s, "needs at least 4 CVs"));
}

// Closed and periodic forms are checked at creation and dropped when an edit breaks them.
TEST(NurbsCurveTest, FormsFollowTheGeometry) {
    NurbsCurve circle = unitCircle();
    EXPECT_EQ(circle.form(), NurbsForm::Closed);
    // A uniform periodic quadratic: the last two CVs repeat the first two.
    NurbsCurve loop = curve({{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {0, 0, 0}, {2, 0, 0}},
                            {0, 1, 2, 3, 4, 5}, 2, false, NurbsForm::Periodic);
    EXPECT_EQ(loop.form(), NurbsForm::Periodic);
    // The range is [1, 4]. At a knot of a uniform quadratic the point is the average of two
    // neighbouring CVs, so the start is the mean of CVs 0 and 1 and the end the mean of CVs 3 and
    // 4. Both are (1, 0, 0).
    EXPECT_LT(loop.point(loop.rangeStart()).distanceTo(loop.point(loop.rangeEnd())), 1e-15);

    // CV 2 is the one CV that belongs neither to the first two nor to the last two, so moving it
    // leaves the repeated pairs matching.
    ASSERT_TRUE(loop.setCV(2, ZPoint(1, 3, 0)));
    EXPECT_EQ(loop.form(), NurbsForm::Periodic) << "an inner CV keeps the loop";
    // CV 0 no longer equals its repeat, CV 3. The edit is accepted and the form falls back to
    // Open; an edit that breaks a loop is not an error.
    ASSERT_TRUE(loop.setCV(0, ZPoint(0, -1, 0)));
    EXPECT_EQ(loop.form(), NurbsForm::Open);
    ASSERT_TRUE(circle.setCV(8, ZPoint(2, 0, 0, 1)));
    EXPECT_EQ(circle.form(), NurbsForm::Open);
}

TEST(NurbsCurveTest, EditsRefuseBadInputAndKeepTheCurve) {
    NurbsCurve c = unitCircle();
    // This copy is compared at the end of the test. The refused edits in between are applied one
    // after another to the same curve, so one stray write by any of them would show there.
    const std::vector<ZPoint> before = c.cvs();
    const struct {
        int index;
        ZPoint p;
        const char* message;
    } rows[] = {
        {-1, {0, 0, 0}, "CV index -1 is out of range (9 CVs)"},
        {9, {0, 0, 0}, "CV index 9 is out of range"},
        {3, {kNaN, 0, 0}, "CV 3 has a coordinate that is not finite"},
        {3, {0, 0, 0, 0}, "CV 3 has weight 0"},
    };
    for (const auto& r : rows) {
        ZStatus s = c.setCV(r.index, r.p);
        EXPECT_TRUE(contains(s, r.message)) << s.errorString().asChar();
    }
    std::vector<ZPoint> bad = before;
    // One bad coordinate must reject the whole set. The eight good CVs may not be stored first, or
    // the curve would be left half edited.
    bad[4].z = kInf;
    EXPECT_TRUE(contains(c.setCVs(bad), "CV 4 has a coordinate that is not finite"));
    EXPECT_TRUE(contains(c.setCVs({{0, 0, 0}}), "the curve has 9 CVs but 1 were given"));
    // A default ZMatrix is the identity, so just the changed entries are set. New x becomes 1e308
    // · (x + y): CV 0 at (1, 0) stays finite, but CV 1 at (1, 1) reaches 2e308 and overflows. The
    // transform therefore has to check its results before it stores them.
    ZMatrix huge;
    huge[0][0] = 1e308;
    huge[1][0] = 1e308;
    EXPECT_TRUE(contains(c.transform(huge), "not finite"));
    EXPECT_EQ(c.cvs(), before);
    EXPECT_EQ(c.form(), NurbsForm::Closed);
}

// --- curves: length ------------------------------------------------------------------

TEST(NurbsCurveTest, LengthOfStraightAndPolygonalCurvesIsExact) {
    double length = 0;
    // Degree-1 lengths are compared exactly, although the tolerance would allow an error of 0.001.
    // The second curve adds 5 and 12, and its uneven knots 0, 1, 5 must not matter, since length
    // does not depend on the parameter speed.
    ASSERT_TRUE(curve({{0, 0, 0}, {3, 4, 0}}, {0, 1}, 1).length(0.001, length));
    EXPECT_EQ(length, 5.0);
    ASSERT_TRUE(curve({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, {0, 1, 5}, 1).length(0.001, length));
    EXPECT_EQ(length, 17.0);
    // A clamped cubic with evenly spaced collinear CVs is the straight segment.
    ASSERT_TRUE(curve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 0, 0, 1, 1, 1}, 3)
                    .length(0.001, length));
    // The CV steps are all (1, 0, 0), so the speed is a constant 3 over a range of length 1.
    EXPECT_NEAR(length, 3.0, 1e-12);
    // Coincident CVs have no length.
    ASSERT_TRUE(curve({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 1, 1}, 2).length(1e-9, length));
    EXPECT_EQ(length, 0.0);
}

TEST(NurbsCurveTest, LengthStaysWithinTheTolerance) {
    const NurbsCurve circle = unitCircle();
    // A cubic Bézier whose exact length comes from |C'(t)| written out by hand.
    const NurbsCurve cubic =
        curve({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}}, {0, 0, 0, 1, 1, 1}, 3);
    // The derivative of a cubic Bézier is a quadratic whose CVs are three times the differences of
    // neighbouring CVs: (1, 1), (1, -2) and (1, 1). The x part adds up to 3(s + t)² = 3, so the
    // speed varies through y alone.
    auto cubicSpeed = [](double t) {
        const double s = 1 - t;
        const double dx = 3 * (s * s * 1 + 2 * s * t * 1 + t * t * 1);
        const double dy = 3 * (s * s * 1 + 2 * s * t * -2 + t * t * 1);
        return std::hypot(dx, dy);
    };
    const double cubicExact = simpson(cubicSpeed, 0, 1, 20000);
    // A cusp at t = 1/2, where dC/dt = 3 ((1 - 2t)², 1 - 2t) vanishes: the
    // length is 3 ∫ s √(s² + 1) ds over [0, 1], that is 2√2 - 1.
    const NurbsCurve cusp =
        curve({{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, 0, 1, 1, 1}, 3);
    // The tolerance is an absolute bound on the error. The cusp is the hard case: its speed drops
    // to zero with a sharp corner at t = 1/2, so a rule that assumes a smooth speed can misjudge
    // its own error there.
    for (double tol : {1e-1, 1e-3, 1e-6, 1e-9}) {
        double length = 0;
        ASSERT_TRUE(cusp.length(tol, length));
        EXPECT_LE(std::fabs(length - (2 * std::sqrt(2.0) - 1)), tol) << "cusp, tolerance " << tol;
        ASSERT_TRUE(circle.length(tol, length));
        EXPECT_LE(std::fabs(length - 2 * kPi), tol) << "circle, tolerance " << tol;
        ASSERT_TRUE(cubic.length(tol, length));
        EXPECT_LE(std::fabs(length - cubicExact), tol) << "cubic, tolerance " << tol;
    }
    // An infinite tolerance still gives a length between the chord and the polygon.
    double length = 0;
    // The chord is 3 and the control polygon is √2 + √5 + √2, about 5.06. These bounds hold for
    // any Bézier curve, so they are still a fair demand when the tolerance asks for no accuracy.
    ASSERT_TRUE(cubic.length(kInf, length));
    EXPECT_GE(length, 3.0);
    EXPECT_LE(length, std::sqrt(2.0) * 2 + std::sqrt(5.0));
}

TEST(NurbsCurveTest, LengthOfATransformedCurve) {
    NurbsCurve circle = unitCircle();
    // Row vectors: scale 3, turn 90° about z, then move by (5, -2, 1).
    ZMatrix m;
    // Each row is the image of one axis. Row 0 sends x to (0, 3, 0) and row 1 sends y to (-3, 0,
    // 0), which together are the quarter turn with the scale. Row 3 is the translation, so CV 0
    // becomes (0, 3, 0) + (5, -2, 1) = (5, 1, 1).
    m[0][0] = 0;
    m[0][1] = 3;
    m[1][0] = -3;
    m[1][1] = 0;
    m[2][2] = 3;
    m[3][0] = 5;
    m[3][1] = -2;
    m[3][2] = 1;
    ASSERT_TRUE(circle.transform(m));
    expectPoint(circle.cv(0), 5, 1, 1, 1e-15, "(1, 0, 0) scaled, turned to +y, moved");
    EXPECT_EQ(circle.cv(1).w, kHalfRoot2) << "weights stay";
    EXPECT_EQ(circle.form(), NurbsForm::Closed);
    for (int i = 0; i < 8; ++i) {
        // The parameters 0.1, 0.6, 1.1 up to 3.6 put two samples on each of the four arcs. Their
        // distance is measured from the moved centre (5, -2).
        const ZPoint p = circle.point(i * 0.5 + 0.1);
        EXPECT_NEAR(std::hypot(p.x - 5, p.y + 2), 3, 1e-14);
    }
    double length = 0;
    ASSERT_TRUE(circle.length(1e-6, length));
    EXPECT_NEAR(length, 6 * kPi, 1e-6);
}

// Refusals rather than a result that is not a number (or a search that never ends).
TEST(NurbsCurveTest, LengthRefusesWhatItCannotMeasure) {
    const NurbsCurve c = curve({{0, 0, 0}, {3, 4, 0}}, {0, 1}, 1);
    for (double tol : {0.0, -1.0, kNaN}) {
        // The marker -7 cannot be a length, so it reveals a write to the output by a refused call.
        // NaN needs care in the check because it compares false with everything, so a plain "tol
        // <= 0" would let it through.
        double length = -7;
        ZStatus s = c.length(tol, length);
        EXPECT_TRUE(contains(s, "tolerance must be a positive number")) << tol;
        EXPECT_EQ(length, -7);
    }
    double length = 0;
    // The CVs are finite, so creation accepts the curve. The chord between its ends is 2e308,
    // however, which overflows to infinity as soon as distances are formed.
    const NurbsCurve huge = curve({{-1e308, 0, 0}, {0, 1e308, 0}, {1e308, 0, 0}}, {0, 0, 1, 1}, 2);
    EXPECT_TRUE(contains(huge.length(0.001, length), "too large to measure"));
}

// --- curves: sampling ------------------------------------------------------------------

TEST(NurbsCurveTest, SamplingCoversEverySpanAndBoundsThePointCount) {
    std::vector<ZPoint> points;
    const NurbsCurve polyline =
        curve({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {5, 5, 5}}, {0, 1, 3, 4}, 1);
    // The 16 segments per span are ignored for straight pieces, as extra points on them would add
    // nothing to the shape.
    ASSERT_TRUE(polyline.sample(16, points));
    EXPECT_EQ(points, polyline.cvs()) << "a degree-1 curve samples to its CVs";

    // Two non-empty spans and a repeated knot: 2 × 4 + 1 points, the ends included.
    const NurbsCurve cubic =
        curve({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 0, 0, 1, 1, 1, 1}, 3);
    // Five CVs of degree 3 give the range from knot 2 to knot 4, that is [0, 1]. The stretch
    // between the repeated knots at 1 is empty and must not be counted as a second span.
    EXPECT_EQ(cubic.numSpans(), 1);
    const NurbsCurve twoSpans =
        curve({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 0, 0, 1, 2, 2, 2}, 3);
    ASSERT_TRUE(twoSpans.sample(4, points));
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(points.front(), ZPoint(0, 0, 0));
    EXPECT_LT(points.back().distanceTo(ZPoint(4, 0, 0)), 1e-14);
    // Index 4 is where the first span's four segments end and the second span begins. The shared
    // point is stored once, which is why the count is 9 and not 10.
    EXPECT_LT(points[4].distanceTo(twoSpans.point(1.0)), 1e-14) << "the inner knot is a sample";

    EXPECT_TRUE(contains(twoSpans.sample(0, points), "at least one sample segment"));
    // Two spans of 2^30 segments would need 2^31 + 1 points, more than a 32-bit int can count. The
    // limit has to be tested before such a product can wrap around.
    EXPECT_TRUE(contains(twoSpans.sample(1 << 30, points), "more than the limit"));
    EXPECT_EQ(points.size(), 9u) << "a refused request leaves the output alone";
}

// --- surfaces --------------------------------------------------------------------------

TEST(NurbsSurfaceTest, BilinearPatchEvaluation) {
    const NurbsSurface s = bilinearPatch();
    EXPECT_EQ(s.numCVsU(), 2);
    EXPECT_EQ(s.numCVsV(), 2);
    const double uv[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}, {0.25, 0.8}};
    for (const auto& p : uv) {
        const double u = p[0], v = p[1];
        ZPoint pt;
        ZVector su, sv;
        s.derivatives(u, v, pt, su, sv);
        expectPoint(pt, u, v, u * v, 1e-15, "S = (u, v, uv)");
        EXPECT_LT((su - ZVector(1, 0, v)).length(), 1e-15);
        EXPECT_LT((sv - ZVector(0, 1, u)).length(), 1e-15);
        // The cross product of the derivatives (1, 0, v) and (0, 1, u) is (-v, -u, 1), in the
        // order du × dv. Swapping the order would flip the sign of the normal.
        ZVector n(-v, -u, 1);
        n.normalize();
        EXPECT_LT((s.normal(u, v) - n).length(), 1e-15);
    }
    // The pair (-5, 9) clamps to the corner (0, 1), each direction by itself. The zero tolerance
    // asks for the exact corner.
    expectPoint(s.point(-5, 9), 0, 1, 0, 0, "parameters clamp to the ranges");
}

TEST(NurbsSurfaceTest, BiquadraticPatchEvaluation) {
    const NurbsSurface s = biquadraticPatch();
    const double uv[][2] = {{0.5, 0.5}, {0.25, 0.5}, {0.1, 0.9}, {1, 0.3}};
    for (const auto& p : uv) {
        const double u = p[0], v = p[1];
        ZPoint pt;
        ZVector su, sv;
        s.derivatives(u, v, pt, su, sv);
        expectPoint(pt, 2 * u, 2 * v, 4 * u * (1 - u) * v * (1 - v), 1e-15, "hand formula");
        EXPECT_LT((su - ZVector(2, 0, 4 * (1 - 2 * u) * v * (1 - v))).length(), 1e-14);
        EXPECT_LT((sv - ZVector(0, 2, 4 * u * (1 - u) * (1 - 2 * v))).length(), 1e-14);
    }
}

TEST(NurbsSurfaceTest, RationalCylinderHasUnitRadiusAndRadialNormals) {
    const NurbsSurface s = quarterCylinder();
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) {
            // Both steps are exact binary fractions, so rounding of the parameters adds nothing to
            // the tight tolerances below.
            const double u = i / 8.0, v = j / 4.0;
            const ZPoint p = s.point(u, v);
            EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-15);
            EXPECT_NEAR(p.z, 2 * v, 1e-15);
            const ZVector n = s.normal(u, v);
            // The arc runs counter-clockwise and v goes up: du × dv points outward.
            EXPECT_LT((n - ZVector(p.x, p.y, 0)).length(), 1e-14) << u << ", " << v;
        }
}

// CV (i, j) is at i · numCVsV + j: a loft of three clamped cubics with triple
// inner u knots passes through curve j at u = j.
TEST(NurbsSurfaceTest, CvLayoutHasUAsTheOuterIndex) {
    // The three curves differ in shape and height, so confusing rows with columns, or one curve
    // with another, shows up in the comparisons.
    std::vector<NurbsCurve> curves;
    for (int k = 0; k < 3; ++k) {
        std::vector<ZPoint> cvs;
        cvs.reserve(6);
        for (int m = 0; m < 6; ++m) cvs.emplace_back(m, std::sin(m + k), k * 2.0 + 0.3 * m);
        ZStatus st;
        curves.push_back(*NurbsCurve::createClamped(cvs, 3, false, st));
    }
    // Curve 0 fills one row and curves 1 and 2 fill three rows each, giving 7 rows. That matches 9
    // u knots of degree 3, since 9 - 3 + 1 = 7. At the triple knot u = 1 the surface passes
    // through row 3, a copy of curve 1, and at u = 2 it ends on row 6, a copy of curve 2.
    std::vector<ZPoint> cvs;
    for (int k = 0; k < 3; ++k)
        for (int copy = 0; copy < (k == 0 ? 1 : 3); ++copy)
            cvs.insert(cvs.end(), curves[static_cast<size_t>(k)].cvs().begin(),
                       curves[static_cast<size_t>(k)].cvs().end());
    const NurbsSurface s = surface(cvs, {0, 0, 0, 1, 1, 1, 2, 2, 2}, curves[0].knots(), 3, 3);
    EXPECT_EQ(s.numCVsU(), 7);
    EXPECT_EQ(s.numCVsV(), 6);
    // In the flat list CV (1, 4) has index 1 · 6 + 4 = 10, which falls in the second row, the
    // first copy of curve 1.
    EXPECT_EQ(s.cv(1, 4), curves[1].cv(4));
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i <= 10; ++i) {
            // Six CVs of degree 3 give clamped knots that end at 3, so v covers the curves' whole
            // range in ten steps.
            const double v = 3.0 * i / 10;
            EXPECT_LT(s.point(k, v).distanceTo(curves[static_cast<size_t>(k)].point(v)), 1e-13)
                << "curve " << k << ", v = " << v;
        }
}

TEST(NurbsSurfaceTest, CreationRefusesBadInput) {
    std::vector<ZPoint> sixteen(16, ZPoint(0, 0, 0));
    for (int k = 0; k < 16; ++k) {
        const int row = k / 4, column = k % 4;  // a 4 x 4 grid
        sixteen[static_cast<size_t>(k)] = ZPoint(row, column, 0);
    }
    const std::vector<double> cubic = {0, 0, 0, 1, 1, 1};
    std::vector<ZPoint> weighted = sixteen;
    weighted[9].w = 0;  // CV (2, 1)
    // A surface has no separate CV counts to be given: they follow from the knots, and the list
    // must then have their product as its size. Three u knots of degree 3 leave 3 - 3 + 1 = 1 CV,
    // which is too few. Messages name the direction or the (row, column) pair, so a caller can
    // find the bad value without undoing the flat index.
    const struct {
        std::vector<ZPoint> cvs;
        std::vector<double> ku, kv;
        int du, dv;
        bool rational;
        int formU;
        const char* message;
    } rows[] = {
        {std::vector<ZPoint>(sixteen.begin(), sixteen.begin() + 4),
         {0, 0, 0},
         cubic,
         3,
         3,
         false,
         1,
         "in u: degree 3 needs at least 4 CVs, but 3 knots give 1"},
        {std::vector<ZPoint>(sixteen.begin(), sixteen.begin() + 12),
         cubic,
         {0, 0, 0, 0, 0, 0},
         3,
         3,
         false,
         1,
         "in v: the knots leave an empty parameter range"},
        {std::vector<ZPoint>(sixteen.begin(), sixteen.begin() + 12), cubic, cubic, 3, 3, false, 1,
         "the knots give 4 × 4 = 16 CVs but 12 were given"},
        {sixteen, cubic, {0, 0, 1, 0.5, 1, 1}, 3, 3, false, 1, "in v: knots must not decrease"},
        {sixteen, cubic, cubic, 3, 0, false, 1, "in v: the degree must be at least 1"},
        {sixteen,
         {0, 0, kInf, 1, 1, 1},
         cubic,
         3,
         3,
         false,
         1,
         "in u: knot 2 is not a finite number"},
        {weighted, cubic, cubic, 3, 3, true, 1, "CV (2, 1) has weight 0"},
        {sixteen, cubic, cubic, 3, 3, false, 2, "not closed in u"},
        {sixteen, cubic, cubic, 3, 3, false, 7, "unknown surface form 7"},
    };
    for (const auto& r : rows) {
        ZStatus s;
        auto sf =
            NurbsSurface::create(r.cvs, r.ku, r.kv, r.du, r.dv, static_cast<NurbsForm>(r.formU),
                                 NurbsForm::Open, r.rational, s);
        EXPECT_FALSE(sf.has_value()) << r.message;
        EXPECT_TRUE(contains(s, r.message))
            << "want '" << r.message << "', got '" << s.errorString().asChar() << "'";
    }
    ZStatus s;
    auto nan = sixteen;
    // Flat index 6 in a grid of 4 columns is row 1, column 2, the pair that the message must name.
    nan[6].y = kNaN;
    EXPECT_FALSE(
        NurbsSurface::create(nan, cubic, cubic, 3, 3, NurbsForm::Open, NurbsForm::Open, false, s));
    EXPECT_TRUE(contains(s, "CV (1, 2) has a coordinate that is not finite"));
}

TEST(NurbsSurfaceTest, EditsAndTransforms) {
    NurbsSurface s = biquadraticPatch();
    EXPECT_TRUE(contains(s.setCV(3, 0, ZPoint(0, 0, 0)), "CV (3, 0) is out of range (3 × 3 CVs)"));
    EXPECT_TRUE(contains(s.setCV(1, 1, ZPoint(0, kNaN, 0)), "CV (1, 1) has a coordinate"));
    EXPECT_TRUE(contains(s.setCVs({}), "the surface has 9 CVs but 0 were given"));
    ASSERT_TRUE(s.setCV(1, 1, ZPoint(1, 1, 2)));
    // The centre CV has weight 1/4 at this point, so raising it from 1 to 2 lifts the surface from
    // 0.25 to 0.5.
    EXPECT_NEAR(s.point(0.5, 0.5).z, 0.5, 1e-15) << "the centre height doubles with the CV";
    // The matrix starts as the identity, so y is left alone. The centre (1, 1, 0.5) becomes (2, 1,
    // 10.5).
    ZMatrix m;
    m[3][2] = 10;  // move up by 10
    m[0][0] = 2;   // and stretch x
    ASSERT_TRUE(s.transform(m));
    expectPoint(s.point(0.5, 0.5), 2, 1, 10.5, 1e-14, "moved and stretched");
}

// A whole cylinder is closed in u (around) and open in v (along its axis).
TEST(NurbsSurfaceTest, FormsFollowTheGeometry) {
    const NurbsCurve circle = unitCircle();
    // Each of the nine circle CVs is written at z = 0 and then at z = 3, so the circle runs along
    // u and the height along v, with 9 × 2 CVs in all. The circle's weight is copied to both ends
    // to keep the section round.
    std::vector<ZPoint> cvs;
    for (const ZPoint& p : circle.cvs())
        for (double z : {0.0, 3.0}) cvs.emplace_back(p.x, p.y, z, p.w);
    const std::vector<double>& around = circle.knots();
    ZStatus s;
    auto tube = NurbsSurface::create(cvs, around, {0, 1}, 2, 1, NurbsForm::Closed, NurbsForm::Open,
                                     true, s);
    ASSERT_TRUE(s) << s.errorString().asChar();
    // Periodic asks for more than meeting ends. At degree 2 the last two rows would have to repeat
    // the first two, but the circle ends on (1, -1), (1, 0) and begins with (1, 0), (1, 1).
    EXPECT_FALSE(NurbsSurface::create(cvs, around, {0, 1}, 2, 1, NurbsForm::Periodic,
                                      NurbsForm::Open, true, s));
    EXPECT_TRUE(contains(s, "not periodic in u"));
    EXPECT_FALSE(NurbsSurface::create(cvs, around, {0, 1}, 2, 1, NurbsForm::Closed,
                                      NurbsForm::Closed, true, s));
    EXPECT_TRUE(contains(s, "not closed in v"));

    // Row 4 is opposite the seam, so the first and last rows still match after the edit.
    ASSERT_TRUE(tube->setCV(4, 1, ZPoint(-2, 0, 3, 1)));
    EXPECT_EQ(tube->formU(), NurbsForm::Closed) << "a bulge keeps the tube closed";
    // Row 8 is the seam's second copy. One differing CV is enough to open the surface in u, even
    // though the bottom of the seam still meets.
    ASSERT_TRUE(tube->setCV(8, 1, ZPoint(1, 0, 4, 1)));
    EXPECT_EQ(tube->formU(), NurbsForm::Open) << "the seam no longer meets at the top";
}

// --- tessellation ----------------------------------------------------------------------

TEST(TessellationTest, GridCountsFollowTheSpans) {
    // Three non-empty u spans (and an empty one at a repeated inner knot), one v span.
    std::vector<ZPoint> cvs;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) cvs.emplace_back(i, j, (i + j) % 2);
    const NurbsSurface wide = surface(cvs, {0, 0, 1, 1, 2, 3, 3}, {0, 0, 1, 1}, 2, 2);
    // The range runs from knot 1 to knot 5, that is from 0 to 3, and the repeated knot at 1 adds
    // an empty interval that is skipped.
    EXPECT_EQ(wide.numSpansU(), 3);
    // A direction gets spans · segments + 1 vertices. With 4 and 2 segments the wide surface has 3
    // · 4 + 1 = 13 rows and 1 · 2 + 1 = 3 columns. A null surface stands for the biquadratic
    // patch, which has one span each way.
    const struct {
        const NurbsSurface* s;
        int segU, segV, rows, columns;
    } rows[] = {
        {&wide, 1, 1, 4, 2},
        {&wide, 4, 2, 13, 3},
        {nullptr, 4, 4, 5, 5},
        {nullptr, 1, 7, 2, 8},
    };
    const NurbsSurface bi = biquadraticPatch();
    for (const auto& r : rows) {
        const NurbsSurface& s = r.s ? *r.s : bi;
        SurfaceTessellation t;
        ASSERT_TRUE(tessellate(s, {r.segU, r.segV}, t));
        EXPECT_EQ(t.rows, r.rows);
        EXPECT_EQ(t.columns, r.columns);
        EXPECT_EQ(t.positions.size(), static_cast<size_t>(r.rows * r.columns));
        const MeshGeometry mesh = t.toMesh();
        std::string error;
        EXPECT_TRUE(mesh.validate(error)) << error;
        EXPECT_EQ(mesh.numPolygons(), (r.rows - 1) * (r.columns - 1));
        // Mesh normals are stored per face corner, not per vertex, so a vertex shared by four
        // quads appears four times.
        EXPECT_EQ(mesh.normals.size(), mesh.faceConnects.size());
    }
}

// Every vertex lies on the surface (by its own formula, not by re-evaluation),
// the boundary is included, and quads face along the normals.
TEST(TessellationTest, VerticesLieOnTheSurfaceAndQuadsFaceOutward) {
    SurfaceTessellation t;
    ASSERT_TRUE(tessellate(biquadraticPatch(), {6, 5}, t));
    for (const ZPoint& p : t.positions) {
        // The patch has x = 2u and y = 2v, so the parameters can be read back from the vertex
        // itself and the height checked without asking the surface again.
        const double u = p.x / 2, v = p.y / 2;
        EXPECT_NEAR(p.z, 4 * u * (1 - u) * v * (1 - v), 1e-15);
    }
    expectPoint(t.positions.front(), 0, 0, 0, 0, "corner (0, 0)");
    expectPoint(t.positions.back(), 2, 2, 0, 1e-15, "corner (1, 1)");

    ASSERT_TRUE(tessellate(quarterCylinder(), {8, 2}, t));
    const MeshGeometry mesh = t.toMesh();
    for (size_t k = 0; k < t.positions.size(); ++k) {
        const ZPoint& p = t.positions[k];
        EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-15);
        EXPECT_NEAR(t.normals[k].z, 0, 1e-15);
    }
    EXPECT_EQ(t.positions.front(), ZPoint(1, 0, 0));
    EXPECT_LT(t.positions.back().distanceTo(ZPoint(0, 1, 2)), 1e-15);
    // These normals come from the winding of the quads, whereas t.normals come from the surface.
    // On such fine facets they nearly agree; a reversed winding would make the product negative.
    const std::vector<ZVector> faceNormals = mesh.vertexNormals();
    for (size_t k = 0; k < faceNormals.size(); ++k)
        EXPECT_GT(faceNormals[k] * t.normals[k], 0.9) << "vertex " << k;
    EXPECT_EQ(mesh.u.front(), 0.0f);
    EXPECT_EQ(mesh.u.back(), 1.0f);
    EXPECT_EQ(mesh.v.back(), 1.0f);
}

// The tessellator folds basis functions over the grid; its vertices and
// normals agree with de Boor evaluation at the same parameters on a rational
// surface with uneven knots and a double knot.
TEST(TessellationTest, GridAgreesWithPointEvaluation) {
    std::vector<ZPoint> cvs;
    // The weights cycle through 0.5, 0.75 and 1, so numerator and denominator both vary over the
    // grid. An error in the quotient rule for the normals would not cancel out.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j)
            cvs.emplace_back(i + 0.3 * j, j - 0.2 * i * i, std::sin(i * 1.7 + j),
                             0.5 + 0.25 * ((i + j) % 3));
    const NurbsSurface s =
        surface(cvs, {0, 0, 0.4, 1.5, 1.5, 2}, {0, 0, 0.1, 1, 1.2, 2.5, 3, 3.5}, 2, 3, true);
    SurfaceTessellation t;
    ASSERT_TRUE(tessellate(s, {5, 3}, t));
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.columns; ++c) {
            // The parameters are taken from the tessellation instead of being recomputed, so both
            // evaluations see the same doubles, including at the knots.
            const double u = t.uParams[static_cast<size_t>(r)],
                         v = t.vParams[static_cast<size_t>(c)];
            // Vertices are stored row by row, with v running along a row. The factors are widened
            // before the multiplication so that the product is formed as a size_t.
            const size_t k =
                static_cast<size_t>(r) * static_cast<size_t>(t.columns) + static_cast<size_t>(c);
            EXPECT_LT(t.positions[k].distanceTo(s.point(u, v)), 1e-13) << u << ", " << v;
            EXPECT_LT((t.normals[k] - s.normal(u, v)).length(), 1e-12) << u << ", " << v;
        }
}

// A cone whose first CV row is one point (the apex): the normal there comes
// from just inside the surface, not a zero cross product.
TEST(TessellationTest, NormalsAtACollapsedEdge) {
    // At u = 0 both CVs of the row coincide, so the v derivative is zero there and du × dv
    // vanishes. Elsewhere the cross product is u · (1, 1, 1), so its direction is the same right
    // up to the apex.
    std::vector<ZPoint> cvs = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const NurbsSurface cone = surface(cvs, {0, 1}, {0, 1}, 1, 1);
    const ZVector apex = cone.normal(0, 0.5);
    EXPECT_NEAR(apex.length(), 1, 1e-12);
    ZVector inside = cone.normal(0.5, 0.5);
    // The length check alone would accept any unit vector, so the apex normal is also compared
    // with the direction half way down.
    EXPECT_GT(apex * inside, 0.99);
    SurfaceTessellation t;
    ASSERT_TRUE(tessellate(cone, {2, 2}, t));
    for (const ZVector& n : t.normals) EXPECT_NEAR(n.length(), 1, 1e-12);
}

TEST(TessellationTest, RefusesHugeOrEmptyRequests) {
    const NurbsSurface s = biquadraticPatch();
    SurfaceTessellation t;
    t.rows = 42;
    // The limit applies to the full vertex count: 3001 × 3001 is about 9 million, above 4194304,
    // and 11 × 11 = 121 is above a custom limit of 100. With 2^30 segments each way the product is
    // near 2^60, so it has to be computed in 64 bits to be compared at all.
    const struct {
        TessellationOptions options;
        const char* message;
    } rows[] = {
        {{0, 4}, "at least one segment per span (got 0 in u and 4 in v)"},
        {{4, -3}, "at least one segment per span"},
        {{1 << 30, 1 << 30}, "exceeds the limit of 4194304 vertices"},
        {{3000, 3000}, "a tessellation of 3001 × 3001 vertices exceeds"},
        {{10, 10, 100}, "exceeds the limit of 100 vertices"},
        {{1, 1, ~size_t(0)}, ""},  // an unbounded limit is held to 2^28 and 4 vertices pass
    };
    for (const auto& r : rows) {
        ZStatus st = tessellate(s, r.options, t);
        // The accepted row has to stay last. It overwrites t, and the refused rows rely on t.rows
        // still holding 42.
        if (r.message[0] == 0) {
            EXPECT_TRUE(st);
            EXPECT_EQ(t.rows, 2);
            continue;
        }
        EXPECT_TRUE(contains(st, r.message)) << st.errorString().asChar();
        EXPECT_EQ(t.rows, 42) << "a refused request leaves the output alone";
    }
}

// --- meshes ----------------------------------------------------------------------------

TEST(MeshTest, CreationChecksCountsAndConnects) {
    const std::vector<ZPoint> four = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The announced counts are passed separately from the arrays, and each is checked against the
    // array it describes. The indices 1 to 4 for four vertices are the typical one-based mistake:
    // 4 is the first index past the end.
    const struct {
        int numVertices, numPolygons;
        std::vector<ZPoint> points;
        std::vector<int> counts, connects;
        const char* message;  // empty: accepted
    } rows[] = {
        {4, 1, four, {4}, {0, 1, 2, 3}, ""},
        {4, 2, four, {3, 3}, {0, 0, 0, 1, 1, 1}, ""},  // degenerate faces are allowed
        {5, 1, four, {4}, {0, 1, 2, 3}, "5 vertices announced but 4 given"},
        {4, 2, four, {4}, {0, 1, 2, 3}, "2 polygons announced but 1 counts given"},
        {4, 1, four, {4}, {0, 1, 2}, "add up to 4 corners but 3 vertex indices"},
        {4, 1, four, {4}, {1, 2, 3, 4}, "vertex index 4 is out of range (4 vertices)"},
        {4, 1, four, {3}, {0, -1, 2}, "vertex index -1 is out of range"},
        {4, 2, four, {2, 2}, {0, 1, 2, 3}, "face 0 has 2 corners (at least 3 needed)"},
        {-1, 0, {}, {}, {}, "-1 vertices announced"},
    };
    for (const auto& r : rows) {
        MeshGeometry out;
        // One marker point is placed in the output. A refused create() must leave it there, so
        // numVertices() still reads 1.
        out.points = {{9, 9, 9}};
        ZStatus s =
            MeshGeometry::create(r.numVertices, r.numPolygons, r.points, r.counts, r.connects, out);
        if (r.message[0] == 0) {
            EXPECT_TRUE(s) << s.errorString().asChar();
            EXPECT_EQ(out.numVertices(), r.numVertices);
            EXPECT_EQ(out.numPolygons(), r.numPolygons);
        } else {
            EXPECT_TRUE(contains(s, r.message)) << s.errorString().asChar();
            EXPECT_EQ(out.numVertices(), 1) << "a refused mesh leaves the output alone";
        }
    }
}

TEST(MeshTest, EdgesAreSharedAndNumberedInFaceOrder) {
    MeshGeometry g;
    // Face 1 closes with 2 to 1, already known from face 0. Face 2 gives 6-6, which is dropped,
    // then 6-5, then 5-6, the same edge again. Each pair is stored with the smaller index first,
    // so the closing edge 3-0 appears as (0, 3) but keeps its place in the walk.
    ASSERT_TRUE(MeshGeometry::create(7, 3, std::vector<ZPoint>(7), {4, 4, 3},
                                     {0, 1, 2, 3, 1, 4, 5, 2, 6, 6, 5}, g));
    const std::vector<std::pair<int, int>> want = {{0, 1}, {1, 2}, {2, 3}, {0, 3},
                                                   {1, 4}, {4, 5}, {2, 5}, {5, 6}};
    EXPECT_EQ(g.edges(), want) << "the shared edge (1, 2) once; the repeated corner 6 is no edge";
}

// --- data values -------------------------------------------------------------------------

TEST(GeometryDataTest, ClonesAreIndependentAndTransformsAreBakedIn) {
    NurbsCurveData data;
    EXPECT_EQ(data.apiType(), ZFn::kNurbsCurveData);
    ZStatus s;
    // A data value may exist before it holds a curve. Asking for the transformed curve then
    // reports a status instead of dereferencing the empty optional.
    EXPECT_FALSE(data.transformedCurve(s).has_value());
    EXPECT_TRUE(contains(s, "the data holds no curve"));

    data.curve = curve({{0, 0, 0}, {3, 4, 0}}, {0, 1}, 1);
    ZMatrix twice;
    // The upper 3 × 3 part doubles the size and row 3 adds 10 to y. CV 1 at (3, 4, 0) therefore
    // becomes (6, 8 + 10, 0) = (6, 18, 0).
    for (int i = 0; i < 3; ++i) twice[i][i] = 2;
    twice[3][1] = 10;
    data.worldMatrix = twice;
    Ref<DataObject> copy = data.clone();
    // The cast relies on clone() returning the same concrete type. The reference in copy owns the
    // object, so c is valid only while copy lives.
    auto* c = static_cast<NurbsCurveData*>(copy.get());
    ASSERT_TRUE(c->curve->setCV(0, ZPoint(-1, -1, -1)));
    EXPECT_EQ(data.curve->cv(0), ZPoint(0, 0, 0)) << "editing a copy leaves the original alone";

    std::optional<NurbsCurve> world = data.transformedCurve(s);
    ASSERT_TRUE(world.has_value());
    EXPECT_EQ(world->cv(1), ZPoint(6, 18, 0));
    EXPECT_EQ(data.curve->cv(1), ZPoint(3, 4, 0)) << "the held curve stays in its own space";
    double length = 0;
    ASSERT_TRUE(world->length(0.001, length));
    // The length is the original 5 times the scale 2, and the translation adds nothing.
    EXPECT_EQ(length, 10.0);

    NurbsSurfaceData surfaceData;
    EXPECT_EQ(surfaceData.apiType(), ZFn::kNurbsSurfaceData);
    EXPECT_FALSE(surfaceData.transformedSurface(s).has_value()) << "an empty surface value";
    surfaceData.surface = bilinearPatch();
    Ref<DataObject> surfaceCopy = surfaceData.clone();
    ASSERT_TRUE(
        static_cast<NurbsSurfaceData*>(surfaceCopy.get())->surface->setCV(0, 0, ZPoint(5, 5, 5)));
    EXPECT_EQ(surfaceData.surface->cv(0, 0), ZPoint(0, 0, 0));

    PointArrayData points;
    points.points = {{1, 2, 3}};
    Ref<DataObject> pointsCopy = points.clone();
    // Emptying the copy must not touch the original's points, so the two may not share storage.
    static_cast<PointArrayData*>(pointsCopy.get())->points.clear();
    EXPECT_EQ(points.points.size(), 1u);
    EXPECT_EQ(pointsCopy->apiType(), ZFn::kPointArrayData);
}

// --- OBJ -------------------------------------------------------------------------------

TEST(ObjExportTest, MeshTextIsExact) {
    MeshGeometry g;
    ASSERT_TRUE(
        MeshGeometry::create(5, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 1.5, -0.25}},
                             {4, 3}, {0, 1, 2, 3, 3, 2, 4}, g));
    std::ostringstream out;
    // The space and the line break in the name become underscores. Left as they are, the space
    // would split the name and the break would start a bogus line in the file. Face indices count
    // from 1, so the face 3, 2, 4 is written as 4 3 5.
    ASSERT_TRUE(writeObj(out, g, "box 1\n"));
    EXPECT_EQ(out.str(),
              "o box_1_\n"
              "v 0 0 0\n"
              "v 1 0 0\n"
              "v 1 1 0\n"
              "v 0 1 0\n"
              "v 0.5 1.5 -0.25\n"
              "f 1 2 3 4\n"
              "f 4 3 5\n");
}

TEST(ObjExportTest, NumbersReadBackExactly) {
    // Most of these have no short exact decimal form, and 0.1f widened to double differs from 0.1.
    // Very small and very large magnitudes are included to exercise the exponent. A writer that
    // rounds to a fixed few digits fails the exact comparison below.
    const double values[] = {0.1,
                             1.0 / 3,
                             -2.0 / 7,
                             1e-300,
                             6.02214076e23,
                             static_cast<double>(0.1f),
                             4.0 * std::cos(5 * std::sqrt(2.0)),
                             -0.0};
    MeshGeometry g;
    // The points are filled in directly and there are no faces, which is a valid mesh to write.
    // Since no name is given, the text starts straight away with a vertex line, as the reading
    // loop expects.
    for (double v : values) g.points.emplace_back(v, -v, v * 1e10);
    std::ostringstream out;
    ASSERT_TRUE(writeObj(out, g));
    std::istringstream in(out.str());
    std::string tag, x, y, z;
    for (double v : values) {
        in >> tag >> x >> y >> z;
        EXPECT_EQ(tag, "v");
        EXPECT_EQ(std::strtod(x.c_str(), nullptr), v) << x;
        EXPECT_EQ(std::strtod(y.c_str(), nullptr), -v) << y;
        EXPECT_EQ(std::strtod(z.c_str(), nullptr), v * 1e10) << z;
    }
}

TEST(ObjExportTest, CurvesAndSurfacesAsText) {
    std::ostringstream out;
    // A degree-1 curve samples to its own CVs, so the expected text has three vertices and one
    // line element through them.
    ASSERT_TRUE(writeObj(out, curve({{0, 0, 0}, {3, 4, 0}, {3, 4, 1.5}}, {0, 1, 2}, 1)));
    EXPECT_EQ(out.str(), "v 0 0 0\nv 3 4 0\nv 3 4 1.5\nl 1 2 3\n");

    out.str("");
    ASSERT_TRUE(writeObj(out, bilinearPatch(), {1, 1}));
    // Vertices are numbered row by row: 1 is (0, 0), 2 is (0, 1), 3 is (1, 0) and 4 is (1, 1). The
    // quad 1 3 4 2 goes along u first and then along v, which makes it face the same way as du ×
    // dv.
    EXPECT_EQ(out.str(), "v 0 0 0\nv 0 1 0\nv 1 0 0\nv 1 1 1\nf 1 3 4 2\n");

    out.str("");
    ASSERT_TRUE(writeObj(out, biquadraticPatch(), {2, 2}));
    std::istringstream in(out.str());
    int vertices = 0, faces = 0;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests whether the line starts with the tag. The space in the tag
        // keeps other records that begin with the same letter out of the count, and the bool adds
        // 0 or 1.
        vertices += line.rfind("v ", 0) == 0;
        faces += line.rfind("f ", 0) == 0;
    }
    EXPECT_EQ(vertices, 9) << "the boundary rows and columns are included";
    EXPECT_EQ(faces, 4);
}

TEST(ObjExportTest, RefusesWhatItCannotWriteAndWritesNothing) {
    // The fields are set by hand because create() would refuse the index used further down, and
    // the writer has to check for itself.
    MeshGeometry bad;
    bad.points = {{0, 0, 0}, {1, kNaN, 0}, {0, 1, 0}};
    bad.faceCounts = {3};
    bad.faceConnects = {0, 1, 2};
    std::ostringstream out;
    EXPECT_TRUE(contains(writeObj(out, bad), "vertex 1 is not finite"));
    // The first fault is repaired before the second is introduced, so the next message can come
    // only from the index.
    bad.points[1].y = 0;
    bad.faceConnects = {0, 1, 3};
    EXPECT_TRUE(contains(writeObj(out, bad), "bad mesh: vertex index 3 is out of range"));
    EXPECT_TRUE(contains(writeObj(out, bilinearPatch(), {1 << 20, 1 << 20}), "exceeds the limit"));
    // The three refusals share one stream. It is still empty, so the checks run before the first
    // character goes out and a refused export leaves no partial text.
    EXPECT_EQ(out.str(), "");

    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    // The mesh is valid again, which leaves the broken stream as the only possible cause of
    // failure. That is reported as kFailure, unlike the kInvalidParameter that curve creation uses
    // for bad arguments.
    bad.faceConnects = {0, 1, 2};
    ZStatus s = writeObj(broken, bad);
    EXPECT_EQ(s.statusCode(), ZS::kFailure);
    EXPECT_TRUE(contains(s, "could not be written"));
}
