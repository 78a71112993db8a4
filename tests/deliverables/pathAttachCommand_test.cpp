// Behaviour of "motionPath": the first selected object follows the second, a
// curve, from frame 0 to frame 48; too few objects do nothing.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>
#include <vector>

namespace {

class MotionPath : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("pathAttachCommand");
        // u from 0 to 2 over (0,0,0) - (4,0,0) - (4,0,4), lifted 1 in y.
        eval(
            "file -new; createNode transform -n rider; createNode transform -n other;"
            "curve -d 1 -p 0 0 0 -p 4 0 0 -p 4 0 4; setAttr curve1.translateY 1;");
    }
    std::vector<double> at(const char* node, double frame) {
        eval("currentTime " + std::to_string(frame) + ";");
        return eval(std::string("getAttr ") + node + ".translate;").floats();
    }
    std::string paths() { return eval("ls -type motionPath;").toText(); }
};

TEST_F(MotionPath, TheFirstObjectFollowsTheSecondOverFortyEightFrames) {
    eval("select rider curve1 other; motionPath;");
    EXPECT_EQ(paths(), "motionPath1");
    const struct {
        double frame;
        std::vector<double> where;
        const char* why;
    } rows[] = {
        {0, {0, 1, 0}, "the start"},           {12, {2, 1, 0}, "a quarter"},
        {24, {4, 1, 0}, "the middle"},         {48, {4, 1, 4}, "the end"},
        {72, {4, 1, 4}, "held after the end"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const std::vector<double> t = at("rider", r.frame);
        ASSERT_EQ(t.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], r.where[i], 1e-12);
    }
    EXPECT_EQ(at("other", 24), (std::vector<double>{0, 0, 0})) << "the third object is not used";
}

TEST_F(MotionPath, FewerThanTwoObjectsDoNothing) {
    for (const char* select : {"select rider;", "select -cl;"}) {
        SCOPED_TRACE(select);
        eval(select);
        ztest::StreamCapture capture;
        EXPECT_TRUE(run("motionPath;").ok);
        capture.stop();
        EXPECT_EQ(capture.out() + capture.err(), "");
        EXPECT_EQ(paths(), "");
    }
}

// The curve second and the object first: the other way round the host cannot
// make the motion path, and the command says so instead of succeeding.
TEST_F(MotionPath, AnObjectThatIsNoCurveInSecondPlaceIsReported) {
    eval("select curve1 rider;");
    const zinnor::lang::ExecResult r = run("motionPath;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("the path curve is not a NURBS curve"), std::string::npos) << r.error;
    EXPECT_EQ(paths(), "");
    EXPECT_EQ(at("rider", 24), (std::vector<double>{0, 0, 0}));
}

}  // namespace
