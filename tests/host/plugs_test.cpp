// Plugs and data blocks as a plug-in uses them: what getValue converts,
// what setValue refuses, which node a data block's calls reach, and what a
// wrong read gives.
#include "support/HostFixture.h"
#include "support/TestTypes.h"

#include <Foundation/ZMatrix.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using ztest::number;

// Registers a small node type with two nodes, a and b, so that a call meant for one node can be
// caught reaching the other.
class Plugs : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // Runs as the type's initialiser and keeps the attribute objects in the fixture, where the
        // tests use them to build plugs. The attributes are added before attributeAffects names
        // two of them.
        ZStatus s = plugin.addNodeType("plugTarget", 0x7E300, [this] {
            d = number("d", "d", ZFnNumericData::kDouble);
            ro = number("ro", "ro");
            ZFnAttribute(ro).setWritable(false);
            values = number("values", "vs");
            ZFnNumericAttribute(values).setArray(true);
            ZFnMatrixAttribute m;
            matrix = m.create("matrix", "mx", ZFnMatrixAttribute::kDouble);
            out = number("out", "o");
            for (const ZObject& a : {d, ro, values, matrix, out}) ZPxNode::addAttribute(a);
            return ZPxNode::attributeAffects(d, out);
        });
        ASSERT_TRUE(s) << s.errorString();
        eval("createNode plugTarget -n a; createNode plugTarget -n b;");
    }

    ZPlug plugOf(const std::string& node, const ZObject& attribute) {
        // this-> is needed because the parameter node hides the method of the same name.
        return ZPlug(zinnor::handleOf(this->node(node)), attribute);
    }

    ztest::FakePlugin plugin{"plugTests"};
    ZObject d, ro, values, matrix, out;
};

TEST_F(Plugs, IntegerReadsOfOutOfRangeNumbersSaturate) {
    struct Row {
        double stored;
        short asShort;
        int asInt;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are cut towards zero, so -2.75 reads as -2. Values beyond the target type stop at
    // its limit: 1e6 is 32767 as a short but fits an int, while 1e12 saturates both. NaN reads as
    // 0.
    const Row rows[] = {
        {-2.75, -2, -2},
        {1e6, 32767, 1000000},
        {-1e6, -32768, -1000000},
        {1e12, 32767, 2147483647},
        {-1e12, -32768, -2147483647 - 1},
        {nan, 0, 0},
    };
    ZPlug p = plugOf("a", d);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        ASSERT_TRUE(p.setValue(row.stored));
        // Starts at 1, which no row expects, so a getValue that leaves its argument untouched is
        // noticed.
        short s = 1;
        int i = 1;
        ASSERT_TRUE(p.getValue(s));
        ASSERT_TRUE(p.getValue(i));
        EXPECT_EQ(s, row.asShort);
        EXPECT_EQ(i, row.asInt);
    }
}

TEST_F(Plugs, SetValueRefusesWhatSetAttrRefusesAndStoresNothing) {
    // Feeds a.d for all rows below, including the one that sets a matrix. That row still expects
    // the type message, so the type is checked before the connection.
    ASSERT_TRUE(host().graph.connect(plug("b.out"), plug("a.d")));
    ZMatrix moved;
    // Changes one cell of the fourth row; in the row-by-row text compared at the end it is the
    // 13th number.
    moved.matrix[3][0] = 5;
    struct Row {
        const char* why;
        std::function<ZStatus()> set;
        const char* message;
        const char* unchanged;  // a getAttr that must read as before
    };
    // The array rows compare the size of the array: naming element 4 in a refused call must not
    // create it.
    const Row rows[] = {
        {"an attribute that is not writable", [&] { return plugOf("a", ro).setValue(2.0); },
         "'a.ro' is not writable", "a.ro"},
        {"a destination a connection feeds", [&] { return plugOf("a", d).setValue(2.0); },
         "'a.d' is connected from 'b.out'; disconnect it first", "a.d"},
        {"a matrix into a number", [&] { return plugOf("a", d).setValue(moved); },
         "'d' is not a matrix", "a.d"},
        {"an array plug without an index", [&] { return plugOf("a", values).setValue(1.0); },
         "'values' is an array", "-size a.values"},
        {"a matrix into an element of a number array",
         [&] { return plugOf("a", values).elementByLogicalIndex(4).setValue(moved); },
         "'values' is not a matrix", "-size a.values"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string before = eval(std::string("getAttr ") + row.unchanged + ";").toText();
        ZStatus s = row.set();
        EXPECT_FALSE(s);
        EXPECT_EQ(s.errorString(), row.message);
        EXPECT_EQ(eval(std::string("getAttr ") + row.unchanged + ";").toText(), before);
    }
    // Once free, the destination takes the value and keeps it.
    ASSERT_TRUE(host().graph.disconnect(plug("b.out"), plug("a.d")));
    // The same plug and kind of value as in the refused row, so the connection was the only
    // obstacle.
    ASSERT_TRUE(plugOf("a", d).setValue(2.5));
    EXPECT_EQ(eval("getAttr a.d;").toText(), "2.5");
    ASSERT_TRUE(plugOf("a", matrix).setValue(moved));
    EXPECT_EQ(eval("getAttr a.matrix;").toText(), "1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1");
}

TEST_F(Plugs, ADataBlockRefusesPlugsOfOtherNodes) {
    // Different values on the two nodes show which one a read reached.
    eval("setAttr a.d 1; setAttr b.d 2;");
    ZDataBlock block = ztest::dataBlockOf(node("a"));
    ZStatus s;
    EXPECT_EQ(block.inputValue(plugOf("a", d), &s).asDouble(), 1.0);
    EXPECT_TRUE(s);
    struct Row {
        const char* why;
        std::function<ZStatus()> call;
    };
    // The block belongs to a, and each call gets a plug of b. The handle-returning calls must give
    // a null handle, isClean must give false, and the status has to name the reason.
    const Row rows[] = {
        {"inputValue",
         [&] {
             ZStatus st;
             EXPECT_TRUE(block.inputValue(plugOf("b", d), &st).isNull());
             return st;
         }},
        {"outputValue",
         [&] {
             ZStatus st;
             EXPECT_TRUE(block.outputValue(plugOf("b", d), &st).isNull());
             return st;
         }},
        {"setClean", [&] { return block.setClean(plugOf("b", out)); }},
        {"isClean",
         [&] {
             ZStatus st;
             EXPECT_FALSE(block.isClean(plugOf("b", out), &st));
             return st;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ZStatus st = row.call();
        EXPECT_EQ(st.statusCode(), ZS::kInvalidParameter);
        EXPECT_EQ(st.errorString(), "the plug is not on this node");
    }
    // b.out is dirty because d affects it and b.d was set above without out being read since.
    EXPECT_TRUE(isDirty("b.out"));  // setClean reached nothing
    EXPECT_EQ(eval("getAttr b.d;").toText(), "2");
}

TEST_F(Plugs, AWrongReadGivesAFreshScratchValueAndCountsAWarning) {
    eval("setAttr a.d 4;");
    ZDataBlock block = ztest::dataBlockOf(node("a"));
    ZDataHandle h = block.inputValue(d);
    ASSERT_EQ(h.asDouble(), 4.0);
    diag().clear();
    // Held by reference so that the test can write through it, as plug-in code could.
    float& wrong = h.asFloat();
    EXPECT_EQ(wrong, 0.0f);
    wrong = 9.0f;  // a plug-in writing into the scratch value
    // The 9 written above must show up neither in the next wrong read nor in the stored double.
    EXPECT_EQ(h.asFloat(), 0.0f);
    EXPECT_EQ(h.asDouble(), 4.0);
    // One count for each asFloat call; the asDouble read matches the type and adds none.
    EXPECT_EQ(diag().counter("wrongTypeAccess"), 2u);
    // Guards the call to back on the next line.
    ASSERT_FALSE(diag().warnings().empty());
    EXPECT_EQ(diag().warnings().back(), "asFloat on attribute 'd' of type double");
    // A null handle reads scratch values too, and an identity for matrices.
    ZDataHandle none;
    EXPECT_EQ(none.asFloatVector(), ZFloatVector(0, 0, 0));
    EXPECT_TRUE(none.asMatrix().isIdentity());
    // The two reads through the null handle bring the count from 2 to 4.
    EXPECT_EQ(diag().counter("wrongTypeAccess"), 4u);
}

}  // namespace
