// Behaviour of "whatis": name, API type and function sets of each named node,
// or of each selected one.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>

namespace {

class Whatis : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("typeReportCommand");
        eval(
            "createNode transform -n t; camera -n cam; createNode lightList -n list;"
            "nurbsPlane -n sheet; polyCube -n box; curve -d 1 -p 0 0 0 -p 1 0 0;"
            "createNode mesh -n hollowShape;");
    }
    std::string whatis(const std::string& text) {
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run(text);
        capture.stop();
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(capture.err(), "");
        return capture.out();
    }
};

const char* const kTransform =
    "Name: t\nType: kTransform\nFunction Sets: ZFnDependencyNode, ZFnDagNode, ZFnTransform\n\n";

TEST_F(Whatis, ReportsEachNodeWithItsFunctionSets) {
    const struct {
        const char* command;
        std::string out;
    } cases[] = {
        {"whatis t;", kTransform},
        {"whatis camShape;",
         "Name: camShape\nType: kCamera\nFunction Sets: ZFnDependencyNode, ZFnDagNode, "
         "ZFnCamera\n\n"},
        // A transform takes the function set of the shape under it.
        {"whatis cam;",
         "Name: cam\nType: kTransform\nFunction Sets: ZFnDependencyNode, ZFnDagNode, ZFnTransform, "
         "ZFnCamera\n\n"},
        {"whatis sheetShape;",
         "Name: sheetShape\nType: kNurbsSurface\nFunction Sets: ZFnDependencyNode, ZFnDagNode, "
         "ZFnNurbsSurface\n\n"},
        {"whatis list;", "Name: list\nType: kDependencyNode\nFunction Sets: ZFnDependencyNode\n\n"},
        // Geometry sets come with the geometry: on the shape and the transform above it,
        // not on a mesh shape that holds no mesh.
        {"whatis box;",
         "Name: box\nType: kTransform\nFunction Sets: ZFnDependencyNode, ZFnDagNode, ZFnTransform, "
         "ZFnMesh\n\n"},
        {"whatis boxShape;",
         "Name: boxShape\nType: kMesh\nFunction Sets: ZFnDependencyNode, ZFnDagNode, ZFnMesh\n\n"},
        {"whatis curveShape1;",
         "Name: curveShape1\nType: kNurbsCurve\nFunction Sets: ZFnDependencyNode, ZFnDagNode, "
         "ZFnNurbsCurve\n\n"},
        {"whatis hollowShape;",
         "Name: hollowShape\nType: kMesh\nFunction Sets: ZFnDependencyNode, ZFnDagNode\n\n"},
        // Names in order; one that matches nothing adds nothing.
        {"whatis t nope list;",
         std::string(kTransform) +
             "Name: list\nType: kDependencyNode\nFunction Sets: ZFnDependencyNode\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(whatis(c.command), c.out);
    }
}

TEST_F(Whatis, WithoutNamesReportsTheSelectionAndNothingWhenItIsEmpty) {
    EXPECT_EQ(whatis("whatis;"), "");
    eval("select list t;");
    EXPECT_EQ(whatis("whatis;"),
              "Name: list\nType: kDependencyNode\nFunction Sets: "
              "ZFnDependencyNode\n\n" +
                  std::string(kTransform));
}

// An item whose node cannot be had has no name, no type and no function sets;
// the lines are written all the same.
TEST_F(Whatis, AnItemWithoutANodeHasNoFunctionSets) {
    eval("injectFault getDependNode 1;");
    EXPECT_EQ(whatis("whatis t list;"),
              "Name: \nType: kInvalid\nFunction Sets: \n\n"
              "Name: list\nType: kDependencyNode\nFunction Sets: ZFnDependencyNode\n\n");
}

}  // namespace
