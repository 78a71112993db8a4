// Behaviour of "surfaceCreate": a rational bicubic 33 x 33 patch over
// [-5, 4.697] in x and z with a radial cosine ripple, and its knots.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>
#include <vector>

namespace {

// Every test starts with the command loaded; surfaces() counts the surfaces in the scene, to show
// what a run added.
class SurfaceCreate : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("patchCreateCommand");
    }
    size_t surfaces() { return eval("ls -type nurbsSurface;").strings().size(); }
};

TEST_F(SurfaceCreate, ThePatchHasItsGridKnotsAndRipple) {
    eval("surfaceCreate;");
    const ztest::SurfaceInfo s = ztest::surfaceOf("nurbsSurface1");
    EXPECT_EQ(s.numU, 33);
    EXPECT_EQ(s.numV, 33);
    ASSERT_EQ(s.cvs.size(), 1089u);
    // Two 0s here and the 0 that opens the loop make the triple start; 30 is followed by two 31s.
    // That is 2 + 31 + 2 = 35 knots, which is 33 CVs + degree 3 - 1.
    std::vector<double> knots = {0, 0};
    for (int i = 0; i <= 30; ++i) knots.push_back(i);
    knots.insert(knots.end(), {31, 31});
    ASSERT_EQ(knots.size(), 35u);
    EXPECT_EQ(s.knotsU, knots) << "three 0s at the start, two 31s at the end";
    EXPECT_EQ(s.knotsV, knots);
    EXPECT_EQ(s.degreeU, 3);
    EXPECT_EQ(s.degreeV, 3);
    EXPECT_EQ(s.formU, 1);
    EXPECT_EQ(s.formV, 1);
    EXPECT_TRUE(s.rational);

    const struct {
        // The index is 33 * i + j, with x = -5 + 10j/33, z = -5 + 10i/33 and y = 4 cos of the
        // distance from the y axis. For i = j = 16, x and z are -5 + 160/33 = -0.1515152. Dividing
        // by 33 and not 32 is why the last CV lies at 4.6969697.
        size_t index;
        ZPoint cv;
        const char* why;
    } rows[] = {
        {0, {-5, 2.8213916, -5}, "i = j = 0: 4 cos(5√2)"},
        {16 * 33 + 16, {-0.1515152, 3.9085234, -0.1515152}, "nearest the origin"},
        {1, {-4.6969697, 4 * std::cos(std::hypot(5.0, 4.6969697)), -5}, "j is x, the inner index"},
        {33, {-5, 4 * std::cos(std::hypot(5.0, 4.6969697)), -4.6969697}, "i is z, the outer index"},
        {1088,
         {4.6969697, 4 * std::cos(4.6969697 * std::sqrt(2.0)), 4.6969697},
         "the far corner stops short of 5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_TRUE(ztest::near(s.cvs[r.index], r.cv, 1e-6)) << s.cvs[r.index];
        // The surface is rational, yet the weights of these CVs are all 1.
        EXPECT_EQ(s.cvs[r.index].w, 1.0);
    }
    EXPECT_TRUE(eval("ls -sl;").strings().empty()) << "not selected";
}

TEST_F(SurfaceCreate, EachRunAddsASurfaceAndAFailureIsReported) {
    eval("surfaceCreate; surfaceCreate;");
    EXPECT_EQ(surfaces(), 2u);
    // Armed after the two good runs, so only the third fails; the count at the end shows that it
    // left no surface behind.
    eval("injectFault createNode;");
    ztest::StreamCapture capture;
    const zinnor::lang::ExecResult r = run("surfaceCreate;");
    capture.stop();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(capture.err(), "surfaceCreate failed: status injected failure of createNode\n");
    EXPECT_EQ(surfaces(), 2u);
}

}  // namespace
