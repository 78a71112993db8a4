// Values of plug-in data types in the host: ZPlug::setValue takes a value over
// whatever happens, ZFnPluginData reads it back, a value outlives its type as
// raw forms and is read back when the type returns; setAttr -type and getAttr
// use the type's text form; addAttr and requires, the statements of text scenes.
#include "support/HostFixture.h"

#include "dg/Data.h"
#include "plugin/DataValues.h"

#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnPluginData.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxData.h>

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The expected messages spell this id as 0x7F0AA, while the addAttr commands get it in decimal,
// 520362, through std::to_string. A new id must be put into those messages too.
constexpr unsigned kProbeId = 0x7F0AA;

/// A data type that counts its values and reads numbers from words or bytes.
class Probe : public ZPxData {
  public:
    // Only this constructor raises the count. Copies therefore have to be made with a fresh Probe
    // and copyFrom: a copy-constructed one would lower the count when destroyed without having
    // raised it.
    Probe() { ++live; }
    ~Probe() override { --live; }
    // Takes every argument from next to the end, so next finishes at args.length(). On a word that
    // is no number it stops there and hands back the status of asDouble: for "4 four", 4 is read,
    // then argument 1 fails.
    ZStatus readText(const ZArgList& args, unsigned& next) override {
        std::vector<double> read;
        for (; next < args.length(); ++next) {
            ZStatus s;
            read.push_back(args.asDouble(next, &s));
            if (!s) return s;
        }
        // Assigned only after the last word has been read, so a refused word leaves the earlier
        // values as they were.
        values = read;
        return ZS::kSuccess;
    }
    // Expects raw doubles in the machine's own byte order, 8 bytes each: 16 bytes give two values,
    // 3 bytes are refused because 3 % 8 is 3, and a length of 0 gives an empty list.
    ZStatus readBytes(std::istream& in, unsigned length) override {
        if (length % 8) return ZStatus(ZS::kFailure, "not whole doubles");
        std::vector<double> read(length / 8);
        in.read(reinterpret_cast<char*>(read.data()), length);
        // A stream that ends early sets its fail state, and the half-filled buffer is dropped
        // before it can reach values.
        if (!in) return ZS::kFailure;
        values = read;
        return ZS::kSuccess;
    }
    // Each number is followed by a blank, the last one too, so {1.5, -2} becomes "1.5 -2 ". The
    // tests compare that trailing blank, and it tells text written here from kept raw text, which
    // they expect without it.
    ZStatus writeText(std::ostream& out) override {
        for (double v : values) out << v << " ";
        return ZS::kSuccess;
    }
    ZStatus writeBytes(std::ostream& out) override {
        out.write(reinterpret_cast<const char*>(values.data()),
                  static_cast<std::streamsize>(values.size() * 8));
        return ZS::kSuccess;
    }
    // The cast is unchecked: the source must be a Probe or a class derived from it.
    void copyFrom(const ZPxData& source) override {
        values = static_cast<const Probe&>(source).values;
    }
    ZTypeId dataTypeId() const override { return ZTypeId(kProbeId); }
    ZString dataTypeName() const override { return "probeData"; }

    static void* creator() { return new Probe; }
    // Shared by Probe and Stranger and kept for the whole run of the program, so a value leaked by
    // one test would also upset the counts in the tests after it.
    static inline int live = 0;
    std::vector<double> values;
};

/// A value of another type id, to be refused by probe attributes.
class Stranger : public Probe {
  public:
    // Only the id differs. The type name is still "probeData", so a refusal of this value has to
    // come from comparing ids.
    ZTypeId dataTypeId() const override { return ZTypeId(0x7F0AB); }
};

// Gives each test a new scene with node n, whose attribute probe holds probeData, and counts the
// living values at the end to catch leaks.
class CustomData : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
        // The type has to be registered first, since the next line dereferences its registry
        // entry. The assertion leaves SetUp when registering fails.
        ASSERT_TRUE(host().registry.registerData({}, "probeData", kProbeId, Probe::creator));
        zinnor::noteDataType(*host().registry.dataType(kProbeId));
        eval("createNode transform -n n; addAttr -ln probe -sn pr -dt probeData -dataTypeId " +
             std::to_string(kProbeId) + " n;");
        ZFnDependencyNode fn(zinnor::handleOf(node("n")));
        m_plug = fn.findPlug("probe");
    }
    // The order matters: the plug is let go and the scene emptied while the type is still
    // registered, then the type is removed, and the values are counted last, when nothing should
    // hold one any more.
    void TearDown() override {
        m_plug = ZPlug();
        eval("file -new;");
        // A test that stops between deregistering the type and registering it again arrives here
        // without it.
        if (host().registry.dataType(kProbeId)) host().registry.deregisterData({}, kProbeId);
        HostTest::TearDown();
        EXPECT_EQ(Probe::live, 0) << "a value was leaked";
    }
    // Returns the object the attribute itself holds, not a copy, so tests can compare addresses.
    // The pointer is good only until that value is replaced or retired.
    const Probe* stored() {
        ZObject data;
        EXPECT_TRUE(m_plug.getValue(data));
        ZFnPluginData fn(data);
        return static_cast<const Probe*>(fn.constData());
    }
    ZPlug m_plug;
};

TEST_F(CustomData, SetValueTakesTheValueOverWhateverHappens) {
    eval("addAttr -ln number -at double n; addAttr -ln list -dt probeData -dataTypeId " +
         std::to_string(kProbeId) + " -m n;");
    ZFnDependencyNode fn(zinnor::handleOf(node("n")));
    // Makers rather than ready values: each case creates its object just before the call, so the
    // count after it concerns that case alone. Lambdas without captures convert to the plain
    // function pointer in Case.
    auto probe = []() -> ZPxData* { return new Probe; };
    auto stranger = []() -> ZPxData* { return new Stranger; };
    auto none = []() -> ZPxData* { return nullptr; };
    struct Case {
        const char* why;
        ZPlug plug;
        ZPxData* (*make)();
        const char* message;
    };
    const Case refused[] = {
        {"a null plug", ZPlug(), probe, "the plug is null"},
        {"no value", m_plug, none, "no data"},
        {"a number attribute", fn.findPlug("number"), probe, "'number' is not typed data"},
        {"another data type", m_plug, stranger, "'probe' holds data of type 0x7F0AA, not 0x7F0AB"},
        {"an array without an index", fn.findPlug("list"), probe, "'list' is an array"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.why);
        ZPlug p = c.plug;
        ZStatus s = p.setValue(c.make());
        EXPECT_FALSE(s);
        EXPECT_EQ(s.errorString().str(), c.message);
        // Zero here also shows that n.probe starts without a Probe of its own.
        EXPECT_EQ(Probe::live, 0);  // deleted, not leaked
    }
    auto* value = new Probe;
    value->values = {1.5, -2};
    ASSERT_TRUE(m_plug.setValue(value));
    // The same address: the host keeps the object it was given instead of copying it.
    EXPECT_EQ(stored(), value);
    EXPECT_EQ(eval("getAttr n.probe;").asString(), "1.5 -2 ");
    // A second value replaces the first, which the host deletes.
    ASSERT_TRUE(m_plug.setValue(new Probe));
    EXPECT_EQ(Probe::live, 1);
    // An element of an array of values.
    ZPlug element = fn.findPlug("list[4]");
    ASSERT_TRUE(element.setValue(new Probe));
    // One value in n.probe and one in list[4].
    EXPECT_EQ(Probe::live, 2);
}

TEST_F(CustomData, AValueOutlivesItsTypeAndIsReadBackWhenItReturns) {
    auto* value = new Probe;
    value->values = {0.1, 3};
    ASSERT_TRUE(m_plug.setValue(value));
    ZObject data;
    ASSERT_TRUE(m_plug.getValue(data));

    // The type goes: the value keeps both forms, the plug-in's object is deleted.
    ASSERT_TRUE(host().registry.deregisterData({}, kProbeId));
    // Called with the id alone, as the registry no longer has an entry to pass. Reading back works
    // the other way round: resolveRawValues takes the entry, so the type must be registered before
    // it.
    zinnor::retireValues(kProbeId);
    EXPECT_EQ(Probe::live, 0);
    ZStatus s;
    ZFnPluginData fn(data, &s);
    ASSERT_TRUE(s);
    EXPECT_EQ(fn.constData(&s), nullptr);
    EXPECT_EQ(s.errorString().str(),
              "data type 'probeData' is not loaded; the value is kept as it was");
    EXPECT_EQ(fn.typeId().id(), kProbeId);
    // The kept text, without the trailing blank that writeText puts out.
    EXPECT_EQ(eval("getAttr n.probe;").asString(), "0.1 3");

    // The type comes back: the same data object is whole again, read from its bytes.
    ASSERT_TRUE(host().registry.registerData({}, "probeData", kProbeId, Probe::creator));
    zinnor::resolveRawValues(*host().registry.dataType(kProbeId));
    EXPECT_EQ(Probe::live, 1);
    // fn was attached while the type was away and is not attached again, so the value must have
    // returned inside the same data object.
    const auto* back = static_cast<const Probe*>(fn.constData(&s));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->values, (std::vector<double>{0.1, 3}));
}

TEST_F(CustomData, ARawValueThatCannotBeReadStaysAsItWas) {
    ZObject data;
    {
        // Builds by hand the state of a value whose type is away: bytes and no object. The block
        // ends the raw pointer's scope, leaving the handle for later use.
        auto* raw = new zinnor::PluginData(kProbeId, "probeData");
        raw->bytes = {1, 2, 3};  // not whole doubles
        raw->hasBytes = true;
        data = zinnor::handleOf(raw);
    }
    ASSERT_TRUE(m_plug.setValue(data));
    zinnor::resolveRawValues(*host().registry.dataType(kProbeId));
    ZFnPluginData fn(data);
    EXPECT_EQ(fn.constData(), nullptr);
    bool warned = false;
    // The whole text is compared, so the type's own reason from readBytes has to come through in
    // the warning.
    for (const std::string& w : diag().warnings())
        warned = warned || w == "a value of data type 'probeData' stays unread (kept as it was): "
                                "readBytes failed: not whole doubles";
    EXPECT_TRUE(warned);
    // No Probe is left over from the failed attempt to read.
    EXPECT_EQ(Probe::live, 0);
}

TEST_F(CustomData, SetAttrReadsAValueThroughItsType) {
    auto* value = new Probe;
    value->values = {7};
    ASSERT_TRUE(m_plug.setValue(value));
    struct Case {
        const char* why;
        const char* command;
        const char* message;  ///< empty when the command succeeds
        const char* after;    ///< getAttr n.probe afterwards
    };
    // The cases run in order on one attribute, so a refused command must show what an earlier one
    // left: the bytes case stores 1, and the refusals after it still expect "1 ".
    const Case cases[] = {
        {"words of the text form", "setAttr n.probe -type probeData 1 2.5 -3;", "", "1 2.5 -3 "},
        {"no words at all", "setAttr n.probe -type probeData;", "", ""},
        {"a word the type refuses", "setAttr n.probe -type probeData 4 four;",
         "setAttr: 'n.probe': data type 'probeData': readText failed: argument 1 ('four') is not a "
         "number",
         ""},
        {"an unknown type", "setAttr n.probe -type noSuchData 1;",
         "setAttr: 'n.probe' holds data of type 'probeData' (0x7F0AA), not 'noSuchData'", ""},
        {"kept bytes", "setAttr n.probe -type probeData -rawBytes 000000000000f03f;", "", "1 "},
        {"bytes that are not hexadecimal", "setAttr n.probe -type probeData -rawBytes 0x12;",
         "setAttr: -rawBytes takes the value's bytes alone, as pairs of hexadecimal digits", "1 "},
        {"bytes on a number", "setAttr n.translateX -type probeData -rawBytes 00;",
         "setAttr: -rawBytes gives the kept bytes of a value of a plug-in data type", "1 "},
        {"host data of another kind", "setAttr n.probe -type string x;",
         "setAttr: 'n.probe' holds data data; give its type with -type", "1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        zinnor::lang::ExecResult r = run(c.command);
        if (*c.message) {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        } else {
            EXPECT_TRUE(r.ok) << r.error;
        }
        // An empty after means the value is not looked at, so the cases up to the kept bytes check
        // only the first result.
        if (*c.after) {
            EXPECT_EQ(eval("getAttr n.probe;").asString(), c.after);
        }
    }
    // Undo gives the value before.
    eval("setAttr n.probe -type probeData 9;");
    // Takes back the 9 and returns to the 1 stored by the kept bytes case, the last command in the
    // table that succeeded.
    eval("undo;");
    EXPECT_EQ(eval("getAttr n.probe;").asString(), "1 ");
}

TEST_F(CustomData, ValuesOfATypeNotLoadedAreKeptRawBySetAttr) {
    ASSERT_TRUE(host().registry.deregisterData({}, kProbeId));
    // With no type to read the words, they are kept as text joined by single blanks.
    eval("setAttr n.probe -type probeData 1 2;");
    EXPECT_EQ(eval("getAttr n.probe;").asString(), "1 2");
    bool warned = false;
    for (const std::string& w : diag().warnings())
        warned = warned || w.find("data type 'probeData' is not loaded") != std::string::npos;
    EXPECT_TRUE(warned);
    // Replaces the text as well: from here on the value has bytes only, which the type reads as 3
    // once it is back.
    eval("setAttr n.probe -type probeData -rawBytes \"0000000000000840\";");
    EXPECT_FALSE(run("getAttr n.probe;").ok);  // only bytes: nothing to show as text
    ASSERT_TRUE(host().registry.registerData({}, "probeData", kProbeId, Probe::creator));
    zinnor::resolveRawValues(*host().registry.dataType(kProbeId));
    EXPECT_EQ(eval("getAttr n.probe;").asString(), "3 ");
}

TEST_F(CustomData, CopiesGoThroughTheTypesCopy) {
    auto* value = new Probe;
    value->values = {4, 5};
    ASSERT_TRUE(m_plug.setValue(value));
    ZObject data;
    m_plug.getValue(data);
    auto* d = zinnor::objectAs<zinnor::DataObject>(data);
    // The Ref holds the copy until the test body ends, before TearDown counts the values.
    zinnor::Ref<zinnor::DataObject> copy = d->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(Probe::live, 2);
    const auto* c = static_cast<const Probe*>(static_cast<zinnor::PluginData*>(copy.get())->value);
    // Two objects with equal contents: sharing the pointer would fail here, and a new value
    // without copyFrom would fail on the next line.
    EXPECT_NE(c, value);
    EXPECT_EQ(c->values, value->values);
}

TEST_F(CustomData, NewValuesComeFromTheTypesCreator) {
    ZStatus s;
    ZFnPluginData fn;
    EXPECT_TRUE(fn.create(ZTypeId(0x7F0AB), &s).isNull());
    EXPECT_EQ(s.errorString().str(), "data type 0x7F0AB is not registered");
    // The failed create left fn with no data object, which is reported differently from a value
    // whose type is not loaded.
    EXPECT_EQ(fn.constData(&s), nullptr);
    EXPECT_EQ(s.errorString().str(), "not plug-in data");
    ZObject probe = fn.create(ZTypeId(kProbeId), &s);
    ASSERT_TRUE(s);
    EXPECT_EQ(Probe::live, 1);
    EXPECT_EQ(fn.typeId().id(), kProbeId);
    ASSERT_NE(fn.data(), nullptr);
    // Writes into the object that probe refers to. As probe then serves as the attribute's
    // default, the 6 shows up in getAttr at the end.
    static_cast<Probe*>(fn.data())->values = {6};

    ZFnTypedAttribute typed;

    // A default is where new values start.
    ZObject attr = typed.create("withDefault", "wd", ZTypeId(kProbeId), probe, &s);
    ASSERT_TRUE(s);
    // This local hides the fixture's node(), hence the this-> in its own initializer.
    ZFnDependencyNode node(zinnor::handleOf(this->node("n")));
    ASSERT_TRUE(node.addAttribute(attr));
    ZObject data;
    ASSERT_TRUE(node.findPlug("withDefault").getValue(data));
    // A plug that was never set hands out the default object itself, not a copy of it.
    EXPECT_EQ(data, probe);
    EXPECT_EQ(eval("getAttr n.withDefault;").asString(), "6 ");
}

TEST_F(CustomData, AddAttrBuildsCompoundsFromTheirChildren) {
    eval("addAttr -ln rgb -at float3 -nc 3 n; addAttr -ln tintR -at float -p rgb -dv 0.5 n;");
    EXPECT_FALSE(node("n")->findAttribute("rgb"));  // waiting for two more children
    eval("addAttr -ln tintG -at float -p rgb n; addAttr -ln tintB -at float -p rgb n;");
    ASSERT_TRUE(node("n")->findAttribute("rgb"));
    // Only tintR was given a default; the other two children start at 0.
    EXPECT_EQ(eval("getAttr n.rgb;").toText(), "0.5 0 0");
    eval("undo;");
    EXPECT_FALSE(node("n")->findAttribute("rgb"));
    // The redo is also needed further down: the case that adds a second 'rgb' is refused only
    // while the compound exists.
    eval("redo;");
    EXPECT_TRUE(node("n")->findAttribute("rgb"));

    struct Case {
        const char* command;
        const char* message;
    };
    const Case refused[] = {
        {"addAttr -ln x n;", "attribute 'x' needs a type (-at or -dt)"},
        {"addAttr -ln x -at float -wobble 1 n;", "unknown flag '-wobble'"},
        {"addAttr -ln x -at float -p nothing n;",
         "attribute 'x' names parent 'nothing', which is not a compound waiting for children"},
        {"addAttr -ln x -at float -nc 2 n;", "'x' is not a compound; it cannot have children"},
        {"addAttr -ln x -at compound n;", "'x' is a compound; say how many children it has"},
        {"addAttr -ln x -at quaternion n;", "'quaternion' is not an attribute type"},
        {"addAttr -ln 2x -at float n;", "attribute '2x': not a valid attribute name"},
        {"addAttr -ln x -dt someData n;", "needs its type id (-dataTypeId)"},
        {"addAttr -ln rgb -at float n;", "node 'n' already has an attribute named 'rgb'"},
        {"addAttr -ln x -at float nobody;", "no node named 'nobody'"},
        {"addAttr -ln x -at float n m;", "addAttr names one node, not 2"},
        {"addAttr -ln x -at float -dv 1 2 n;", "cannot take 2 default values"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.command);
        zinnor::lang::ExecResult r = run(c.command);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

TEST_F(CustomData, RequiresLoadsAPlugInOrSaysWhyNot) {
    eval("requires matteSurface \"1.0\";");
    EXPECT_NE(host().loader.find("matteSurface"), nullptr);
    eval("requires matteSurface;");  // already there
    zinnor::lang::ExecResult r = run("requires noSuchPlugin;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("the scene needs plug-in 'noSuchPlugin'"), std::string::npos) << r.error;
    // Unlike the plain form above, the -data form succeeds although the plug-in cannot be loaded.
    EXPECT_TRUE(run("requires -data noSuchPlugin \"1.0\" -dataType d 12345;").ok);
}

}  // namespace
