// The geometry commands: curves from CVs, shapes under transforms, OBJ files.
#include "support/Files.h"
#include "support/HostFixture.h"

#include <Foundation/ZDoubleArray.h>
#include <OpenZinnor/ZFnNurbsCurve.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A path that cannot be opened yields an empty string rather than an error, because no characters
// reach the stream. Comparing the result with non-empty text therefore also checks that the file
// exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GeometryCommands : public ztest::HostTest {};

TEST_F(GeometryCommands, CurveMakesATransformAndShapeWithClampedOrGivenKnots) {
    // Without -k the knots are clamped and spaced by one. Degree 3 with 5 CVs gives 5 - 3 = 2
    // spans and 5 + 3 - 1 = 7 knots, so each end value appears three times, once per degree.
    EXPECT_EQ(eval("curve -d 3 -p 0 0 0 -p 1 1 0 -p 2 1 0 -p 3 0 0 -p 4 0 0;").asString(),
              "curve1");
    EXPECT_EQ(eval("listRelatives -s curve1;").asString(), "curveShape1");
    ZFnNurbsCurve fn(handleOf(node("curve1")));
    ZDoubleArray knots;
    fn.getKnots(knots);
    EXPECT_EQ(std::vector<double>(knots.begin(), knots.end()),
              (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    // Degree 1 with 3 CVs takes 3 + 1 - 1 = 3 knots. The uneven gaps, 2 and then 1, distinguish
    // these knots from the default spacing.
    eval("curve -d 1 -p 0 0 0 -p 1 0 0 -p 1 1 0 -k 0 -k 2 -k 3;");
    ZFnNurbsCurve second(handleOf(node("curve2")));
    double start = 0, end = 0;
    second.getKnotDomain(start, end);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 3.0);
    ZPoint p;
    // Parameter 1 is halfway between knots 0 and 2, so the point is halfway along the first
    // segment. With knots 0 1 2 it would be the second CV, (1, 0, 0).
    second.getPointAtParam(1.0, p);
    EXPECT_EQ(p, ZPoint(0.5, 0, 0)) << "the given knots place the parameter";
    // One undo must take back the whole second curve command and leave the first curve in place.
    EXPECT_EQ(eval("undo; ls -type nurbsCurve;").asString(), "curveShape1");
    EXPECT_EQ(eval("redo; ls -type nurbsCurve;").size(), 2u);
}

TEST_F(GeometryCommands, CurveRefusesWhatIsNoCurveAndMakesNothing) {
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"curve -d 3 -p 0 0 0 -p 1 0 0;", "a curve of degree 3 needs at least 4 CVs, got 2"},
        {"curve -d 1 -p 0 0;", "flag '-p' needs 3 numbers"},
        {"curve -d 1 -p 0 0 0 -p a 0 0;", "flag '-p' needs 3 numbers"},
        {"curve -d 0 -p 0 0 0 -p 1 0 0;", "the degree must be a whole number from 1 to 32"},
        {"curve -d 1.5 -p 0 0 0 -p 1 0 0;", "the degree must be a whole number from 1 to 32"},
        {"curve -d 1 -d 2 -p 0 0 0 -p 1 0 0;", "flag '-d' is given twice"},
        {"curve -d 1 -p 0 0 0 -p 1 0 0 -k 0;", "knots"},
        {"curve -d 1 -p 0 0 0 -p 1 0 0 -k 1 -k 0;", "decreas"},
        {"curve -q -p 0 0 0 -p 1 0 0;", "unknown flag '-q'"},
        {"curve;", "usage: curve"},
    };
    // All rows share one scene, so a node left behind by one refused command would also fail the
    // counts of the rows after it.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        zinnor::lang::ExecResult res = run(r.text);
        EXPECT_FALSE(res.ok);
        // The message is matched as a substring, which lets short entries such as "decreas" pin
        // the cause without fixing the full wording.
        EXPECT_NE(res.error.find(r.message), std::string::npos) << res.error;
        EXPECT_EQ(eval("ls -type nurbsCurve;").size(), 0u);
        EXPECT_EQ(eval("ls -type transform;").size(), 0u);
    }
}

TEST_F(GeometryCommands, ShapesUnderTransformsTakeNodeOutputs) {
    // aShape starts without a curve of its own and receives one through its create input. The
    // source's local output carries no transform, so only the translation of a should show in the
    // result.
    eval(
        "createNode transform -n a; createNode nurbsCurve -n aShape -p a;"
        "curve -d 1 -p 0 0 0 -p 0 0 2;"
        "connectAttr curveShape1.local aShape.create; setAttr a.translateX 3;");
    ZFnNurbsCurve fn(handleOf(node("a")));
    ZPointArray cvs;
    ASSERT_TRUE(fn.getCVs(cvs, ZSpace::kWorld));
    // These are assertions that stop the test, since cvs[1] is read next and needs two elements.
    // World space moves (0, 0, 2) by 3 in x to (3, 0, 2).
    ASSERT_EQ(cvs.length(), 2u);
    EXPECT_EQ(cvs[1], ZPoint(3, 0, 2));
    EXPECT_FALSE(run("createNode nurbsCurve -n b -p aShape;").ok) << "a shape has no children";
    EXPECT_FALSE(run("createNode nurbsCurve -n b -p nothing;").ok);
    EXPECT_EQ(host().graph.find("b"), nullptr);
}

TEST_F(GeometryCommands, ExportObjWritesEveryObjectInWorldSpaceWithGlobalIndices) {
    ztest::TempDir dir;
    const std::string path = dir / "scene.obj";
    eval("curve -d 1 -p 0 0 0 -p 1 0 0 -p 1 2 0; setAttr curve1.translateZ 5;");
    eval("polyPlane -n floor -w 2 -h 2 -sx 1 -sy 1;");
    eval("exportObj \"" + path + "\" curve1 floor;");
    // Vertex numbers start at 1 and run on across objects: the curve uses 1 to 3, so the floor
    // begins at 4. Floor vertices are written row by row, so the face visits 4 5 7 6 to follow the
    // outline; 4 5 6 7 would cross itself.
    EXPECT_EQ(readFile(path),
              "o curveShape1\n"
              "v 0 0 5\nv 1 0 5\nv 1 2 5\n"
              "l 1 2 3\n"
              "o floorShape\n"
              "v -1 0 1\nv 1 0 1\nv -1 0 -1\nv 1 0 -1\n"
              "f 4 5 7 6\n");
}

TEST_F(GeometryCommands, ExportObjOfSomethingItCannotWriteLeavesThePreviousFile) {
    ztest::TempDir dir;
    const std::string path = dir / "keep.obj";
    {
        // The inner scope closes the stream, so the old text is on disk before the first export
        // runs.
        std::ofstream old(path);
        old << "previous\n";
    }
    // The shape under t has no curve data, so naming t gives the exporter a shape with nothing to
    // write.
    eval(
        "curve -d 1 -p 0 0 0 -p 1 0 0; createNode transform -n t;"
        "createNode nurbsCurve -n empty -p t;");
    // Where curve1 comes first, the failure concerns a later object, so a writable start must not
    // replace the old file. The last row names no objects at all.
    for (const char* objects : {"curve1 t", "curve1 persp", "curve1 nothing", ""}) {
        SCOPED_TRACE(objects);
        EXPECT_FALSE(run("exportObj \"" + path + "\" " + objects + ";").ok);
        EXPECT_EQ(readFile(path), "previous\n");
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"keep.obj"}) << "no temporary file left";
}

TEST_F(GeometryCommands, GeometryInfoDescribesShapesAndPlugs) {
    // The cube's 24 vertices are 6 faces times 4 corners. Its bounds are half of each size either
    // side of the origin: 2, 4 and 6 give 1, 2 and 3.
    eval("curve -d 3 -p 0 0 0 -p 1 1 0 -p 2 1 0 -p 3 0 0; polyCube -n box -w 2 -h 4 -d 6;");
    EXPECT_EQ(eval("geometryInfo curve1;").asString(),
              "nurbsCurve: degree 3, 4 CVs, 1 spans, knots 0 0 0 1 1 1");
    EXPECT_EQ(eval("geometryInfo boxShape;").asString(),
              "mesh: 24 vertices, 6 faces, from -1 -2 -3 to 1 2 3");  // a corner per face
    EXPECT_EQ(eval("geometryInfo curveShape1.worldSpace;").asString(),
              "[0] nurbsCurve: degree 3, 4 CVs, 1 spans, knots 0 0 0 1 1 1");
    // A geometry plug with nothing in it is still a valid question, so the command succeeds and
    // says so, unlike the failing cases below.
    eval("createNode nurbsSurface -n surfaceShape;");
    EXPECT_EQ(eval("geometryInfo surfaceShape.local;").asString(), "no data");
    for (const char* bad : {"geometryInfo;", "geometryInfo nothing;", "geometryInfo persp;",
                            "geometryInfo box.translate;", "geometryInfo box.nothing;"})
        EXPECT_FALSE(run(bad).ok) << bad;
}

TEST_F(GeometryCommands, AParentMadeAfterItsChildGoesFirstWithoutLeavingAPointerToIt) {
    // A new scene destroys nodes newest first: here the parent before its child.
    eval("curve -d 1 -p 0 0 0 -p 1 0 0; createNode transform -n later; parent curve1 later;");
    // While the scene is cleared, curve1 briefly outlives its parent, so it must not keep a
    // pointer to the destroyed node.
    eval("file -new;");
    EXPECT_EQ(host().graph.find("curve1"), nullptr);
    eval(
        "curve -d 1 -p 0 0 0 -p 1 0 0; createNode transform -n later; parent curve1 later;"
        "delete later; undo;");
    EXPECT_EQ(eval("listRelatives -p curve1;").asString(), "later") << "undo puts the tree back";
}

}  // namespace
