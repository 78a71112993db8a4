// Behaviour of "nodeInfo": each selected node's connected plugs, and what feeds
// each, on standard error.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>

namespace {

class NodeInfo : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("plugReportCommand");
        load("uvChecker");
    }
    std::string nodeInfo() {
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run("nodeInfo;");
        capture.stop();
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(capture.out(), "") << "everything goes to standard error";
        return capture.err();
    }
};

TEST_F(NodeInfo, ANodeWithoutConnectionsHasItsNameLineAndACountOfNothing) {
    eval("createNode transform -n t; select t;");
    EXPECT_EQ(nodeInfo(), "t: kTransform\n  Found: 0 connections\n");
}

// place -> checker -> place2: the checker has one plug fed from upstream and
// one that feeds downstream, listed in its attribute order; a child is named
// through its compound.
TEST_F(NodeInfo, ConnectedPlugsAreListedWithTheKindOfWhatFeedsThem) {
    eval(
        "createNode place2dTexture -n place; createNode CheckerNode -n checker;"
        "createNode place2dTexture -n place2;"
        "connectAttr place.outUV checker.uvCoord; connectAttr checker.outColorR place2.offsetU;"
        "select checker place2;");
    EXPECT_EQ(nodeInfo(),
              "checker: kPluginDependNode\n"
              "  Found: 2 connections\n"
              "  Plug info: checker.uvCoord\n"
              "    This plug is a dest of a kDependencyNode\n"
              "  Plug info: checker.outColor.outColorR\n"
              "place2: kDependencyNode\n"
              "  Found: 1 connections\n"
              "  Plug info: place2.offset.offsetU\n"
              "    This plug is a dest of a kPluginDependNode\n");
}

TEST_F(NodeInfo, AnItemWithoutANodeIsReportedAndTheOthersFollow) {
    eval("createNode transform -n a; createNode transform -n b; select a b;");
    eval("injectFault getDependNode 1;");
    EXPECT_EQ(nodeInfo(),
              "Error getting the dependency node\n"
              "b: kTransform\n  Found: 0 connections\n");
}

TEST_F(NodeInfo, NothingSelectedPrintsNothingAndTheCommandIsNotQueued) {
    EXPECT_EQ(nodeInfo(), "");
    EXPECT_TRUE(host().undo.doneTexts().empty());
}

}  // namespace
