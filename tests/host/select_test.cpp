// Selection: lists of (path, component) items, their adjustments and name
// forms, the select command with undo, and the SDK's lists and iterators.
#include "support/HostFixture.h"

#include "select/Selection.h"

#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZSelectionList.h>

#include <Foundation/ZStringArray.h>

#include <string>
#include <vector>

namespace {

using zinnor::ComponentImpl;
using zinnor::Ref;
using zinnor::SelectionItem;
using zinnor::SelectionList;

class Selection : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval(
            "createNode transform -n a; createNode transform -n b; createNode transform -n c;"
            "createNode lightList -n list; camera -n cam; polyCube -n box; instance box;");
    }
    std::string selected() { return eval("ls -sl;").toText(); }
    /// Components of `kind` with the given elements (second index -1 when single).
    static Ref<ComponentImpl> components(ZFn::Type kind,
                                         std::vector<ComponentImpl::Element> elements) {
        Ref<ComponentImpl> c(new ComponentImpl(kind));
        c->elements = std::move(elements);
        return c;
    }
    SelectionItem shapeItem(const char* shape, Ref<ComponentImpl> c) {
        return SelectionItem::ofPath(zinnor::dag::firstPath(node(shape)), std::move(c));
    }
};

// Each row starts from "a b" selected.
TEST_F(Selection, TheSelectCommandAppliesItsAdjustment) {
    const struct {
        const char* command;
        const char* after;
    } cases[] = {
        {"select c;", "c"},
        {"select -r c a;", "c a"},
        {"select -add c a;", "a b c"},
        {"select -tgl b c;", "a c"},
        {"select -d a nope2;", "a b"},  // refused: a name matches nothing
        {"select -d a;", "b"},
        {"select -cl;", ""},
        {"select list;", "list"},
        {"select \"|box1|boxShape\";", "|box1|boxShape"},
        {"select boxShape;", "|box|boxShape"},  // a name: the first route
        {"select b b a;", "b a"},               // an object appears once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        eval("select a b;");
        run(c.command);
        EXPECT_EQ(selected(), c.after);
    }
}

TEST_F(Selection, RefusedSelectionsChangeNothing) {
    eval("select a b;");
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"select a nope;", "no object named 'nope'"},
        {"select \"|b|a\";", "no object with the path '|b|a'"},
        {"select -add -d a;", "give one of -r, -add, -tgl and -d"},
        {"select -cl a;", "usage: select"},
        {"select;", "usage: select"},
        {"select -all;", "unknown flag"},
    };
    const size_t queued = host().undo.doneTexts().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const zinnor::lang::ExecResult r = run(c.command);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_EQ(selected(), "a b");
    }
    EXPECT_EQ(host().undo.doneTexts().size(), queued);
}

// Every select is one step of the undo queue, and the host records the
// selection after each change a selection command makes.
TEST_F(Selection, SelectIsUndoableAndRecorded) {
    host().selection.history.clear();
    eval("select a; select -add b; select -tgl a;");
    EXPECT_EQ(selected(), "b");
    eval("undo;");
    EXPECT_EQ(selected(), "a b");
    eval("undo;");
    EXPECT_EQ(selected(), "a");
    eval("redo;");
    EXPECT_EQ(selected(), "a b");
    const std::vector<std::vector<std::string>> expected = {{"a"},      {"a", "b"}, {"b"},
                                                            {"a", "b"}, {"a"},      {"a", "b"}};
    EXPECT_EQ(host().selection.history, expected);
}

// A node that leaves the scene leaves the selection; so does a route that
// no longer exists.
TEST_F(Selection, DepartedItemsLeaveTheSelection) {
    eval("select a \"|box1|boxShape\" b;");
    eval("delete a;");
    EXPECT_EQ(selected(), "|box1|boxShape b");
    eval("delete box1;");
    EXPECT_EQ(selected(), "b");
    eval("undo; undo;");
    EXPECT_EQ(selected(), "b") << "undo of a deletion does not select again";
}

TEST_F(Selection, ListsSelectByKindAndHoldEachObjectOnce) {
    eval("select cam list box a;");
    const struct {
        ZFn::Type filter;
        std::vector<std::string> names;
    } cases[] = {
        {ZFn::kInvalid, {"cam", "list", "box", "a"}},
        {ZFn::kTransform, {"cam", "box", "a"}},
        {ZFn::kCamera, {"cam"}},  // a transform answers for its shape
        {ZFn::kMesh, {"box"}},
        {ZFn::kDagNode, {"cam", "box", "a"}},
        {ZFn::kComponent, {}},
    };
    ZSelectionList active;
    ASSERT_TRUE(ZGlobal::getActiveSelectionList(active));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<std::string> names;
        ZStatus status;
        for (ZItSelectionList it(active, c.filter, &status); !it.isDone(); it.next()) {
            ZObject n;
            ASSERT_TRUE(it.getDependNode(n));
            names.push_back(ZFnDependencyNode(n).name().str());
        }
        EXPECT_TRUE(status);
        EXPECT_EQ(names, c.names);
    }
    ZStatus status;
    ZItSelectionList bad(active, static_cast<ZFn::Type>(12345), &status);
    EXPECT_EQ(status, ZS::kInvalidParameter);
    EXPECT_TRUE(bad.isDone());

    // Items are unique in a list made through the SDK too.
    ZSelectionList list;
    EXPECT_TRUE(list.add("a"));
    EXPECT_TRUE(list.add(zinnor::handleOf(node("a"))));
    EXPECT_EQ(list.length(), 1u);
    EXPECT_EQ(list.add("nope"), ZS::kInvalidParameter);
    EXPECT_EQ(list.add(ZObject()), ZS::kInvalidParameter);
    EXPECT_EQ(list.length(), 1u);
    ZDagPath path;
    EXPECT_EQ(list.getDagPath(0, path), ZS::kSuccess);
    EXPECT_EQ(path.fullPathName(), "|a");
    ZSelectionList dg;
    dg.add("list");
    EXPECT_EQ(dg.getDagPath(0, path), ZS::kInvalidParameter) << "not a DAG item";
    EXPECT_EQ(dg.getDagPath(1, path), ZS::kInvalidParameter) << "no such item";
}

// The SDK's selection changes: only selectCommand enters the undo queue.
TEST_F(Selection, OnlySelectCommandIsUndoableAmongTheSdkCalls) {
    const size_t queued = host().undo.doneTexts().size();
    ZSelectionList two;
    two.add("a");
    two.add("b");
    ASSERT_TRUE(ZGlobal::setActiveSelectionList(two));
    ASSERT_TRUE(ZGlobal::selectByName("c", ZGlobal::kAddToList));
    EXPECT_EQ(selected(), "a b c");
    EXPECT_EQ(ZGlobal::selectByName("nope", ZGlobal::kAddToList), ZS::kInvalidParameter);
    EXPECT_EQ(selected(), "a b c");
    EXPECT_EQ(host().undo.doneTexts().size(), queued);
    ASSERT_TRUE(ZGlobal::selectCommand(two, ZGlobal::kRemoveFromList));
    EXPECT_EQ(selected(), "c");
    eval("undo;");
    EXPECT_EQ(selected(), "a b c");
    EXPECT_EQ(ZGlobal::setActiveSelectionList(two, static_cast<ZGlobal::ListAdjustment>(9)),
              ZS::kInvalidParameter);
    ASSERT_TRUE(ZGlobal::clearSelectionList());
    EXPECT_EQ(selected(), "");
}

// Components of one shape merge into one item, or stay apart without merging;
// their name forms join runs of indices into ranges.
TEST_F(Selection, ComponentItemsMergeAndNameTheirRanges) {
    SelectionList list;
    list.add(shapeItem("boxShape", components(ZFn::kMeshVertComponent, {{0, -1}, {1, -1}})));
    list.add(shapeItem("boxShape", components(ZFn::kMeshVertComponent, {{2, -1}, {5, -1}})));
    EXPECT_EQ(list.texts(),
              (std::vector<std::string>{"|box|boxShape.vtx[0:2]", "|box|boxShape.vtx[5]"}));
    EXPECT_EQ(list.size(), 1u) << "merged into one item";
    list.add(shapeItem("boxShape", components(ZFn::kMeshPolygonComponent, {{3, -1}})));
    list.add(shapeItem("boxShape", components(ZFn::kMeshVertComponent, {{7, -1}})), false);
    EXPECT_EQ(list.size(), 3u) << "another kind, and an item added without merging";
    list.remove(shapeItem("boxShape", components(ZFn::kMeshVertComponent, {{1, -1}, {5, -1}})));
    EXPECT_EQ(list.texts(),
              (std::vector<std::string>{"|box|boxShape.vtx[0]", "|box|boxShape.vtx[2]",
                                        "|box|boxShape.f[3]", "|box|boxShape.vtx[7]"}));
    list.toggle(shapeItem("boxShape", components(ZFn::kMeshPolygonComponent, {{3, -1}, {4, -1}})));
    // f[3] goes (and its item with it), f[4] comes as a new item at the end.
    EXPECT_EQ(list.texts(),
              (std::vector<std::string>{"|box|boxShape.vtx[0]", "|box|boxShape.vtx[2]",
                                        "|box|boxShape.vtx[7]", "|box|boxShape.f[4]"}));

    eval("nurbsPlane -n sheet;");
    SelectionList cvs;
    cvs.add(shapeItem("sheetShape",
                      components(ZFn::kSurfaceCVComponent, {{1, 0}, {1, 1}, {1, 2}, {2, 0}})));
    EXPECT_EQ(cvs.texts(),
              (std::vector<std::string>{"sheetShape.cv[1][0:2]", "sheetShape.cv[2][0]"}));
    // An object item and component items of the same shape are separate items.
    cvs.add(shapeItem("sheetShape", {}));
    EXPECT_EQ(cvs.size(), 2u);
    EXPECT_TRUE(cvs.has(shapeItem("sheetShape", components(ZFn::kSurfaceCVComponent, {{1, 1}}))));
    EXPECT_FALSE(cvs.has(shapeItem("sheetShape", components(ZFn::kSurfaceCVComponent, {{0, 1}}))));
}

// The iterator's component filters, and the component object it hands out.
TEST_F(Selection, IteratorsFilterComponentItemsByKind) {
    SelectionList& active = host().selection.list;
    active.add(SelectionItem::ofNode(node("a")));
    active.add(shapeItem("boxShape", components(ZFn::kMeshEdgeComponent, {{4, -1}})));
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    const struct {
        ZFn::Type filter;
        unsigned count;
    } cases[] = {{ZFn::kComponent, 1},         {ZFn::kMeshEdgeComponent, 1},
                 {ZFn::kMeshVertComponent, 0}, {ZFn::kCurveCVComponent, 0},
                 {ZFn::kInvalid, 2},           {ZFn::kMesh, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        unsigned n = 0;
        for (ZItSelectionList it(list, c.filter); !it.isDone(); it.next()) ++n;
        EXPECT_EQ(n, c.count);
    }
    ZItSelectionList it(list, ZFn::kComponent);
    ZDagPath path;
    ZObject component;
    ASSERT_TRUE(it.getDagPath(path, component));
    EXPECT_EQ(path.fullPathName(), "|box|boxShape");
    EXPECT_EQ(component.apiType(), ZFn::kMeshEdgeComponent);
    EXPECT_EQ(std::string(component.apiTypeStr()), "kMeshEdgeComponent");
    EXPECT_TRUE(it.hasComponents());
    ZStringArray strings;
    ASSERT_TRUE(it.getStrings(strings));
    ASSERT_EQ(strings.length(), 1u);
    EXPECT_EQ(strings[0], "|box|boxShape.e[4]");
    // A list made from that path and component holds the same item.
    ZSelectionList again;
    ASSERT_TRUE(again.add(path, component));
    EXPECT_TRUE(list.hasItem(path, component));
    EXPECT_EQ(again.add(path, handleOf(node("a"))), ZS::kInvalidParameter) << "not a component";
}

}  // namespace
