// Behaviour of "helix": how its flags are read, the 20 CVs on the helix and
// the 22 uniform knots of the curve it makes, and what it refuses.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <cmath>
#include <string>

namespace {

class Helix : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("coilCommand");
    }
    size_t curves() { return eval("ls -type nurbsCurve;").strings().size(); }
};

// Pitch and radius read back from the curve made: CV 1 is (r cos 1, p, r sin 1).
TEST_F(Helix, FlagsAreReadAsTheyComeAndEachConsumesTheNextWord) {
    const struct {
        const char* args;
        double pitch, radius;
        const char* why;
    } rows[] = {
        {"", 0.5, 4, "the defaults"},
        {"-p 1 -r 2", 1, 2, "both flags"},
        {"-r 2 -p", 0.5, 2, "a last flag without its value keeps the default"},
        {"-x 3 -r 2", 0.5, 2, "an unknown flag and a stray number are skipped"},
        {"-p abc -r 2", 0.5, 2, "a word that is no number is consumed and dropped"},
        {"-P 1", 0.5, 4, "flags are case-sensitive"},
        {"-r -p 3", 0.5, 4, "-p is taken as the radius's (bad) value, then 3 is skipped"},
        {"-p -1", -1, 4, "a negative pitch"},
        {"-p 1 -p 2", 2, 4, "the last value wins"},
        {"-radius 2", 0.5, 4, "there are no long names"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.why);
        ztest::StreamCapture capture;
        eval(std::string("helix ") + r.args + ";");
        capture.stop();
        EXPECT_EQ(capture.out() + capture.err(), "");
        const ztest::CurveInfo c = ztest::curveOf("curve" + std::to_string(i + 1));
        ASSERT_EQ(c.cvs.size(), 20u);
        EXPECT_DOUBLE_EQ(c.cvs[1].y, r.pitch);
        EXPECT_DOUBLE_EQ(c.cvs[1].x, r.radius * std::cos(1.0));
        EXPECT_DOUBLE_EQ(c.cvs[1].z, r.radius * std::sin(1.0));
    }
}

TEST_F(Helix, TheCurveIsAnOpenUnclampedCubicOfTwentyCVs) {
    eval("helix;");
    const ztest::CurveInfo c = ztest::curveOf("curve1");
    ASSERT_EQ(c.cvs.size(), 20u);
    ASSERT_EQ(c.knots.size(), 22u) << "CVs + degree - 1";
    for (int i = 0; i < 22; ++i) EXPECT_EQ(c.knots[i], i);
    EXPECT_EQ(c.degree, 3);
    EXPECT_EQ(c.form, 1) << "open";
    EXPECT_FALSE(c.rational);
    EXPECT_EQ(c.cvs[0], ZPoint(4, 0, 0));
    EXPECT_TRUE(ztest::near(c.cvs[19], ZPoint(3.954818, 9.5, 0.599509), 1e-6)) << c.cvs[19];
    // Successive CVs are one radian apart at the radius, and rise by the pitch.
    for (int i = 1; i < 20; ++i) {
        EXPECT_NEAR(std::hypot(c.cvs[i].x, c.cvs[i].z), 4.0, 1e-12);
        EXPECT_NEAR(c.cvs[i].y - c.cvs[i - 1].y, 0.5, 1e-12);
        EXPECT_EQ(c.cvs[i].w, 1.0);
    }
    EXPECT_TRUE(eval("ls -sl;").strings().empty()) << "the curve is not selected";
    EXPECT_TRUE(host().undo.doneTexts().empty()) << "not undoable";
}

// A pitch or radius beyond a million (or not finite) is refused: no curve.
TEST_F(Helix, HugePitchesAndRadiiAreRefused) {
    for (const char* args : {"-p 1e7", "-r -2e6", "-r 1e308 -p 1", "-p 1 -r 2 -p -1e300"}) {
        SCOPED_TRACE(args);
        const zinnor::lang::ExecResult r = run(std::string("helix ") + args + ";");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("the pitch and the radius must be numbers within ±1000000"),
                  std::string::npos)
            << r.error;
        EXPECT_EQ(curves(), 0u);
    }
    eval("helix -r 1e6 -p -1e6;");
    EXPECT_EQ(curves(), 1u) << "the bound itself is allowed";
}

TEST_F(Helix, AFailedCreationIsPrintedOnStandardOutputAndReturned) {
    eval("injectFault createNode;");
    ztest::StreamCapture capture;
    const zinnor::lang::ExecResult r = run("helix -p 1 -r 2;");
    capture.stop();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(capture.out(), "Error creating curve.\n");
    EXPECT_EQ(curves(), 0u);
}

}  // namespace
