// The registries: what may be registered twice and what may not, who may
// remove what, and what each registration remembers.
#include "support/HostFixture.h"
#include "support/TestTypes.h"

#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZPxIkSolver.h>
#include <OpenZinnor/ZPxNode.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the host's registry through ZFnPlugin function sets made on two fake plug-ins, alpha and
// beta, then checks the returned status, its exact error text and the list of what each plug-in
// owns. The small classes exist to supply creators, and the reg helpers wrap one registration in a
// Step that runs when a test hands it a function set. This lets tables pair calls and expected
// messages before anything is registered. Tests reuse a few type ids, so a table depends on each
// row being refused or cleaned up before the next one runs.
class Node : public ZPxNode {
  public:
    static void* creator() { return new Node; }
};
class Command : public ZPxCommand {
  public:
    static void* creator() { return new Command; }
};
class ContextCommand : public ZPxContextCommand {
  public:
    static void* creator() { return new ContextCommand; }
    // The tests here register and remove context commands but do not start one, so returning no
    // context is enough.
    ZPxContext* makeObj() override { return nullptr; }
};
class Solver : public ZPxIkSolver {
  public:
    static void* creator() { return new Solver; }
};

// Serves as the initialize function where attributes do not matter. It succeeds without adding
// any, so the outcome of a registration depends on its name, id, kind and creator alone.
ZStatus noAttributes() {
    return ZS::kSuccess;
}

using Step = std::function<ZStatus(ZFnPlugin&)>;

// The closure copies the name pointer, not the characters, so the text must outlive the Step. The
// callers pass string literals, which do.
Step regNode(const char* name, unsigned id) {
    return [=](ZFnPlugin& p) {
        return p.registerNode(name, ZTypeId(id), Node::creator, noAttributes);
    };
}
Step regCommand(const char* name) {
    return [=](ZFnPlugin& p) { return p.registerCommand(name, Command::creator); };
}
// Without a tool name this registers the context command alone. With one, a single call claims two
// command names, the context's and the tool's, and either can clash.
Step regContext(const char* name, const char* tool = nullptr) {
    return [=](ZFnPlugin& p) {
        return tool
                   ? p.registerContextCommand(name, ContextCommand::creator, tool, Command::creator)
                   : p.registerContextCommand(name, ContextCommand::creator);
    };
}
// Borrows Node::creator because its signature fits. No test here creates a value of such a data
// type, so no data class is needed.
Step regData(const char* name, unsigned id) {
    return [=](ZFnPlugin& p) { return p.registerData(name, ZTypeId(id), Node::creator); };
}
Step regSolver(const char* name) {
    return [=](ZFnPlugin& p) { return p.registerIkSolver(name, Solver::creator); };
}

class Registries : public ztest::HostTest {
  protected:
    zinnor::Registry& registry() { return host().registry; }
    /// What a plug-in still has registered, as the loader would list it.
    std::vector<std::string> owned(const ztest::FakePlugin& p) {
        // The lookup goes by the plug-in's record, not by a function set, so it gathers what
        // several function sets registered on the same plug-in.
        return registry().ownedBy(p.record());
    }

    ztest::FakePlugin alpha{"alpha"};
    ztest::FakePlugin beta{"beta"};
};

TEST_F(Registries, TakenNamesAndIdsFail) {
    struct Row {
        const char* why;
        Step first;   // by alpha
        Step second;  // by beta
        const char* message;
    };
    // Rows vary everything except the one thing that clashes, so that a single rule can explain
    // the refusal. The name rows use two ids, 0x7E301 and 0x7E302, while the id rows use two
    // names, 'one' and 'two'. In the tool command row the context name 'toolContext' is free and
    // only 'toolCmd' is taken.
    const Row rows[] = {
        {"a node type name", regNode("shared", 0x7E301), regNode("shared", 0x7E302),
         "node type name 'shared' is already registered by plug-in 'alpha'"},
        {"a node type id", regNode("one", 0x7E301), regNode("two", 0x7E301),
         "type id 0x7E301 is already used by node type 'one'"},
        {"a node's id for a data type: one id space", regNode("one", 0x7E301),
         regData("two", 0x7E301), "type id 0x7E301 is already used"},
        {"a data type's id for a node", regData("one", 0x7E301), regNode("two", 0x7E301),
         "type id 0x7E301 is already used by data type 'one'"},
        {"a data type name", regData("blob", 0x7E301), regData("blob", 0x7E302),
         "type name 'blob' is already registered"},
        {"a data type name for a node", regData("blob", 0x7E301), regNode("blob", 0x7E302),
         "type name 'blob' is already registered as a data type by plug-in 'alpha'"},
        {"a command name", regCommand("doThing"), regCommand("doThing"),
         "command name 'doThing' is already taken"},
        {"a context command over a command", regCommand("tool"), regContext("tool"),
         "command name 'tool' is already taken"},
        {"a tool command over a command", regCommand("toolCmd"),
         regContext("toolContext", "toolCmd"), "command name 'toolCmd' is already taken"},
        {"a solver name", regSolver("chainSolver"), regSolver("chainSolver"),
         "IK solver 'chainSolver' is already registered"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ZFnPlugin a(alpha.object(), "A", "1", "Any");
        ZFnPlugin b(beta.object(), "B", "1", "Any");
        // Stops the test if this fails, since without alpha's registration the second step would
        // have nothing to clash with.
        ASSERT_TRUE(row.first(a));
        const std::vector<std::string> before = owned(alpha);
        ZStatus s = row.second(b);
        EXPECT_EQ(s, ZS::kFailure);
        EXPECT_EQ(s.errorString(), row.message);
        // Matters most for the tool command row: the context name was free, yet the refusal of its
        // tool command must leave no half-made registration with beta.
        EXPECT_TRUE(owned(beta).empty());
        EXPECT_EQ(owned(alpha), before);
        // Frees the names and ids for the next row. Otherwise 'shared' would still hold 0x7E301
        // when the second row registers 'one' under it, and that row would stop at its first step.
        // The retired list lives in alpha's record, which all rows share, so it is emptied too.
        registry().removeAllOwnedBy(alpha.record());
        alpha.record()->retired.clear();
    }
}

TEST_F(Registries, HostCommandNamesAreTaken) {
    ZFnPlugin b(beta.object(), "B", "1", "Any");
    // No plug-in registers these names beforehand, so the refusals show that the host itself holds
    // them, language words such as 'catch' included.
    for (const char* name :
         {"setAttr", "loadPlugin", "undo", "print", "source", "exists", "catch"}) {
        SCOPED_TRACE(name);
        ZStatus s = b.registerCommand(name, Command::creator);
        EXPECT_EQ(s.errorString(), std::string("command name '") + name + "' is already taken");
    }
    EXPECT_TRUE(owned(beta).empty());
}

TEST_F(Registries, CommandNamesAreTheirOwnNamespace) {
    ZFnPlugin a(alpha.object(), "A", "1", "Any");
    ZFnPlugin b(beta.object(), "B", "1", "Any");
    // Node and data types share one name space, as the table of taken names shows, so alpha uses
    // 'wobble' for one and 'blob' for the other. Beta can then repeat each name as a command.
    EXPECT_TRUE(regNode("wobble", 0x7E301)(a));
    EXPECT_TRUE(regCommand("wobble")(b));
    EXPECT_TRUE(regData("blob", 0x7E302)(a));
    EXPECT_TRUE(regCommand("blob")(b));
    EXPECT_TRUE(regSolver("reach")(a));
    EXPECT_TRUE(regCommand("reach")(b));
    EXPECT_EQ(owned(alpha),
              (std::vector<std::string>{"node type 'wobble' (0x7E301)",
                                        "data type 'blob' (0x7E302)", "IK solver 'reach'"}));
    // The comparison includes order: commands are listed as they were registered, not
    // alphabetically, which would put 'blob' first.
    EXPECT_EQ(owned(beta),
              (std::vector<std::string>{"command 'wobble'", "command 'blob'", "command 'reach'"}));
}

TEST_F(Registries, DeregistrationNeedsAKnownNameOwnedByTheCaller) {
    ZFnPlugin a(alpha.object(), "A", "1", "Any");
    ASSERT_TRUE(regNode("one", 0x7E301)(a));
    ASSERT_TRUE(regCommand("doThing")(a));
    ASSERT_TRUE(regContext("toolContext", "toolCmd")(a));
    ASSERT_TRUE(regData("blob", 0x7E302)(a));
    ASSERT_TRUE(regSolver("reach")(a));
    const std::vector<std::string> all = owned(alpha);

    struct Row {
        const char* why;
        std::function<ZStatus(ZFnPlugin&)> call;
        // True makes alpha the caller, so the refusal must come from an unknown name or a wrong
        // tool command. False makes beta the caller, with a target that exists, so ownership is
        // the only reason left.
        bool byOwner;
        const char* message;
    };
    // Names that collide when registering are still told apart when removing: 'toolContext' and
    // 'setAttr' block new commands, yet deregisterCommand reports both as not registered. Beta's
    // attempt on 'toolContext' passes the right tool command, so that a mismatch cannot hide the
    // ownership error.
    const Row rows[] = {
        {"an unknown node id", [](ZFnPlugin& p) { return p.deregisterNode(ZTypeId(0x7E3FF)); },
         true, "no node type with id 0x7E3FF is registered"},
        {"an unknown command", [](ZFnPlugin& p) { return p.deregisterCommand("nothing"); }, true,
         "no command named 'nothing' is registered"},
        {"a context command is not a command",
         [](ZFnPlugin& p) { return p.deregisterCommand("toolContext"); }, true,
         "no command named 'toolContext' is registered"},
        {"a host command", [](ZFnPlugin& p) { return p.deregisterCommand("setAttr"); }, true,
         "no command named 'setAttr' is registered"},
        {"an unknown context command",
         [](ZFnPlugin& p) { return p.deregisterContextCommand("nothing"); }, true,
         "no context command named 'nothing' is registered"},
        {"a context command with another tool command",
         [](ZFnPlugin& p) { return p.deregisterContextCommand("toolContext", "otherCmd"); }, true,
         "context command 'toolContext' was registered with tool command 'toolCmd', not "
         "'otherCmd'"},
        {"an unknown data id", [](ZFnPlugin& p) { return p.deregisterData(ZTypeId(0x7E3FF)); },
         true, "no data type with id 0x7E3FF is registered"},
        {"an unknown solver", [](ZFnPlugin& p) { return p.deregisterIkSolver("nothing"); }, true,
         "no IK solver named 'nothing' is registered"},
        {"another plug-in's node type",
         [](ZFnPlugin& p) { return p.deregisterNode(ZTypeId(0x7E301)); }, false,
         "node type 'one' (0x7E301) belongs to plug-in 'alpha'"},
        {"another plug-in's command", [](ZFnPlugin& p) { return p.deregisterCommand("doThing"); },
         false, "command 'doThing' belongs to plug-in 'alpha'"},
        {"another plug-in's context command",
         [](ZFnPlugin& p) { return p.deregisterContextCommand("toolContext", "toolCmd"); }, false,
         "context command 'toolContext' belongs to plug-in 'alpha'"},
        {"another plug-in's data type",
         [](ZFnPlugin& p) { return p.deregisterData(ZTypeId(0x7E302)); }, false,
         "data type 'blob' belongs to plug-in 'alpha'"},
        {"another plug-in's solver", [](ZFnPlugin& p) { return p.deregisterIkSolver("reach"); },
         false, "IK solver 'reach' belongs to plug-in 'alpha'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row gets a fresh function set with the same texts, so callers differ only in the
        // plug-in object beneath them.
        ZFnPlugin caller(row.byOwner ? alpha.object() : beta.object(), "Unknown", "Unknown", "Any");
        ZStatus s = row.call(caller);
        EXPECT_EQ(s, ZS::kFailure);
        EXPECT_EQ(s.errorString(), row.message);
        // A refused removal must be complete in its refusal: naming 'otherCmd' for 'toolContext'
        // may remove neither the context nor 'toolCmd'.
        EXPECT_EQ(owned(alpha), all);
    }

    // The owner removes them all; a context command takes its tool command along.
    EXPECT_TRUE(a.deregisterNode(ZTypeId(0x7E301)));
    EXPECT_TRUE(a.deregisterCommand("doThing"));
    EXPECT_TRUE(a.deregisterContextCommand("toolContext", "toolCmd"));
    EXPECT_TRUE(a.deregisterData(ZTypeId(0x7E302)));
    EXPECT_TRUE(a.deregisterIkSolver("reach"));
    EXPECT_TRUE(owned(alpha).empty());
    // And the names and ids are free again.
    ZFnPlugin b(beta.object(), "B", "1", "Any");
    EXPECT_TRUE(regNode("one", 0x7E301)(b));
    // Needs both names free, so it also proves that removing the context command released
    // 'toolCmd'.
    EXPECT_TRUE(regContext("toolContext", "toolCmd")(b));
}

TEST_F(Registries, BadRegistrationsAreRefused) {
    ZFnPlugin a(alpha.object(), "A", "1", "Any");
    struct Row {
        const char* why;
        Step call;
        const char* message;
    };
    const Row rows[] = {
        {"a node without a name", regNode("", 0x7E301), "registerNode: empty node type name"},
        {"a node without a creator",
         [](ZFnPlugin& p) {
             return p.registerNode("bare", ZTypeId(0x7E301), nullptr, noAttributes);
         },
         "registerNode: node type 'bare' has no creator"},
        {"an unknown node kind",
         [](ZFnPlugin& p) {
             return p.registerNode("odd", ZTypeId(0x7E301), Node::creator, noAttributes, 9);
         },
         "registerNode: unknown node kind 9 for 'odd'"},
        {"a command without a creator",
         [](ZFnPlugin& p) { return p.registerCommand("bare", nullptr); },
         "registerCommand: a command needs a name and a creator"},
        {"a tool command named like its context", regContext("same", "same"),
         "command name 'same' is already taken"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ZStatus s = row.call(a);
        EXPECT_EQ(s, ZS::kFailure);
        EXPECT_EQ(s.errorString(), row.message);
        // Rows reuse alpha and 0x7E301 with no cleanup between them, which works because a refusal
        // leaves nothing behind. In the 'same' row nobody held the name before the call: the clash
        // arises within one registration, and the context must not remain either.
        EXPECT_TRUE(owned(alpha).empty());
    }
    // A function set on something that is not a plug-in registers nothing.
    ZFnPlugin none(ZObject(), "A", "1", "Any");
    EXPECT_FALSE(regCommand("stray")(none));
    // There is no plug-in record whose list could be checked here, so the name is looked up in the
    // registry directly.
    EXPECT_EQ(registry().command("stray"), nullptr);
}

TEST_F(Registries, RegisterNodeRunsInitializeAtOnceOnTheNewType) {
    std::string current;
    int runs = 0;
    // The lambda captures locals by reference, which is sound because it runs before addNodeType
    // returns; the count of one below confirms that.
    ASSERT_TRUE(alpha.addNodeType("eager", 0x7E301, [&] {
        ++runs;
        zinnor::NodeType* t = host().registry.currentType();
        current = t ? t->name : "none";
        // addAttribute is not told which type it is for. It relies on the registry's current type,
        // which is set while initialize runs and null again afterwards, so the same call made
        // later fails.
        return ZPxNode::addAttribute(ztest::number("x", "x"));
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(current, "eager");
    EXPECT_EQ(host().registry.currentType(), nullptr);
    EXPECT_NE(host().registry.nodeType("eager")->findAttribute("x"), nullptr);
    // Once registered, the type is closed.
    ZStatus late = ZPxNode::addAttribute(ztest::number("y", "y"));
    EXPECT_EQ(late.errorString(), "addAttribute is only possible while a node type initialises");
}

TEST_F(Registries, ATypeWhoseInitializeFailsStaysWithWhatItAddedAndTheFailureIsReturned) {
    ZStatus s = alpha.addNodeType("halfDone", 0x7E301, [] {
        ZPxNode::addAttribute(ztest::number("first", "f"));
        // Fails after one attribute has been added, so the test can tell a type that is kept from
        // one that is rolled back. The caller gets the original status code, with the type's name
        // put in front of the text.
        return ZStatus(ZS::kInvalidParameter, "ran out of ideas");
    });
    EXPECT_EQ(s.statusCode(), ZS::kInvalidParameter);
    EXPECT_EQ(s.errorString(), "initialize of node type 'halfDone' failed: ran out of ideas");
    zinnor::NodeType* t = host().registry.nodeType("halfDone");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->findAttribute("first"), nullptr);
    // The type is not merely listed: a node can be made from it and the attribute added before the
    // failure holds a value.
    eval("createNode halfDone -n n; setAttr n.first 2;");
    EXPECT_EQ(eval("getAttr n.first;").asFloat(), 2.0);
}

TEST_F(Registries, EachRegistrationRemembersItsPlugInAndTexts) {
    // The event log may already have entries, so only those from this index on are compared.
    const size_t mark = registry().events().size();
    {
        ZFnPlugin first(alpha.object(), "Vendor One", "1.5", "Any");
        const ZString surface("shader/surface");
        // The kind is written out as 0 only to reach the classification argument after it.
        ASSERT_TRUE(first.registerNode("shaded", ZTypeId(0x7E301), Node::creator, noAttributes, 0,
                                       &surface));
        ASSERT_TRUE(first.registerNode("marker", ZTypeId(0x7E302), Node::creator, noAttributes,
                                       ZPxNode::kLocatorNode));
    }
    {
        ZFnPlugin second(alpha.object(), "Vendor Two", "2.0", "7.0");
        ASSERT_TRUE(second.registerCommand("act", Command::creator));
        ASSERT_TRUE(second.registerData("blob", ZTypeId(0x7E303), Node::creator));
        ASSERT_TRUE(second.registerIkSolver("reach", Solver::creator));
    }
    // Both function sets and the classification string have gone out of scope by now, so what is
    // read below must have been stored with the registrations.
    zinnor::NodeType* shaded = registry().nodeType("shaded");
    zinnor::NodeType* marker = registry().nodeType(0x7E302);
    ASSERT_NE(shaded, nullptr);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(shaded->id, 0x7E301u);
    EXPECT_EQ(shaded->kind, 0);
    EXPECT_TRUE(shaded->hasClassification);
    EXPECT_EQ(shaded->classification, "shader/surface");
    EXPECT_EQ(marker->kind, ZPxNode::kLocatorNode);
    EXPECT_FALSE(marker->hasClassification);
    EXPECT_TRUE(marker->dag);
    // These two keep the first function set's texts although a second one was made later on the
    // same plug-in. Making a function set does not rewrite earlier registrations.
    for (const zinnor::Owner* o : {&shaded->owner, &marker->owner}) {
        EXPECT_EQ(o->plugin, alpha.record());
        EXPECT_EQ(o->vendor, "Vendor One");
        EXPECT_EQ(o->version, "1.5");
        EXPECT_EQ(o->apiVersion, "Any");
    }
    for (const zinnor::Owner* o :
         {&registry().command("act")->owner, &registry().dataType(0x7E303)->owner,
          &registry().solver("reach")->owner}) {
        EXPECT_EQ(o->plugin, alpha.record());
        EXPECT_EQ(o->vendor, "Vendor Two");
        EXPECT_EQ(o->version, "2.0");
        EXPECT_EQ(o->apiVersion, "7.0");
    }
    // The plug-in itself keeps the texts of the latest function set made on it.
    EXPECT_EQ(alpha.record()->vendor, "Vendor Two");

    std::vector<std::string> events;
    for (size_t i = mark; i < registry().events().size(); ++i) {
        const zinnor::RegistrationEvent& e = registry().events()[i];
        // Flattens an event to one string, such as 'registerCommand act', with ' (refused)' added
        // when it failed. One comparison then checks order, names and success together.
        events.push_back(e.operation + " " + e.name + (e.ok ? "" : " (refused)"));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"registerNode shaded", "registerNode marker",
                                                "registerCommand act", "registerData blob",
                                                "registerIkSolver reach"}));
}

TEST_F(Registries, NodesOfADeregisteredTypeLiveOnUntilTheirPlugInGoes) {
    ASSERT_TRUE(alpha.addNodeType("fleeting", 0x7E301,
                                  [] { return ZPxNode::addAttribute(ztest::number("v", "v")); }));
    eval("createNode fleeting -n n; setAttr n.v 3;");
    // Removed while node n of this type still exists, which is the case under test.
    ASSERT_TRUE(alpha.removeNodeType(0x7E301));
    EXPECT_EQ(registry().nodeType("fleeting"), nullptr);
    // Uses run instead of eval because the script is expected to fail and its error is inspected.
    zinnor::lang::ExecResult r = run("createNode fleeting -n m;");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "test:1:1: createNode: unknown node type 'fleeting'");
    EXPECT_EQ(eval("getAttr n.v;").asFloat(), 3.0);
    // Shows that n is still in the scene and that the failed createNode left no m behind.
    EXPECT_EQ(eval("ls;").toText(), "n");
}

}  // namespace
