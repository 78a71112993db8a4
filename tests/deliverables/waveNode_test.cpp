// Behaviour of the sine value node "sine".
#include "support/HostFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

class WaveNode : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("waveNode");
        eval("createNode sine -n s;");
    }
    // Calls compute() directly with a plug and data block, so a test can see the status it
    // returns, which get() does not hand over.
    ZStatus request(const char* attr) {
        zinnor::NodeImpl* n = node("s");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    }
};

TEST_F(WaveNode, TenTimesTheSineOfTheInput) {
    // Pi as a float is off by about 8.7e-8, which times ten stays just under the 1e-6 allowed. At
    // the peaks the sine is flat, so the same kind of error vanishes and the tolerance can be
    // zero.
    const struct {
        const char* why;
        double input, expected, tolerance;
    } rows[] = {
        {"zero", 0.0, 0.0, 0.0},
        {"a quarter turn peaks at ten", kPi / 2, 10.0, 0.0},
        {"three quarters dip to minus ten", -kPi / 2, -10.0, 0.0},
        {"a half turn, as near zero as the float input allows", kPi, 0.0, 1e-6},
        {"the sine of 1", 1.0, 8.41470985, 1e-6},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        set("s.input", {r.input});
        const std::vector<double> out = get("s.output");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(out[0], r.expected, r.tolerance);
        EXPECT_FALSE(isDirty("s.output"));
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(WaveNode, FollowsTheTimeInFrames) {
    // The new scene drops the node made in SetUp, so "s" is created again before it is connected.
    eval("file -new; createNode sine -n s; connectAttr time1.outTime s.input; currentTime 3;");
    EXPECT_NEAR(get("s.output")[0], 10.0 * std::sin(3.0), 1e-6);
    eval("currentTime 6;");
    // Checked before get(), which would compute the output and clear the mark.
    EXPECT_TRUE(isDirty("s.output"));
    EXPECT_NEAR(get("s.output")[0], 10.0 * std::sin(6.0), 1e-6);
}

TEST_F(WaveNode, OnlyTheOutputIsComputed) {
    set("s.input", {1.0});
    // The refused request has to come first: once "output" is computed it is clean, and the next
    // check could no longer tell whether the refusal touched it.
    EXPECT_EQ(request("input"), ZS::kUnknownParameter);
    EXPECT_TRUE(isDirty("s.output")) << "a refused request touches nothing";
    EXPECT_EQ(request("output"), ZS::kSuccess);
    EXPECT_FALSE(isDirty("s.output"));
}

}  // namespace
