// Behaviour of the cellular texture "Cells".
#include "support/HostFixture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const long kSeed = 20240611;

// Everything one sample writes.
struct Cell {
    double f0, f1, n0, border;
    std::vector<double> color;
    double alpha;
    bool operator==(const Cell& o) const {
        return f0 == o.f0 && f1 == o.f1 && n0 == o.n0 && border == o.border && color == o.color &&
               alpha == o.alpha;
    }
};

class Cells : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        loadSeeded(kSeed);
    }
    // The tables come from the 48-bit generator as it stands at load.
    void loadSeeded(long seed) {
        srand48(seed);
        load("cellularTexture");
        eval("createNode Cells -n c;");
    }
    void unload() { eval("unloadPlugin -f cellularTexture;"); }
    Cell sample(double x, double y, double z) {
        set("c.pointObj", {x, y, z});
        Cell s;
        s.f0 = get("c.F0")[0];
        s.f1 = get("c.F1")[0];
        s.n0 = get("c.N0")[0];
        s.border = get("c.borderDistance")[0];
        s.color = get("c.outColor");
        s.alpha = get("c.outAlpha")[0];
        return s;
    }
    std::vector<Cell> pattern() {
        std::vector<Cell> out;
        for (double x : {0.25, -3.5, 17.75})
            for (double y : {0.5, -0.125})
                for (double z : {0.75, 999.5}) out.push_back(sample(x, y, z));
        return out;
    }
};

TEST_F(Cells, OutputsKeepTheirRelations) {
    set("c.ColorGain", {2, 3, 4});
    set("c.ColorBias", {0.1, 0.2, 0.3});
    std::mt19937 rng(7);  // not the host's generators
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    for (int i = 0; i < 500; ++i) {
        const float x = coord(rng), y = coord(rng), z = coord(rng);
        SCOPED_TRACE(testing::Message() << "at " << x << " " << y << " " << z);
        const Cell s = sample(x, y, z);
        EXPECT_GE(s.f0, 0.0);
        EXPECT_LE(s.f0, s.f1);
        EXPECT_LE(s.f0, std::sqrt(3.0));  // the home cube's own point is never farther
        EXPECT_EQ(static_cast<float>(s.border),
                  (static_cast<float>(s.f1) - static_cast<float>(s.f0)) * 0.5f);
        const double index = std::round(s.n0 * 1000.0);
        EXPECT_GE(index, 0.0);
        EXPECT_LE(index, 999.0);
        EXPECT_EQ(static_cast<float>(s.n0), static_cast<float>(index) * 0.001f);
        const double gain[3] = {2, 3, 4}, bias[3] = {0.1, 0.2, 0.3};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.color[k], gain[k] * s.f0 + bias[k], 1e-5);
        EXPECT_NEAR(s.alpha, (s.color[0] + s.color[1] + s.color[2]) / 3.0, 1e-5);
    }
}

TEST_F(Cells, UnitGainAndZeroBiasShowTheNearestDistance) {
    for (const float x : {0.3f, -7.9f, 123.456f}) {
        SCOPED_TRACE(x);
        const Cell s = sample(x, 0.6, -0.2);
        EXPECT_EQ(s.color, (std::vector<double>{s.f0, s.f0, s.f0}));
        EXPECT_NEAR(s.alpha, s.f0, 1e-6);
    }
}

// The tables repeat every 1000 cells along each axis, and a cell is taken by
// floor, so negative coordinates continue the same lattice.
TEST_F(Cells, CellsRepeatEveryThousandUnits) {
    const Cell base = sample(0.25, 0.5, 0.75);
    const struct {
        const char* why;
        double x, y, z;
    } same[] = {
        {"one period along x", 1000.25, 0.5, 0.75},
        {"one period along y", 0.25, 1000.5, 0.75},
        {"one period along z", 0.25, 0.5, 1000.75},
        {"two periods back along x", -1999.75, 0.5, 0.75},
        {"back along all three", -999.75, -999.5, -1999.25},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(sample(c.x, c.y, c.z), base);
    }

    // -0.5 lies in cell -1 (floor, not truncation), which wraps to cell 999, as
    // does cell -1001.
    const Cell cell999 = sample(999.5, 0.5, 0.75);
    EXPECT_EQ(sample(-0.5, 0.5, 0.75), cell999);
    EXPECT_EQ(sample(-1000.5, 0.5, 0.75), cell999);
    EXPECT_FALSE(sample(0.5, 0.5, 0.75) == cell999);
}

TEST_F(Cells, HugeAndNonFiniteCoordinatesAreDefined) {
    const struct {
        const char* why;
        double x;
        double sameAs;  // a small coordinate of the same cell and offset
    } cases[] = {
        {"last float below 2^31, still an integer cell", 2147483520.0, 520.0},
        {"-2^31, the last integer cell", -2147483648.0, 352.0},
        {"2^31 continues the period", 2147483648.0, 648.0},
        {"3e9 continues the period", 3e9, 0.0},
        {"-3e9 continues the period", -3e9, 0.0},
        {"1e30 (as a float, 40 above a multiple of 1000)", 1e30, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Cell s = sample(c.x, 0.5, 0.75);
        EXPECT_TRUE(std::isfinite(s.f0) && std::isfinite(s.f1) && std::isfinite(s.alpha));
        EXPECT_EQ(s, sample(c.sameAs, 0.5, 0.75));
    }

    // A coordinate that is not finite makes every component of the placed point
    // NaN (infinity times the matrix's zeros); each counts as 0.
    const Cell origin = sample(0, 0, 0);
    for (double x : {kInf, -kInf, kNaN}) {
        SCOPED_TRACE(x);
        const Cell s = sample(x, 0.5, 0.75);
        EXPECT_TRUE(std::isfinite(s.f0) && std::isfinite(s.f1) && std::isfinite(s.alpha));
        EXPECT_EQ(s, origin);
    }
}

// The feature points are the generator's draws in threes, (d1, d2, d3) stored
// as (z, y, x). Sampling exactly at a cube's own point gives a zero distance,
// and N0 names that point.
TEST_F(Cells, SampleAtTheHomeFeaturePoint) {
    srand48(kSeed);
    std::vector<std::vector<float>> points;
    for (int e = 0; e < 1000; ++e) {
        const double d1 = drand48(), d2 = drand48(), d3 = drand48();
        points.push_back({static_cast<float>(d3), static_cast<float>(d2), static_cast<float>(d1)});
    }
    set("c.ColorBias", {0.1, 0.2, 0.3});
    set("c.ColorGain", {5, 5, 5});

    int found = -1;
    for (int e = 0; e < 1000; ++e) {
        const Cell s = sample(points[e][0], points[e][1], points[e][2]);
        if (s.f0 != 0.0) continue;
        ASSERT_EQ(found, -1) << "two entries at distance 0 from their samples";
        found = e;
        EXPECT_EQ(static_cast<float>(s.n0), static_cast<float>(e) * 0.001f);
        EXPECT_EQ(static_cast<float>(s.border), static_cast<float>(s.f1) / 2.0f);
        EXPECT_EQ(s.color, (std::vector<double>{0.1f, 0.2f, 0.3f}));
    }
    EXPECT_NE(found, -1) << "no drawn point is the feature point of cube (0, 0, 0)";
}

// The node multiplies pointObj by the placement matrix as a direction (the
// host's vector product): the upper 3x3 applies, the translation row does not.
TEST_F(Cells, PlacementMatrixScalesButDoesNotTranslate) {
    const Cell plain = sample(0.25, 0.5, 0.75);
    eval("setAttr c.placementMatrix -type matrix 1 0 0 0 0 1 0 0 0 0 1 0 0.5 7 -3 1;");
    EXPECT_EQ(sample(0.25, 0.5, 0.75), plain);
    eval("setAttr c.placementMatrix -type matrix 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1;");
    EXPECT_EQ(sample(0.125, 0.25, 0.375), plain);
    eval("setAttr c.placementMatrix -type matrix 0 1 0 0 1 0 0 0 0 0 1 0 0 0 0 1;");
    EXPECT_EQ(sample(0.5, 0.25, 0.75), plain);  // rows swap x and y
}

TEST_F(Cells, PointWorldIsNotRead) {
    const Cell before = sample(0.25, 0.5, 0.75);
    set("c.pointWorld", {40, -7, 3});
    EXPECT_EQ(sample(0.25, 0.5, 0.75), before);
}

TEST_F(Cells, SeedingBeforeLoadingReproducesThePattern) {
    const std::vector<Cell> first = pattern();
    unload();
    loadSeeded(kSeed);
    EXPECT_EQ(pattern(), first);
}

TEST_F(Cells, ReloadingContinuesTheSequence) {
    const std::vector<Cell> first = pattern();
    unload();
    load("cellularTexture");  // no seed: the generator goes on from the first load
    eval("createNode Cells -n c;");
    EXPECT_NE(pattern(), first);
}

// A load takes three doubles per feature point and one integer per shuffle
// step, and nothing else; sampling draws nothing.
TEST_F(Cells, LoadDrawsTheTablesAndSamplingDrawsNothing) {
    unload();
    srand48(kSeed);
    for (int i = 0; i < 3000; ++i) drand48();
    for (int i = 0; i < 999; ++i) lrand48();
    const double next = drand48();

    srand48(kSeed);
    load("cellularTexture");
    EXPECT_EQ(drand48(), next);

    eval("createNode Cells -n c;");
    srand48(99);
    const double expected = drand48();
    srand48(99);
    pattern();
    EXPECT_EQ(drand48(), expected);
}

const char* const kOutputs[] = {"outColor",  "F0",        "borderDistance", "F1",      "N0",
                                "outColorR", "outColorG", "outColorB",      "outAlpha"};

TEST_F(Cells, AnyOutputPlugComputesAndCleansAllOutputs) {
    for (const char* p : kOutputs) {
        SCOPED_TRACE(p);
        set("c.pointObj", {0.1, 0.2, 0.3});
        set("c.pointObj", {0.4, 0.5, 0.6});
        for (const char* o : kOutputs) ASSERT_TRUE(isDirty(std::string("c.") + o)) << o;
        const uint64_t before = node("c")->computeCount;
        get(std::string("c.") + p);
        EXPECT_EQ(node("c")->computeCount, before + 1);
        for (const char* o : kOutputs) EXPECT_FALSE(isDirty(std::string("c.") + o)) << o;
    }
}

TEST_F(Cells, InputsAreNotComputed) {
    zinnor::NodeImpl* n = node("c");
    for (const char* input :
         {"pointObj", "pointObjX", "pointWorld", "ColorGain", "colorBiasG", "placementMatrix"}) {
        SCOPED_TRACE(input);
        const uint64_t before = n->computeCount;
        EXPECT_EQ(n->evaluate(n->findAttribute(input), -1), ZS::kSuccess);
        EXPECT_EQ(n->computeCount, before);
    }
}

TEST_F(Cells, InputsDirtyWhatTheyChange) {
    const std::vector<std::string> distances = {"F0", "F1", "N0", "borderDistance"};
    const std::vector<std::string> colour = {"outColor", "outColorG", "outAlpha"};
    const struct {
        const char* plug;
        std::initializer_list<double> value;
        bool distancesDirty;
    } cases[] = {
        {"c.pointObjX", {0.9}, true},   {"c.pointObj", {1, 2, 3}, true},
        {"c.colorGainR", {0.5}, false}, {"c.ColorGain", {2, 2, 2}, false},
        {"c.colorBiasB", {0.5}, false}, {"c.ColorBias", {0.1, 0.1, 0.1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plug);
        for (const auto& o : distances) get("c." + o);
        for (const auto& o : colour) get("c." + o);
        set(c.plug, c.value);
        for (const auto& o : colour) EXPECT_TRUE(isDirty("c." + o)) << o;
        for (const auto& o : distances) EXPECT_EQ(isDirty("c." + o), c.distancesDirty) << o;
    }

    SCOPED_TRACE("placementMatrix");
    for (const char* o : kOutputs) get(std::string("c.") + o);
    eval("setAttr c.placementMatrix -type matrix 2 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1;");
    for (const char* o : kOutputs) EXPECT_TRUE(isDirty(std::string("c.") + o)) << o;
}

}  // namespace
