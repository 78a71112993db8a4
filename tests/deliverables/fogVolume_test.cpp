// Behaviour of the volume fog "volumeNode".
#include "support/HostFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

// Checks a fog node that outputs its colour while a segment is no longer than a set distance, and
// black once it is longer. The fixture loads the plug-in and makes a node v for each test. Tests
// write end points, switches, distance and colour as attributes, then read the outputs back. The
// tables cover the length rule and the choice of space; later tests cover defaults, dirtying,
// evaluation counts and non-finite input. Attribute values stay on v until they are overwritten or
// v is deleted, so the order of rows can matter.
struct Segment {
    double from[3], to[3];
};

class FogVolume : public ztest::HostTest {
  protected:
    // The order matters: the host is set up first, and the plug-in must be loaded before
    // createNode can make a volumeNode.
    void SetUp() override {
        HostTest::SetUp();
        load("fogVolume");
        eval("createNode volumeNode -n v;");
    }
    // space: "Camera", "Obj" or "World".
    void setSegment(const std::string& space, const Segment& s) {
        set("v.point" + space, {s.from[0], s.from[1], s.from[2]});
        set("v.farPoint" + space, {s.to[0], s.to[1], s.to[2]});
    }
    // The colour as stored (single precision); transparency and alpha repeat its third component.
    void expectOutputs(const double (&colour)[3]) {
        const std::vector<double> out = get("v.outColor");
        // The size is asserted, not just expected, because the loop below indexes three
        // components. A failure here leaves only this helper; the calling test carries on.
        ASSERT_EQ(out.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], static_cast<float>(colour[i])) << "component " << i;
        // Narrowing to float first is what allows exact comparison: 0.6 stored in single precision
        // and read back as a double no longer equals the double 0.6.
        const double b = static_cast<float>(colour[2]);
        EXPECT_EQ(get("v.outTransparency"), (std::vector<double>{b, b, b}));
        EXPECT_EQ(get("v.outAlpha"), (std::vector<double>{b}));
    }
};

TEST_F(FogVolume, SegmentTable) {
    struct Case {
        const char* why;
        // These switch the spaces on. With several on, the rows expect world to win over camera,
        // and object to win over camera.
        bool camera, object, world;
        Segment cameraSegment, objectSegment, worldSegment;
        double distance;
        double colour[3];
        double expected[3];
    };
    const Segment none = {{0, 0, 0}, {0, 0, 0}};
    // The difference is (3, 4, 0), so the length is exactly 5 and can be tested for equality with
    // the distance.
    const Segment five = {{1, 1, 1}, {4, 5, 1}};      // length 5
    const Segment long9 = {{0, 0, 0}, {0, 0, -9}};    // length 9
    // 0.6 and 0.8 have no exact binary form, so the rows at distance 1 also depend on rounding.
    // Floats squared and summed in double would give about 1.00000005, just too long; the length
    // has to come out at 1 or less.
    const Segment unit = {{0, 0, 0}, {0.6, 0.8, 0}};  // length 1
    const Case cases[] = {
        {"all spaces off: no segment, the colour for any distance >= 0",
         false,
         false,
         false,
         five,
         five,
         five,
         0,
         {0.2, 0.4, 0.6},
         {0.2, 0.4, 0.6}},
        {"world segment exactly as long as the distance keeps the colour",
         false,
         false,
         true,
         none,
         none,
         five,
         5,
         {0.2, 0.4, 0.6},
         {0.2, 0.4, 0.6}},
        {"a unit segment at distance 1",
         false,
         false,
         true,
         none,
         none,
         unit,
         1,
         {0.2, 0.4, 0.6},
         {0.2, 0.4, 0.6}},
        {"a segment longer than the distance: black",
         false,
         false,
         true,
         none,
         none,
         five,
         4.99,
         {0.2, 0.4, 0.6},
         {0, 0, 0}},
        {"camera space alone",
         true,
         false,
         false,
         long9,
         none,
         none,
         9,
         {0.2, 0.4, 0.6},
         {0.2, 0.4, 0.6}},
        {"object space alone",
         false,
         true,
         false,
         none,
         long9,
         none,
         8,
         {0.2, 0.4, 0.6},
         {0, 0, 0}},
        {"camera and world on: the world segment decides (long)",
         true,
         false,
         true,
         none,
         none,
         long9,
         5,
         {0.2, 0.4, 0.6},
         {0, 0, 0}},
        {"camera and world on: the world segment decides (short)",
         true,
         false,
         true,
         long9,
         none,
         none,
         5,
         {0.2, 0.4, 0.6},
         {0.2, 0.4, 0.6}},
        {"camera and object on: the object segment decides",
         true,
         true,
         false,
         none,
         long9,
         none,
         5,
         {0.2, 0.4, 0.6},
         {0, 0, 0}},
        {"white fog, short segment: transparency and alpha 1",
         false,
         false,
         true,
         none,
         none,
         unit,
         1,
         {1, 1, 1},
         {1, 1, 1}},
        {"red fog: transparency and alpha 0, from the blue component alone",
         false,
         false,
         true,
         none,
         none,
         unit,
         1,
         {1, 0, 0},
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new node for each row, so no value or cached result from the row before can make this
        // one pass.
        eval("delete v; createNode volumeNode -n v;");
        set("v.CameraSpace", {c.camera ? 1.0 : 0.0});
        set("v.ObjectSpace", {c.object ? 1.0 : 0.0});
        set("v.WorldSpace", {c.world ? 1.0 : 0.0});
        // All three segments are written even where their space is off. The first row relies on
        // this: its segments of length 5 must not count against distance 0.
        setSegment("Camera", c.cameraSegment);
        setSegment("Obj", c.objectSegment);
        setSegment("World", c.worldSegment);
        set("v.Distance", {c.distance});
        set("v.Color", {c.colour[0], c.colour[1], c.colour[2]});
        expectOutputs(c.expected);
    }
}

TEST_F(FogVolume, DefaultsGiveWhiteForAShortWorldSegment) {
    // Colour (1, 1, 1) by its compound default, distance 1, world space on.
    setSegment("World", {{0, 0, 0}, {0.5, 0, 0}});
    expectOutputs({1, 1, 1});
    // The same node is reused after its outputs were read, so black here also needs the new far
    // point to trigger a recompute. Length 2 exceeds the default distance 1, where 0.5 did not.
    setSegment("World", {{0, 0, 0}, {0, 2, 0}});
    expectOutputs({0, 0, 0});
}

TEST_F(FogVolume, EveryInputReachesEveryOutput) {
    // Each change flips the result; every output must be dirtied and give the
    // new value when read first, without the colour being asked for.
    struct Case {
        const char* why;
        const char* command;
        const char* readFirst;
    };
    // The rows build on each other and must keep their order. From length 1 at distance 1 the
    // colour goes white, black (0.5), white (3), black (length 10), white (near point at 9, length
    // 1), then blue 0.25, black (camera length 50), and back to (1, 1, 0.25) at camera length 1.
    const Case cases[] = {
        {"the distance shrinks below the segment", "setAttr v.Distance 0.5;", "outAlpha"},
        {"the distance grows past it", "setAttr v.Distance 3;", "outTransparency"},
        {"the far point moves away", "setAttr v.farPointWorldX 10;", "outAlpha"},
        {"the near point follows", "setAttr v.pointWorld 9 0 0;", "outTransG"},
        {"the colour's blue child", "setAttr v.color1B 0.25;", "outAlpha"},
        {"a space switch",
         "setAttr v.WorldSpace 0; setAttr v.CameraSpace 1; setAttr v.farPointCamera 0 0 -50;",
         "outTransparency"},
        {"a camera point child", "setAttr v.pointCameraZ -49;", "outAlpha"},
    };
    setSegment("World", {{0, 0, 0}, {1, 0, 0}});
    get("v.outColor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // This read also brings the outputs up to date. Without it, the dirty checks after the
        // command could pass on flags left from earlier.
        const std::vector<double> before = get("v.outColor");
        ASSERT_FALSE(isDirty("v.outAlpha"));
        ASSERT_FALSE(isDirty("v.outTransparency"));
        eval(c.command);
        EXPECT_TRUE(isDirty("v.outColor"));
        EXPECT_TRUE(isDirty("v.outTransparency"));
        EXPECT_TRUE(isDirty("v.outAlpha"));
        get(std::string("v.") + c.readFirst);
        // The colour is read only after the row's own output, so that output had to start the
        // computation itself.
        const std::vector<double> after = get("v.outColor");
        EXPECT_NE(after, before);
        EXPECT_EQ(get("v.outAlpha"), (std::vector<double>{after[2]}));
        EXPECT_EQ(get("v.outTransparency"), (std::vector<double>{after[2], after[2], after[2]}));
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(FogVolume, AnyOutputRequestComputesAllThree) {
    const char* plugs[] = {"outColor",  "outColorR", "outColorG",       "outColorB", "outTransR",
                           "outTransG", "outTransB", "outTransparency", "outAlpha"};
    double blue = 0.0;
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        // A new blue on each pass changes the input, so every plug in the list has real work to
        // do, and a stale alpha would show up.
        blue += 0.1;
        set("v.Color", {0.5, 0.5, blue});
        // Taken after the colour is set, so the difference counts just the evaluation requested
        // below.
        const uint64_t before = node("v")->computeCount;
        EXPECT_EQ(node("v")->evaluate(node("v")->findAttribute(p), -1), ZS::kSuccess);
        EXPECT_EQ(node("v")->computeCount, before + 1);
        EXPECT_FALSE(isDirty("v.outColor"));
        EXPECT_FALSE(isDirty("v.outTransparency"));
        EXPECT_FALSE(isDirty("v.outAlpha"));
        EXPECT_EQ(get("v.outAlpha"), (std::vector<double>{static_cast<float>(blue)}));
        // Still one computation: reading the alpha was served from the result already stored.
        EXPECT_EQ(node("v")->computeCount, before + 1);
    }
    // Asking for an input instead of an output must also report success.
    EXPECT_EQ(node("v")->evaluate(node("v")->findAttribute("Distance"), -1), ZS::kSuccess);
}

TEST_F(FogVolume, BadSegmentsNeitherCrashNorHang) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* why;
        Segment segment;
        double distance;
        double expected[3];
    };
    // The NaN rows fix the direction of the comparison. Any ordered comparison with NaN is false,
    // so black results if the colour is kept on "length <= distance", but not if black is chosen
    // on "length > distance". The last row needs equality to count as well, since infinity <=
    // infinity holds. In the first row the x difference is 6e38, above the float maximum of about
    // 3.4e38.
    const Case cases[] = {
        {"a huge segment overflows to an infinite length: black",
         {{-3e38, 0, 0}, {3e38, 3e38, 3e38}},
         1e5,
         {0, 0, 0}},
        {"a point not a number: black", {{nan, 0, 0}, {0, 0, 0}}, 1, {0, 0, 0}},
        {"the distance not a number: black", {{0, 0, 0}, {0, 0, 0}}, nan, {0, 0, 0}},
        {"an infinite distance covers even a length that overflows",
         {{0, 0, 0}, {1e30, 0, 0}},
         inf,
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both the segment and the distance are rewritten for each row, so a NaN from one cannot
        // leak into the next. The colour is never set, hence the default white in the last row.
        setSegment("World", c.segment);
        set("v.Distance", {c.distance});
        expectOutputs(c.expected);
    }
}

}  // namespace
