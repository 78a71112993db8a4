// Behaviour of the circle value node "circle".
#include "support/HostFixture.h"

#include <string>
#include <vector>

namespace {

// Each test works on one fresh node, c. Values are normally pulled with get(), which computes a
// dirty output; request() goes round that and calls the node's compute directly.
class OrbitNode : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("orbitNode");
        eval("createNode circle -n c;");
    }
    // Returns the status of compute itself, which lets a test ask for a plug that is an input.
    ZStatus request(const char* attr) {
        zinnor::NodeImpl* n = node("c");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    }
};

TEST_F(OrbitNode, SineAndCosineOfThePhase) {
    const struct {
        const char* why;
        // The phase is 2π * input / frames, so input 12 of 48 frames is a quarter turn: sine 10
        // and cosine 0 at scale 10.
        double input, scale, frames;
        double sine, cosine;
    } rows[] = {
        {"defaults at the start", 0, 10, 48, 0, 10},
        {"a quarter turn at 12 of 48 frames", 12, 10, 48, 10, 0},
        {"a whole turn comes back", 48, 10, 48, 0, 10},
        {"half a turn", 24, 10, 48, 0, -10},
        {"scale 2, a turn every 4, a quarter turn at 1", 1, 2, 4, 2, 0},
        {"a negative input turns the other way", -12, 10, 48, -10, 0},
        {"no frames: the phase stays at 0 (no infinite angle)", 5, 3, 0, 0, 3},
    };
    // Each row sets all three inputs, so no row depends on the one before.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        set("c.input", {r.input});
        set("c.scale", {r.scale});
        set("c.frames", {r.frames});
        // The phase is rounded to float and uses 6.2831853 for 2π: within 1e-5 of the turn.
        EXPECT_NEAR(get("c.sineOutput")[0], r.sine, 1e-5);
        EXPECT_NEAR(get("c.cosineOutput")[0], r.cosine, 1e-5);
    }
}

TEST_F(OrbitNode, EitherOutputWritesBothAndCleansOnlyItself) {
    set("c.input", {12});
    // Read after the input is set, so that the differences below count only the computes caused by
    // the two reads.
    const uint64_t before = node("c")->computeCount;
    EXPECT_NEAR(get("c.sineOutput")[0], 10.0, 1e-5);
    EXPECT_EQ(node("c")->computeCount, before + 1);
    EXPECT_TRUE(isDirty("c.cosineOutput")) << "written, but not asked for";
    EXPECT_NEAR(get("c.cosineOutput")[0], 0.0, 1e-5);
    // The cosine was left dirty by the first compute, so reading it costs a second one.
    EXPECT_EQ(node("c")->computeCount, before + 2);
    EXPECT_FALSE(isDirty("c.sineOutput"));
}

TEST_F(OrbitNode, InputsAreNotComputedAndEachInputDirtiesBothOutputs) {
    // Both outputs are read first in each round to make them clean; without that the dirty checks
    // at the end would pass whatever the input did.
    for (const char* attr : {"input", "scale", "frames"}) {
        SCOPED_TRACE(attr);
        get("c.sineOutput");
        get("c.cosineOutput");
        EXPECT_EQ(request(attr), ZS::kUnknownParameter);
        set(std::string("c.") + attr, {7});
        EXPECT_TRUE(isDirty("c.sineOutput"));
        EXPECT_TRUE(isDirty("c.cosineOutput"));
    }
}

}  // namespace
