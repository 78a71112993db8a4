// Typed data through the SDK: the geometry function sets over data objects
// and shapes, copy-on-write of values handed downstream, the kind checks of
// typed attributes, array builders, and values with units.
#include "support/HostFixture.h"
#include "support/TestTypes.h"

#include "dag/Shapes.h"
#include "dg/Data.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"
#include "plugin/Registry.h"

#include <Foundation/ZDoubleArray.h>
#include <OpenZinnor/ZArrayDataBuilder.h>
#include <OpenZinnor/ZFnEnumAttribute.h>
#include <OpenZinnor/ZFnMatrixData.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnMeshData.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsCurveData.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <OpenZinnor/ZFnNurbsSurfaceData.h>
#include <OpenZinnor/ZFnPointArrayData.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZItMeshVertex.h>
#include <OpenZinnor/ZPxData.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// Each braced element may give three coordinates or four; the fourth is the weight that rational
// control points need, as the quarter circle below shows. The list is appended in order, so list
// position and array index agree.
ZPointArray points(std::initializer_list<ZPoint> list) {
    ZPointArray out;
    for (const ZPoint& p : list) out.append(p);
    return out;
}

// Knot lists below follow one count rule: knots = control points + degree - 1 in each direction.
// Two points of degree 1 need 2 knots, and five points of degree 3 need 7.
ZDoubleArray doubles(std::initializer_list<double> list) {
    ZDoubleArray out;
    for (double d : list) out.append(d);
    return out;
}

ZIntArray ints(std::initializer_list<int> list) {
    ZIntArray out;
    for (int i : list) out.append(i);
    return out;
}

/// A unit square of two triangles in a new mesh data object.
ZObject squareMesh(ZStatus* status = nullptr) {
    // The data object is made first because create builds the mesh inside the parent it is given.
    // The counts {3, 3} add up to the six indices, and the faces 0-1-2 and 0-2-3 share the
    // diagonal from vertex 0 to vertex 2. A caller that passes no status gets no report of a
    // failed creation.
    ZObject data = ZFnMeshData().create();
    ZFnMesh().create(4, 2, points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), ints({3, 3}),
                     ints({0, 1, 2, 0, 2, 3}), data, status);
    return data;
}

// --- meshes ------------------------------------------------------------------------

TEST(MeshFunctionSet, CreationFillsTheDataObjectAndAnswersQueries) {
    ZStatus s;
    ZObject data = ZFnMeshData().create(&s);
    ASSERT_TRUE(s);
    EXPECT_FALSE(ZFnMeshData(data).hasMesh());
    // Attaching to a data object without a mesh fails, so the function set must not answer with
    // that object. The status carries the reason, which the next check reads.
    EXPECT_FALSE(ZFnMesh(data, &s).object() == data) << "an empty data object holds no mesh";
    EXPECT_EQ(s.errorString().str(), "the mesh data holds no mesh");

    // The function set starts unattached, and create attaches it to the new mesh, so the queries
    // below need no second constructor. With a single quad, every edge belongs to that one face,
    // which gives four corners and four edges.
    ZFnMesh fn;
    ZObject made = fn.create(4, 1, points({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}), ints({4}),
                             ints({0, 1, 2, 3}), data, &s);
    ASSERT_TRUE(s) << s.errorString();
    EXPECT_EQ(made, data) << "the mesh is built inside the parent data object";
    EXPECT_TRUE(ZFnMeshData(data).hasMesh());
    EXPECT_EQ(fn.numVertices(), 4);
    EXPECT_EQ(fn.numPolygons(), 1);
    EXPECT_EQ(fn.numFaceVertices(), 4);
    EXPECT_EQ(fn.numEdges(), 4);
    ZIntArray corners;
    ASSERT_TRUE(fn.getPolygonVertices(0, corners));
    EXPECT_EQ(corners, ints({0, 1, 2, 3}));
    ZPoint p;
    // Reading the point back shows that the write reached the mesh. Valid indices run from 0 to 3,
    // so 4 is the first one refused.
    ASSERT_TRUE(fn.setPoint(2, ZPoint(5, 6, 7)));
    ASSERT_TRUE(fn.getPoint(2, p));
    EXPECT_EQ(p, ZPoint(5, 6, 7));
    EXPECT_EQ(fn.getPoint(4, p).errorString().str(), "no vertex 4");
}

TEST(MeshFunctionSet, CreationRefusesBadArraysAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every row breaks one rule and satisfies the others, so its message can come from one check
    // alone. In the last but one row, for example, the single count is 4 while three indices
    // follow, yet each index is in range and each vertex finite.
    const struct {
        const char* why;
        int numVertices, numPolygons;
        ZPointArray vertices;
        ZIntArray counts, connects;
        const char* message;
    } rows[] = {
        {"vertex count differs from the array", 4, 1, points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
         ints({3}), ints({0, 1, 2}), "bad mesh: 4 vertices announced but 3 given"},
        {"polygon count differs from the counts", 3, 2, points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
         ints({3}), ints({0, 1, 2}), "bad mesh: 2 polygons announced but 1 counts given"},
        {"a face of two corners", 3, 1, points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), ints({2}),
         ints({0, 1}), "bad mesh: face 0 has 2 corners (at least 3 needed)"},
        {"an index past the vertices", 3, 1, points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), ints({3}),
         ints({0, 1, 3}), "bad mesh: vertex index 3 is out of range (3 vertices)"},
        {"connects shorter than the counts say", 3, 1, points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
         ints({4}), ints({0, 1, 2}),
         "bad mesh: the face counts add up to 4 corners but 3 vertex indices are given"},
        {"a coordinate that is not a number", 3, 1, points({{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}}),
         ints({3}), ints({0, 1, 2}), "bad mesh: vertex 1 is not finite"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // A new square for each row keeps the rows independent. No row supplies more than three
        // points, so finding 4 vertices after the refusal means the square is still there.
        ZObject data = squareMesh();
        ZStatus s;
        ZFnMesh fn;
        EXPECT_TRUE(
            fn.create(r.numVertices, r.numPolygons, r.vertices, r.counts, r.connects, data, &s)
                .isNull());
        EXPECT_EQ(s.errorString().str(), r.message);
        EXPECT_EQ(ZFnMesh(data).numVertices(), 4) << "the data object keeps its mesh";
    }
    // Degenerate faces are allowed: every corner at the same place.
    ZStatus s;
    // This face passes every check in the table above: three corners, indices in range, finite
    // coordinates and matching counts. Neither distinct corners nor a non-zero area is required.
    ZFnMesh().create(3, 1, points({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), ints({3}), ints({0, 0, 0}),
                     ZFnMeshData().create(), &s);
    EXPECT_TRUE(s) << s.errorString();
    // A parent of another kind is refused.
    ZFnMesh().create(3, 1, points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), ints({3}), ints({0, 1, 2}),
                     ZFnNurbsCurveData().create(), &s);
    EXPECT_EQ(s.errorString().str(), "the parent is nurbsCurve data, not mesh data");
}

TEST(MeshFunctionSet, VertexIteratorMovesTheVerticesInPlaceInIndexOrder) {
    ZObject data = squareMesh();
    ZStatus s;
    ZItMeshVertex it(data, &s);
    ASSERT_TRUE(s);
    // The counter serves twice: inside the loop it is the index expected next, and after the loop
    // it is the number of vertices visited.
    int visited = 0;
    for (; !it.isDone(); it.next()) {
        EXPECT_EQ(it.index(), visited++);
        ZPoint p = it.position();
        // The position is copied out, changed and written back. Each vertex gets a height of its
        // own, ten times its index, so the comparison after the loop would reveal a skipped or
        // swapped vertex: 0, 10, 20, 30.
        ASSERT_TRUE(it.setPosition(ZPoint(p.x, p.y, 10.0 * it.index())));
    }
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(it.setPosition(ZPoint()).errorString().str(), "the iteration is done");
    ZPointArray after;
    ASSERT_TRUE(ZFnMesh(data).getPoints(after));
    EXPECT_EQ(after, points({{0, 0, 0}, {1, 0, 10}, {1, 1, 20}, {0, 1, 30}}));
    // The loop left the iterator past the end, where it refuses to write. The reset puts it back
    // on vertex 0, whose height was set to 10 * 0, so the origin is the position that must survive
    // the refused infinite value.
    it.reset();
    EXPECT_FALSE(it.setPosition(ZPoint(std::numeric_limits<double>::infinity(), 0, 0)));
    EXPECT_EQ(it.position(), ZPoint(0, 0, 0)) << "a refused position moves nothing";
}

// --- curves and surfaces --------------------------------------------------------------

TEST(CurveFunctionSet, CreationLengthAndRefusals) {
    ZStatus s;
    ZObject data = ZFnNurbsCurveData().create();
    ZFnNurbsCurve fn;
    // Two points of degree 1 make a straight segment, so the length is exact: the square root of 3
    // * 3 + 4 * 4 is 5. The argument of length is a tolerance, which a straight line does not
    // depend on.
    fn.create(points({{0, 0, 0}, {3, 4, 0}}), doubles({0, 1}), 1, ZFnNurbsCurve::kOpen, false,
              false, data, &s);
    ASSERT_TRUE(s) << s.errorString();
    EXPECT_DOUBLE_EQ(fn.length(0.001), 5.0);

    // A rational quadratic quarter circle of radius 2: π.
    const double w = std::sqrt(0.5);
    // The fourth coordinate is the weight, and x, y and z are plain positions that are not
    // multiplied by it. A quarter of a circle of radius 2 has length 2 * π / 2 = π. The two flags
    // after the form are "2D" and "rational"; the second must be true for the weights to count.
    fn.create(points({{2, 0, 0, 1}, {2, 2, 0, w}, {0, 2, 0, 1}}), doubles({0, 0, 1, 1}), 2,
              ZFnNurbsCurve::kOpen, false, true, data, &s);
    ASSERT_TRUE(s) << s.errorString();
    EXPECT_NEAR(fn.length(1e-6), kPi, 1e-6);
    ZPoint mid;
    // At 0.5 the basis values are 0.25, 0.5 and 0.25. Both coordinates become (0.5 + w) / (0.5 +
    // 0.5 * w), about 1.41421, which lies at distance 2 from the centre. Without the weights the
    // point would leave the circle.
    ASSERT_TRUE(fn.getPointAtParam(0.5, mid));
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 2.0, 1e-12);

    // A null message means that only the refusal is checked, not its wording. The first row has
    // the right number of knots for its points, 3 + 3 - 1 = 5, so what is wrong there is the
    // degree: degree 3 needs at least four points. The third row likewise has the right knot
    // count, and only the order 0, 2, 1 is at fault.
    const struct {
        const char* why;
        ZPointArray cvs;
        ZDoubleArray knots;
        unsigned degree;
        ZFnNurbsCurve::Form form;
        bool twoD;
        const char* message;
    } rows[] = {
        {"too few CVs for the degree", points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
         doubles({0, 0, 0, 1, 1}), 3, ZFnNurbsCurve::kOpen, false, nullptr},
        {"a knot too many", points({{0, 0, 0}, {1, 0, 0}}), doubles({0, 1, 2}), 1,
         ZFnNurbsCurve::kOpen, false, nullptr},
        {"decreasing knots", points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), doubles({0, 2, 1}), 1,
         ZFnNurbsCurve::kOpen, false, nullptr},
        {"not a form", points({{0, 0, 0}, {1, 0, 0}}), doubles({0, 1}), 1,
         static_cast<ZFnNurbsCurve::Form>(7), false,
         "form 7 is not a curve form (1 open, 2 closed, 3 periodic)"},
        {"a 2D curve off the plane", points({{0, 0, 0}, {1, 0, 0.5}}), doubles({0, 1}), 1,
         ZFnNurbsCurve::kOpen, true, "a 2D curve needs z = 0; CV 1 has z = 0.5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // All rows aim at the data object that holds the quarter circle. None of them has degree
        // 2, so reading degree 2 afterwards shows that the earlier curve is still in place.
        EXPECT_TRUE(fn.create(r.cvs, r.knots, r.degree, r.form, r.twoD, false, data, &s).isNull());
        EXPECT_FALSE(s);
        if (r.message) {
            EXPECT_EQ(s.errorString().str(), r.message);
        }
        EXPECT_EQ(ZFnNurbsCurve(data).degree(), 2) << "the data object keeps its curve";
    }
}

TEST(CurveFunctionSet, CopyKeepsEverythingAndEditsStayOnTheCopy) {
    ZObject source = ZFnNurbsCurveData().create();
    ZFnNurbsCurve fn;
    // Five points of degree 3 need seven knots. The interior knot at 1 gives the curve two spans,
    // so the knot comparison below covers more than the repeated end values.
    ASSERT_FALSE(fn.create(points({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}, {4, 2, 0}}),
                           doubles({0, 0, 0, 1, 2, 2, 2}), 3, ZFnNurbsCurve::kOpen, false, false,
                           source)
                     .isNull());
    ZObject target = ZFnNurbsCurveData().create();
    ZStatus s;
    ZFnNurbsCurve copy;
    // The copy goes into the data object given as the parent, and that same object is returned.
    // The function set is attached to it from here on, so later edits through it concern the
    // target.
    ASSERT_EQ(copy.copy(source, target, &s), target);
    ASSERT_TRUE(s) << s.errorString();
    ZDoubleArray a, b;
    fn.getKnots(a);
    copy.getKnots(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(copy.degree(), 3);
    EXPECT_EQ(copy.form(), ZFnNurbsCurve::kOpen);
    ZPointArray cvs;
    copy.getCVs(cvs);
    // Changing the local array does nothing to the curve until setCVs stores it. The first x then
    // reads 10 in the copy and still 0 in the source, so the two do not share their points.
    for (ZPoint& p : cvs) p.x += 10;
    ASSERT_TRUE(copy.setCVs(cvs));
    ZPoint first;
    fn.getCV(0, first);
    EXPECT_EQ(first.x, 0.0) << "the source is untouched";
    copy.getCV(0, first);
    EXPECT_EQ(first.x, 10.0);
    // Four points are left for a curve that has five. setCVs replaces positions only; the degree
    // and the seven knots stay, so the number of points has to stay as well.
    cvs.remove(0);
    EXPECT_FALSE(copy.setCVs(cvs)) << "a CV count that differs is refused";
}

TEST(SurfaceFunctionSet, CvLayoutAndTheChecksOfEachDirection) {
    // Four rows (u) of four CVs (v), a bicubic Bézier patch: CV (i, j) at (j, 0, i).
    ZPointArray cvs;
    // The inner loop runs over v, so CV (i, j) sits at array index i * 4 + j. CV (1, 2) is element
    // 6, the point (2, 0, 1), which getCV must return below.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) cvs.append(ZPoint(j, 0, i));
    const ZDoubleArray k = doubles({0, 0, 0, 1, 1, 1});
    ZObject data = ZFnNurbsSurfaceData().create();
    ZStatus s;
    ZFnNurbsSurface fn;
    fn.create(cvs, k, k, 3, 3, ZFnNurbsSurface::kOpen, ZFnNurbsSurface::kOpen, false, data, &s);
    ASSERT_TRUE(s) << s.errorString();
    EXPECT_EQ(fn.numCVsInU(), 4);
    EXPECT_EQ(fn.numCVsInV(), 4);
    ZPoint cv;
    ASSERT_TRUE(fn.getCV(1, 2, cv));
    EXPECT_EQ(cv, ZPoint(2, 0, 1)) << "u is the outer index";
    ZPoint p;
    // The control points are evenly spaced from 0 to 3 in both directions, so the patch is linear:
    // z = 3 * 0.5 = 1.5 and x = 3 * 0.25 = 0.75. Different parameters for u and v make a swap of
    // the two directions visible.
    fn.getPointAtParam(0.5, 0.25, p);
    EXPECT_NEAR(p.z, 1.5, 1e-12);  // evenly spaced rows: linear in u
    EXPECT_NEAR(p.x, 0.75, 1e-12);

    ZPointArray row;
    // Four points with a full v direction leave one row in u. The three u knots fit that row, 1 +
    // 3 - 1 = 3, so the knot count alone does not give the error away; degree 3 needs four rows.
    for (int j = 0; j < 4; ++j) row.append(ZPoint(j, 0, 0));
    EXPECT_TRUE(fn.create(row, doubles({0, 0, 0}), k, 3, 3, ZFnNurbsSurface::kOpen,
                          ZFnNurbsSurface::kOpen, false, data, &s)
                    .isNull())
        << "one row of CVs cannot carry degree 3 in u";
    ZPointArray nine;
    // The array holds twelve points. The six u knots stand for four rows, which leaves three
    // points per row, while six v knots of degree 3 stand for four. The v knots are also all equal
    // and span no range.
    for (int i = 0; i < 12; ++i) nine.append(ZPoint(i, 0, 0));
    EXPECT_TRUE(fn.create(nine, k, doubles({0, 0, 0, 0, 0, 0}), 3, 3, ZFnNurbsSurface::kOpen,
                          ZFnNurbsSurface::kOpen, false, data, &s)
                    .isNull())
        << "three CVs in v with six zero knots";
    EXPECT_EQ(ZFnNurbsSurface(data).numCVs(), 16) << "the data object keeps its surface";
}

// --- shapes in the scene ------------------------------------------------------------------

class ShapeTest : public ztest::HostTest {};

TEST_F(ShapeTest, CreationWithoutParentMakesATransformAndShapeAndWorldSpaceFollowsIt) {
    ZStatus s;
    // With a null parent, create adds nodes to the scene and attaches the function set to the new
    // curve. The same object therefore answers in both spaces after the transform is edited: in
    // world space (1, 0, 0) is scaled to (2, 0, 0) and then moved to (2, 5, 0).
    ZFnNurbsCurve fn;
    ZObject t = fn.create(points({{0, 0, 0}, {1, 0, 0}}), doubles({0, 1}), 1, ZFnNurbsCurve::kOpen,
                          false, false, ZObject::kNullObj, &s);
    ASSERT_TRUE(s) << s.errorString();
    EXPECT_EQ(eval("listRelatives -s curve1;").asString(), "curveShape1");
    eval("setAttr curve1.translate 0 5 0; setAttr curve1.scale 2 2 2;");
    ZPointArray world, local;
    ASSERT_TRUE(fn.getCVs(world, ZSpace::kWorld));
    ASSERT_TRUE(fn.getCVs(local, ZSpace::kObject));
    EXPECT_EQ(world, points({{0, 5, 0}, {2, 5, 0}}));
    EXPECT_EQ(local, points({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_DOUBLE_EQ(fn.length(), 1.0) << "the length is measured in the shape's own space";

    // The world-space output carries the matrix; the local one does not.
    zinnor::NodeImpl* shape = node("curveShape1");
    // The stored value is read directly, so the plug has to be evaluated first to bring it up to
    // date. The evaluation also clears the dirty flag, and some calls below are made for that
    // effect alone. The cast gives null when the stored data is not a curve.
    auto value = [&](const char* path) {
        zinnor::PlugRef p = plug(path);
        p.node->evaluate(p.attr, p.element);
        return dynamic_cast<zinnor::NurbsCurveData*>(
            zinnor::storedData(p.node->valuePtr(p.attr, p.element, false)));
    };
    zinnor::NurbsCurveData* ws = value("curveShape1.worldSpace[0]");
    ASSERT_NE(ws, nullptr);
    ASSERT_TRUE(ws->worldMatrix.has_value());
    // Row 3 of the matrix holds the translation, so column 1 is the 5 set on translateY.
    EXPECT_EQ((*ws->worldMatrix)[3][1], 5.0);
    EXPECT_FALSE(value("curveShape1.local")->worldMatrix.has_value());

    // Moving the transform, or one above it, dirties the world-space output.
    EXPECT_FALSE(isDirty("curveShape1.worldSpace[0]"));
    eval("setAttr curve1.translateX 1;");
    EXPECT_TRUE(isDirty("curveShape1.worldSpace[0]"));
    EXPECT_FALSE(isDirty("curveShape1.local"));
    // This pull cleans the output again. Without it the flag left by the translateX edit would
    // still be set, and the check after the parenting would pass whatever parenting did. The pull
    // before the rotation of group1 has the same purpose.
    value("curveShape1.worldSpace[0]");
    eval("createNode transform -n group1; parent curve1 group1;");
    EXPECT_TRUE(isDirty("curveShape1.worldSpace[0]")) << "reparenting moves it too";
    value("curveShape1.worldSpace[0]");
    eval("setAttr group1.rotateZ 90;");
    EXPECT_TRUE(isDirty("curveShape1.worldSpace[0]"));
    (void)shape;
}

TEST_F(ShapeTest, EditingAShapeStoresItsOwnGeometryAndRefusesAConnectedOne) {
    eval("curve -d 1 -p 0 0 0 -p 1 0 0; curve -d 1 -p 0 0 0 -p 0 2 0;");
    // The handle is that of the transform, and the function set reaches the curve shape under it.
    // Edits made through it land on curveShape1.
    ZFnNurbsCurve fn(handleOf(node("curve1")));
    ASSERT_TRUE(fn.setCV(1, ZPoint(4, 0, 0)));
    EXPECT_DOUBLE_EQ(fn.length(), 4.0);
    // The length changes from 4 to 2 because the second curve runs from the origin to (0, 2, 0).
    // The function set reads the shape's current geometry on each call and keeps no copy. From
    // here on the create input has a source, which is why the edit that follows is refused.
    eval("connectAttr curveShape2.local curveShape1.create;");
    EXPECT_DOUBLE_EQ(fn.length(), 2.0) << "the shape now shows what the connection brings";
    ZStatus s = fn.setCV(1, ZPoint(9, 0, 0));
    EXPECT_EQ(s.errorString().str(),
              "'curveShape1.create' is connected; its geometry comes from elsewhere");
}

// --- copy on write, kind checks, builders -----------------------------------------------

class ValueTest : public ztest::HostTest {
  protected:
    /// A node type with a mesh output that a compute builds once and then edits
    /// in place, moving every vertex to z = `lift`.
    void addMover() {
        // The first function declares the attributes and the second computes. Both use the
        // fixture's members: lift and out are filled during registration, so a test must call this
        // before it uses either of them.
        ASSERT_TRUE(plugin.addNodeType(
            "mover", 0x7E400,
            [this]() {
                ZFnNumericAttribute n;
                lift = n.create("lift", "l", ZFnNumericData::kDouble, 0.0);
                ZFnTypedAttribute t;
                out = t.create("out", "o", ZFnData::kMesh);
                t.setWritable(false);
                ZPxNode::addAttribute(lift);
                ZPxNode::addAttribute(out);
                // This link makes a change of lift dirty the output. Without it the next
                // evaluation would have no reason to run the compute, and the vertices would stay
                // at the old height.
                return ZPxNode::attributeAffects(lift, out);
            },
            [this](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
                if (!(plug == out)) return ZS::kUnknownParameter;
                const double z = block.inputValue(lift).asDouble();
                ZDataHandle h = block.outputValue(out);
                // The handle has no mesh on the first compute, so a square is made and stored. On
                // later computes asMesh gives an object that may be edited: the stored one while
                // nobody else holds it, otherwise a copy. Both paths reach the loop below with a
                // mesh to edit.
                ZObject mesh = h.asMesh();
                meshes.push_back(mesh);
                if (mesh.isNull()) {
                    ZObject data = squareMesh();
                    h.set(data);
                    mesh = data;
                }
                for (ZItMeshVertex it(mesh); !it.isDone(); it.next()) {
                    ZPoint p = it.position();
                    it.setPosition(ZPoint(p.x, p.y, z));
                }
                h.setClean();
                return ZS::kSuccess;
            }));
    }
    ztest::FakePlugin plugin{"valueTests"};
    ZObject lift, out;
    std::vector<ZObject> meshes;  ///< what asMesh gave each compute
};

TEST_F(ValueTest, EditingAnOutputInPlaceNeverChangesWhatWasHandedOn) {
    addMover();
    eval("createNode mover -n m; createNode mesh -n shape;");
    set("m.lift", {1});
    const std::vector<double> unused = get("m.lift");
    zinnor::NodeImpl* m = node("m");
    // The result is the address of the stored data object after an evaluation, so comparing two
    // results tells whether the node kept its object or moved to another. The -1 means that the
    // attribute is not addressed as an array element.
    auto heldBy = [&](zinnor::NodeImpl* n, const char* a) {
        zinnor::Attribute* at = n->findAttribute(a);
        n->evaluate(at, -1);
        return zinnor::storedData(n->valuePtr(at, -1, false));
    };
    // Alone, the node edits the same mesh object each time.
    zinnor::DataObject* first = heldBy(m, "out");
    set("m.lift", {2});
    EXPECT_EQ(heldBy(m, "out"), first) << "nobody else holds it: no copy";

    eval("connectAttr m.out shape.inMesh;");
    const zinnor::MeshGeometry* seen = zinnor::meshGeometry(node("shape"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->points[1].z, 2.0);
    // This remembers the object the shape holds while the height is 2. The mover is evaluated
    // next, without the shape, so the shape still keeps this object when it is inspected again.
    const zinnor::DataObject* handedOn = heldBy(node("shape"), "outMesh");
    // The node's next edit goes to a copy of its own; the shape keeps the
    // value it was handed until it pulls again.
    set("m.lift", {3});
    zinnor::DataObject* edited = heldBy(m, "out");
    EXPECT_NE(edited, handedOn);
    // This check has to come before the next one. Asking for the shape's geometry makes it pull
    // the new value, height 3, and the remembered pointer then no longer stands for what the shape
    // holds.
    EXPECT_EQ(static_cast<const zinnor::MeshData*>(handedOn)->geometry.points[1].z, 2.0);
    EXPECT_EQ(zinnor::meshGeometry(node("shape"))->points[1].z, 3.0);
    (void)unused;
}

TEST_F(ValueTest, TypedValuesRefuseDataOfAnotherKind) {
    addMover();
    eval("createNode mover -n m;");
    zinnor::NodeImpl* m = node("m");
    ZDataBlock block = ztest::dataBlockOf(m);
    ZDataHandle h = block.outputValue(out);
    // Clearing the counters first makes the expected value of 1 belong to the next write alone.
    // Writing a string through the handle is reported by the counter, while writing a data object
    // of the wrong kind also returns a status that names both kinds.
    diag().clear();
    h.set(ZString("text"));
    EXPECT_EQ(diag().counter("wrongTypeAccess"), 1u) << "string data is no mesh";
    EXPECT_TRUE(h.data().isNull());
    ZStatus s = h.set(ZFnNurbsCurveData().create());
    EXPECT_EQ(s.errorString().str(), "'out' holds mesh data, not nurbsCurve data");
    EXPECT_TRUE(h.data().isNull());
    EXPECT_TRUE(h.set(squareMesh()));

    // The plug follows the same kind rule as the data handle but reports a string through its
    // status. The square stored just above is the value that both refused writes must leave in
    // place.
    ZPlug p(handleOf(m), out);
    EXPECT_EQ(p.setValue(ZString("text")).errorString().str(),
              "'out' holds mesh data, not string data");
    EXPECT_EQ(p.setValue(ZFnPointArrayData().create(ZPointArray())).errorString().str(),
              "'out' holds mesh data, not pointArray data");
    ZObject kept;
    p.getValue(kept);
    EXPECT_TRUE(ZFnMeshData(kept).hasMesh()) << "the refused values left the mesh";

    // A number stores nothing in a typed value, and says so.
    diag().clear();
    h.set(1.0);
    EXPECT_EQ(diag().counter("wrongTypeAccess"), 1u);
    EXPECT_TRUE(ZFnMeshData(h.data()).hasMesh());
}

TEST_F(ValueTest, MatrixDataWrittenThroughOneHandleStaysWithItsOwnValue) {
    ZObject mat;
    // The attribute handle is captured by reference because the function fills it during
    // registration, and the test needs it afterwards to address the value in both nodes.
    ASSERT_TRUE(plugin.addNodeType("holder", 0x7E401, [&mat]() {
        ZFnTypedAttribute t;
        mat = t.create("mat", "m", ZFnData::kMatrix, ZFnMatrixData().create(ZMatrix()));
        return ZPxNode::addAttribute(mat);
    }));
    eval("createNode holder -n a; createNode holder -n b;");
    // Both start from the attribute's one default object.
    ZDataBlock ba = ztest::dataBlockOf(node("a"));
    ZDataBlock bb = ztest::dataBlockOf(node("b"));
    // asMatrix returns a reference, so this assignment writes straight into the data. Node a must
    // have its own copy by then: the 7 shows up in a, while b and the attribute's default keep the
    // 0 of the initial matrix.
    ba.inputValue(mat).asMatrix()[3][0] = 7.0;
    EXPECT_EQ(bb.inputValue(mat).asMatrix()[3][0], 0.0);
    EXPECT_EQ(ba.inputValue(mat).asMatrix()[3][0], 7.0);
    ZObject def = ZFnTypedAttribute(mat).getDefault();
    EXPECT_EQ(ZFnMatrixData(def).matrix()[3][0], 0.0) << "the default is untouched";
}

TEST_F(ValueTest, ATypedInputWithNoDataCannotBeRead) {
    ZObject in;
    ASSERT_TRUE(plugin.addNodeType("reader", 0x7E402, [&in]() {
        in = ZFnTypedAttribute().create("inputCurve", "ic", ZFnData::kNurbsCurve);
        return ZPxNode::addAttribute(in);
    }));
    eval("createNode reader -n r; curve -d 1 -p 0 0 0 -p 1 0 0;");
    ZDataBlock block = ztest::dataBlockOf(node("r"));
    ZStatus s;
    // The attribute was created without a default and nothing is connected, so there is no data to
    // hand out. The result is a null handle and the status names the attribute.
    EXPECT_TRUE(block.inputValue(in, &s).isNull());
    EXPECT_EQ(s.errorString().str(), "'inputCurve' holds no data");
    eval("connectAttr curveShape1.worldSpace[0] r.inputCurve;");
    // The data block was taken before the connection was made, yet it delivers the curve, so
    // inputs are looked up at each read and not when the block is obtained.
    EXPECT_FALSE(block.inputValue(in, &s).asNurbsCurve().isNull());
    EXPECT_TRUE(s);
}

TEST_F(ValueTest, ABuilderReplacesTheElementsOfTheArray) {
    ZObject arr, other;
    ASSERT_TRUE(plugin.addNodeType("lists", 0x7E403, [&arr, &other]() {
        ZFnNumericAttribute n;
        arr = n.create("arr", "a", ZFnNumericData::kDouble, 0.0);
        n.setArray(true);
        other = n.create("other", "ot", ZFnNumericData::kDouble, 0.0);
        n.setArray(true);
        ZPxNode::addAttribute(arr);
        return ZPxNode::addAttribute(other);
    }));
    eval("createNode lists -n l;");
    ZDataBlock block = ztest::dataBlockOf(node("l"));
    ZArrayDataHandle h = block.outputArrayValue(arr);
    // Element i gets the value 10 * i, and the status of the final set is passed on. For a
    // negative n the loop does not run, so the builder stays empty and setting it clears the
    // array.
    auto fill = [&](int n) {
        ZArrayDataBuilder b(arr, n);
        for (int i = 0; i < n; ++i) b.addElement(static_cast<unsigned>(i)).set(10.0 * i);
        return h.set(b);
    };
    // The values are read through the language and not through the handle, which shows that the
    // set reached the node itself.
    auto values = [&]() {
        std::vector<double> got;
        const zinnor::lang::Value v = eval("getAttr l.arr;");
        for (size_t i = 0; i < v.size(); ++i) got.push_back(v.element(i).asFloat());
        return got;
    };
    ASSERT_TRUE(fill(5));
    EXPECT_EQ(values(), (std::vector<double>{0, 10, 20, 30, 40}));
    ASSERT_TRUE(fill(2));
    EXPECT_EQ(values(), (std::vector<double>{0, 10})) << "no element of the old five stays";
    ASSERT_TRUE(fill(-3)) << "a negative size is an empty builder";
    EXPECT_EQ(h.elementCount(), 0u);
    // A builder belongs to the attribute it was made for. Both attributes here are arrays of
    // doubles, so a matching element type is not enough.
    ZArrayDataBuilder wrong(other, 1);
    EXPECT_EQ(h.set(wrong).errorString().str(), "the builder is for 'other', not 'arr'");
    ZStatus s;
    const ZArrayDataBuilder notArray(
        ZFnNumericAttribute().create("single", "s", ZFnNumericData::kFloat), 1, &s);
    EXPECT_EQ(s.errorString().str(), "not an array attribute");
}

namespace {
/// A plug-in data value that holds one number.
class Tally : public ZPxData {
  public:
    static void* make() { return new Tally; }
    // The cast is unchecked, so the source must be a Tally too. That holds here because every
    // registration in this test uses the same creator.
    void copyFrom(const ZPxData& source) override {
        count = static_cast<const Tally&>(source).count;
    }
    ZTypeId dataTypeId() const override { return ZTypeId(0x7E480); }
    ZString dataTypeName() const override { return "tally"; }
    int count = 0;
};
}  // namespace

TEST_F(ValueTest, ATypedAttributeOfAPlugInDataTypeTakesOnlyThatType) {
    zinnor::Owner owner{plugin.record(), "Test Vendor", "2.5", "Any"};
    ASSERT_TRUE(host().registry.registerData(owner, "tally", 0x7E480, Tally::make));
    // The same class is registered under a second id. The two kinds differ in nothing but the id
    // they are registered and wrapped with, so the refusal below shows that the check goes by id
    // and not by the C++ class.
    ASSERT_TRUE(host().registry.registerData(owner, "other", 0x7E481, Tally::make));
    ZObject value;
    ZStatus made;
    // Both data types must be registered before this point, since creating a typed attribute looks
    // up its id. The second create uses an id that nobody registered and overwrites the status of
    // the first, so the message checked below is about the missing type.
    ASSERT_TRUE(plugin.addNodeType("counter", 0x7E405, [&]() {
        ZFnTypedAttribute t;
        value = t.create("value", "v", ZTypeId(0x7E480), &made);
        ZFnTypedAttribute().create("missing", "ms", ZTypeId(0x7E4FF), &made);
        return ZPxNode::addAttribute(value);
    }));
    EXPECT_EQ(made.errorString().str(), "no data type with id 0x7E4FF");
    EXPECT_EQ(ZFnTypedAttribute(value).attrType(), ZFnData::kPlugin);
    EXPECT_EQ(ZFnTypedAttribute(value).dataTypeId().id(), 0x7E480u);
    eval("createNode counter -n n;");
    ZPlug p(handleOf(node("n")), value);
    // The id is given to the wrapper separately from the value. A Tally wrapped with 0x7E481 is
    // therefore refused although its own dataTypeId answers 0x7E480.
    auto dataOf = [&](unsigned id) {
        return handleOf(new zinnor::PluginData(new Tally, id, plugin.record(), Tally::make));
    };
    EXPECT_TRUE(p.setValue(dataOf(0x7E480)));
    EXPECT_EQ(p.setValue(dataOf(0x7E481)).errorString().str(),
              "'value' holds plug-in type 0x7E480 data, not data of plug-in type 0x7E481");
    EXPECT_EQ(p.setValue(squareMesh()).errorString().str(),
              "'value' holds plug-in type 0x7E480 data, not mesh data");
    // The node goes before the data types, so no counter node is left in the scene when its type
    // is deregistered.
    eval("delete n;");
    host().registry.deregisterData(owner, 0x7E480);
    host().registry.deregisterData(owner, 0x7E481);
}

// --- units and enums ----------------------------------------------------------------------

TEST_F(ValueTest, UnitAttributesStoreRadiansAndFrames) {
    ZObject angle, time, order;
    ASSERT_TRUE(plugin.addNodeType("units", 0x7E404, [&]() {
        ZFnUnitAttribute u;
        // The defaults are given in degrees and seconds but kept in the stored units: 90 degrees
        // becomes π / 2, and 2 seconds at 24 film frames per second become 48 frames. The enum's
        // default of 1 is set before any field exists and matches yzx once the fields are added.
        angle = u.create("angle", "an", ZAngle(90.0, ZAngle::kDegrees));
        time = u.create("time", "tm", ZTime(2.0, ZTime::kSeconds));
        ZFnEnumAttribute e;
        order = e.create("order", "or", 1);
        e.addField("xyz", 0);
        e.addField("yzx", 1);
        for (const ZObject& a : {angle, time, order}) ZPxNode::addAttribute(a);
        return ZStatus(ZS::kSuccess);
    }));
    eval("createNode units -n u;");
    ZDataBlock block = ztest::dataBlockOf(node("u"));
    EXPECT_DOUBLE_EQ(block.inputValue(angle).asDouble(), kPi / 2);
    EXPECT_DOUBLE_EQ(block.inputValue(time).asTime().as(ZTime::kFilm), 48.0);
    EXPECT_DOUBLE_EQ(block.inputValue(time).asTime().as(ZTime::kSeconds), 2.0);
    EXPECT_EQ(block.inputValue(order).asShort(), 1);
    // The language shows degrees and frames.
    EXPECT_DOUBLE_EQ(eval("getAttr u.angle;").asFloat(), 90.0);
    EXPECT_DOUBLE_EQ(eval("getAttr u.time;").asFloat(), 48.0);
    eval("setAttr u.order xyz;");
    EXPECT_EQ(block.inputValue(order).asShort(), 0);

    ZPlug p(handleOf(node("u")), angle);
    ZAngle a;
    // The plug converts in the same way as the default did: 180 degrees go in and π radians come
    // out. Reading the angle as a time is refused and not reinterpreted as a number.
    ASSERT_TRUE(p.setValue(ZAngle(180.0, ZAngle::kDegrees)));
    ASSERT_TRUE(p.getValue(a));
    EXPECT_DOUBLE_EQ(a.asRadians(), kPi);
    ZTime t;
    EXPECT_EQ(p.getValue(t).errorString().str(), "'angle' is not a time");

    ZFnEnumAttribute e(order);
    EXPECT_EQ(e.fieldName(1).str(), "yzx");
    // Each attempt breaks one rule only. The first reuses a name with the free value 5, and the
    // second reuses the value 0 under a free name, so names and values must both be unique.
    EXPECT_EQ(e.addField("xyz", 5).errorString().str(),
              "enum 'order' already has a field named 'xyz'");
    EXPECT_EQ(e.addField("zxy", 0).errorString().str(),
              "enum 'order' already has a field with value 0");
}

}  // namespace
