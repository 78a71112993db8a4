// Behaviour of the position colour node "GeomNode".
#include "support/HostFixture.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One row of the position table. Each expected channel is point × scale + offset on its own axis,
// so the third row's blue is 3 × 30 + 0.3 = 90.3.
struct PositionCase {
    const char* why;
    double point[3], scale[3], offset[3];
    double expected[3];
};

// Gives each test a new node named g with untouched defaults, which is why the paths below start
// with "g.".
class PositionColor : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("positionColor");
        eval("createNode GeomNode -n g;");
    }
    // Chooses the one-value or three-value form of set() by the vector's size. Any size other than
    // 1 is indexed as three values, so a table entry must hold exactly one or three.
    void put(const std::string& path, const std::vector<double>& v) {
        if (v.size() == 1)
            set(path, {v[0]});
        else
            set(path, {v[0], v[1], v[2]});
    }
    // The scales and offsets are separate plugs rather than children of a compound, so they are
    // set one at a time. names[i] and v[i] must describe the same axis.
    void setAxes(const char* const names[3], const double (&v)[3]) {
        for (int i = 0; i < 3; ++i) set(std::string("g.") + names[i], {v[i]});
    }
    // Calls the node's compute directly instead of going through get(), so the test can see the
    // status it returns for a plug that an ordinary read would not send there.
    ZStatus request(const char* attr) {
        zinnor::NodeImpl* n = node("g");
        ZPlug plug = ztest::requestedPlug(n, attr);
        ZDataBlock block = ztest::dataBlockOf(n);
        return n->user->compute(plug, block);
    }
};

// Both name lists run x, y, z, the order in which setAxes pairs them with values.
const char* const kScales[3] = {"scaleX", "scaleY", "scaleZ"};
const char* const kOffsets[3] = {"OffsetX", "OffsetY", "OffsetZ"};

TEST_F(PositionColor, PositionTable) {
    const PositionCase cases[] = {
        {"defaults: x to red, y to green, z to blue, offset by 0.5",
         {-0.5, 0.25, 0},
         {1, 1, 1},
         {0.5, 0.5, 0.5},
         {0, 0.75, 0.5}},
        {"the object-space origin is mid grey",
         {0, 0, 0},
         {1, 1, 1},
         {0.5, 0.5, 0.5},
         {0.5, 0.5, 0.5}},
        {"scales and offsets per axis, far outside [0, 1] and unclamped",
         {1, 2, 3},
         {10, 20, 30},
         {0.1, 0.2, 0.3},
         {10.1, 40.2, 90.3}},
        {"values outside the declared ranges are used as they are",
         {1, 1, 1},
         {-2, 200, 0},
         {0, 0, -60},
         {-2, 200, -60}},
        {"a scale of 0 leaves the offset alone",
         {7, -7, 1e6},
         {0, 0, 0},
         {0.25, -0.25, 50},
         {0.25, -0.25, 50}},
    };
    // All rows share the node g, so each row sets the point, the scales and the offsets; a value
    // left out would carry over from the row before.
    for (const PositionCase& k : cases) {
        SCOPED_TRACE(k.why);
        set("g.pointObj", {k.point[0], k.point[1], k.point[2]});
        setAxes(kScales, k.scale);
        setAxes(kOffsets, k.offset);
        const std::vector<double> out = get("g.outColor");
        ASSERT_EQ(out.size(), 3u);
        // Inputs such as 0.1 and 0.2 have no exact binary form, so the channels are compared with
        // a tolerance.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], k.expected[c], 1e-5) << "channel " << c;
    }
}

TEST_F(PositionColor, NamesKeptAsTheyAre) {
    // The position's own short names, as stored scenes and scripts use them.
    const struct {
        const char* path;
        const char* longName;
    } cases[] = {
        {"g.p", "pointObj"},   {"g.px", "pointObjX"}, {"g.py", "pointObjY"},
        {"g.pz", "pointObjZ"}, {"g.s2", "scaleY"},    {"g.o3", "OffsetZ"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        zinnor::PlugRef p = plug(k.path);
        // An assertion rather than an expectation, because the next check dereferences p.attr.
        ASSERT_TRUE(p.valid());
        EXPECT_EQ(p.attr->longName, k.longName);
    }
    EXPECT_TRUE(diag().errors().empty());
}

TEST_F(PositionColor, OneAxisMovesOneChannel) {
    set("g.pointObj", {0.1, 0.2, 0.3});
    // The starting colour is point + 0.5 with the default scale and offset. It is the baseline for
    // the two channels that must stay as they are.
    const std::vector<double> before = get("g.outColor");
    set("g.scaleY", {3});
    std::vector<double> after = get("g.outColor");
    // The untouched channels are compared exactly, since their inputs did not change. Green
    // becomes 0.2 × 3 + 0.5 = 1.1 and needs a tolerance.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NEAR(after[1], 1.1, 1e-6);
    EXPECT_EQ(after[2], before[2]);
    set("g.OffsetZ", {-0.3});
    after = get("g.outColor");
    EXPECT_EQ(after[0], before[0]);
    // Blue is 0.3 × 1 − 0.3 = 0.
    EXPECT_NEAR(after[2], 0.0, 1e-7);
}

TEST_F(PositionColor, AnyOutputRequestComputesTheWholeColourOnce) {
    // The children are requested before the compound and out of their own order, so the result
    // cannot depend on which output is asked for first.
    const char* plugs[] = {"outColorR", "outColorB", "outColorG", "outColor"};
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        set("g.pointObj", {-0.5, 0.25, 0});
        // Taken after the point is set and before the read, so the difference counts just the
        // computation that this one request causes.
        const uint64_t before = node("g")->computeCount;
        get(std::string("g.") + p);
        EXPECT_EQ(node("g")->computeCount, before + 1);
        // One compute has to clean the compound and all three children. A sibling left dirty would
        // cause a second compute on the next read.
        for (const char* q : plugs) EXPECT_FALSE(isDirty(std::string("g.") + q)) << q;
        EXPECT_EQ(get("g.outColor"), (std::vector<double>{0, 0.75, 0.5}));
        // The read of the whole colour just above was answered from stored values, so the count
        // has not moved.
        EXPECT_EQ(node("g")->computeCount, before + 1);
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(PositionColor, InputPlugsAreNotComputed) {
    for (const char* attr : {"pointObj", "pointObjY", "scaleX", "OffsetZ"}) {
        SCOPED_TRACE(attr);
        // compute answers kUnknownParameter for a plug it does not produce. The output must still
        // be dirty afterwards, which shows that the refused request did not compute the colour on
        // the side.
        EXPECT_EQ(request(attr), ZS::kUnknownParameter);
        EXPECT_TRUE(isDirty("g.outColor"));
    }
}

TEST_F(PositionColor, EveryInputDirtiesTheOutput) {
    // Each row changes one input from the state set in the loop. With the point at the origin a
    // scale has nothing to multiply, so scaleY = 4 still gives 0 × 4 + 0.5 = 0.5; for the scale
    // rows the dirty flag is the real evidence.
    const struct {
        const char* path;
        std::vector<double> value;
        double channel;  // the changed axis's channel afterwards, from the origin and defaults
        int axis;
    } cases[] = {
        {"g.pointObjX", {1}, 1.5, 0}, {"g.pointObjY", {-1}, -0.5, 1},
        {"g.pointObjZ", {2}, 2.5, 2}, {"g.pointObj", {0, 0, 0.25}, 0.75, 2},
        {"g.scaleX", {0}, 0.5, 0},    {"g.scaleY", {4}, 0.5, 1},
        {"g.scaleZ", {4}, 0.5, 2},    {"g.OffsetX", {-1}, -1, 0},
        {"g.OffsetY", {2}, 2, 1},     {"g.OffsetZ", {0}, 0, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        set("g.pointObj", {0, 0, 0});
        setAxes(kScales, {1, 1, 1});
        setAxes(kOffsets, {0.5, 0.5, 0.5});
        // This read also cleans the output, so a dirty flag seen later can come only from put().
        ASSERT_EQ(get("g.outColor"), (std::vector<double>{0.5, 0.5, 0.5}));
        ASSERT_FALSE(isDirty("g.outColor"));
        put(k.path, k.value);
        EXPECT_TRUE(isDirty("g.outColor"));
        EXPECT_TRUE(isDirty("g.outColorR"));
        EXPECT_EQ(get("g.outColor")[static_cast<size_t>(k.axis)], k.channel);
    }
}

TEST_F(PositionColor, ConnectedPositionDirtiesTheOutput) {
    // A texture's colour read as a position through the compound.
    load("uvChecker");
    eval("createNode CheckerNode -n tex;");
    set("tex.color1", {0.25, -0.5, 1});
    set("tex.uvCoord", {0.25, 0.25});
    eval("connectAttr tex.outColor g.pointObj;");
    // At this uv the texture returns color1, so the result is (0.25, −0.5, 1) + 0.5.
    EXPECT_EQ(get("g.outColor"), (std::vector<double>{0.75, 0, 1.5}));

    set("tex.color1G", {0.5});
    // Changing one child of the texture's colour has to travel through the compound connection to
    // the output. Green is then 0.5 + 0.5 = 1.
    EXPECT_TRUE(isDirty("g.outColor"));
    EXPECT_EQ(get("g.outColorG"), (std::vector<double>{1}));

    set("tex.uvCoord", {0.75, 0.25});
    // Moving the uv selects the texture's other colour. A result of 1.5 in each channel means that
    // 1 arrived on each axis.
    EXPECT_TRUE(isDirty("g.outColor"));
    EXPECT_EQ(get("g.outColor"), (std::vector<double>{1.5, 1.5, 1.5}));
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(PositionColor, HugeAndInvalidPositionsStayInTheirChannel) {
    set("g.pointObj", {3e38, std::numeric_limits<double>::quiet_NaN(), 1e30});
    set("g.scaleX", {100});
    set("g.scaleZ", {100});
    const std::vector<double> out = get("g.outColor");
    // 3e38 × 100 is beyond the single-precision maximum of about 3.4e38, so red becomes infinity.
    // Double arithmetic would give a finite 3e40 here.
    EXPECT_EQ(out[0], std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(out[1]));
    // 1e30 × 100 still fits in single precision; the tolerance is one part in a million of the
    // expected 1e32.
    EXPECT_NEAR(out[2], 1e32, 1e26);
    set("g.pointObj", {0, 0, 0});
    // The scales are still 100, but 0 × 100 + 0.5 = 0.5. Neither the infinity nor the NaN survives
    // into the next evaluation.
    EXPECT_EQ(get("g.outColor"), (std::vector<double>{0.5, 0.5, 0.5}));
}

}  // namespace
