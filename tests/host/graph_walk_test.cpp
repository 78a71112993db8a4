// ZDGModifier (a batch of connection changes, applied and undone together)
// and ZItDependencyGraph (walks along connections), and shading group
// membership as the SDK shows it.
#include "support/HostFixture.h"

#include <OpenZinnor/ZDGModifier.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZItDependencyGraph.h>
#include <OpenZinnor/ZPlugArray.h>

#include <string>
#include <vector>

namespace {

// Each test starts in a fresh scene, builds its nodes by command, then acts through the SDK
// classes. Results are checked against the host graph's own connection lists where possible, so an
// SDK answer is not judged by the SDK alone.
class GraphWalks : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
    }
    // The parameter hides the fixture's lookup function of the same name, which is why the lookup
    // is called through this->.
    ZPlug plugOf(const std::string& node, const std::string& attribute) {
        ZFnDependencyNode fn(handleOf(this->node(node)));
        return fn.findPlug(attribute.c_str());
    }
    // Looks for the connection among the destination node's incoming ones. A destination named
    // without an element has a negative index and matches a connection into whichever element;
    // "lights.lights[1]" matches only index 1. The source is compared by node and attribute, not
    // by element.
    bool linked(const std::string& from, const std::string& to) {
        zinnor::PlugRef src = plug(from), dst = plug(to);
        for (const zinnor::Connection* c : dst.node->incoming)
            if (c->src == src.node && c->srcAttr == src.attr && c->dstAttr == dst.attr &&
                (dst.element < 0 || c->dstIndex == dst.element))
                return true;
        return false;
    }
    /// The names a walk yields, each with its path ("a<b<c": the node, then back to the root).
    std::vector<std::string> walk(const std::string& root, ZFn::Type filter, bool upstream,
                                  bool breadthFirst, bool prune) {
        ZStatus status;
        ZItDependencyGraph it(
            handleOf(node(root)), filter,
            upstream ? ZItDependencyGraph::kUpstream : ZItDependencyGraph::kDownstream,
            breadthFirst ? ZItDependencyGraph::kBreadthFirst : ZItDependencyGraph::kDepthFirst,
            ZItDependencyGraph::kNodeLevel, &status);
        EXPECT_TRUE(status) << status.errorString();
        // Pruning is on unless switched off. The switch comes after construction, so the iterator
        // must still honour it for a root that fails the filter.
        if (!prune) it.disablePruningOnFilter();
        std::vector<std::string> out;
        for (; !it.isDone(); it.next()) {
            ZObjectArray path;
            EXPECT_TRUE(it.getNodePath(path));
            std::string text;
            // The path is stored root first and printed backwards: {a, b, c} becomes "c<b<a". The
            // index is unsigned, so it is tested before it is decremented; a test for i >= 0 would
            // never end the loop.
            for (unsigned i = path.length(); i-- > 0;)
                text += ZFnDependencyNode(path[i]).name().str() + (i ? "<" : "");
            // A path ends at the node the walk stands on. The length is tested first because
            // length() - 1 would wrap round for an empty path.
            EXPECT_TRUE(path.length() > 0 && path[path.length() - 1] == it.thisNode());
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(GraphWalks, AModifierAppliesItsBatchInOrderAndUndoesItWhole) {
    eval(
        "createNode transform -n a; createNode transform -n b; createNode transform -n c;"
        "connectAttr a.translateX b.translateX;");
    ZDGModifier m;
    // The same destination freed, then fed again: the order matters.
    ASSERT_TRUE(m.disconnect(plugOf("a", "translateX"), plugOf("b", "translateX")));
    // b.translateX takes one source at a time, so this succeeds only because the queued
    // disconnection runs before it. Queued the other way round, it would meet an occupied plug.
    ASSERT_TRUE(m.connect(plugOf("c", "translateY"), plugOf("b", "translateX")));
    ASSERT_TRUE(m.connect(plugOf("a", "translateZ"), plugOf("c", "translateZ")));
    EXPECT_TRUE(linked("a.translateX", "b.translateX")) << "nothing happens before doIt";
    ASSERT_TRUE(m.doIt());
    EXPECT_FALSE(linked("a.translateX", "b.translateX"));
    EXPECT_TRUE(linked("c.translateY", "b.translateX"));
    EXPECT_TRUE(linked("a.translateZ", "c.translateZ"));
    // Undoing has the same conflict in reverse: c.translateY must leave b.translateX before
    // a.translateX can return to it.
    ASSERT_TRUE(m.undoIt());
    EXPECT_TRUE(linked("a.translateX", "b.translateX"));
    EXPECT_FALSE(linked("c.translateY", "b.translateX"));
    EXPECT_FALSE(linked("a.translateZ", "c.translateZ"));
    ASSERT_TRUE(m.doIt()) << "doIt after undoIt does it again";
    EXPECT_TRUE(linked("c.translateY", "b.translateX"));
}

TEST_F(GraphWalks, AModifierThatFailsPartWayTakesBackWhatItDid) {
    eval(
        "createNode transform -n a; createNode transform -n b; connectAttr a.translateX "
        "b.translateX;");
    ZDGModifier m;
    ASSERT_TRUE(m.connect(plugOf("a", "translateY"), plugOf("b", "translateY")));
    // Queuing succeeds although b.translateX already has a source, because the plug is examined
    // when doIt runs. The valid connection queued before it gives doIt something to take back.
    ASSERT_TRUE(m.connect(plugOf("a", "translateZ"), plugOf("b", "translateX")));  // taken
    const ZStatus s = m.doIt();
    EXPECT_FALSE(s);
    // The message spells plugs with their compound parent, so translateX of b appears as
    // b.translate.translateX.
    EXPECT_NE(
        s.errorString().str().find("connect a.translate.translateZ -> b.translate.translateX"),
        std::string::npos)
        << s.errorString();
    EXPECT_FALSE(linked("a.translateY", "b.translateY"));
    EXPECT_TRUE(linked("a.translateX", "b.translateX"));
    // A disconnection of what is not connected fails too.
    ZDGModifier n;
    // These plugs are unconnected because the first modifier's batch was rolled back. As with
    // connect, queuing succeeds and the failure comes from doIt.
    ASSERT_TRUE(n.disconnect(plugOf("a", "translateY"), plugOf("b", "translateY")));
    EXPECT_FALSE(n.doIt());
    // Plugs that are not plugs are refused when queued.
    EXPECT_EQ(n.connect(ZPlug(), plugOf("b", "translateY")).errorString(),
              "the source plug is not a plug of a node");
}

TEST_F(GraphWalks, AModifiersConnectionIntoAnArrayTakesTheNextElementAndUndoRemovesIt) {
    eval("createNode transform -n a; createNode lightList -n lights;");
    // LightNode is a type this plug-in registers, so it must be loaded before the createNode
    // commands below.
    load("customLight");
    eval(
        "createNode LightNode -n l1; createNode LightNode -n l2; connectAttr l1.lightData "
        "lights.lights[0];");
    ZDGModifier m;
    // The destination is the array plug itself, with no element given. Element 0 is taken by l1,
    // so doIt has to choose element 1.
    ASSERT_TRUE(m.connect(plugOf("l2", "lightData"), plugOf("lights", "lights")));
    ASSERT_TRUE(m.doIt());
    EXPECT_TRUE(linked("l2.lightData", "lights.lights[1]"));
    ASSERT_TRUE(m.undoIt());
    EXPECT_FALSE(linked("l2.lightData", "lights.lights[1]"));
    EXPECT_TRUE(linked("l1.lightData", "lights.lights[0]"));
}

// a <- b <- c (and c <- e), a <- d: upstream of a lie b and d, then c, then e.
class Walks : public GraphWalks {
  protected:
    void SetUp() override {
        GraphWalks::SetUp();
        // The argument order is source, then destination, so a's first source is b and its second
        // is d; the expected orders below list them that way. Nodes c and e are file textures and
        // the rest transforms, which gives the filter tests two kinds to tell apart.
        eval(
            "createNode transform -n a; createNode transform -n b; createNode file -n c;"
            "createNode transform -n d; createNode file -n e;"
            "connectAttr b.translateX a.translateX; connectAttr d.translateX a.translateY;"
            "connectAttr c.outAlpha b.translateX; connectAttr e.outAlpha c.defaultColorR;");
    }
};

// Breadth first finishes a level before the next, so d comes before c. Depth first follows b to
// its far end, e, before it turns to d. Downstream from e the same connections are followed the
// other way, and d is absent because nothing leads from e to it.
TEST_F(Walks, BreadthAndDepthFirstOrdersWithTheirPaths) {
    EXPECT_EQ(walk("a", ZFn::kInvalid, true, true, true),
              (std::vector<std::string>{"a", "b<a", "d<a", "c<b<a", "e<c<b<a"}));
    EXPECT_EQ(walk("a", ZFn::kInvalid, true, false, true),
              (std::vector<std::string>{"a", "b<a", "c<b<a", "e<c<b<a", "d<a"}));
    EXPECT_EQ(walk("e", ZFn::kInvalid, false, true, true),
              (std::vector<std::string>{"e", "c<e", "b<c<e", "a<b<c<e"}));
}

TEST_F(Walks, TheFilterYieldsItsKindAndPruningStopsAtTheOthers) {
    // With pruning, the walk does not go through b (a transform), so the file
    // textures behind it are never reached.
    EXPECT_TRUE(walk("a", ZFn::kFileTexture, true, true, true).empty());
    // Without pruning, a and b are passed through but not yielded, yet they still appear in the
    // paths of the textures behind them.
    EXPECT_EQ(walk("a", ZFn::kFileTexture, true, true, false),
              (std::vector<std::string>{"c<b<a", "e<c<b<a"}));
    EXPECT_EQ(walk("c", ZFn::kFileTexture, true, true, true),
              (std::vector<std::string>{"c", "e<c"}));
}

TEST_F(Walks, ACycleEndsAndBadRootsOrFiltersAreRefused) {
    eval("connectAttr a.translateZ d.translateZ;");  // a <- d <- a
    // The loop leads back to a through d, but the five nodes are each yielded once.
    EXPECT_EQ(walk("a", ZFn::kInvalid, true, true, true).size(), 5u);
    ZStatus status;
    ZItDependencyGraph none(ZObject(), ZFn::kInvalid, ZItDependencyGraph::kUpstream,
                            ZItDependencyGraph::kBreadthFirst, ZItDependencyGraph::kNodeLevel,
                            &status);
    EXPECT_EQ(status.errorString(), "the root is not a node");
    EXPECT_TRUE(none.isDone());
    ZItDependencyGraph odd(handleOf(node("a")), static_cast<ZFn::Type>(12345),
                           ZItDependencyGraph::kUpstream, ZItDependencyGraph::kBreadthFirst,
                           ZItDependencyGraph::kNodeLevel, &status);
    EXPECT_EQ(status.errorString(), "unknown filter code 12345");
    // A path asked for after the end is empty, whatever the array held.
    ZObjectArray path;
    // The array is filled beforehand to show that a refused call empties it and does not merely
    // leave it alone.
    path.append(handleOf(node("a")));
    EXPECT_FALSE(odd.getNodePath(path));
    EXPECT_EQ(path.length(), 0u);
}

TEST_F(GraphWalks, AShapesShadingGroupShowsAsAConnectionFromItsFirstInstance) {
    eval(
        "polySphere -n ball; polyCube -n box; sets -renderable true -empty -name sg;"
        "sets -e -forceElement sg box ball;");
    // Members are numbered in the order the shapes were made.
    ZPlugArray fed;
    ZPlug first = plugOf("boxShape", "instObjGroups").elementByLogicalIndex(0);
    // The two flags ask for connections where the plug is the destination, then where it is the
    // source. Here only the group fed by the shape is wanted; the call on dagSetMembers below asks
    // the opposite.
    EXPECT_EQ(first.connectedTo(fed, false, true), 1u);
    EXPECT_EQ(fed[0].name(), "sg.dagSetMembers[1]");
    EXPECT_TRUE(first.isSource());
    ZPlugArray members;
    EXPECT_EQ(plugOf("sg", "dagSetMembers").connectedTo(members, true, false), 2u);
    EXPECT_EQ(members[0].name(), "ballShape.instObjGroups[0]");
    EXPECT_EQ(members[1].name(), "boxShape.instObjGroups[0]");
    // Upstream of the group lie its members.
    EXPECT_EQ(walk("sg", ZFn::kMesh, true, true, false),
              (std::vector<std::string>{"ballShape<sg", "boxShape<sg"}));
    // A shape in no group feeds nothing.
    eval("polyPlane -n flat;");
    EXPECT_EQ(
        plugOf("flatShape", "instObjGroups").elementByLogicalIndex(0).connectedTo(fed, false, true),
        0u);
}

}  // namespace
