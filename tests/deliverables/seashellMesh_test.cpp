// Behaviour of the shell mesh node "shell".
#include "support/Golden.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "dag/Shapes.h"
#include "dg/Data.h"
#include "geometry/Mesh.h"

#include <OpenZinnor/ZPlug.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kDegree = 3.14159265358979323846 / 180.0;

/// The k-th sample of a grid direction, as the grid takes it: single-precision
/// angles, each row or column one single-precision step further.
double sample(double startDegrees, double stepDegrees, int k) {
    float v = static_cast<float>(startDegrees * kDegree);
    for (int n = 0; n < k; ++n) v += static_cast<float>(stepDegrees * kDegree);
    return static_cast<double>(v);
}

class SeashellMesh : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("seashellMesh");
        eval("createNode shell -n sh;");
    }
    /// The mesh the output holds, evaluating it first (null when it holds none).
    const zinnor::MeshData* mesh(ZStatus* status = nullptr) {
        zinnor::PlugRef p = plug("sh.outMesh");
        ZStatus s = p.node->evaluate(p.attr, -1);
        if (status) *status = s;
        return held();
    }
    /// What the output holds now, evaluating nothing.
    const zinnor::MeshData* held() {
        zinnor::PlugRef p = plug("sh.outMesh");
        return dynamic_cast<const zinnor::MeshData*>(
            zinnor::storedData(p.node->valuePtr(p.attr, -1, false)));
    }
    /// Sets angles given in degrees, as the language does.
    void angles(const std::string& settings) { eval(settings); }
    /// A plain surface: no growth (profile 0), a unit circle as the section,
    /// no nodules or ribs, no slant or offsets, β = 90°, distance A.
    void plainSurface(double A) {
        eval(
            "setAttr sh.profileParam1 0; setAttr sh.profileParam2 90;"
            "setAttr sh.sectionStartingPoint 0; setAttr sh.sectionSlant 0;"
            "setAttr sh.sectionAngleZ 0; setAttr sh.sectionDiameter1 1;"
            "setAttr sh.sectionDiameter2 1; setAttr sh.noduleAmplitude1 0; setAttr sh.scale 1;");
        set("sh.distanceFromZ", {A});
    }
    ZPoint vertex(int i) { return mesh()->geometry.points[static_cast<size_t>(i)]; }
};

TEST_F(SeashellMesh, GridCounts) {
    const struct {
        const char* why;
        const char* settings;
        int rows, columns;
    } rows[] = {
        {"defaults: θ 0..1196 by 4, s -190..184 by 17", "", 300, 23},
        {"the end is never sampled: 184 is the last below 184.5",
         "setAttr sh.sectionEndAngle 184.5;", 300, 23},
        {"and 167 the last below 183.5", "setAttr sh.sectionEndAngle 183.5;", 300, 22},
        {"two rows", "setAttr sh.spiralEndAngle 8;", 2, 23},
        {"a coarser spiral", "setAttr sh.spiralAngleStep 8;", 150, 23},
        // 1° in single precision is a little under 1°: 380 of them stop short of
        // 190°, so the sample just below 190° is taken too.
        {"a finer section", "setAttr sh.sectionAngleStep 1;", 300, 381},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        eval("delete sh; createNode shell -n sh;");
        if (*r.settings) eval(r.settings);
        const zinnor::MeshData* m = mesh();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->geometry.numVertices(), r.rows * r.columns);
        EXPECT_EQ(m->geometry.numPolygons(), (r.rows - 1) * (r.columns - 1));
    }
}

TEST_F(SeashellMesh, QuadsJoinNeighboursRowByRow) {
    const zinnor::MeshGeometry& g = mesh()->geometry;
    const int sc = 23;
    EXPECT_EQ(std::vector<int>(g.faceConnects.begin(), g.faceConnects.begin() + 4),
              (std::vector<int>{0, 1, sc + 1, sc}));
    // The last quad closes the last two rows.
    EXPECT_EQ(std::vector<int>(g.faceConnects.end() - 4, g.faceConnects.end()),
              (std::vector<int>{298 * sc + 21, 298 * sc + 22, 299 * sc + 22, 299 * sc + 21}));
    EXPECT_EQ(g.faceCounts, std::vector<int>(6578, 4));
}

TEST_F(SeashellMesh, TooSmallAGridGivesNoMeshAndLeavesTheOutput) {
    for (const char* settings : {"setAttr sh.spiralEndAngle 4;", "setAttr sh.sectionEndAngle -180;",
                                 "setAttr sh.spiralEndAngle 0;"}) {
        SCOPED_TRACE(settings);
        eval("delete sh; createNode shell -n sh;");
        eval(settings);
        ZStatus s;
        EXPECT_EQ(mesh(&s), nullptr);
        EXPECT_TRUE(s);
        EXPECT_TRUE(isDirty("sh.outMesh"));
    }
    // With a mesh already built, it stays.
    eval("delete sh; createNode shell -n sh;");
    const zinnor::MeshData* before = mesh();
    eval("setAttr sh.spiralEndAngle 4;");
    EXPECT_EQ(mesh(), before);
    EXPECT_EQ(before->geometry.numVertices(), 6900);
}

TEST_F(SeashellMesh, AGridThatCannotBeCountedIsRefusedAndTheOutputKept) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* why;
        const char* attr;
        double radians;
        const char* message;
    } rows[] = {
        {"a zero step", "sh.spiralAngleStep", 0,
         "shell: spiralAngleStep must be above 0 when the start lies below the end\n"},
        {"a negative step", "sh.spiralAngleStep", -4 * kDegree,
         "shell: spiralAngleStep must be above 0 when the start lies below the end\n"},
        {"a negative section step", "sh.sectionAngleStep", -1 * kDegree,
         "shell: sectionAngleStep must be above 0 when the start lies below the end\n"},
        {"a step that is not a number", "sh.spiralAngleStep", nan,
         "shell: the grid angles must be finite numbers\n"},
        {"an end that is not finite", "sh.spiralEndAngle", std::numeric_limits<double>::infinity(),
         "shell: the grid angles must be finite numbers\n"},
        {"so fine a grid it would take millions of rows", "sh.spiralAngleStep", 1e-4 * kDegree,
         "shell: a grid of more than 4194304 vertices is refused\n"},
        {"a step below the rounding of the start", "sh.spiralAngleStep", 1e-30,
         "shell: a grid of more than 4194304 vertices is refused\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        eval("delete sh; createNode shell -n sh;");
        const zinnor::MeshData* before = mesh();
        set(r.attr, {r.radians});
        ztest::StreamCapture cap;
        ZStatus s;
        mesh(&s);
        cap.stop();
        EXPECT_EQ(s, ZS::kFailure);
        EXPECT_EQ(cap.err(), r.message);
        EXPECT_EQ(held(), before) << "the output holds the last mesh";
        EXPECT_EQ(held()->geometry.numVertices(), 6900);
        EXPECT_TRUE(isDirty("sh.outMesh"));
    }
    // An end at the start with no step is simply no grid.
    eval(
        "delete sh; createNode shell -n sh; setAttr sh.spiralAngleStep 0; setAttr "
        "sh.spiralEndAngle 0;");
    ZStatus s;
    EXPECT_EQ(mesh(&s), nullptr);
    EXPECT_TRUE(s);
}

TEST_F(SeashellMesh, APlainSurfaceIsATorusAboutY) {
    // No growth, a unit circle swept at distance A: with θ and s the row's and
    // column's angles, P = (cos θ (cos s + A), −sin s, −sin θ (A + cos s)).
    plainSurface(2.0);
    const zinnor::MeshGeometry& g = mesh()->geometry;
    ASSERT_EQ(g.numVertices(), 6900);
    for (int i : {0, 1, 57, 299})
        for (int j : {0, 5, 11, 22}) {
            SCOPED_TRACE("row " + std::to_string(i) + ", column " + std::to_string(j));
            const double theta = sample(0, 4, i), s = sample(-190, 17, j);
            const ZPoint& p = g.points[static_cast<size_t>(i) * 23 + static_cast<size_t>(j)];
            EXPECT_NEAR(p.x, std::cos(theta) * (std::cos(s) + 2.0), 1e-5);
            EXPECT_NEAR(p.y, -std::sin(s), 1e-5);
            EXPECT_NEAR(p.z, -std::sin(theta) * (2.0 + std::cos(s)), 1e-5);
        }
}

TEST_F(SeashellMesh, NodulesRibsAndGrowth) {
    // Vertex 0 sits at θ = 0 and s = the section start: |P| there is E·R when A = 0.
    const struct {
        const char* why;
        const char* settings;
        double radius;  // R, for E = 1
    } rows[] = {
        {"no nodules: the unit circle", "", 1.0},
        {"a nodule centred on the sample adds its amplitude",
         "setAttr sh.noduleAmplitude1 0.5; setAttr sh.noduleProfileFrequency1 4;"
         "setAttr sh.positionOnSection1 0;",
         1.5},
        {"a family that has not begun adds nothing",
         "setAttr sh.noduleAmplitude1 0.5; setAttr sh.noduleProfileFrequency1 4;"
         "setAttr sh.positionOnSection1 0; setAttr sh.spiralStartingPoint1 10;",
         1.0},
        {"a family with no frequency adds nothing",
         "setAttr sh.noduleAmplitude2 0.7; setAttr sh.positionOnSection2 0;", 1.0},
        {"half a fatness away: exp(-4 · 0.25)",
         "setAttr sh.noduleAmplitude3 1; setAttr sh.noduleProfileFrequency3 2;"
         "setAttr sh.positionOnSection3 -30; setAttr sh.noduleFatness13 60;",
         1.0 + std::exp(-1.0)},
        {"a section rib's crest is unchanged by its percent",
         "setAttr sh.sectionRibAmplitude 0.2; setAttr sh.sectionRibFrequency 1;"
         "setAttr sh.sectionRibWavePercent 0.9;",
         1.2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        eval("delete sh; createNode shell -n sh;");
        plainSurface(0.0);
        eval("setAttr sh.sectionStartAngle 0;");
        if (*r.settings) eval(r.settings);
        const ZPoint p = vertex(0);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), r.radius, 1e-5);
    }
    // A trough at s = 0.5 (the rib's half period) is scaled by (1 − 2 × percent).
    for (double percent : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(percent);
        eval("delete sh; createNode shell -n sh;");
        plainSurface(0.0);
        set("sh.sectionStartAngle", {0.5});
        eval("setAttr sh.sectionRibAmplitude 0.2; setAttr sh.sectionRibFrequency 1;");
        set("sh.sectionRibWavePercent", {percent});
        const ZPoint p = vertex(0);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0 - 0.2 * (1 - 2 * percent),
                    1e-5);
    }
    // Growth: |P| of row i over row 0 is exp(θᵢ cot α), here α = 80°.
    eval("delete sh; createNode shell -n sh;");
    plainSurface(0.0);
    eval("setAttr sh.profileParam1 80; setAttr sh.sectionStartAngle 0;");
    const int columns = mesh()->geometry.numVertices() / 300;
    ASSERT_EQ(columns, 12);  // s = 0, 17, ..., 187
    const double r0 = std::sqrt(vertex(0).x * vertex(0).x + vertex(0).y * vertex(0).y);
    for (int i : {1, 90, 299}) {
        const ZPoint p = vertex(i * columns);
        const double ri = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        EXPECT_NEAR(ri / r0, std::exp(sample(0, 4, i) / std::tan(80 * kDegree)), 1e-5 * ri / r0)
            << "row " << i;
    }
}

TEST_F(SeashellMesh, TheDefaultShell) {
    // Vertex 0 of the default shell, from an independent single-precision
    // reading of the formula.
    const ZPoint p = vertex(0);
    EXPECT_NEAR(p.x, 0.0274781, 1e-6);
    EXPECT_NEAR(p.y, -0.00467582, 1e-7);
    EXPECT_NEAR(p.z, 0.00043369, 1e-7);
}

TEST_F(SeashellMesh, AShapeChangeMovesTheVerticesOfTheSameMeshAndAGridChangeRebuildsIt) {
    const zinnor::MeshData* first = mesh();
    const std::vector<ZPoint> before = first->geometry.points;
    set("sh.scale", {0.06});
    const zinnor::MeshData* moved = mesh();
    EXPECT_EQ(moved, first) << "no new mesh object";
    ASSERT_EQ(moved->geometry.numVertices(), 6900);
    EXPECT_EQ(moved->geometry.faceConnects.size(), 4u * 6578);
    for (size_t i = 0; i < before.size(); i += 97) {
        // The growth factor is a product with the scale: doubling it doubles every point.
        EXPECT_NEAR(moved->geometry.points[i].x, 2 * before[i].x,
                    1e-6 * std::fabs(before[i].x) + 1e-12);
        EXPECT_NEAR(moved->geometry.points[i].z, 2 * before[i].z,
                    1e-6 * std::fabs(before[i].z) + 1e-12);
    }
    eval("setAttr sh.spiralAngleStep 8;");
    const zinnor::MeshData* rebuilt = mesh();
    EXPECT_EQ(rebuilt->geometry.numVertices(), 150 * 23);

    // The moved mesh is exactly the mesh a fresh node builds for the same values.
    eval("setAttr sh.scale 0.05; setAttr sh.noduleAmplitude1 0.3;");
    const std::vector<ZPoint> movedPoints = mesh()->geometry.points;
    eval(
        "delete sh; createNode shell -n sh; setAttr sh.spiralAngleStep 8;"
        "setAttr sh.scale 0.05; setAttr sh.noduleAmplitude1 0.3;");
    EXPECT_EQ(mesh()->geometry.points, movedPoints);
}

TEST_F(SeashellMesh, AFailedRebuildIsDoneAgainBeforeVerticesAreMoved) {
    mesh();
    eval("setAttr sh.spiralEndAngle 600;");  // 150 rows instead of 300
    zinnor::faults().arm("createData");
    ztest::StreamCapture cap;
    ZStatus s;
    mesh(&s);
    cap.stop();
    EXPECT_EQ(s, ZS::kFailure);
    EXPECT_EQ(cap.err(), "ERROR creating outputData");
    EXPECT_EQ(held()->geometry.numVertices(), 6900) << "the old mesh is still held";
    // A shape change next: the mesh must still be rebuilt for the new grid.
    set("sh.scale", {0.04});
    const zinnor::MeshData* m = mesh(&s);
    EXPECT_TRUE(s);
    EXPECT_EQ(m->geometry.numVertices(), 150 * 23);
    EXPECT_EQ(m->geometry.numPolygons(), 149 * 22);
}

TEST_F(SeashellMesh, ASurfaceThatIsNotFiniteIsRefused) {
    const zinnor::MeshData* before = mesh();
    // 180° is not exactly a half turn in single precision: cot α is about 1e7,
    // and the growth overflows past the first row.
    eval("setAttr sh.profileParam1 180;");
    ztest::StreamCapture cap;
    ZStatus s;
    mesh(&s);
    cap.stop();
    EXPECT_EQ(s, ZS::kFailure);
    EXPECT_NE(cap.err().find("shell: the surface is not finite at row 1, column 0"),
              std::string::npos)
        << cap.err();
    EXPECT_EQ(held(), before);
    EXPECT_EQ(held()->geometry.numVertices(), 6900);
    // A profile of 0 has no growth at all: E is the scale.
    eval("setAttr sh.profileParam1 0;");
    EXPECT_NE(mesh(&s), nullptr);
    EXPECT_TRUE(s);
}

TEST_F(SeashellMesh, FeedsAMeshShapeAndOnlyComputesItsOutput) {
    eval(
        "createNode transform -n shellObject; createNode mesh -n shellObjectShape -p shellObject;"
        "connectAttr sh.outMesh shellObjectShape.inMesh;");
    const zinnor::MeshGeometry* shown = zinnor::meshGeometry(node("shellObjectShape"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->numVertices(), 6900);
    const double x = shown->points[100].x;
    set("sh.scale", {0.09});
    EXPECT_NEAR(zinnor::meshGeometry(node("shellObjectShape"))->points[100].x, 3 * x, 1e-6);

    zinnor::NodeImpl* n = node("sh");
    ZPlug p = ztest::requestedPlug(n, "scale");
    ZDataBlock block = ztest::dataBlockOf(n);
    EXPECT_EQ(n->user->compute(p, block), ZS::kUnknownParameter);
}

TEST_F(SeashellMesh, TheRenderedShell) {
    load("matteSurface");
    eval(
        "camera -n cam; viewPlace cam -eye 3.5 7.5 6.5 -lookAt 0.6 -0.1 -0.9;"
        "directionalLight -n key; setAttr key.rotate -40 30 0; ambientLight -n fill -i 0.25;"
        "createNode matteSurface -n grey; setAttr grey.color 0.82 0.74 0.62;"
        "sets -renderable true -empty -name greySG; connectAttr grey.outColor greySG.surfaceShader;"
        "createNode transform -n shellObject; createNode mesh -n shellObjectShape -p shellObject;"
        "connectAttr sh.outMesh shellObjectShape.inMesh; sets -e -forceElement greySG "
        "shellObject;");
    ztest::compareWithGolden("shell", "cam", 128, 96);
}

}  // namespace
