// Behaviour of the directional light "LightNode", alone and lighting a Lambert material.
#include "support/HostFixture.h"

#include <string>
#include <vector>

namespace {

// The ten leaves of a light record, in the order materials read them.
struct Record {
    // Held as float, so 0.58824f widens to the same double as a leaf stored in single precision,
    // which lets expectRecord compare exactly instead of with a tolerance.
    float dir[3];
    float intensity[3];
    bool ambient, diffuse, specular;
    float shadow;
};

const Record kDefaultRecord = {{-1, 0, 0}, {0.0f, 0.58824f, 0.644f}, true, true, true, 1};

// Compares all ten leaves: 0 to 2 direction, 3 to 5 intensity, 6 to 8 the switches as 1 or 0, and
// 9 the shadow fraction. The size check guards the indexing, but a failed ASSERT returns only from
// this helper and the calling test goes on. Since -0.0 equals 0.0 here, the sign of a zero is not
// tested.
void expectRecord(const std::vector<double>& leaves, const Record& r) {
    ASSERT_EQ(leaves.size(), 10u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(leaves[i], r.dir[i]) << "direction " << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(leaves[3 + i], r.intensity[i]) << "intensity " << i;
    EXPECT_EQ(leaves[6], r.ambient ? 1.0 : 0.0);
    EXPECT_EQ(leaves[7], r.diffuse ? 1.0 : 0.0);
    EXPECT_EQ(leaves[8], r.specular ? 1.0 : 0.0);
    EXPECT_EQ(leaves[9], r.shadow);
}

class CustomLight : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("customLight");
        eval("createNode LightNode -n l;");
    }
};

TEST_F(CustomLight, DefaultRecord) {
    // Colour x Intensity 1, the input direction, all three switches on and a full shadow fraction.
    expectRecord(get("l.lightData"), kDefaultRecord);
}

TEST_F(CustomLight, RecordTable) {
    struct Case {
        const char* why;
        const char* command;
        Record expected;
    };
    // Each row lists the whole record, so a setting that disturbs an unrelated leaf fails too. In
    // the colour row, (0.5, 1, 0.25) times 2 gives (1, 2, 0.5).
    const Case cases[] = {
        {"Intensity 0: no light, switches and direction kept",
         "setAttr l.Intensity 0;",
         {{-1, 0, 0}, {0, 0, 0}, true, true, true, 1}},
        {"colour times Intensity",
         "setAttr l.color 0.5 1 0.25; setAttr l.Intensity 2;",
         {{-1, 0, 0}, {1, 2, 0.5f}, true, true, true, 1}},
        {"a negative Intensity is not clamped",
         "setAttr l.Intensity -1;",
         {{-1, 0, 0}, {-0.0f, -0.58824f, -0.644f}, true, true, true, 1}},
        {"the direction goes out as given, not normalised",
         "setAttr l.InputDirection 0.3 4 -2;",
         {{0.3f, 4, -2}, {0.0f, 0.58824f, 0.644f}, true, true, true, 1}},
        {"the misspelled middle child sets the direction's y",
         "setAttr l.InputDirectonY 0.5;",
         {{-1, 0.5f, 0}, {0.0f, 0.58824f, 0.644f}, true, true, true, 1}},
        {"AmbientOn off",
         "setAttr l.AmbientOn 0;",
         {{-1, 0, 0}, {0.0f, 0.58824f, 0.644f}, false, true, true, 1}},
        {"DiffuseOn and SpecularOn off",
         "setAttr l.DiffuseOn 0; setAttr l.SpecularOn 0;",
         {{-1, 0, 0}, {0.0f, 0.58824f, 0.644f}, true, false, false, 1}},
        {"moving the light changes nothing", "setAttr l.position 10 -20 30;", kDefaultRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new node for each row keeps one row's settings out of the next, so every expectation
        // is the default record plus that row's change.
        eval("delete l; createNode LightNode -n l;");
        eval(c.command);
        expectRecord(get("l.lightData"), c.expected);
    }
}

TEST_F(CustomLight, ScalarChildrenAreNotComputed) {
    set("l.Intensity", {0});
    zinnor::NodeImpl* n = node("l");
    // A request for a scalar child is refused and leaves it dirty, with its old value.
    EXPECT_EQ(n->evaluate(n->findAttribute("lightIntensityR"), -1), ZS::kUnknownParameter);
    EXPECT_TRUE(isDirty("l.lightIntensityR"));
    EXPECT_TRUE(isDirty("l.lightData"));
    EXPECT_EQ(n->evaluate(n->findAttribute("lightDirectionY"), -1), ZS::kUnknownParameter);
    // The counter stays at zero although both refused requests left their plugs dirty.
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

TEST_F(CustomLight, EveryPartOfTheRecordComputesTheWholeRecord) {
    const char* plugs[] = {"lightData",    "lightDirection", "lightIntensity",     "lightAmbient",
                           "lightDiffuse", "lightSpecular",  "lightShadowFraction"};
    float scale = 1.0f;
    for (const char* p : plugs) {
        SCOPED_TRACE(p);
        // Scale runs from 2 to 8 over the seven plugs, never repeating or equalling the default 1,
        // so each set really changes the record and an old result cannot pass for a new one.
        scale += 1.0f;
        set("l.Intensity", {scale});
        // Must hold before the request; on a record that was already clean, the checks below would
        // prove nothing about evaluate.
        ASSERT_TRUE(isDirty("l.lightData"));
        zinnor::NodeImpl* n = node("l");
        EXPECT_EQ(n->evaluate(n->findAttribute(p), -1), ZS::kSuccess);
        // The dirty flags are read before get, which can compute by itself and would hide a
        // request that left part of the record undone.
        EXPECT_FALSE(isDirty("l.lightData"));
        EXPECT_FALSE(isDirty("l.lightIntensityB"));
        EXPECT_FALSE(isDirty("l.lightShadowFraction"));
        EXPECT_EQ(get("l.lightIntensityB"), (std::vector<double>{0.644f * scale}));
    }
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
}

// The commands pile up on one node, and each must dirty both the record and its intensity part.
// That includes posY, although RecordTable shows that the position does not alter the record's
// values.
TEST_F(CustomLight, SettingsDirtyTheRecord) {
    const char* commands[] = {"setAttr l.colorR 0.5;",   "setAttr l.color 1 1 1;",
                              "setAttr l.posY 2;",       "setAttr l.InputDirectionZ 1;",
                              "setAttr l.AmbientOn 0;",  "setAttr l.DiffuseOn 0;",
                              "setAttr l.SpecularOn 0;", "setAttr l.Intensity 3;"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        get("l.lightData");
        // The get above has cleaned the record; without this check, dirt left by the previous
        // command could make the test pass.
        ASSERT_FALSE(isDirty("l.lightData"));
        eval(command);
        EXPECT_TRUE(isDirty("l.lightData"));
        EXPECT_TRUE(isDirty("l.lightIntensity"));
    }
}

// The light feeding a Lambert material through its light data array.
class CustomLightOnMatte : public CustomLight {
  protected:
    // The base SetUp has to run first because it creates l, which connectAttr needs. The normal
    // equals the light's default direction, which gives the q = 1 used in the expected colours.
    void SetUp() override {
        CustomLight::SetUp();
        load("matteSurface");
        eval("createNode matteSurface -n m;");
        eval("connectAttr l.lightData m.lightDataArray[0];");
        set("m.normalCamera", {-1, 0, 0});  // facing the default light
    }
};

TEST_F(CustomLightOnMatte, TheRecordCrossesByPosition) {
    // The matte's element holds the light's record, leaf for leaf.
    get("m.outColor");
    // The element is inspected after outColor has been computed, so this is the record as it
    // stands once the material has used it.
    expectRecord(get("m.lightDataArray[0]"), kDefaultRecord);
}

TEST_F(CustomLightOnMatte, LightChangesReachTheMaterial) {
    // Default colours: the material (0, 0.58824, 0.644) under the same light colour,
    // ambient plus diffuse at q = 1 with Kd = 0.8: C x L x 1.8.
    const float g = 0.58824f, b = 0.644f;
    struct Case {
        const char* why;
        const char* command;
        float scale;  // of C x L
    };
    // Unlike RecordTable, the rows build on each other and their order matters. Row three restores
    // Intensity to 1, and the ambient switched off in row four stays off, so turning the light
    // back gives only the diffuse 0.8, not 1.8.
    const Case cases[] = {
        {"the defaults", "", 1.8f},
        {"Intensity halved: the light's colour halves", "setAttr l.Intensity 0.5;", 0.5f * 1.8f},
        {"the light turned behind the surface: its ambient part alone",
         "setAttr l.Intensity 1; setAttr l.InputDirection 1 0 0;", 1.0f},
        {"ambient off as well: nothing", "setAttr l.AmbientOn 0;", 0.0f},
        {"back in front with diffuse only", "setAttr l.InputDirection -1 0 0;", 0.8f},
        {"diffuse off too: nothing", "setAttr l.DiffuseOn 0;", 0.0f},
        {"moving the light changes nothing", "setAttr l.DiffuseOn 1; setAttr l.position 5 5 5;",
         0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The defaults row has no command, so it skips the dirty checks; its get below leaves
        // outColor clean, which the next row asserts before its own command.
        if (*c.command) {
            ASSERT_FALSE(isDirty("m.outColor"));
            eval(c.command);
            EXPECT_TRUE(isDirty("m.outColor"));
        }
        const std::vector<double> out = get("m.outColor");
        ASSERT_EQ(out.size(), 3u);
        // Red is zero in both the material and the light, so it is exact. Green and blue are
        // products of rounded floats and get a tolerance; the default green is 0.58824 x 0.58824 x
        // 1.8, about 0.6228.
        EXPECT_EQ(out[0], 0.0);
        EXPECT_NEAR(out[1], g * g * c.scale, 1e-6);
        EXPECT_NEAR(out[2], b * b * c.scale, 1e-6);
    }
}

// The second light is white with its diffuse off, so it adds just its ambient 1.0 to the first
// light's 1.8 times its colour. Green is then 0.58824 x (1.058832 + 1), about 1.2111.
TEST_F(CustomLightOnMatte, TwoLightsAddUp) {
    eval("createNode LightNode -n l2;");
    eval("setAttr l2.color 1 1 1; setAttr l2.DiffuseOn 0;");
    eval("connectAttr l2.lightData m.lightDataArray[1];");
    const std::vector<double> out = get("m.outColor");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[1], 0.58824f * (0.58824f * 1.8f + 1.0f), 1e-6);
    EXPECT_NEAR(out[2], 0.644f * (0.644f * 1.8f + 1.0f), 1e-6);
    // Changing either light reaches the material.
    eval("setAttr l2.Intensity 0;");
    EXPECT_TRUE(isDirty("m.outColor"));
    // With l2 at Intensity 0 only the first light's term is left, about 0.7465 in blue.
    EXPECT_NEAR(get("m.outColorB")[0], 0.644f * 0.644f * 1.8f, 1e-6);
}

}  // namespace
