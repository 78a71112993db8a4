// Attributes: flags, defaults, how a type collects its attributes, and how
// compounds, children and array elements share a node's storage.
#include "support/HostFixture.h"
#include "support/TestTypes.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZMatrix.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using ztest::number;
using ztest::triple;
using ztest::Triple;

// Matches whole strings, so a logged message passes only when it equals the expected text in full,
// including the type and attribute names inside it.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The framework builds a new fixture object for each test, so the plug-in and the id counter below
// start afresh every time, and a test registers the types it needs through makeType.
class Attributes : public ztest::HostTest {
  protected:
    /// Registers a type whose initialize runs `init`; fails the test if it cannot.
    zinnor::NodeType* makeType(const std::string& name, std::function<ZStatus()> init,
                               ztest::Compute compute = {}) {
        // The init function has run by the time makeType returns. The tests depend on this: their
        // lambdas capture locals by reference and the results are checked on the next lines.
        ZStatus s = plugin.addNodeType(name, nextId++, std::move(init), std::move(compute));
        EXPECT_TRUE(s) << name << ": " << s.errorString();
        // A failed registration is recorded as a test failure but does not stop here, so the
        // lookup still happens. Tests that use the returned type directly check it for null first.
        return host().registry.nodeType(name);
    }

    ztest::FakePlugin plugin{"attributeTests"};
    // Goes up by one with each registered type, so two types made in the same test do not share an
    // id.
    unsigned nextId = 0x7E100;
};

// Builds one attribute of each kind without touching its flags, then reads the flags back. A new
// kind of attribute needs one more row here; a changed host default shows up in every row at once.
TEST_F(Attributes, FlagsNotSetKeepTheHostDefaults) {
    struct Row {
        const char* why;
        std::function<ZObject()> make;
        bool usedAsColor;
    };
    // The rows hold functions, not attributes, so each attribute is made inside the loop with its
    // row's trace active. The child row returns y from a temporary Triple, so its compound handle
    // is already gone when the flags are read.
    const Row rows[] = {
        {"a float", [] { return number("f", "f"); }, false},
        {"a boolean", [] { return number("b", "b", ZFnNumericData::kBoolean, 1); }, false},
        {"a compound of three floats", [] { return triple("t", "t").parent; }, false},
        {"a child of a compound", [] { return triple("t", "t").y; }, false},
        {"a light-data compound", [] { return ztest::lightData("light", "l").parent; }, false},
        {"a float matrix",
         [] {
             ZFnMatrixAttribute m;
             return m.create("fm", "fm", ZFnMatrixAttribute::kFloat);
         },
         false},
        {"a double matrix",
         [] {
             ZFnMatrixAttribute m;
             return m.create("dm", "dm", ZFnMatrixAttribute::kDouble);
         },
         false},
        {"createColor marks the colour and leaves the other flags",
         [] {
             ZFnNumericAttribute n;
             return n.createColor("tint", "tn");
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ZObject made = row.make();
        // Stops the test on a null object, because the flags read from it below would say nothing
        // about the host's defaults.
        ASSERT_FALSE(made.isNull());
        ZFnAttribute a(made);
        EXPECT_TRUE(a.isReadable());
        EXPECT_TRUE(a.isWritable());
        EXPECT_TRUE(a.isStorable());
        EXPECT_TRUE(a.isConnectable());
        EXPECT_TRUE(a.isCached());
        EXPECT_FALSE(a.isKeyable());
        EXPECT_FALSE(a.isHidden());
        EXPECT_FALSE(a.isArray());
        // This is the one flag that differs between rows: createColor sets it, and the other nine
        // expectations stay the same for the colour as for a plain float.
        EXPECT_EQ(a.isUsedAsColor(), row.usedAsColor);
    }
}

// A compound has no default of its own to read back here: setting one writes the children's
// defaults, so for each child the last call that touched it wins. The third row sets 1 2 3 on the
// compound, then 5 on y, and ends as 1 5 3.
TEST_F(Attributes, CompoundDefaultSetsTheChildrenAndALaterChildDefaultOnlyThatChild) {
    struct Row {
        const char* why;
        std::function<void(const Triple&)> apply;
        std::vector<double> expected;
    };
    const Row rows[] = {
        {"no compound default: the children's creation values",
         [](const Triple&) {},
         {0.25, 0.5, 0.75}},
        {"a compound default after the children's sets all three",
         [](const Triple& t) {
             EXPECT_TRUE(ZFnNumericAttribute(t.parent).setDefault(1.0f, 2.0f, 3.0f));
         },
         {1, 2, 3}},
        {"a child default after the compound's changes that child alone",
         [](const Triple& t) {
             EXPECT_TRUE(ZFnNumericAttribute(t.parent).setDefault(1.0f, 2.0f, 3.0f));
             EXPECT_TRUE(ZFnNumericAttribute(t.y).setDefault(5.0f));
         },
         {1, 5, 3}},
        {"a compound default with the wrong count is refused and changes nothing",
         [](const Triple& t) {
             // One value is offered to a compound of three. The count is checked before any child
             // is written, so the children still hold 0.25, 0.5 and 0.75 afterwards, not a 9 in
             // the first place.
             ZStatus s = ZFnNumericAttribute(t.parent).setDefault(9.0);
             EXPECT_FALSE(s);
             EXPECT_EQ(s.errorString(), "compound 'c' takes 3 default values");
         },
         {0.25, 0.5, 0.75}},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row registers a type of its own, defaults0, defaults1 and so on, because the
        // defaults under test are set while the type initialises.
        const std::string type = "defaults" + std::to_string(i++);
        makeType(type, [&row] {
            Triple t = triple("c", "c", "RGB", ZFnNumericData::kFloat, 0.25, 0.5, 0.75);
            // The row's change comes after the children exist with their creation values and
            // before the type takes the compound, so the node made below starts from the final
            // defaults.
            row.apply(t);
            return ZPxNode::addAttribute(t.parent);
        });
        eval("createNode " + type + " -n n;");
        EXPECT_EQ(get("n.c"), row.expected);
        // Frees the name for the next row. With the old node still there, createNode would give
        // the new one a numbered name and the read of n.c would look at the wrong node.
        eval("delete n;");
    }
}

TEST_F(Attributes, TwoChildCompoundTakesTwoDefaults) {
    makeType("uvHolder", [] {
        ZObject u = number("u", "u", ZFnNumericData::kFloat, 0.1);
        ZObject v = number("v", "v", ZFnNumericData::kFloat, 0.2);
        ZFnNumericAttribute n;
        ZObject uv = n.create("uv", "uv", u, v);
        // After create the function set works on the new compound, so these two values go to u and
        // v together and replace their creation defaults of 0.1 and 0.2.
        EXPECT_TRUE(n.setDefault(0.5f, 0.25f));
        return ZPxNode::addAttribute(uv);
    });
    eval("createNode uvHolder -n n;");
    EXPECT_EQ(get("n.uv"), (std::vector<double>{0.5, 0.25}));
    // Reading the child by itself gives the compound's second value, 0.25, which shows that the
    // default arrived in the child and not just in the compound's view of it.
    EXPECT_EQ(get("n.v"), (std::vector<double>{0.25}));
}

TEST_F(Attributes, LightDataDefaultSetsTheSixChildren) {
    makeType("lit", [] {
        ztest::LightData one = ztest::lightData("light", "l");
        // Ten arguments fill six children: three numbers each for direction and intensity, one for
        // each of the three flags, and the shadow fraction last. The expected lists below have the
        // same order.
        ZFnLightDataAttribute(one.parent)
            .setDefault(-1, 0, 0, 1, 0.5f, 0.2f, true, true, true, 0.25f);
        ztest::LightData many = ztest::lightData("lights", "m", true);
        ZFnLightDataAttribute(many.parent).setDefault(0, 0, 1, 2, 2, 2, false, true, false, 1);
        ZPxNode::addAttribute(one.parent);
        return ZPxNode::addAttribute(many.parent);
    });
    eval("createNode lit -n n;");
    // The children were created with direction and intensity (1, 1, 1) and other flags.
    EXPECT_EQ(get("n.light"), (std::vector<double>{-1, 0, 0, 1, 0.5f, 0.2f, 1, 1, 1, 0.25}));
    // An element made by writing one child starts from the array's defaults.
    set("n.lights[4].mShadow", {0.75});
    // The array's defaults are 0 0 1, 2 2 2, 0 1 0 and 1. Writing mShadow made element 4 and
    // replaced the last number with 0.75, while the first nine came from the defaults.
    EXPECT_EQ(get("n.lights[4]"), (std::vector<double>{0, 0, 1, 2, 2, 2, 0, 1, 0, 0.75}));
}

TEST_F(Attributes, MatrixDefaultIsTheIdentity) {
    // Starts as the identity, as the expected text for movedMatrix shows, so two assignments are
    // enough. Row 3, columns 0 and 2 are places 12 and 14 when the sixteen numbers are written row
    // by row.
    ZMatrix moved;
    moved.matrix[3][0] = 2;
    moved.matrix[3][2] = -4;
    makeType("matrices", [&moved] {
        ZFnMatrixAttribute m;
        ZObject f = m.create("floatMatrix", "fm", ZFnMatrixAttribute::kFloat);
        ZObject d = m.create("doubleMatrix", "dm", ZFnMatrixAttribute::kDouble);
        ZObject s = m.create("movedMatrix", "mm", ZFnMatrixAttribute::kDouble);
        // The function set is attached to the attribute it created last, so this default goes to
        // movedMatrix. Moving the call up between the creates would change another matrix and
        // break the identity checks.
        m.setDefault(moved);
        for (const ZObject& a : {f, d, s}) ZPxNode::addAttribute(a);
        return ZStatus(ZS::kSuccess);
    });
    eval("createNode matrices -n n;");
    const std::string identity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    EXPECT_EQ(eval("getAttr n.floatMatrix;").toText(), identity);
    EXPECT_EQ(eval("getAttr n.doubleMatrix;").toText(), identity);
    EXPECT_EQ(eval("getAttr n.movedMatrix;").toText(), "1 0 0 0 0 1 0 0 0 0 1 0 2 0 -4 1");

    zinnor::NodeImpl* n = node("n");
    // Reads the same value through a plug instead of getAttr, to cover the path a plug-in takes
    // into a ZFloatMatrix. handleOf turns the host's own node and attribute into the objects that
    // ZPlug accepts.
    ZPlug plug(zinnor::handleOf(n), zinnor::handleOf(n->findAttribute("floatMatrix")));
    ZFloatMatrix fm;
    fm.matrix[0][1] = 7;  // overwritten by the read
    ASSERT_TRUE(plug.getValue(fm));
    EXPECT_TRUE(fm.isIdentity());
}

// A minimum and a maximum are recorded on the attribute, but setAttr does not apply them: -3 and
// 1e30 lie far outside 0 to 1 and are stored as given. Code that needs the range has to clamp for
// itself.
TEST_F(Attributes, MinAndMaxAreMetadataAndNothingClamps) {
    makeType("limited", [] {
        ZObject a = number("amount", "amt", ZFnNumericData::kFloat, 0.5);
        ZFnNumericAttribute n(a);
        n.setMin(0.0);
        n.setMax(1.0);
        return ZPxNode::addAttribute(a);
    });
    eval("createNode limited -n n;");
    eval("setAttr n.amount -3;");
    EXPECT_EQ(eval("getAttr n.amount;").toText(), "-3");
    eval("setAttr n.amount 1e30;");
    // The attribute is a float, which cannot hold 1e30 exactly. The text is the shortest one that
    // reads back as the same float, so it still comes out as 1e+30.
    EXPECT_EQ(eval("getAttr n.amount;").toText(), "1e+30");
}

TEST_F(Attributes, AddingACompoundAddsItsChildrenAndAddingAgainIsHarmless) {
    Triple t;
    ZStatus first, again, childAgain;
    // The three statuses are kept and checked after registration, and the init function reports
    // success whatever they are, so a refused call shows up in its own expectation.
    zinnor::NodeType* type = makeType("collector", [&] {
        t = triple("tint", "tn", "RGB");
        first = ZPxNode::addAttribute(t.parent);
        again = ZPxNode::addAttribute(t.parent);
        childAgain = ZPxNode::addAttribute(t.y);
        return ZStatus(ZS::kSuccess);
    });
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(first);
    EXPECT_TRUE(again);
    EXPECT_TRUE(childAgain);
    // One compound and its three children make four entries. The second call for the compound and
    // the call for a child it brought along succeed without adding another entry.
    EXPECT_EQ(type->attributes.size(), 4u);
    // Children are found by long and by short name. The suffix letters join the long name as they
    // are, giving tintG, and in lower case the short name, giving tng.
    for (const char* name : {"tint", "tintR", "tintG", "tintB", "tn", "tng"})
        EXPECT_NE(type->findAttribute(name), nullptr) << name;
    // The same object, not an equal one: the type holds the very attribute that the init function
    // created, so handles kept by a plug-in go on naming the type's attribute.
    EXPECT_EQ(type->findAttribute("tintG"), zinnor::objectAs<zinnor::Attribute>(t.y));
    EXPECT_TRUE(diag().errors().empty());
    EXPECT_TRUE(diag().warnings().empty());
}

TEST_F(Attributes, NameClashesOnOneType) {
    struct Row {
        const char* why;
        const char* secondLong;
        const char* secondShort;
        bool accepted;
        const char* message;  // logged as an error when refused, as a warning when accepted
    };
    // The type already has "gain" (short name "g").
    const Row rows[] = {
        {"the same long name is refused", "gain", "g2", false,
         "attribute 'gain' added twice to type 'clash0'"},
        {"a long name equal to another's short name is refused", "g", "x", false,
         "attribute 'g' added twice to type 'clash1'"},
        {"a repeated short name is accepted with a warning (some types use one on purpose)",
         "grain", "g", true,
         "short name 'g' of attribute 'grain' is already used by 'gain' on type 'clash2'"},
        {"names are case sensitive", "Gain", "G", true, nullptr},
    };
    // The index becomes part of the type name, and the expected messages name clash0, clash1 and
    // clash2. Moving a row or putting one before them means renumbering those messages.
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Drops what earlier rows logged. The last row expects no warnings at all and would
        // otherwise see the short-name warning of the row before it.
        diag().clear();
        const std::string type = "clash" + std::to_string(i++);
        ZObject first, second;
        ZStatus status;
        zinnor::NodeType* t = makeType(type, [&] {
            first = number("gain", "g");
            second = number(row.secondLong, row.secondShort);
            ZPxNode::addAttribute(first);
            status = ZPxNode::addAttribute(second);
            // Success is returned even when the second attribute was refused, so that the type is
            // still registered and can be searched below. The refusal itself is kept in status.
            return ZStatus(ZS::kSuccess);
        });
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(static_cast<bool>(status), row.accepted);
        auto* firstAttr = zinnor::objectAs<zinnor::Attribute>(first);
        auto* secondAttr = zinnor::objectAs<zinnor::Attribute>(second);
        EXPECT_EQ(t->findAttribute("gain"), firstAttr);
        // The first attribute keeps both of its names in every row. Where a repeated short name is
        // accepted, looking up g still gives gain, and the newcomer does not take the name over.
        EXPECT_EQ(t->findAttribute("g"), firstAttr);
        // An attribute gets its owner when a type accepts it. A refused one must not be left
        // pointing at the type that turned it away.
        EXPECT_EQ(secondAttr->ownerType == t, row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(status.errorString(), row.message);
            EXPECT_TRUE(contains(diag().errors(), row.message));
        } else if (row.message) {
            EXPECT_TRUE(contains(diag().warnings(), row.message));
        } else {
            EXPECT_TRUE(diag().warnings().empty());
            EXPECT_EQ(t->findAttribute(row.secondLong), secondAttr);
        }
    }
}

TEST_F(Attributes, ChildrenMayBeAddedBeforeOrAfterTheirCompound) {
    struct Row {
        const char* why;
        std::vector<int> order;  // 0 = the compound, 1-3 = its children
        bool warns;
    };
    const Row rows[] = {
        {"compound first", {0, 1, 2, 3}, false},
        {"children first", {1, 2, 3, 0}, false},
        {"compound between its children", {2, 0, 3, 1}, false},
        {"the compound alone", {0}, false},
        {"children alone: the compound comes along, with a warning", {1, 2, 3}, true},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        diag().clear();
        const std::string type = "order" + std::to_string(i++);
        // The Triple and its handles die when this function returns. From then on the type alone
        // has to keep the attributes and the links between compound and children alive, whatever
        // order they were added in.
        zinnor::NodeType* t = makeType(type, [&row] {
            Triple p = triple("pos", "p");
            ZObject out = number("out", "o");
            const ZObject parts[4] = {p.parent, p.x, p.y, p.z};
            // The order list picks from parts, so 1 2 3 adds the children and leaves the compound
            // out. The type then has to bring the compound in by itself, and it logs a warning for
            // doing so.
            for (int k : row.order) ZPxNode::addAttribute(parts[k]);
            ZPxNode::addAttribute(out);
            // The dependency is declared from one child, not from the compound. The dirty check
            // below then shows whether setting the whole compound reaches it.
            return ZPxNode::attributeAffects(p.y, out);
        });
        ASSERT_NE(t, nullptr);
        for (const char* name : {"pos", "posX", "posY", "posZ"})
            ASSERT_NE(t->findAttribute(name), nullptr) << name;
        EXPECT_EQ(t->findAttribute("posY")->parent, t->findAttribute("pos"));
        EXPECT_EQ(!diag().warnings().empty(), row.warns);

        eval("createNode " + type + " -n n;");
        set("n.pos", {1, 2, 3});
        EXPECT_EQ(get("n.posY"), (std::vector<double>{2}));
        // The values were set through pos, while out depends on posY alone. Setting a compound
        // therefore has to mark what depends on each child as dirty.
        EXPECT_TRUE(isDirty("n.out"));
        eval("delete n;");
    }
}

// A child's handle does not keep its compound alive. While t exists the child can name its parent;
// after the inner block the answer is a null object and not a dangling one, and the child itself
// stays usable.
TEST_F(Attributes, AChildOutlivingItsCompoundHandleHasNoParent) {
    ZObject child;
    {
        Triple t = triple("gone", "gn");
        child = t.y;
        EXPECT_EQ(ZFnAttribute(child).parent(), t.parent);
    }
    EXPECT_TRUE(ZFnAttribute(child).parent().isNull());
    EXPECT_EQ(ZFnAttribute(child).name(), "goneY");
}

TEST_F(Attributes, AddAttributeAndAffectsOutsideTheirType) {
    ZObject loose = number("loose", "lo");
    // Called outside any init function, so there is no type to add to. The call fails with a
    // message instead of keeping the attribute for a later type.
    ZStatus outside = ZPxNode::addAttribute(loose);
    EXPECT_FALSE(outside);
    EXPECT_EQ(outside.errorString(), "addAttribute is only possible while a node type initialises");

    ZObject owned;
    makeType("owner", [&owned] {
        owned = number("owned", "ow");
        return ZPxNode::addAttribute(owned);
    });
    ZStatus foreign, affectsForeign;
    makeType("borrower", [&] {
        ZObject mine = number("mine", "mi");
        ZPxNode::addAttribute(mine);
        // An attribute belongs to one type for good: owned was taken by owner, so borrower is
        // refused it and must not find it under its name afterwards.
        foreign = ZPxNode::addAttribute(owned);
        // The second attribute belongs to borrower and the first was not added to any type, so the
        // refusal is about the source alone, and the message names it.
        affectsForeign = ZPxNode::attributeAffects(loose, mine);
        return ZStatus(ZS::kSuccess);
    });
    EXPECT_FALSE(foreign);
    EXPECT_EQ(foreign.errorString(), "attribute 'owned' already belongs to another node type");
    EXPECT_FALSE(affectsForeign);
    const std::string msg =
        "attributeAffects: attribute 'loose' is not an attribute of type 'borrower'";
    EXPECT_EQ(affectsForeign.errorString(), msg);
    EXPECT_TRUE(contains(diag().errors(), msg));
    EXPECT_EQ(host().registry.nodeType("borrower")->findAttribute("owned"), nullptr);
}

// The seen variables live in the test and are filled by the compute function, so they can be
// checked once a read of an output has made the node compute.
TEST_F(Attributes, CompoundAndChildrenShareStorage) {
    Triple in, out;
    ZObject u, v, uv, sum;
    float seenU = 0, seenUv[2] = {0, 0};
    ZFloatVector seenIn;
    float seenOutG = 0;
    makeType(
        "alias",
        [&] {
            in = triple("inC", "ic");
            out = triple("outC", "oc", "RGB");
            u = number("u", "u");
            v = number("v", "v");
            ZFnNumericAttribute n;
            uv = n.create("uv", "uv", u, v);
            sum = number("sum", "s");
            for (const ZObject& a : {in.parent, out.parent, uv, sum}) ZPxNode::addAttribute(a);
            ZPxNode::attributeAffects(in.parent, out.parent);
            return ZPxNode::attributeAffects(uv, sum);
        },
        [&](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
            // The compound and each child are accepted alike, because a reader may ask for outC or
            // for outCG and both are filled by the same run.
            if (plug == out.parent || plug == out.x || plug == out.y || plug == out.z) {
                seenIn = block.inputValue(in.parent).asFloatVector();
                ZDataHandle h = block.outputValue(out.parent);
                h.asFloatVector() = ZFloatVector(4, 5, 6);
                // Read through a second handle right after the compound was written as 4 5 6. It
                // sees 5 because the child's handle looks into the compound's storage and not at a
                // copy.
                seenOutG = block.outputValue(out.y).asFloat();
                // Replaces the 6 just written, so the compound ends as 4 5 7. The child is reached
                // from the compound's handle, and the one setClean that follows is made on that
                // handle.
                h.child(out.z).set(7.0f);  // through the compound's handle
                h.setClean();
                return ZS::kSuccess;
            }
            if (plug == sum) {
                seenU = block.inputValue(u).asFloat();
                // Reads both children as one pair, which works because they lie next to each other
                // in the compound's storage. With u at 0.25 and v at 0.75, sum becomes 0.25 + 0.75
                // = 1.
                const float2& both = block.inputValue(uv).asFloat2();
                seenUv[0] = both[0];
                seenUv[1] = both[1];
                ZDataHandle h = block.outputValue(sum);
                h.set(seenU + seenUv[1]);
                h.setClean();
                return ZS::kSuccess;
            }
            // Tells the host that this function does not compute the plug it was asked for, which
            // is what a request for any other attribute of the node gets.
            return ZS::kUnknownParameter;
        });
    eval("createNode alias -n n;");

    set("n.inC", {1, 2, 3});
    EXPECT_EQ(get("n.inCY"), (std::vector<double>{2}));
    set("n.inCZ", {9});
    // Writing one child changes its third of the compound and leaves the other two numbers as they
    // were set before.
    EXPECT_EQ(get("n.inC"), (std::vector<double>{1, 2, 9}));

    // This read is what makes the node compute, so the checks of seenIn and seenOutG have to come
    // after it.
    EXPECT_EQ(get("n.outC"), (std::vector<double>{4, 5, 7}));
    EXPECT_EQ(seenIn, ZFloatVector(1, 2, 9));
    EXPECT_EQ(seenOutG, 5.0f);
    EXPECT_EQ(get("n.outCG"), (std::vector<double>{5}));

    set("n.uv", {0.25, 0.75});
    EXPECT_EQ(get("n.sum"), (std::vector<double>{1.0}));
    EXPECT_EQ(seenU, 0.25f);
    EXPECT_EQ(seenUv[0], 0.25f);
    EXPECT_EQ(seenUv[1], 0.75f);
}

// Logical indices and values of the elements an array handle walks.
std::vector<std::pair<unsigned, float>> walk(zinnor::NodeImpl* n, zinnor::Attribute* array) {
    std::vector<std::pair<unsigned, float>> out;
    // The flag is false here, for reading. The sparse array test passes true for the handle it
    // adds and removes elements through.
    ZArrayDataHandle h = zinnor::arrayHandle(n, array, false);
    const unsigned count = h.elementCount();
    for (unsigned k = 0; k < count; ++k) {
        out.emplace_back(h.elementIndex(), h.inputValue().asFloat());
        // Steps to the next element that exists, so indices may jump. The count bounds the loop
        // and the failed step ends it, and an empty array gives an empty list.
        if (!h.next()) break;
    }
    return out;
}

TEST_F(Attributes, ArrayElementsAreSparseInIndexOrderAndCanBeRemoved) {
    makeType("sparse", [] {
        ZObject values = number("values", "vs");
        ZFnNumericAttribute(values).setArray(true);
        Triple points = triple("points", "pt");
        ZFnNumericAttribute(points.parent).setArray(true);
        ZPxNode::addAttribute(values);
        return ZPxNode::addAttribute(points.parent);
    });
    eval("createNode sparse -n n;");
    zinnor::NodeImpl* n = node("n");
    zinnor::Attribute* values = n->findAttribute("values");

    set("n.values[5]", {5});
    set("n.values[0]", {0.5});
    set("n.values[3]", {3});
    using Walk = std::vector<std::pair<unsigned, float>>;
    // The elements were written in the order 5, 0, 3 and come back sorted by index. The indices 1,
    // 2 and 4 have no element and are not filled in.
    EXPECT_EQ(walk(n, values), (Walk{{0, 0.5f}, {3, 3.0f}, {5, 5.0f}}));
    EXPECT_EQ(eval("getAttr n.values;").toText(), "0.5 3 5");
    EXPECT_EQ(eval("getAttr -size n.values;").asInt(), 3);

    {
        ZArrayDataHandle h = zinnor::arrayHandle(n, values, false);
        // The argument is the element's own index, not its place in the list: 3 is the second of
        // the elements 0, 3 and 5. A jump to an index without an element fails, as the one to 4
        // shows.
        EXPECT_TRUE(h.jumpToElement(3));
        EXPECT_EQ(h.inputValue().asFloat(), 3.0f);
        EXPECT_FALSE(h.jumpToElement(4));
        EXPECT_TRUE(h.jumpToElement(5));
        // Element 5 is the last one. The failed step leaves the handle past the end, where
        // inputValue gives a null handle and a failing status instead of repeating element 5.
        EXPECT_FALSE(h.next());  // after the last
        ZStatus s;
        EXPECT_TRUE(h.inputValue(&s).isNull());
        EXPECT_FALSE(s);
    }

    EXPECT_TRUE(n->removeElement(values, 3));
    EXPECT_FALSE(n->removeElement(values, 3));
    EXPECT_EQ(walk(n, values), (Walk{{0, 0.5f}, {5, 5.0f}}));

    {
        ZArrayDataHandle out = zinnor::arrayHandle(n, values, true);
        // The new element is visible to walk, which opens a handle of its own, while this handle
        // is still in use. It is also put in its place by index, between 0 and 5.
        out.addElement(2).set(2.0f);
        EXPECT_EQ(walk(n, values), (Walk{{0, 0.5f}, {2, 2.0f}, {5, 5.0f}}));
        // Cuts the array holding the elements 0, 2 and 5 down to element 0.
        EXPECT_TRUE(out.truncate(1));
        EXPECT_EQ(walk(n, values), (Walk{{0, 0.5f}}));
    }

    // An element of a compound array made through one child; the others keep their defaults.
    set("n.points[2].pointsY", {4});
    EXPECT_EQ(get("n.points[2]"), (std::vector<double>{0, 4, 0}));
    ZPlug points(zinnor::handleOf(n), zinnor::handleOf(n->findAttribute("points")));
    EXPECT_EQ(points.numElements(), 1u);
    // The two ways of counting differ in a sparse array: the single element is the first by
    // position, but its index is still the 2 it was created with.
    EXPECT_EQ(points.elementByPhysicalIndex(0).logicalIndex(), 2u);
}

}  // namespace

namespace {

// Needs no host fixture, since setArray itself refuses and no type or node is involved. Whichever
// of compound and child becomes an array first, the other one is turned down.
TEST(AttributeArrays, ArraysCannotBeNestedInEitherOrder) {
    struct Row {
        const char* why;
        bool childFirst;
        const char* message;
    };
    const Row rows[] = {
        {"the compound first", false,
         "attribute 'ptsY' is inside array 'pts'; arrays cannot be nested"},
        {"a child first", true, "attribute 'pts' holds array 'ptsY'; arrays cannot be nested"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The Triple has to outlive both calls. The check follows the link between child and
        // compound, and a child whose compound handle is gone has no parent.
        Triple t = triple("pts", "pt");
        // Named by the order of the calls: outer is made an array first, and in the second row
        // that is the child.
        ZFnNumericAttribute outer(row.childFirst ? t.y : t.parent);
        ZFnNumericAttribute inner(row.childFirst ? t.parent : t.y);
        ASSERT_TRUE(outer.setArray(true));
        ZStatus s = inner.setArray(true);
        EXPECT_FALSE(s);
        EXPECT_EQ(s.errorString(), row.message);
        // The refusal must leave the attribute as it was, without the array flag half set.
        EXPECT_FALSE(inner.isArray());
    }
}

}  // namespace
