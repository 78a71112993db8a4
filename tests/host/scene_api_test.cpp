// The SDK's view of the scene hierarchy: paths, the DAG iterator, the DAG,
// transform, camera, light and surface function sets, transformation matrices,
// the type table, and the plugs of a node's connections.
#include "support/HostFixture.h"

#include "dg/Data.h"

#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZDagPathArray.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnCamera.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZFnEnumAttribute.h>
#include <OpenZinnor/ZFnLight.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnMatrixData.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnMeshData.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsCurveData.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <OpenZinnor/ZFnNurbsSurfaceData.h>
#include <OpenZinnor/ZFnPluginData.h>
#include <OpenZinnor/ZFnPointArrayData.h>
#include <OpenZinnor/ZFnTransform.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItDag.h>
#include <OpenZinnor/ZPlugArray.h>
#include <OpenZinnor/ZTransformationMatrix.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Angles handed to the SDK in this code are radians, while the scripts set rotations in degrees.
// Standard C++ does not promise a pi macro, so the value is spelled out.
constexpr double kPi = 3.14159265358979323846;

// Joins the two sides that each test compares: scripts run through eval build the scene by node
// name, and the helpers turn those names into the handles and paths that the SDK classes take.
class SceneApi : public ztest::HostTest {
  protected:
    // Goes through the host's own node lookup and not through an SDK search, so a fault in the
    // SDK's path code cannot hide itself here.
    ZObject handle(const std::string& name) { return zinnor::handleOf(node(name)); }
    // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value. After a failure the path is returned as it stands, and the calling test carries on
    // with it. For an instanced node this is one route out of several; the tests expect the first.
    ZDagPath pathTo(const std::string& name) {
        ZDagPath p;
        EXPECT_TRUE(ZDagPath::getAPathTo(handle(name), p)) << name;
        return p;
    }
    /// The full path names an iterator visits.
    static std::vector<std::string> walk(ZItDag::TraversalType order, ZFn::Type filter) {
        std::vector<std::string> out;
        ZStatus status;
        // A refused traversal or filter leaves the iterator done from the start, so the body is
        // skipped and the check of the status after the loop reports the reason.
        for (ZItDag it(order, filter, &status); !it.isDone(); it.next()) {
            ZDagPath p;
            EXPECT_TRUE(it.getPath(p));
            // The world's full path name is the empty string, so a readable word takes its place
            // in the lists that the tests compare.
            out.push_back(p.length() == 0 ? "world" : p.fullPathName().str());
        }
        EXPECT_TRUE(status);
        return out;
    }
};

// The tolerance is absolute and applies to the length of the difference, so it suits the small
// coordinates used here. A NaN in either vector fails too, because the comparison is then false.
void expectNear(const ZVector& a, const ZVector& b, const char* what) {
    EXPECT_LT((a - b).length(), 1e-9) << what << ": " << a.x << " " << a.y << " " << a.z;
}

// Compares x, y and z without dividing by w, and w exactly. A matrix that wrongly changed w would
// therefore fail here, even if the point it stands for came out right.
void expectNear(const ZPoint& a, const ZPoint& b, const char* what) {
    expectNear(ZVector(a.x, a.y, a.z), ZVector(b.x, b.y, b.z), what);
    EXPECT_EQ(a.w, b.w) << what;
}

// --- paths ----------------------------------------------------------------------

TEST_F(SceneApi, PathsNameTheirRouteAndAnswerForTheTransformAbove) {
    // Instancing box makes box1 beside it under g, and both transforms share the one boxShape.
    // That gives the shape two routes, which the partial names and the list of all paths below
    // depend on.
    eval(
        "createNode transform -n g; polyCube -n box; parent box g; instance box;"
        "createNode locator -n loose; createNode lightList -n list;");
    ZStatus status;
    // The world: valid, length 0, no transform (status code 3).
    ZItDag it;
    // A default iterator starts at the world, which is how the tests get a path to it without
    // knowing a name for it.
    ZDagPath world;
    ASSERT_TRUE(it.getPath(world));
    EXPECT_TRUE(world.isValid());
    EXPECT_EQ(world.length(), 0u);
    EXPECT_EQ(world.fullPathName(), "");
    EXPECT_EQ(world.partialPathName(), "world");
    EXPECT_EQ(world.apiType(), ZFn::kWorld);
    EXPECT_TRUE(world.transform(&status).isNull());
    EXPECT_EQ(status.statusCode(), 3);

    // A partial name is shortened only while it still picks out one route. box is reached one way,
    // so its name is enough; boxShape is reached through box and box1, so it keeps its full path.
    // The transform column holds the nearest transform at or above the path's end: g answers with
    // itself, boxShape with box, and the locator directly under the world with none.
    const struct {
        const char* node;
        const char* full;
        const char* partial;
        const char* transform;  ///< null: none (status code 3)
        unsigned length;
    } rows[] = {
        {"g", "|g", "g", "g", 1},
        {"box", "|g|box", "box", "box", 2},
        {"boxShape", "|g|box|boxShape", "|g|box|boxShape", "box", 3},
        {"loose", "|loose", "loose", nullptr, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.node);
        const ZDagPath p = pathTo(r.node);
        EXPECT_EQ(p.fullPathName(), r.full);
        EXPECT_EQ(p.partialPathName(), r.partial);
        EXPECT_EQ(p.length(), r.length);
        const ZObject t = p.transform(&status);
        if (r.transform) {
            EXPECT_TRUE(status);
            EXPECT_EQ(t, handle(r.transform));
        } else {
            EXPECT_EQ(status.statusCode(), 3);
        }
    }
    // The shared shape has a path per parent, in instance order.
    ZDagPathArray all;
    // Index 0 would be the route through box and index 1 the one through box1; the instance number
    // of a path matches its place in this array.
    ASSERT_TRUE(ZDagPath::getAllPathsTo(handle("boxShape"), all));
    ASSERT_EQ(all.length(), 2u);
    EXPECT_EQ(all[1].fullPathName(), "|g|box1|boxShape");
    EXPECT_EQ(all[1].instanceNumber(), 1u);
    EXPECT_TRUE(all[1].isInstanced());
    EXPECT_FALSE(pathTo("g").isInstanced());
    EXPECT_EQ(ZDagPath::getAPathTo(handle("list"), world), ZS::kInvalidParameter)
        << "not a DAG node";
    // An empty path is not the same as the world's path: the world is valid with length 0, while
    // this one is invalid and its queries report an error.
    ZDagPath empty;
    EXPECT_FALSE(empty.isValid());
    empty.node(&status);
    EXPECT_EQ(status, ZS::kInvalidParameter);
}

TEST_F(SceneApi, PathsWalkDownAndUp) {
    // Two scenes in one: box has a single shape below it, so the step down is clear, while two has
    // a pair of shapes and no obvious choice.
    eval(
        "polyCube -n box; createNode transform -n two; createNode mesh -n s1 -p two;"
        "createNode mesh -n s2 -p two;");
    ZDagPath p = pathTo("box");
    EXPECT_EQ(p.childCount(), 1u);
    EXPECT_EQ(p.numberOfShapesDirectlyBelow(), 1u);
    // Extends the path in place. The second call further down succeeds without changing anything,
    // so callers need not test first whether they already hold a shape.
    ASSERT_TRUE(p.extendToShape());
    EXPECT_EQ(p.fullPathName(), "|box|boxShape");
    EXPECT_TRUE(p.extendToShape()) << "a shape stays as it is";
    // Leaves |box, of length 1. Popping two more levels would go past the world, so that call is
    // refused whole and does not pop the one level it could.
    ASSERT_TRUE(p.pop());
    EXPECT_EQ(p.pop(2), ZS::kInvalidParameter) << "the world stays";
    EXPECT_EQ(p.fullPathName(), "|box");
    // A push must follow a real parent-child link, so that a path can never name a route the scene
    // does not have.
    EXPECT_EQ(p.push(handle("s1")), ZS::kInvalidParameter) << "not a child of box";
    ZDagPath t = pathTo("two");
    // The refusal leaves the path at |two, which the push of s2 on the next line starts from.
    EXPECT_EQ(t.extendToShape(), ZS::kInvalidParameter) << "two shapes: which one?";
    ASSERT_TRUE(t.push(handle("s2")));
    EXPECT_EQ(t.fullPathName(), "|two|s2");
    EXPECT_TRUE(t == pathTo("s2"));
    // A transform path answers for the shape under it.
    EXPECT_TRUE(pathTo("box").hasFn(ZFn::kMesh));
    EXPECT_FALSE(pathTo("box").hasFn(ZFn::kCamera));
}

// Row vectors: the leaf's matrix first, then each parent's.
TEST_F(SceneApi, InclusiveAndExclusiveMatricesComposeTheRoute) {
    // A row vector meets inner's matrix first, then outer's: scale by 2, move by 1 in x, turn 90
    // degrees about z, move by 10 in x. Multiplying in the other order would give different
    // results for each of the points checked below.
    eval(
        "createNode transform -n outer; setAttr outer.translate 10 0 0; setAttr outer.rotate 0 0 "
        "90;"
        "createNode transform -n inner -p outer; setAttr inner.translate 1 0 0;"
        "setAttr inner.scale 2 2 2;");
    const ZDagPath p = pathTo("inner");
    // The origin moves to (1, 0, 0) by inner's translation, turns to (0, 1, 0) and is then carried
    // to (10, 1, 0) by outer.
    expectNear(ZPoint(0, 0, 0) * p.inclusiveMatrix(), ZPoint(10, 1, 0), "inner's origin");
    // The exclusive matrix leaves out the leaf's own matrix, so inner's translation has to be
    // supplied as the point (1, 0, 0) to land at the same place.
    expectNear(ZPoint(1, 0, 0) * p.exclusiveMatrix(), ZPoint(10, 1, 0), "inner's translation");
    // A vector takes no part in translation: (1, 0, 0) is doubled to (2, 0, 0) and turned to (0,
    // 2, 0), with no 10 added.
    expectNear(ZVector(1, 0, 0) * p.inclusiveMatrix(), ZVector(0, 2, 0), "x scaled and turned");
    expectNear(ZPoint(10, 1, 0) * p.inclusiveMatrixInverse(), ZPoint(0, 0, 0), "back");
}

// --- the DAG iterator ----------------------------------------------------------------

TEST_F(SceneApi, TheIteratorVisitsEveryRouteInItsOrder) {
    // The instance box1 is moved under C while box stays under B, so the shared boxShape can be
    // reached by two routes in separate branches.
    eval(
        "createNode transform -n A; createNode transform -n B -p A; polyCube -n box;"
        "parent box B; createNode transform -n C -p A; instance box; parent box1 C;"
        "camera -n cam; parent cam C;");
    // Parents come before their children and each branch is finished before the next. boxShape is
    // listed twice, since the iterator counts routes and not nodes.
    EXPECT_EQ(walk(ZItDag::kDepthFirst, ZFn::kInvalid),
              (std::vector<std::string>{"world", "|A", "|A|B", "|A|B|box", "|A|B|box|boxShape",
                                        "|A|C", "|A|C|box1", "|A|C|box1|boxShape", "|A|C|cam",
                                        "|A|C|cam|camShape"}));
    // Goes level by level: the three transforms at depth 3 come before the three shapes at depth
    // 4, and within a level the order follows that of the parents.
    EXPECT_EQ(walk(ZItDag::kBreadthFirst, ZFn::kInvalid),
              (std::vector<std::string>{"world", "|A", "|A|B", "|A|C", "|A|B|box", "|A|C|box1",
                                        "|A|C|cam", "|A|B|box|boxShape", "|A|C|box1|boxShape",
                                        "|A|C|cam|camShape"}));
    // A filter visits the node's own kind only; the transforms are walked through.
    EXPECT_EQ(walk(ZItDag::kDepthFirst, ZFn::kMesh),
              (std::vector<std::string>{"|A|B|box|boxShape", "|A|C|box1|boxShape"}));
    EXPECT_EQ(
        walk(ZItDag::kDepthFirst, ZFn::kTransform),
        (std::vector<std::string>{"|A", "|A|B", "|A|B|box", "|A|C", "|A|C|box1", "|A|C|cam"}));
    EXPECT_EQ(walk(ZItDag::kBreadthFirst, ZFn::kCamera),
              (std::vector<std::string>{"|A|C|cam|camShape"}));
}

TEST_F(SceneApi, AnIteratorWithABadCodeIsDoneAndSaysWhy) {
    // In the first row the traversal is bad and the message speaks of it, not of the filter. The
    // last row pairs an accepted traversal with a bad filter, so that the filter's own message is
    // seen.
    const struct {
        int traversal, filter;
        const char* message;
    } cases[] = {{0, 0, "unknown traversal 0"},
                 {3, 0, "unknown traversal 3"},
                 {1, 12345, "unknown type filter 12345"}};
    for (const auto& c : cases) {
        ZStatus status;
        // The casts carry numbers outside the enums into the constructor, which therefore has to
        // check them at run time and cannot rely on the types.
        ZItDag it(static_cast<ZItDag::TraversalType>(c.traversal), static_cast<ZFn::Type>(c.filter),
                  &status);
        EXPECT_EQ(status, ZS::kInvalidParameter);
        EXPECT_EQ(status.errorString(), c.message);
        EXPECT_TRUE(it.isDone());
        ZDagPath p;
        // An iterator that is done has no current item, so asking for its path or moving on fails
        // with kFailure, a different code from the constructor's kInvalidParameter.
        EXPECT_EQ(it.getPath(p), ZS::kFailure);
        EXPECT_EQ(it.next(), ZS::kFailure);
    }
}

// The iterator's snapshot keeps what it will visit alive.
TEST_F(SceneApi, TheIteratorWalksWhatWasThereWhenItWasMade) {
    eval("createNode transform -n a; createNode transform -n b;");
    // Has to be made before the scene is changed below, since the list of what to visit is taken
    // at construction.
    ZItDag it(ZItDag::kDepthFirst, ZFn::kTransform);
    // With undo suspended the deletion is not recorded, so the undo history cannot be what keeps b
    // alive; the iterator has to do it.
    host().undo.suspend();
    eval("delete b; createNode transform -n c;");
    host().undo.resume();
    std::vector<std::string> names;
    for (; !it.isDone(); it.next()) names.push_back(it.fullPathName().str());
    // b is still visited under its old path though it has been deleted, and c is missing because
    // it came after the snapshot.
    EXPECT_EQ(names, (std::vector<std::string>{"|a", "|b"}));
    // Resetting takes a new snapshot of the scene as it is now, so b drops out and c comes in.
    ASSERT_TRUE(it.reset());
    names.clear();
    for (; !it.isDone(); it.next()) names.push_back(it.fullPathName().str());
    EXPECT_EQ(names, (std::vector<std::string>{"|a", "|c"}));
}

// --- DAG node function sets ---------------------------------------------------------

TEST_F(SceneApi, DagNodesAreMadeWithTheirTransformAndParentedThroughTheFunctionSet) {
    ZFnDagNode fn;
    ZStatus status;
    // Creating a shape type with a null parent makes two nodes, a transform and the shape below
    // it. The transform is returned, while the function set attaches itself to the shape, so the
    // two must not be taken for the same object.
    const ZObject top = fn.create("nurbsSurface", "", ZObject::kNullObj, &status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_EQ(ZFnDependencyNode(top).name(), "nurbsSurface1");
    EXPECT_EQ(fn.name(), "nurbsSurfaceShape1") << "the function set is on the shape";
    EXPECT_EQ(fn.fullPathName(), "|nurbsSurface1|nurbsSurfaceShape1");
    const ZObject group = ZFnDagNode().create("transform", "g");
    ZFnDagNode g(group);
    // Without the second argument the child is moved: the group becomes its parent in place of the
    // world, as the new full path shows.
    ASSERT_TRUE(g.addChild(top));
    EXPECT_EQ(ZFnDagNode(top).fullPathName(), "|g|nurbsSurface1");
    // Keeping the existing parents makes an instance.
    const ZObject other = ZFnDagNode().create("transform", "other");
    // The shape now hangs under both nurbsSurface1 and other, in that order, which is why parent 1
    // is other in the checks below.
    ASSERT_TRUE(ZFnDagNode(other).addChild(fn.object(), true));
    ZFnDagNode shape(fn.object());
    EXPECT_EQ(shape.parentCount(), 2u);
    EXPECT_EQ(shape.instanceCount(), 2u);
    EXPECT_EQ(shape.parent(1), other);
    EXPECT_TRUE(shape.isChildOf(other));
    EXPECT_TRUE(ZFnDagNode(other).isParentOf(fn.object()));
    // Takes away one of the two routes and leaves the shape under its first parent. Doing it again
    // is an error, because the shape is no longer a child of other.
    ASSERT_TRUE(ZFnDagNode(other).removeChild(fn.object()));
    EXPECT_EQ(shape.parentCount(), 1u);
    EXPECT_EQ(ZFnDagNode(other).removeChild(fn.object()), ZS::kInvalidParameter);
    // Refusals make nothing.
    const size_t count = host().graph.nodes().size();
    const struct {
        const char* type;
        ZObject parent;
        const char* message;
    } bad[] = {{"lightList", ZObject(), "'lightList' is not a DAG node type"},
               {"mesh", fn.object(), "is a shape; only transforms have children"},
               {"nothing", ZObject(), "unknown node type 'nothing'"},
               {"world", ZObject(), "the world is made by the host, not created"}};
    for (const auto& b : bad) {
        ZFnDagNode().create(b.type, "", b.parent, &status);
        EXPECT_EQ(status, ZS::kInvalidParameter) << b.type;
        // Looks for a fragment, since the message may hold more: the row about a shape as parent
        // starts in the middle of a sentence.
        EXPECT_NE(status.errorString().str().find(b.message), std::string::npos)
            << status.errorString();
    }
    EXPECT_EQ(host().graph.nodes().size(), count);
    // The function set g is attached to this same group, so the call asks the node to become its
    // own child.
    EXPECT_EQ(g.addChild(group), ZS::kInvalidParameter) << "a cycle";
    eval("createNode lightList -n list;");
    ZFnDagNode none(handle("list"), &status);
    EXPECT_EQ(status, ZS::kInvalidParameter);
}

// --- transformation matrices ---------------------------------------------------------

TEST_F(SceneApi, TransformationMatricesTakeMatricesApartAndPutThemBackTogether) {
    // Each row gives a translation, XYZ angles in radians and a scale.
    const struct {
        const char* why;
        double t[3], r[3], s[3];
    } cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"every part", {1, -2, 3}, {0.3, -0.4, 1.1}, {2, 0.5, 3}},
        {"a quarter turn about x", {0, 0, 0}, {kPi / 2, 0, 0}, {1, 1, 1}},
        {"gimbal lock: y at 90 degrees", {0, 0, 0}, {0.2, kPi / 2, 0.5}, {1, 1, 1}},
        {"a mirror", {0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},
    };
    // Builds a transformation from parts, then makes a second one from the matrix alone, so the
    // second has to find the parts again. Angles are not compared, because different angles can
    // give one matrix: with y at 90 degrees, only a combination of x and z is fixed. The matrix,
    // translation and scale have to agree. For the mirror, the negative sign must come back on x,
    // although a flip on another axis with a turn would give the same matrix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ZTransformationMatrix built;
        built.setTranslation(ZVector(c.t), ZSpace::kTransform);
        built.setRotation(c.r, ZEulerRotation::kXYZ);
        built.setScale(c.s, ZSpace::kTransform);
        const ZTransformationMatrix apart(built.asMatrix());
        EXPECT_TRUE(apart.asMatrix().isEquivalent(built.asMatrix(), 1e-12));
        expectNear(apart.translation(ZSpace::kWorld), ZVector(c.t), "translation");
        double s[3];
        apart.getScale(s, ZSpace::kWorld);
        expectNear(ZVector(s), ZVector(c.s), "scale");
    }
    // A zero rotation comes back as +0.
    double r[3];
    ZEulerRotation::RotationOrder order;
    ZTransformationMatrix(ZMatrix()).getRotation(r, order);
    // A plain comparison would miss a negative zero, since -0.0 equals 0.0; only the sign bit
    // tells them apart.
    for (double a : r) EXPECT_FALSE(std::signbit(a));
    EXPECT_EQ(order, ZEulerRotation::kXYZ);
    EXPECT_EQ(ZTransformationMatrix().setRotation(r, ZEulerRotation::kInvalid),
              ZS::kInvalidParameter);
    // The status pointer may be null, in which case the zero vector is the only sign of the
    // unknown space.
    EXPECT_EQ(ZTransformationMatrix().translation(ZSpace::kInvalid, nullptr), ZVector());
}

TEST_F(SceneApi, RotationsAboutAnAxisAndReorderingKeepTheirMeaning) {
    // The axis need not have unit length: (0, 0, 5) turns like (0, 0, 1). A third of a turn about
    // (1, 1, 1) cycles the axes, so x goes to y. A zero axis is accepted with a zero angle, since
    // no direction is needed to turn by nothing.
    const struct {
        ZVector axis;
        double angle;
        ZVector from, to;
    } cases[] = {
        {ZVector(0, 0, 1), kPi / 2, ZVector(1, 0, 0), ZVector(0, 1, 0)},
        {ZVector(0, 0, 5), kPi / 2, ZVector(1, 0, 0), ZVector(0, 1, 0)},  // not of unit length
        {ZVector(1, 0, 0), kPi / 2, ZVector(0, 1, 0), ZVector(0, 0, 1)},
        {ZVector(1, 1, 1), 2 * kPi / 3, ZVector(1, 0, 0), ZVector(0, 1, 0)},
        {ZVector(0, 0, 0), 0, ZVector(1, 2, 3), ZVector(1, 2, 3)},
    };
    for (const auto& c : cases) {
        ZTransformationMatrix m;
        ASSERT_TRUE(m.setToRotationAxis(c.axis, c.angle));
        expectNear(c.from * m.asMatrix(), c.to, "turned");
        // Works on a copy for each order, so every reordering starts from the same rotation. The
        // angles may change, but the matrix has to stay the same.
        for (auto order : {ZEulerRotation::kYZX, ZEulerRotation::kZYX, ZEulerRotation::kXZY}) {
            ZTransformationMatrix re = m;
            ASSERT_TRUE(re.reorderRotation(order));
            EXPECT_EQ(re.rotationOrder(), order);
            EXPECT_TRUE(re.asMatrix().isEquivalent(m.asMatrix(), 1e-12));
        }
    }
    ZTransformationMatrix m;
    // A zero axis with a real angle has no meaning, so the call is refused and the matrix is left
    // as the identity.
    EXPECT_EQ(m.setToRotationAxis(ZVector(), 1.0), ZS::kInvalidParameter);
    EXPECT_TRUE(m.asMatrix().isIdentity());
}

// --- transform function sets ------------------------------------------------------------

TEST_F(SceneApi, TransformValuesInTheirOwnAndInWorldSpace) {
    // The parent stands at (10, 0, 0), turned 90 degrees about z, so its +x axis points along
    // world +y. The world space checks below rest on that.
    eval(
        "createNode transform -n parent; setAttr parent.translate 10 0 0;"
        "setAttr parent.rotate 0 0 90; createNode transform -n t -p parent;");
    ZStatus status;
    ZFnTransform fn(pathTo("t"), &status);
    ASSERT_TRUE(status);
    ASSERT_TRUE(fn.setTranslation(ZVector(1, 0, 0), ZSpace::kTransform));
    // (1, 0, 0) in the parent's space turns to (0, 1, 0) and moves to (10, 1, 0).
    expectNear(fn.translation(ZSpace::kWorld), ZVector(10, 1, 0), "through the parent");
    // The offset is given in world space and has to be turned back into the parent's axes before
    // it is added: world (0, 1, 0) becomes (1, 0, 0), so the local translation goes from 1 to 2 in
    // x.
    ASSERT_TRUE(fn.translateBy(ZVector(0, 1, 0), ZSpace::kWorld));
    expectNear(fn.translation(ZSpace::kTransform), ZVector(2, 0, 0), "world up is parent +x");
    ASSERT_TRUE(fn.setTranslation(ZVector(10, 0, 0), ZSpace::kWorld));
    expectNear(fn.translation(ZSpace::kTransform), ZVector(0, 0, 0), "back at the parent");
    // Depends on the translation having just gone back to zero. The pivot (0, 3, 0) turns to (-3,
    // 0, 0) under the parent and lands at (7, 0, 0).
    ASSERT_TRUE(fn.setRotatePivot(ZPoint(0, 3, 0), ZSpace::kTransform));
    expectNear(fn.rotatePivot(ZSpace::kWorld), ZPoint(7, 0, 0), "the pivot in world space");
    // The inverse of the step above: taking off the parent's position leaves (0, 1, 0), which
    // turns back to (1, 0, 0).
    ASSERT_TRUE(fn.setRotatePivot(ZPoint(10, 1, 0), ZSpace::kWorld));
    expectNear(fn.rotatePivot(ZSpace::kTransform), ZPoint(1, 0, 0), "and back");
    ASSERT_TRUE(fn.setScalePivot(ZPoint(9, 1, 0), ZSpace::kWorld));
    expectNear(fn.scalePivot(ZSpace::kWorld), ZPoint(9, 1, 0), "scale pivot round trip");

    // Rotations: the order changes the angles only when asked to keep the orientation.
    const double angles[3] = {0.3, 0.2, 0.1};
    ASSERT_TRUE(fn.setRotation(angles, ZEulerRotation::kXYZ));
    const ZMatrix before = fn.transformationMatrix();
    // With true, new angles are worked out for the new order so that the matrix stays as it was.
    ASSERT_TRUE(fn.setRotationOrder(ZEulerRotation::kZXY, true));
    EXPECT_EQ(fn.rotationOrder(), ZEulerRotation::kZXY);
    EXPECT_TRUE(fn.transformationMatrix().isEquivalent(before, 1e-12));
    // With false, only the order attribute changes and the stored angles are read in the new
    // order, so the orientation may change.
    ASSERT_TRUE(fn.setRotationOrder(ZEulerRotation::kXYZ, false));
    EXPECT_EQ(eval("getAttr t.rotateOrder;").asInt(), 0);
    EXPECT_EQ(fn.setRotation(angles, static_cast<ZEulerRotation::RotationOrder>(7)),
              ZS::kInvalidParameter);
    // The transformation matrix is exactly the node's local matrix, pivots included.
    EXPECT_EQ(fn.transformation().asMatrix(), fn.transformationMatrix());
    EXPECT_EQ(fn.transformationMatrix(), zinnor::dag::localMatrix(node("t")));
    double s[3] = {1, 2, 3};
    ASSERT_TRUE(fn.setScale(s));
    // By now this holds a rotation, an uneven scale and moved pivots. Copying it to another node
    // shows that none of these is lost on the way, since the two local matrices have to be equal.
    ZTransformationMatrix all = fn.transformation();
    ASSERT_TRUE(ZFnTransform(handle("parent")).set(all));
    EXPECT_EQ(ZFnTransform(handle("parent")).transformationMatrix(), fn.transformationMatrix());
    EXPECT_EQ(fn.translation(ZSpace::kInvalid, &status), ZVector());
    EXPECT_EQ(status, ZS::kInvalidParameter);
}

// A transform function set attaches to transforms only: a shape's path (a
// component selection's) is refused, so that moving "the object" never moves
// the transform of a shape by mistake.
TEST_F(SceneApi, TransformFunctionSetsRefuseShapes) {
    eval("polyCube -n box;");
    ZStatus status;
    const ZFnTransform onShapePath(pathTo("boxShape"), &status);
    EXPECT_EQ(status, ZS::kInvalidParameter);
    EXPECT_EQ(status.errorString(), "not a transform");
    const ZFnTransform onShape(handle("boxShape"), &status);
    EXPECT_EQ(status, ZS::kInvalidParameter);
    // The same box is accepted when the path ends at the transform, so it is the end of the path
    // that decides and not what lies near it.
    ZFnTransform fn(pathTo("box"), &status);
    EXPECT_TRUE(status);
}

// --- camera, light and surface function sets -------------------------------------------

TEST_F(SceneApi, CamerasAnswerForTheirPathAndAttachThroughTheirTransform) {
    // cam and cam1 share one camShape but stand in different places, so a world space answer
    // depends on which path the function set was given.
    eval(
        "camera -n cam; setAttr cam.translate 0 0 5; setAttr cam.rotate 0 90 0; instance cam;"
        "setAttr cam1.translate 1 2 3; setAttr cam1.rotate 0 0 0;");
    ZDagPathArray paths;
    ZDagPath::getAllPathsTo(handle("camShape"), paths);
    ASSERT_EQ(paths.length(), 2u);
    ZStatus status;
    ZFnCamera first(paths[0], &status);
    ASSERT_TRUE(status);
    expectNear(first.eyePoint(ZSpace::kWorld), ZPoint(0, 0, 5), "eye");
    // A camera looks along its own -z. Turning 90 degrees about y carries +z to +x, so -z goes to
    // -x; by the same turn the right direction, +x, goes to -z.
    expectNear(first.viewDirection(ZSpace::kWorld), ZVector(-1, 0, 0), "-z turned about y");
    expectNear(first.upDirection(ZSpace::kWorld), ZVector(0, 1, 0), "up");
    expectNear(first.rightDirection(ZSpace::kWorld), ZVector(0, 0, -1), "right");
    // In object space the transforms above play no part, so the answer is plain -z whichever path
    // is used.
    expectNear(first.viewDirection(ZSpace::kObject), ZVector(0, 0, -1), "its own space");
    ZFnCamera second(paths[1]);
    expectNear(second.eyePoint(ZSpace::kWorld), ZPoint(1, 2, 3), "the second instance");
    expectNear(second.viewDirection(ZSpace::kWorld), ZVector(0, 0, -1), "unturned");
    // Through the transform: the function set's path ends at the shape.
    ZFnCamera viaTransform(pathTo("cam"), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(viaTransform.fullPathName(), "|cam|camShape");
    // The ratio is horizontal over vertical film aperture, here of the values a new camera starts
    // with.
    EXPECT_DOUBLE_EQ(viaTransform.aspectRatio(), 1.41732 / 0.94488);
    ASSERT_TRUE(viaTransform.setHorizontalFilmAperture(2));
    ASSERT_TRUE(viaTransform.setVerticalFilmAperture(1));
    EXPECT_EQ(viaTransform.aspectRatio(), 2.0);
    // Reads the attribute back by script, to show that the setter wrote to the node itself and not
    // to something held in the function set.
    EXPECT_EQ(eval("getAttr camShape.horizontalFilmAperture;").asFloat(), 2.0);
    eval("pointLight -n lamp;");
    // The search for a shape below the transform does find one, but it is a light, so the
    // attachment is refused.
    ZFnCamera notCamera(pathTo("lamp"), &status);
    EXPECT_EQ(status, ZS::kInvalidParameter);
    EXPECT_EQ(status.errorString(), "not a camera");
}

TEST_F(SceneApi, LightsAndSurfacesGiveTheirValues) {
    // The light shines along its own -z, and a turn of -90 degrees about x carries that to -y,
    // straight down. The colour parts 0.5, 0.25 and 1 are exact in binary, so they can be compared
    // exactly after passing through the script.
    eval("directionalLight -n sun -rgb 0.5 0.25 1 -i 3; setAttr sun.rotate -90 0 0;");
    ZStatus status;
    ZFnLight light(pathTo("sun"), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(light.color(), ZColor(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(light.shadowColor(), ZColor(0, 0, 0));
    EXPECT_EQ(light.intensity(), 3.0f);
    expectNear(light.lightDirection(ZSpace::kWorld), ZVector(0, -1, 0), "shining down");
    ASSERT_TRUE(light.setShadowColor(ZColor(0.1f, 0.2f, 0.3f)));
    EXPECT_EQ(eval("getAttr sunShape.shadowColor;").toText(), "0.1 0.2 0.3");
    const ZFnLight viaTransform(pathTo("sun"), &status);  // a transform above a light
    EXPECT_TRUE(status);

    eval(
        "nurbsPlane -n sheet -d 2 -u 3 -v 4; createNode transform -n t;"
        "createNode nurbsSurface -n emptyShape -p t;");
    ZFnNurbsSurface surface(pathTo("sheet"), &status);
    ASSERT_TRUE(status);
    // Control points are spans plus degree: 3 + 2 = 5 in u and 4 + 2 = 6 in v. Knots are control
    // points plus degree less one, 5 + 2 - 1 = 6 and 6 + 2 - 1 = 7, with no extra knot at either
    // end.
    EXPECT_EQ(surface.numCVsInU(), 5);
    EXPECT_EQ(surface.numCVsInV(), 6);
    EXPECT_EQ(surface.numKnotsInU(), 6);
    EXPECT_EQ(surface.numKnotsInV(), 7);
    EXPECT_EQ(surface.numSpansInU(), 3);
    EXPECT_EQ(surface.numSpansInV(), 4);
    EXPECT_EQ(surface.degreeV(), 2);
    // A surface node without geometry can still be attached to. It is the queries that fail, with
    // a count of 0, so the status is needed to tell why.
    ZFnNurbsSurface empty(pathTo("emptyShape"), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(empty.numCVsInU(&status), 0);
    EXPECT_EQ(status, ZS::kFailure);
    EXPECT_EQ(status.errorString(), "'emptyShape' holds no surface");
    const ZFnNurbsSurface notSurface(pathTo("sun"), &status);
    EXPECT_EQ(status.errorString(), "not a NURBS surface");
}

// --- the type table -------------------------------------------------------------------------

/// Whether function set T's constructor accepts `o`.
template <class T>
bool accepts(const ZObject& o) {
    // The function set is built only for the status its constructor writes. Each instantiation has
    // the same signature, which lets the table of sets in the next test hold them as plain
    // function pointers.
    ZStatus s;
    T fn(o, &s);
    return static_cast<bool>(s);
}

// A function set is listed for an object exactly when its constructor accepts
// it: every set of the API, over nodes of every kind (shapes with and without
// their geometry, the transforms above them, the world), data objects empty and
// filled, and attributes of every kind.
TEST_F(SceneApi, TheFunctionSetsListedAreTheOnesThatAttach) {
    // The hollow nodes are shapes that hold no geometry. They are there because a function set
    // that needs geometry may treat them differently from filled ones, and the list has to agree
    // in both cases.
    eval(
        "file -new; polyCube -n box; nurbsPlane -n sheet; pointLight -n lamp;"
        "curve -d 1 -p 0 0 0 -p 1 0 0;"
        "createNode transform -n hollow; createNode mesh -n hollowMesh -p hollow;"
        "createNode nurbsCurve -n hollowCurve -p hollow; createNode nurbsSurface -n hollowSurface;"
        "createNode place2dTexture -n place;");
    // The order of the rows is part of the test: the expected list is gathered by going down this
    // table and is compared element by element. A new function set has to go in at the place where
    // the host lists it.
    const struct {
        const char* name;
        bool (*accepts)(const ZObject&);
    } sets[] = {
        // In the order of the list: a data object's own set before its geometry's.
        {"ZFnDependencyNode", accepts<ZFnDependencyNode>},
        {"ZFnDagNode", accepts<ZFnDagNode>},
        {"ZFnTransform", accepts<ZFnTransform>},
        {"ZFnCamera", accepts<ZFnCamera>},
        {"ZFnLight", accepts<ZFnLight>},
        {"ZFnMeshData", accepts<ZFnMeshData>},
        {"ZFnNurbsCurveData", accepts<ZFnNurbsCurveData>},
        {"ZFnNurbsSurfaceData", accepts<ZFnNurbsSurfaceData>},
        {"ZFnMatrixData", accepts<ZFnMatrixData>},
        {"ZFnPointArrayData", accepts<ZFnPointArrayData>},
        {"ZFnPluginData", accepts<ZFnPluginData>},
        {"ZFnMesh", accepts<ZFnMesh>},
        {"ZFnNurbsCurve", accepts<ZFnNurbsCurve>},
        {"ZFnNurbsSurface", accepts<ZFnNurbsSurface>},
        {"ZFnAttribute", accepts<ZFnAttribute>},
        {"ZFnNumericAttribute", accepts<ZFnNumericAttribute>},
        {"ZFnLightDataAttribute", accepts<ZFnLightDataAttribute>},
        {"ZFnMatrixAttribute", accepts<ZFnMatrixAttribute>},
        {"ZFnUnitAttribute", accepts<ZFnUnitAttribute>},
        {"ZFnTypedAttribute", accepts<ZFnTypedAttribute>},
        {"ZFnEnumAttribute", accepts<ZFnEnumAttribute>},
    };
    // The name beside each object is only for the trace, so that a failure tells which object it
    // was.
    std::vector<std::pair<std::string, ZObject>> objects;
    for (const auto& n : host().graph.nodes())
        objects.emplace_back(n->name, zinnor::handleOf(n.get()));
    objects.emplace_back("the world", ZItDag().currentItem());

    ZPointArray twoPoints;
    twoPoints.append(ZPoint(0, 0, 0));
    twoPoints.append(ZPoint(1, 0, 0));
    ZPointArray fourPoints = twoPoints;
    fourPoints.append(ZPoint(0, 1, 0));
    fourPoints.append(ZPoint(1, 1, 0));
    // At degree 1, two control points need 2 + 1 - 1 = 2 knots. The same array serves the curve
    // and both directions of the surface.
    ZDoubleArray knots;
    knots.append(0);
    knots.append(1);
    // These three are filled below. The empty ones added to the list are separate objects, so
    // filling these does not change them.
    const ZObject mesh = ZFnMeshData().create(), curve = ZFnNurbsCurveData().create(),
                  surface = ZFnNurbsSurfaceData().create();
    objects.emplace_back("empty mesh data", ZFnMeshData().create());
    objects.emplace_back("empty curve data", ZFnNurbsCurveData().create());
    objects.emplace_back("empty surface data", ZFnNurbsSurfaceData().create());
    ZIntArray counts, connects;
    counts.append(4);
    // The points are stored row by row, so the face visits 0, 1, 3, 2 to go round the square; 0,
    // 1, 2, 3 would cross over itself.
    for (int i : {0, 1, 3, 2}) connects.append(i);
    ZStatus made;
    // Passing a data object as the parent puts the geometry into that object, so no node is made
    // for it.
    ZFnMesh().create(4, 1, fourPoints, counts, connects, mesh, &made);
    ASSERT_TRUE(made) << made.errorString();
    ZFnNurbsCurve().create(twoPoints, knots, 1, ZFnNurbsCurve::kOpen, false, false, curve, &made);
    ASSERT_TRUE(made) << made.errorString();
    // Four points make a 2 by 2 grid, the smallest surface of degree 1 in both directions.
    ZFnNurbsSurface().create(fourPoints, knots, knots, 1, 1, ZFnNurbsSurface::kOpen,
                             ZFnNurbsSurface::kOpen, false, surface, &made);
    ASSERT_TRUE(made) << made.errorString();
    objects.emplace_back("mesh data", mesh);
    objects.emplace_back("curve data", curve);
    objects.emplace_back("surface data", surface);
    objects.emplace_back("matrix data", ZFnMatrixData().create(ZMatrix()));
    objects.emplace_back("point data", ZFnPointArrayData().create(twoPoints));
    // Built straight from the host's class, since this case is about data whose content is kept
    // raw, and not about what ZFnPluginData would create.
    objects.emplace_back("plug-in data, kept raw",
                         zinnor::handleOf(new zinnor::PluginData(0x7f001, "unloadedData")));

    ZFnNumericAttribute numeric;
    const ZObject x = numeric.create("cx", "cx", ZFnNumericData::kFloat);
    const ZObject y = numeric.create("cy", "cy", ZFnNumericData::kFloat);
    const ZObject z = numeric.create("cz", "cz", ZFnNumericData::kFloat);
    objects.emplace_back("numeric attribute", x);
    objects.emplace_back("compound attribute", numeric.create("c", "c", x, y, z));
    // Two compounds of three parts are needed for the light data attribute below, and each leaf
    // goes into just one of them.
    ZObject leaves[6];
    for (int i = 0; i < 6; ++i)
        leaves[i] = numeric.create(("l" + std::to_string(i)).c_str(),
                                   ("l" + std::to_string(i)).c_str(), ZFnNumericData::kFloat);
    objects.emplace_back("light data attribute",
                         ZFnLightDataAttribute().create(
                             "ld", "ld", numeric.create("d", "d", leaves[0], leaves[1], leaves[2]),
                             numeric.create("i", "i", leaves[3], leaves[4], leaves[5]),
                             numeric.create("a", "a", ZFnNumericData::kBoolean),
                             numeric.create("f", "f", ZFnNumericData::kBoolean),
                             numeric.create("s", "s", ZFnNumericData::kBoolean),
                             numeric.create("h", "h", ZFnNumericData::kFloat)));
    objects.emplace_back("matrix attribute", ZFnMatrixAttribute().create("m", "m"));
    objects.emplace_back("unit attribute",
                         ZFnUnitAttribute().create("t", "t", ZFnUnitAttribute::kTime, 0.0));
    objects.emplace_back("typed attribute", ZFnTypedAttribute().create("g", "g", ZFnData::kMesh));
    objects.emplace_back("enum attribute", ZFnEnumAttribute().create("e", "e"));

    for (const auto& [what, o] : objects) {
        SCOPED_TRACE(what);
        // A create call that failed above would leave a null handle here. That has to stop the
        // test, because a null object gets an empty list and would match an empty expectation.
        ASSERT_FALSE(o.isNull());
        ZStringArray listed;
        ASSERT_TRUE(ZGlobal::getFunctionSetList(o, listed));
        std::vector<std::string> expected;
        // Tries every constructor on the object, so the expectation comes from what really
        // attaches and needs no table of kinds kept by hand.
        for (const auto& set : sets)
            if (set.accepts(o)) expected.emplace_back(set.name);
        std::vector<std::string> got;
        for (unsigned i = 0; i < listed.length(); ++i) got.push_back(listed[i].str());
        EXPECT_EQ(got, expected);
    }
    ZStringArray none;
    // The stale entry shows that the call empties the array it is given and does not append to it.
    // A null object counts as a success with nothing listed.
    none.append("stale");
    ASSERT_TRUE(ZGlobal::getFunctionSetList(ZObject(), none));
    EXPECT_EQ(none.length(), 0u);
}

TEST_F(SceneApi, EveryKindCodeHasItsName) {
    eval("file -new; nurbsPlane -n sheet;");
    // Making a std::string first ensures that the text is compared, whatever kind of string the
    // call returns.
    EXPECT_EQ(std::string(handle("sheetShape").apiTypeStr()), "kNurbsSurface");
    EXPECT_EQ(std::string(handle("sheet").apiTypeStr()), "kTransform");
    EXPECT_EQ(std::string(ZItDag().currentItem().apiTypeStr()), "kWorld");
    EXPECT_EQ(std::string(ZObject().apiTypeStr()), "kInvalid");
    // Both NURBS surface codes find a surface, and a surface is deformable geometry.
    for (ZFn::Type k : {ZFn::kNurbsSurface, ZFn::kNurbsSurfaceGeom, ZFn::kDeformableGeometry})
        EXPECT_TRUE(handle("sheetShape").hasFn(k)) << k;
}

// --- connections ------------------------------------------------------------------------------

// Each connected plug once, at the level it is connected, in attribute order.
TEST_F(SceneApi, ANodesConnectionsAreListedOncePerPlug) {
    // b.outUV feeds two plugs, c.uvCoord and a.repeatUV, but has to be listed once. Its child outU
    // has a connection of its own to c.offsetU, so it is listed as well, under its parent's name.
    eval(
        "createNode place2dTexture -n a; createNode place2dTexture -n b;"
        "createNode place2dTexture -n c; createNode lightList -n list;"
        "connectAttr a.outUV b.uvCoord; connectAttr b.outUV c.uvCoord;"
        "connectAttr b.outUV a.repeatUV; connectAttr b.outU c.offsetU;");
    ZPlugArray plugs;
    ASSERT_TRUE(ZFnDependencyNode(handle("b")).getConnections(plugs));
    std::vector<std::string> names;
    for (const ZPlug& p : plugs) names.push_back(p.info().str());
    EXPECT_EQ(names, (std::vector<std::string>{"b.uvCoord", "b.outUV", "b.outUV.outU"}));
    ZPlugArray feeding;
    // The flags ask for the plugs that feed this one and not for those it feeds, so only a.outUV
    // comes back.
    EXPECT_EQ(plugs[0].connectedTo(feeding, true, false), 1u);
    EXPECT_EQ(feeding[0].info(), "a.outUV");
    EXPECT_EQ(feeding[0].node(), handle("a"));
    // The array still holds b's three plugs at this point, so a length of 0 also shows that the
    // call clears it first. Having no connections is a success, unlike asking through a function
    // set attached to nothing.
    ASSERT_TRUE(ZFnDependencyNode(handle("list")).getConnections(plugs));
    EXPECT_EQ(plugs.length(), 0u);
    EXPECT_EQ(ZFnDependencyNode().getConnections(plugs), ZS::kInvalidParameter);
    ZStatus status;
    EXPECT_EQ(ZPlug().info(&status), "");
    EXPECT_EQ(status, ZS::kInvalidParameter);
}

}  // namespace
