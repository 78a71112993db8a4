// Behaviour of the circular offset node "transCircle".
#include "support/HostFixture.h"

#include <string>
#include <vector>

namespace {

// Each test works on one fresh node, t, and reads its output either as a whole through
// outputTranslate or by child through otX, otY and otZ.
class OrbitOffset : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("orbitOffset");
        eval("createNode transCircle -n t;");
    }
    // Takes a whole translation or a single child, as a list of one. The size check leaves the
    // helper before a short list could be indexed; the calling test goes on.
    void expectNear(const std::vector<double>& got, std::vector<double> want, double tol) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "child " << i;
    }
};

TEST_F(OrbitOffset, TheTranslationGoesRoundTheCircleAndIsLiftedByOne) {
    const struct {
        const char* why;
        double it[3], input, scale, frames;
        // Expected is the input translation plus (scale * sin, 1, scale * cos) of the phase. A
        // quarter turn with (1, 2, 3) and scale 10 gives (1 + 10, 2 + 1, 3 + 0) = (11, 3, 3).
        std::vector<double> expected;
    } rows[] = {
        {"defaults: the lift alone, and Z at the scale", {0, 0, 0}, 0, 10, 48, {0, 1, 10}},
        {"a quarter turn with a translation", {1, 2, 3}, 12, 10, 48, {11, 3, 3}},
        {"half a turn", {0, 0, 0}, 24, 10, 48, {0, 1, -10}},
        {"a smaller circle, quicker", {0, -1, 0}, 1, 2, 4, {2, 0, 0}},
        {"no frames: the phase stays at 0", {5, 5, 5}, 3, 1, 0, {5, 6, 6}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        set("t.inputTranslate", {r.it[0], r.it[1], r.it[2]});
        set("t.input", {r.input});
        set("t.scale", {r.scale});
        set("t.frames", {r.frames});
        // Double precision, 6.2831853 for 2π: within 1e-6 of the exact turn at these sizes.
        expectNear(get("t.outputTranslate"), r.expected, 1e-6);
    }
}

TEST_F(OrbitOffset, AnyChildComputesAllThreeAndCleansOnlyThePlugAsked) {
    set("t.input", {12});
    // Taken after the input is set, so one read of otZ must account for exactly one compute.
    const uint64_t before = node("t")->computeCount;
    expectNear(get("t.otZ"), {0}, 1e-6);
    EXPECT_EQ(node("t")->computeCount, before + 1);
    EXPECT_FALSE(isDirty("t.otZ"));
    EXPECT_TRUE(isDirty("t.otX")) << "written, not asked for";
    EXPECT_TRUE(isDirty("t.otY"));
}

TEST_F(OrbitOffset, EveryInputDirtiesEveryChildTheValuesDependOn) {
    // Z follows input, scale and frames as X does; a declared X and Y alone
    // would leave Z and the whole translation stale.
    const struct {
        // The rows build on each other, and their order matters. After input 12 and scale 2,
        // frames 96 makes an eighth of a turn, 2 * sin 45° = 1.4142136, and itZ 4 then raises Z to
        // 5.4142136.
        const char* input;
        double value;
        std::vector<double> expected;
    } rows[] = {
        {"t.input", 12, {10, 1, 0}},
        {"t.scale", 2, {2, 1, 0}},
        {"t.frames", 96, {1.4142136, 1, 1.4142136}},  // an eighth of a turn, radius 2
        {"t.itZ", 4, {1.4142136, 1, 5.4142136}},
        {"t.itY", -1, {1.4142136, 0, 5.4142136}},
    };
    // Every output is read before the input changes, so a plug found dirty afterwards was dirtied
    // by this row's input.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.input);
        get("t.otX");
        get("t.otY");
        get("t.otZ");
        get("t.outputTranslate");
        set(r.input, {r.value});
        // The Y input does not enter Z, so the dirty checks are skipped for it; the values are
        // still compared.
        if (std::string(r.input) != "t.itY") {
            EXPECT_TRUE(isDirty("t.otZ"));
            EXPECT_TRUE(isDirty("t.outputTranslate"));
        }
        expectNear(get("t.otZ"), {r.expected[2]}, 1e-6);
        expectNear(get("t.outputTranslate"), r.expected, 1e-6);
    }
}

}  // namespace
