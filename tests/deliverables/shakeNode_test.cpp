// Behaviour of the jitter value node "jitter".
#include "support/HostFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

class ShakeNode : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("shakeNode");
        eval("createNode jitter -n j;");
    }
    // Writes all three inputs on every call, so no call inherits a scale or input from an earlier
    // one. With the defaults the result is the bare offset, r - 0.5.
    double at(double time, double scale = 1.0, double input = 0.0) {
        set("j.time", {time});
        set("j.scale", {scale});
        set("j.input", {input});
        return get("j.output")[0];
    }
};

TEST_F(ShakeNode, TheWorkedValues) {
    // r = 0.435137 at time 2 and 0.652706 at time 3; output = (r − 0.5) × scale + input.
    EXPECT_NEAR(at(2), -0.064863, 1e-6);
    EXPECT_NEAR(at(3), 0.152706, 1e-6);
    // The offset -0.064863 times 10 is -0.64863, added to the input 100; the tolerance grows with
    // the size of the numbers.
    EXPECT_NEAR(at(2, 10, 100), 100 - 0.64863, 1e-4);
    EXPECT_NEAR(at(3, -2, 1), 1 - 2 * 0.152706, 1e-5);
}

TEST_F(ShakeNode, TheOffsetDependsOnTheLowByteOfTheWholeTimeOnly) {
    const struct {
        const char* why;
        double a, b;
    } same[] = {
        {"constant within a whole time", 2.0, 2.99},
        {"periodic in 256", 3.2, 259.7},
        {"two's complement: -1 is 255", -1.0, 255.0},
        {"-257 is 255 too", -257.0, 255.0},
        {"toward zero: -2.5 is -2, which is 254", -2.5, 254.0},
    };
    // For example 259.7 becomes 259, which is 256 + 3, the same byte as 3.2.
    for (const auto& r : same) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(at(r.a), at(r.b));
    }
    // Guards against a node that gives one constant, which would pass every comparison above.
    EXPECT_NE(at(2), at(3));
}

TEST_F(ShakeNode, ByteZeroSeedsZeroAndGivesMinusHalfTheScale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Beyond the range of an int (3e9, -3e9) the float time is a multiple of
    // 256: defined, and byte 0. Not a number counts as 0.
    for (double t : {0.0, 0.5, -0.5, 0.99, -0.99, 256.0, 512.5, 3e9, -3e9, nan}) {
        SCOPED_TRACE(t);
        // Seed zero gives r = 0, so the output is (0 - 0.5) x 4 + 1 = -1.
        EXPECT_EQ(at(t, 4, 1), 1 - 0.5 * 4);
    }
}

TEST_F(ShakeNode, EachEvaluationReseedsSoTheOrderDoesNotMatter) {
    const double two = at(2), three = at(3);
    for (int i = 0; i < 3; ++i) {
        // Going back and forth between two times would expose a generator that carries its state
        // from one evaluation to the next.
        EXPECT_EQ(at(3), three);
        EXPECT_EQ(at(2), two);
    }
}

TEST_F(ShakeNode, FedByTheTimeNodeItRepeatsWheneverTheFrameDoes) {
    eval("file -new; createNode jitter -n j; connectAttr time1.outTime j.time;");
    eval("currentTime 2;");
    const double two = get("j.output")[0];
    EXPECT_NEAR(two, -0.064863, 1e-6);
    eval("currentTime 2.75;");
    EXPECT_EQ(get("j.output")[0], two);
    // 258 is 256 + 2, so the byte is that of frame 2.
    eval("currentTime 258;");
    EXPECT_EQ(get("j.output")[0], two);
}

}  // namespace
