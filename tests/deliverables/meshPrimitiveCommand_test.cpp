// Behaviour of "polyPrimitive": which primitive each type number gives, the
// polyhedra's vertices on the unit sphere with closed, outward faces, the
// 1-based tables handed to the host 0-based, the grid and cylinder layouts.
#include "support/Geometry.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ztest::MeshInfo;

// Face sizes are compared as a multiset, so the order in which a primitive lists its faces does
// not matter here. repeat(20, 3) holds twenty entries of 3.
std::multiset<int> repeat(size_t count, int size) {
    // Parentheses give count copies of size; braces would ask for a list of the two values
    // instead.
    const std::vector<int> v(count, size);
    return std::multiset<int>(v.begin(), v.end());
}

// Every test starts with the command loaded. make() runs it and finds the new mesh by a name
// worked out from the number of meshes already there, so the tests can create several meshes in
// one scene and still read the latest.
class PolyPrimitive : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("meshPrimitiveCommand");
    }
    /// Runs the command and reads the mesh it made (the newest polySurface).
    MeshInfo make(const std::string& args) {
        // The count has to be taken before the run, because it predicts the name: with no mesh
        // yet, the new one is polySurface1. That holds while the scene's meshes all come from this
        // command and none is deleted or renamed.
        const size_t before = meshes();
        eval("polyPrimitive " + args + ";");
        // An EXPECT does not stop the function, so after a failed creation the lookup below still
        // runs.
        EXPECT_EQ(meshes(), before + 1) << "one new mesh";
        return ztest::meshOf("polySurface" + std::to_string(before + 1));
    }
    size_t meshes() { return eval("ls -type mesh;").strings().size(); }
};

// The rows share one scene, so meshes pile up and the thirteenth row reads polySurface13.
TEST_F(PolyPrimitive, EachTypeNumberGivesItsPrimitive) {
    const struct {
        const char* args;
        // Corners are the face sizes added up: the cylinder has two caps of 8 and sixteen quads, 2
        // * 8 + 16 * 4 = 80.
        size_t vertices, faces, corners;
        std::multiset<int> sizes;
        const char* why;
    } rows[] = {
        {"", 12, 20, 60, repeat(20, 3), "no argument: the icosahedron"},
        {"1", 12, 20, 60, repeat(20, 3), "icosahedron"},
        {"2", 20, 12, 60, repeat(12, 5), "dodecahedron"},
        {"3", 4, 4, 12, repeat(4, 3), "tetrahedron"},
        {"4", 8, 6, 24, repeat(6, 4), "cube"},
        {"5", 6, 8, 24, repeat(8, 3), "octahedron"},
        {"6", 9, 4, 16, repeat(4, 4), "grid"},
        {"0", 24, 18, 80, {8, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, "0: cylinder"},
        {"7", 24, 18, 80, {8, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, "7: cylinder"},
        {"-3", 24, 18, 80, {8, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, "-3: cylinder"},
        {"abc",
         24,
         18,
         80,
         {8, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
         "not a number: the host's 0, the cylinder"},
        {"2.9", 20, 12, 60, repeat(12, 5), "truncated to 2"},
        {"3 1", 4, 4, 12, repeat(4, 3), "further arguments are ignored"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        ztest::StreamCapture capture;
        const MeshInfo m = make(r.args);
        // Stopped before the checks, so the captured text covers the command and the reading of
        // its mesh and not the checks' own output.
        capture.stop();
        EXPECT_EQ(m.points.size(), r.vertices);
        EXPECT_EQ(m.counts.size(), r.faces);
        EXPECT_EQ(m.connects.size(), r.corners);
        EXPECT_EQ(std::multiset<int>(m.counts.begin(), m.counts.end()), r.sizes);
        EXPECT_EQ(capture.out() + capture.err(), "") << "nothing is printed";
    }
    EXPECT_TRUE(eval("polyPrimitive 4;").isNone()) << "no result";
}

// Every polyhedron: vertices on the unit sphere, every edge used once in each
// direction by two faces (closed and consistently wound), each face's normal
// pointing away from the centre, and the edge lengths of the solid.
TEST_F(PolyPrimitive, PolyhedraAreClosedOutwardAndOnTheUnitSphere) {
    const struct {
        const char* type;
        // For a cube on the unit sphere the edge is 2/√3 = 1.154701. The tetrahedron is not
        // regular: its base has circumradius 1.5/√3 and so lies 0.5 beyond the centre, which puts
        // the apex √(0.75 + 2.25) = √3 from each base corner.
        std::vector<double> edgeLengths;  ///< the distinct lengths
        const char* why;
    } rows[] = {
        {"1", {1.051462}, "icosahedron"},
        {"2", {0.713644}, "dodecahedron"},
        {"3", {1.5, 1.732051}, "tetrahedron: a base of side 1.5, sides of length √3"},
        {"4", {1.154701}, "cube"},
        {"5", {1.414214}, "octahedron"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const MeshInfo m = make(r.type);
        for (const ZPoint& p : m.points)
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0, 1e-6);
        // Counts each edge by direction: a face that runs 0 to 1 and its neighbour that runs 1 to
        // 0 fill two separate entries.
        std::map<std::pair<int, int>, int> directed;
        // Start of the current face in the flat corner list; it moves on by the face's size after
        // each face.
        size_t at = 0;
        for (int count : m.counts) {
            ZVector normal, centre;
            for (int c = 0; c < count; ++c) {
                // The modulo closes the face: in a triangle, corner 2 is followed by corner 0.
                const int a = m.connects[at + c], b = m.connects[at + (c + 1) % count];
                ++directed[{a, b}];
                const ZPoint& p = m.points[a];
                const ZPoint& q = m.points[b];
                // Newell's normal: the face's area vector, whatever its shape.
                normal += ZVector((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x),
                                  (p.x - q.x) * (p.y + q.y));
                // A sum, not a mean. Only the sign of the dot product below is used, so neither
                // this nor the normal has to be scaled.
                centre += ZVector(p.x, p.y, p.z);
                const double length = (p - q).length();
                bool known = false;
                // The listed lengths have six decimals, hence the tolerance of 1e-5. An edge may
                // match any of them; that each listed length occurs is not checked.
                for (double l : r.edgeLengths) known = known || std::fabs(length - l) < 1e-5;
                EXPECT_TRUE(known) << "edge " << a << "-" << b << " is " << length << " long";
            }
            // The solid is centred on the origin, so a face's corner sum points outwards. The
            // comparison is strict, so a face with no area fails as well.
            EXPECT_GT(normal * centre, 0.0) << "face at corner " << at << " faces inward";
            at += static_cast<size_t>(count);
        }
        for (const auto& [edge, uses] : directed) {
            // Two uses in the same direction mean that neighbouring faces are wound against each
            // other; a missing reverse entry, checked next, means a hole.
            EXPECT_EQ(uses, 1) << edge.first << "-" << edge.second;
            EXPECT_EQ(directed.count({edge.second, edge.first}), 1u)
                << edge.first << "-" << edge.second << " has no face on its other side";
        }
    }
}

// The tables are 1-based; the host is handed them less one, in table order.
TEST_F(PolyPrimitive, FaceTablesArriveZeroBasedInTheirOrder) {
    const struct {
        const char* type;
        std::vector<int> firstFace, lastFace;
    } rows[] = {
        {"1", {1, 9, 0}, {7, 9, 8}}, {"2", {0, 4, 2, 3, 1}, {9, 14, 13, 15, 8}},
        {"3", {0, 1, 2}, {0, 3, 1}}, {"4", {0, 3, 2, 1}, {1, 5, 4, 0}},
        {"5", {1, 2, 0}, {5, 1, 4}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        const MeshInfo m = make(r.type);
        // One length serves both ends of the list, because all faces of one of these solids have
        // the same number of corners.
        const size_t n = r.firstFace.size();
        EXPECT_EQ(std::vector<int>(m.connects.begin(), m.connects.begin() + n), r.firstFace);
        EXPECT_EQ(std::vector<int>(m.connects.end() - n, m.connects.end()), r.lastFace);
    }
}

// The dodecahedron's vertex k is the centre of icosahedron face k, on the sphere.
TEST_F(PolyPrimitive, DodecahedronVerticesAreTheIcosahedronsFaceCentres) {
    // Rows follow the vertex order, so a reordered vertex table fails even when the shape is the
    // same. The failure message counts from 1.
    const double table[20][3] = {
        {0.934172, 0, -0.356822},      {0.934172, 0, 0.356822},      {0.356822, 0.934172, 0},
        {0.57735, 0.57735, 0.57735},   {0.57735, 0.57735, -0.57735}, {0.356822, -0.934172, 0},
        {0.57735, -0.57735, -0.57735}, {0.57735, -0.57735, 0.57735}, {-0.934172, 0, -0.356822},
        {-0.934172, 0, 0.356822},      {-0.356822, -0.934172, 0},    {-0.57735, -0.57735, -0.57735},
        {-0.57735, -0.57735, 0.57735}, {-0.356822, 0.934172, 0},     {-0.57735, 0.57735, 0.57735},
        {-0.57735, 0.57735, -0.57735}, {0, -0.356822, -0.934172},    {0, -0.356822, 0.934172},
        {0, 0.356822, 0.934172},       {0, 0.356822, -0.934172}};
    const MeshInfo m = make("2");
    // An ASSERT, because the loop indexes twenty points and must not run on a shorter list.
    ASSERT_EQ(m.points.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_TRUE(ztest::near(m.points[k], ZPoint(table[k][0], table[k][1], table[k][2]), 1e-6))
            << "vertex " << k + 1 << ": " << m.points[k];
}

TEST_F(PolyPrimitive, TheGridAndTheCylinderAreLaidOutAsDescribed) {
    const MeshInfo grid = make("6");
    for (int m = 0; m < 3; ++m)
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(grid.points[3 * m + n], ZPoint(n - 1, 0, m - 1)) << m << ", " << n;
    // Quad 0, 3, 4, 1 goes along +z first and then +x, which makes its normal point up +y; the
    // other three repeat the pattern.
    EXPECT_EQ(grid.connects, (std::vector<int>{0, 3, 4, 1, 1, 4, 5, 2, 3, 6, 7, 4, 4, 7, 8, 5}));

    const MeshInfo cyl = make("0");
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 8; ++j) {
            // The angle falls as j rises: vertex 0 is at 315 degrees and vertex 7 at 0. The three
            // rings lie at y = 1, 0 and -1.
            const double angle = (7 - j) * M_PI / 4;
            EXPECT_TRUE(ztest::near(cyl.points[8 * r + j],
                                    ZPoint(std::cos(angle), 1 - r, std::sin(angle)), 1e-7))
                << "ring " << r << " vertex " << j;
        }
    // The caps come first, 8 corners each. The bottom one lists its ring backwards, 23 down to 16,
    // so that it faces down while the top faces up.
    const std::vector<int> caps(cyl.connects.begin(), cyl.connects.begin() + 16);
    EXPECT_EQ(caps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 23, 22, 21, 20, 19, 18, 17, 16}));
    // The sides start with the quad across the seam, between vertices 7 and 0 of the ring, so its
    // indices wrap.
    const std::vector<int> firstSides(cyl.connects.begin() + 16, cyl.connects.begin() + 24);
    EXPECT_EQ(firstSides, (std::vector<int>{7, 15, 8, 0, 0, 8, 9, 1}));
    // The last side belongs to the lower band and joins vertices 6 and 7 of the middle and bottom
    // rings.
    const std::vector<int> lastSide(cyl.connects.end() - 4, cyl.connects.end());
    EXPECT_EQ(lastSide, (std::vector<int>{14, 22, 23, 15}));
}

// A failed creation is returned as it is, with nothing printed; two runs make two meshes.
TEST_F(PolyPrimitive, AFailedCreationIsReturnedAndEachRunAddsAMesh) {
    make("1");
    make("1");
    // Armed after the two good runs, so the fault hits the third one.
    eval("injectFault createNode;");
    ztest::StreamCapture capture;
    const zinnor::lang::ExecResult r = run("polyPrimitive 5;");
    capture.stop();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("injected failure of createNode"), std::string::npos) << r.error;
    EXPECT_EQ(capture.out(), "");
    // Still the two meshes from before: the failed run leaves none behind.
    EXPECT_EQ(meshes(), 2u);
    EXPECT_TRUE(host().undo.doneTexts().empty()) << "not undoable";
}

}  // namespace
