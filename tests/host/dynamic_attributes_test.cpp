// Dynamic attributes: attributes added to one node after it was made, seen
// everywhere the type's own are (plugs, look-ups, connections, dirty
// propagation, the attribute commands), and kept through delete and undo.
#include "dg/Data.h"
#include "support/HostFixture.h"
#include "support/TestTypes.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ztest::number;
using ztest::triple;
using ztest::Triple;

/// A typed attribute holding string data, made as the host makes its own.
ZObject stringAttribute(const std::string& longName, const std::string& shortName,
                        const std::string& text) {
    // Typed says that the value is a data object, and dataKind says which sort; the two are set
    // apart because the constructor takes just the kind and the names.
    auto* a = new zinnor::Attribute(zinnor::AttrKind::Typed, longName, shortName);
    a->dataKind = zinnor::DataKind::String;
    // The default is itself a data object, so a plug that was never set still reads as text:
    // "label" gives "first" before its setAttr.
    a->defaultData = zinnor::Ref<zinnor::ObjectImpl>(new zinnor::StringData(text));
    return zinnor::handleOf(a);
}

// Copies a script result into plain strings, so that a list such as listAttr's can be compared
// whole, order included, with one expected vector.
std::vector<std::string> words(const zinnor::lang::Value& v) {
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(v.element(i).asString());
    return out;
}

// Gives each test three nodes of one type, "holder": a and b mostly serve as the upstream and
// downstream ends of a chain, with the dynamic attributes added to n between them. The initializer
// fills the attribute handles, which compute and the tests then share to name the type's own
// attributes.
class DynamicAttributes : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // in -> out, inC -> outC; compute copies in + 1 to out and inC to outC.
        ZStatus s = plugin.addNodeType(
            "holder", 0x7E400,
            [this] {
                in = number("in", "i");
                out = number("out", "o");
                inC = triple("inC", "ic");
                outC = triple("outC", "oc");
                // A compound is registered through its parent handle alone; the children are
                // reached through it.
                for (const ZObject& a : {in, out, inC.parent, outC.parent})
                    ZPxNode::addAttribute(a);
                // The two pairs are independent: a change to in dirties out, and one to inC
                // dirties outC. The dirty checks on b.outC rest on the second link.
                ZPxNode::attributeAffects(in, out);
                return ZPxNode::attributeAffects(inC.parent, outC.parent);
            },
            [this](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
                // Whatever is asked for other than out falls through to the code below, which
                // writes the outC compound whole. A request for the parent or for one of its
                // children is therefore met the same way.
                if (plug == out) {
                    block.outputValue(out).set(block.inputValue(in).asFloat() + 1.0f);
                    return block.setClean(out);
                }
                ZDataHandle h = block.outputValue(outC.parent);
                // The assignment goes through the handle into the block's storage and sets the
                // three components at once.
                h.asFloatVector() = block.inputValue(inC.parent).asFloatVector();
                h.setClean();
                return ZS::kSuccess;
            });
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its node type. The nodes are created after this line because they need the
        // registered type.
        ASSERT_TRUE(s) << s.errorString();
        eval("createNode holder -n a; createNode holder -n n; createNode holder -n b;");
    }

    // Looks the node up by name at each call, so it also works after the scene was replaced, as
    // with node c after "file -new".
    ZFnDependencyNode fn(const std::string& name) {
        return ZFnDependencyNode(zinnor::handleOf(node(name)));
    }
    // Names come in the order the attributes were added, a compound's parent before its children;
    // tests compare the whole list on that basis.
    std::vector<std::string> dynamicNames(const std::string& name) {
        return words(eval("listAttr -dynamic " + name + ";"));
    }

    // The functions registered through it capture this fixture, so they may run only while the
    // fixture exists.
    ztest::FakePlugin plugin{"dynamicTests"};
    // Set when the type's initializer runs, so they are of use only after addNodeType has
    // succeeded.
    ZObject in, out;
    Triple inC, outC;
};

// Takes each row through one cycle: make the attribute, add it to n, find it by both names, read
// its default, set it and read it back. The attributes pile up on n, so the checks after the loop
// cover their count and order together.
TEST_F(DynamicAttributes, EveryKindTakesItsDefaultAndItsValues) {
    struct Row {
        const char* why;
        // A factory rather than a ready attribute, so that the making happens inside the loop,
        // under the row's trace message.
        std::function<ZObject()> make;
        const char* name;  // long name; the short name is the first two letters
        const char* defaultText;
        const char* set;  // setAttr arguments after the plug
        const char* setText;
    };
    // The fractions used, 0.5 and 0.25, are exact in binary, so the text read back can be compared
    // letter for letter.
    const Row rows[] = {
        {"a 16-bit number with a default",
         [] { return number("blindData", "bl", ZFnNumericData::kShort, 99); }, "blindData", "99",
         "-7", "-7"},
        {"a float", [] { return number("gain", "ga", ZFnNumericData::kFloat, 0.5); }, "gain", "0.5",
         "0.25", "0.25"},
        {"a three-float compound",
         [] { return triple("tint", "ti", "RGB", ZFnNumericData::kFloat, 1, 0.5, 0).parent; },
         "tint", "1 0.5 0", "0 1 0.25", "0 1 0.25"},
        {"an angle, shown in degrees",
         [] {
             ZFnUnitAttribute u;
             return u.create("turn", "tu", ZFnUnitAttribute::kAngle, 0.0);
         },
         "turn", "0", "90", "90"},
        {"a double matrix",
         [] {
             ZFnMatrixAttribute m;
             return m.create("frame", "fr", ZFnMatrixAttribute::kDouble);
         },
         "frame", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", "-type matrix 2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1",
         "2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1"},
        {"typed string data with a default", [] { return stringAttribute("label", "la", "first"); },
         "label", "first", "-type string second", "second"},
    };
    ZFnDependencyNode n = fn("n");
    // Read before anything is added, so the test need not know how many attributes a holder starts
    // with.
    const unsigned typeCount = n.attributeCount();
    unsigned added = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ZObject attr = row.make();
        ASSERT_TRUE(n.addAttribute(attr, ZFnDependencyNode::kDynamicAttr));
        // A compound counts with its children: tint adds 1 + 3 = 4 and the other five rows add 1
        // each, 9 in all, which matches the nine names listed below.
        added +=
            1 + static_cast<unsigned>(zinnor::objectAs<zinnor::Attribute>(attr)->children.size());
        EXPECT_TRUE(ZFnAttribute(attr).isDynamic());
        EXPECT_EQ(n.attributeClass(attr), ZFnDependencyNode::kDynamicAttr);
        EXPECT_EQ(n.attribute(ZString(row.name)), attr);
        // Takes "bl" from "blindData"; a new row must give its attribute a short name that follows
        // this pattern.
        const std::string shortName = std::string(row.name).substr(0, 2);
        EXPECT_EQ(n.findPlug(ZString(shortName)).attribute(), attr);
        const std::string plugName = std::string("n.") + row.name;
        // Read before any setAttr, so the text can come from nowhere but the attribute's default.
        EXPECT_EQ(eval("getAttr " + plugName + ";").toText(), row.defaultText);
        eval("setAttr " + plugName + " " + row.set + ";");
        EXPECT_EQ(eval("getAttr " + plugName + ";").toText(), row.setText);
        // The same attribute's other nodes are untouched: it is on this node only.
        EXPECT_FALSE(fn("a").hasAttribute(ZString(row.name)));
    }
    EXPECT_EQ(n.attributeCount(), typeCount + added);
    EXPECT_EQ(dynamicNames("n"),
              (std::vector<std::string>{"blindData", "gain", "tint", "tintR", "tintG", "tintB",
                                        "turn", "frame", "label"}));
    // Dynamic attributes are indexed after the type's own, in the order added: typeCount + 0 is
    // blindData, + 1 is gain and + 2 is tint.
    EXPECT_EQ(n.attribute(typeCount + 2).isNull(), false);
    EXPECT_EQ(ZFnAttribute(n.attribute(typeCount + 2)).name(), "tint");
}

// A refused attribute must leave no trace: the count, the list of names and the attribute's own
// dynamic flag are checked after each refusal.
TEST_F(DynamicAttributes, NamesTakenOnTheNodeOrItsTypeAreRefused) {
    ZFnDependencyNode n = fn("n");
    ASSERT_TRUE(n.addAttribute(number("blindData", "bd", ZFnNumericData::kShort, 99)));
    struct Row {
        const char* why;
        std::function<ZObject()> make;
        const char* message;
    };
    // In the first three rows one name is taken and the other (x1, x2, x3) is free, so the message
    // has to pick out the one that clashes. In the fourth the parent's names are free and the
    // clash lies in a child.
    const Row rows[] = {
        {"the long name of one of the type's attributes", [] { return number("in", "x1"); },
         "node 'n' already has an attribute named 'in'"},
        {"the short name of one of the type's attributes", [] { return number("x2", "oc"); },
         "node 'n' already has an attribute named 'oc'"},
        {"the long name of another dynamic attribute (the same call made twice)",
         [] { return number("blindData", "x3", ZFnNumericData::kShort, 99); },
         "node 'n' already has an attribute named 'blindData'"},
        {"a child's name", [] { return triple("x4", "x4", "XYZ").parent; },
         "node 'n' already has an attribute named 'x4X'"},
    };
    // (the fourth row's child clashes with a dynamic attribute added for it)
    ASSERT_TRUE(n.addAttribute(number("x4X", "x5")));
    // Counted after blindData and x4X went on, since those two are meant to be there.
    const unsigned count = n.attributeCount();
    const std::vector<std::string> before = dynamicNames("n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ZObject attr = row.make();
        ZStatus s = n.addAttribute(attr);
        EXPECT_FALSE(s);
        EXPECT_EQ(s.errorString(), row.message);
        EXPECT_FALSE(ZFnAttribute(attr).isDynamic());
        // The fourth row makes this count matter most: adding the parent x4 before looking at its
        // children would leave it behind after the refusal.
        EXPECT_EQ(n.attributeCount(), count);
        EXPECT_EQ(dynamicNames("n"), before);
    }
    // Refusals of the attribute itself.
    const Triple loose = triple("y", "y");
    EXPECT_EQ(n.addAttribute(loose.x).errorString(), "attribute 'yX' is a child; add its parent");
    EXPECT_EQ(n.addAttribute(in).errorString(), "attribute 'in' belongs to node type 'holder'");
    // The names are free and the attribute is on no node, so the class argument is the sole ground
    // for this refusal.
    EXPECT_EQ(n.addAttribute(number("z", "z"), ZFnDependencyNode::kNormalAttr).errorString(),
              "only dynamic attributes can be added to a node");
}

// Follows one attribute through its owners: n, then none, then a, then none again once a is
// destroyed, then c. The refusals in between name the node that holds it.
TEST_F(DynamicAttributes, AnAttributeIsOnOneNodeAtATime) {
    ZObject shared = number("extra", "ex");
    ZFnDependencyNode n = fn("n"), a = fn("a");
    ASSERT_TRUE(n.addAttribute(shared));
    ZStatus twice = a.addAttribute(shared);
    EXPECT_EQ(twice.errorString(), "attribute 'extra' is a dynamic attribute of node 'n'");
    EXPECT_EQ(n.addAttribute(shared).errorString(), "attribute 'extra' is already on node 'n'");
    ASSERT_TRUE(n.removeAttribute(shared));
    EXPECT_FALSE(ZFnAttribute(shared).isDynamic());
    EXPECT_FALSE(n.hasAttribute("extra"));
    // Free again: it goes on the other node, with its default.
    ASSERT_TRUE(a.addAttribute(shared));
    EXPECT_TRUE(ZFnAttribute(shared).isDynamic());
    EXPECT_EQ(eval("getAttr a.extra;").toText(), "0");
    // The attribute is dynamic at this point, but on a; being dynamic is not enough for n to
    // remove it.
    EXPECT_EQ(n.removeAttribute(shared).errorString(),
              "attribute 'extra' is not a dynamic attribute of node 'n'");
    EXPECT_EQ(n.removeAttribute(in).errorString(),
              "attribute 'in' is not a dynamic attribute of node 'n'");
    // A node destroyed for good lets its dynamic attributes go.
    eval("file -new; createNode holder -n c;");
    EXPECT_FALSE(ZFnAttribute(shared).isDynamic());
    // The handle outlived node a, and the attribute it holds can be added again.
    EXPECT_TRUE(fn("c").addAttribute(shared));
}

// Puts a dynamic compound in the middle of a chain and checks that dirt travels down it, that
// values are pulled through it and that removal cuts both ends.
TEST_F(DynamicAttributes, ConnectionsCarryValuesAndChangesThroughThem) {
    Triple relay = triple("relay", "rl");
    ASSERT_TRUE(fn("n").addAttribute(relay.parent));
    // a.outC -> n.relay -> b.inC, so b.outC follows a.inC through the dynamic attribute.
    eval("connectAttr a.outC n.relay; connectAttr n.relay b.inC;");
    eval("setAttr a.inC 1 2 3;");
    // The dirty checks come before the first get, because pulling a value cleans the plugs on the
    // way.
    EXPECT_TRUE(isDirty("n.relay"));
    EXPECT_TRUE(isDirty("b.outC"));
    EXPECT_EQ(get("b.outC"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(get("n.relayY"), (std::vector<double>{2}));
    EXPECT_FALSE(isDirty("n.relay"));
    // The per-sample reset dirties a connected dynamic input too.
    node("n")->markAllDirty();
    EXPECT_TRUE(isDirty("n.relayZ"));
    // a.inC has not changed since, so the value pulled again through the connection is still 3.
    EXPECT_EQ(get("n.relayZ"), (std::vector<double>{3}));

    // Removing it removes its connections; b keeps what it last received.
    ASSERT_TRUE(fn("n").removeAttribute(relay.parent));
    // Both ends of both connections are checked: n's own lists, and the lists of a and b that
    // pointed at n.
    EXPECT_TRUE(node("n")->incoming.empty());
    EXPECT_TRUE(node("n")->outgoing.empty());
    EXPECT_TRUE(node("a")->outgoing.empty());
    EXPECT_TRUE(node("b")->incoming.empty());
    eval("setAttr a.inC 7 7 7;");
    EXPECT_EQ(get("b.outC"), (std::vector<double>{1, 2, 3}));
}

TEST_F(DynamicAttributes, ElementsOfADynamicArrayConnectAndPull) {
    ZObject samples = number("samples", "sm");
    // The array flag is set before the attribute goes on a node, so that n.samples[2] can be
    // addressed from the start.
    ZFnNumericAttribute(samples).setArray(true);
    ASSERT_TRUE(fn("n").addAttribute(samples));
    eval("connectAttr a.out n.samples[2]; setAttr a.in 4; setAttr n.samples[0] 9;");
    // Elements read in index order, not in order of creation: [0] is the 9 set by hand and [2] is
    // a.out = 4 + 1 = 5. Index 1 was never used and does not appear.
    EXPECT_EQ(eval("getAttr n.samples;").toText(), "9 5");
    node("n")->markAllDirty();
    EXPECT_TRUE(isDirty("n.samples[2]"));
    // An element set by hand has no source to be computed from again, so the reset leaves it clean
    // and its 9 stands.
    EXPECT_FALSE(isDirty("n.samples[0]"));
    EXPECT_EQ(get("n.samples[2]"), (std::vector<double>{5}));
}

TEST_F(DynamicAttributes, ComputeReadsThemThroughItsDataBlockAndPlugs) {
    ZObject scale = number("scale", "sc", ZFnNumericData::kFloat, 3);
    ASSERT_TRUE(fn("n").addAttribute(scale));
    float seenByBlock = 0, seenByPlug = 0;
    // Replaces the type's compute. The function holds references to this test's locals, so holder
    // nodes may be evaluated with it only while the test body runs.
    plugin.setCompute("holder", [&](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
        ZStatus s;
        ZDataHandle h = block.inputValue(scale, &s);
        if (!s) return s;
        seenByBlock = h.asFloat();
        // The plug is built on the node being computed, so both readings concern the same node and
        // must agree on 3.
        if (!ZPlug(plug.node(), scale).getValue(seenByPlug)) return ZS::kFailure;
        block.outputValue(out).set(seenByBlock * 2.0f);
        return block.setClean(out);
    });
    // Setting in dirties out and so brings on the compute; its value is not read, and the result
    // is the default scale 3 * 2 = 6.
    eval("setAttr n.in 1;");
    EXPECT_EQ(get("n.out"), (std::vector<double>{6}));
    EXPECT_EQ(seenByBlock, 3.0f);
    EXPECT_EQ(seenByPlug, 3.0f);
    // On a node without it, the block refuses it.
    ZStatus s;
    ZDataBlock other = ztest::dataBlockOf(node("a"));
    EXPECT_TRUE(other.inputValue(scale, &s).isNull());
    EXPECT_EQ(s.errorString(), "the attribute is not on this node");
    ZPlug p(zinnor::handleOf(node("n")), scale);
    ASSERT_TRUE(p.setValue(0.5f));
    EXPECT_EQ(eval("getAttr n.scale;").toText(), "0.5");
}

TEST_F(DynamicAttributes, TheyLiveThroughDeleteAndUndo) {
    ZObject note = stringAttribute("note", "nt", "");
    Triple relay = triple("relay", "rl");
    ASSERT_TRUE(fn("n").addAttribute(note));
    ASSERT_TRUE(fn("n").addAttribute(relay.parent));
    // Sets up what must survive: a value, a connection on each side of n, and a chain that has
    // been evaluated once.
    eval(
        "setAttr n.note -type string kept; connectAttr a.outC n.relay;"
        "connectAttr n.relay b.inC; setAttr a.inC 0.5 0.25 1;");
    ASSERT_EQ(get("b.outC"), (std::vector<double>{0.5, 0.25, 1}));

    eval("delete n;");
    EXPECT_EQ(host().graph.find("n"), nullptr);
    EXPECT_TRUE(node("b")->incoming.empty());
    eval("undo;");
    ASSERT_NE(host().graph.find("n"), nullptr);
    EXPECT_EQ(eval("getAttr n.note;").toText(), "kept");
    EXPECT_EQ(dynamicNames("n"),
              (std::vector<std::string>{"note", "relay", "relayX", "relayY", "relayZ"}));
    // A redo and a second undo show that the restored node can be deleted and brought back again
    // with its attributes.
    eval("redo;");
    EXPECT_EQ(host().graph.find("n"), nullptr);
    eval("undo;");
    // Back with its connections: b follows a through it again.
    eval("setAttr a.inC 4 5 6;");
    EXPECT_EQ(get("b.outC"), (std::vector<double>{4, 5, 6}));
}

}  // namespace
