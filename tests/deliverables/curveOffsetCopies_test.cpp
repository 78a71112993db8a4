// Behaviour of the offset curve copies node "multiCurve".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "dg/Data.h"
#include "geometry/GeometryData.h"

#include <Foundation/ZPoint.h>

#include <string>
#include <vector>

namespace {

class CurveOffsetCopies : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("curveOffsetCopies");
        eval(
            "createNode multiCurve -n mc;"
            "curve -d 3 -p 0 0 0 -p 1 2 0 -p 2 2 1 -p 3 0 1 -p 4 1 2;"
            "connectAttr curveShape1.worldSpace[0] mc.inputCurve;");
    }
    /// The output's elements, by logical index, after evaluating the array.
    std::vector<const zinnor::NurbsCurve*> copies(ZStatus* status = nullptr) {
        zinnor::PlugRef p = plug("mc.outputCurves");
        ZStatus s = p.node->evaluateArray(p.attr);
        if (status) *status = s;
        std::vector<const zinnor::NurbsCurve*> out;
        zinnor::Slot* slot = p.node->slotFor(p.attr);
        for (const zinnor::Element& e : slot->elements) {
            auto* d =
                dynamic_cast<const zinnor::NurbsCurveData*>(zinnor::storedData(e.data.data()));
            // The logical index must equal the position, which rules out gaps and a first element
            // numbered 1.
            EXPECT_EQ(e.index, out.size()) << "elements 0, 1, 2, ...";
            out.push_back(d && d->curve ? &*d->curve : nullptr);
        }
        return out;
    }
    // Reads the shape's local output, before any transform; a test that moves the curve has to
    // pass that movement to expectShifted itself.
    const zinnor::NurbsCurve& input() {
        zinnor::PlugRef local = plug("curveShape1.local");
        local.node->evaluate(local.attr, -1);
        auto* d = dynamic_cast<const zinnor::NurbsCurveData*>(
            zinnor::storedData(local.node->valuePtr(local.attr, -1, false)));
        return *d->curve;
    }
    void expectShifted(const zinnor::NurbsCurve& c, double dx, double dy = 0) {
        const zinnor::NurbsCurve& in = input();
        // A fatal check in a helper leaves only the helper. It keeps the loop below from reading
        // past the CVs of a shorter copy, and the calling test goes on.
        ASSERT_EQ(c.numCVs(), in.numCVs());
        EXPECT_EQ(c.degree(), in.degree());
        EXPECT_EQ(c.knots(), in.knots());
        EXPECT_EQ(c.form(), in.form());
        for (int i = 0; i < c.numCVs(); ++i) {
            EXPECT_DOUBLE_EQ(c.cv(i).x, in.cv(i).x + dx);
            EXPECT_DOUBLE_EQ(c.cv(i).y, in.cv(i).y + dy);
            EXPECT_DOUBLE_EQ(c.cv(i).z, in.cv(i).z);
        }
    }
};

TEST_F(CurveOffsetCopies, CopiesShiftedByMultiplesOfTheOffset) {
    // The offset acts along x and starts at one whole step: with -2.5 and two copies, element 0
    // moves by -2.5 and element 1 by -5. The rows also shrink the count, so elements of the
    // previous row must disappear.
    const struct {
        const char* why;
        int n;
        double d;
    } rows[] = {
        {"defaults: five copies at 1 ... 5", 5, 1.0},
        {"no offset: identical copies", 3, 0.0},
        {"a negative offset goes the other way", 2, -2.5},
        {"one copy", 1, 0.25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        set("mc.numCurves", {static_cast<double>(r.n)});
        set("mc.curveOffset", {r.d});
        const auto out = copies();
        ASSERT_EQ(out.size(), static_cast<size_t>(r.n));
        for (int i = 0; i < r.n; ++i) {
            ASSERT_NE(out[static_cast<size_t>(i)], nullptr);
            expectShifted(*out[static_cast<size_t>(i)], (i + 1) * r.d);
        }
        EXPECT_FALSE(isDirty("mc.outputCurves"));
    }
}

TEST_F(CurveOffsetCopies, NoneOrANegativeCountGivesAnEmptyArray) {
    // The last value is one above the smallest 32-bit int; read as unsigned, it would ask for more
    // than two billion copies.
    for (int n : {0, -3, -2147483647}) {
        SCOPED_TRACE(n);
        set("mc.numCurves", {5});
        // Fills the array again on each pass, so that the empty result below has to come from
        // removing elements and not from an array that was empty already.
        EXPECT_EQ(copies().size(), 5u);
        set("mc.numCurves", {static_cast<double>(n)});
        ZStatus s;
        EXPECT_EQ(copies(&s).size(), 0u) << "no element of the five stays";
        EXPECT_TRUE(s);
    }
    set("mc.numCurves", {2});
    // After being emptied the array must grow again when the count turns positive.
    EXPECT_EQ(copies().size(), 2u);
}

TEST_F(CurveOffsetCopies, TheWorldSpaceCurveIsCopied) {
    eval("setAttr curve1.translate 0 10 0;");
    EXPECT_TRUE(isDirty("mc.outputCurves"));
    const auto out = copies();
    // Count and offset are not set in this test, so it also fixes their defaults at 5 and 1.
    ASSERT_EQ(out.size(), 5u);
    // The expected y shift of 10 is the transform's translation, since the comparison is made with
    // the local curve.
    for (int i = 0; i < 5; ++i) expectShifted(*out[static_cast<size_t>(i)], i + 1.0, 10.0);
    // An element connected onward follows the shift.
    eval(
        "createNode nurbsCurve -n copyShape; connectAttr mc.outputCurves[2] copyShape.create;"
        "setAttr mc.curveOffset 2;");
    // Evaluating the receiving input pulls the value through the connection. Element 2 is the
    // third copy, so with the offset now 2 its shift is (2 + 1) * 2 = 6.
    node("copyShape")->evaluate(node("copyShape")->findAttribute("create"), -1);
    auto* d = dynamic_cast<const zinnor::NurbsCurveData*>(zinnor::storedData(
        node("copyShape")->valuePtr(node("copyShape")->findAttribute("create"), -1, false)));
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->curve->cv(0).x, input().cv(0).x + 6);
}

TEST_F(CurveOffsetCopies, WithNoInputCurveTheEvaluationFails) {
    eval("createNode multiCurve -n bare;");
    zinnor::PlugRef p = plug("bare.outputCurves");
    ztest::StreamCapture cap;
    // Here the failed read is passed on as the status of the evaluation as well as printed.
    ZStatus s = p.node->evaluateArray(p.attr);
    cap.stop();
    EXPECT_EQ(s, ZS::kFailure);
    EXPECT_EQ(cap.err(), "multiCurve::compute getting inputCurve: 'inputCurve' holds no data\n");
    // Uses the connected node, so the refusal is caused by the requested plug being an input and
    // not by the lack of a curve.
    zinnor::NodeImpl* n = node("mc");
    ZPlug in = ztest::requestedPlug(n, "numCurves");
    ZDataBlock block = ztest::dataBlockOf(n);
    EXPECT_EQ(n->user->compute(in, block), ZS::kUnknownParameter);
}

}  // namespace
