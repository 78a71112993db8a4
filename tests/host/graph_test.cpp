// The dependency graph: dirty propagation, pull evaluation, the compute
// contract as the host sees it, and connections.
#include "support/HostFixture.h"
#include "support/TestTypes.h"

#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ztest::number;
using ztest::triple;
using ztest::Triple;
using Affects = std::vector<std::pair<std::string, std::string>>;

/// The attributes of a probe type and what its instances were asked for.
struct Probe {
    // Null handles until the type's initializer runs inside addNodeType. The compute reads them
    // later through the same Probe.
    ZObject in, bias, out;
    Triple inC, arr, outC;
    // Maps long names to attributes, children of compounds included, so that a dependency can name
    // inCX or outCG as easily as a whole compound.
    std::map<std::string, ZObject> byName;
    // One log for the whole type: when several nodes share it, their requests land in a single
    // sequence, which is how the tests see the order of evaluation across nodes.
    std::vector<std::string> asked;  ///< what compute was asked for, "node.attribute"
};

/// A requested plug as "node.attribute" with the attribute's own long name.
std::string askedName(const ZPlug& plug) {
    // Only the attribute's own name is used, without parent or element index. A request for the
    // green child of outC on node n is therefore logged as "n.outCG", never as "n.outC.outCG".
    return ZFnDependencyNode(plug.node()).name().str() + "." +
           ZFnAttribute(plug.attribute()).name().str();
}

// Common ground for the graph tests: a plug-in that can register node types during a test, and
// probes that record what each type's compute was asked for. Tests either use the standard compute
// or replace it through plugin.setCompute.
class GraphTest : public ztest::HostTest {
  protected:
    /// A type with the inputs in, bias, inC (float3), arr (array of float3) and
    /// the outputs out, outC (float3), related by `affects` (long names). Its
    /// compute sets out = in + bias + 1 and outC = (s, 2s, 3s) with s = in + bias,
    /// and cleans both.
    Probe& probeType(const std::string& name, const Affects& affects) {
        // Held by pointer because the lambdas below keep the Probe's address. Registering another
        // type may grow the vector, and that must not move the probes already handed out.
        probes.push_back(std::make_unique<Probe>());
        Probe* p = probes.back().get();
        // The initializer captures affects by reference, so it has to run before probeType
        // returns. The compute runs much later and therefore captures only p, which the fixture
        // keeps alive.
        ZStatus s = plugin.addNodeType(
            name, nextId++,
            [p, &affects] {
                p->in = number("in", "i");
                p->bias = number("bias", "b");
                p->out = number("out", "o");
                p->inC = triple("inC", "ic");
                p->arr = triple("arr", "ar");
                // The array flag sits on the parent, so a child is reached through an element, as
                // in arr[2].arrY.
                ZFnNumericAttribute(p->arr.parent).setArray(true);
                p->outC = triple("outC", "oc", "RGB");
                // Only the top-level attributes are added to the type. The children belong to
                // their compounds and are entered into byName by the loop that follows.
                for (const ZObject& a :
                     {p->in, p->bias, p->inC.parent, p->arr.parent, p->out, p->outC.parent}) {
                    ZPxNode::addAttribute(a);
                    ZFnAttribute fn(a);
                    p->byName[fn.name().str()] = a;
                }
                // Gives the children their entries too, for instance inCX to inCZ and, from the
                // "RGB" suffix, outCR to outCB.
                for (const Triple* t : {&p->inC, &p->arr, &p->outC})
                    for (const ZObject& c : {t->x, t->y, t->z})
                        p->byName[ZFnAttribute(c).name().str()] = c;
                for (const auto& [from, to] : affects) {
                    // Using at() makes an unknown name in affects throw instead of declaring a
                    // dependency on a null attribute.
                    ZStatus st = ZPxNode::attributeAffects(p->byName.at(from), p->byName.at(to));
                    if (!st) return st;
                }
                return ZStatus(ZS::kSuccess);
            },
            [p](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
                return probeCompute(*p, plug, block);
            });
        EXPECT_TRUE(s) << s.errorString();
        return *p;
    }

    // Answers any request by computing both outputs, whichever plug was asked for. With in = 1 and
    // bias = 0, s is 1, out becomes 2 and outC becomes (1, 2, 3). A later read of the other output
    // then finds it clean and adds nothing to the log.
    static ZStatus probeCompute(Probe& p, const ZPlug& plug, ZDataBlock& block) {
        // Logged before the inputs are read, because inputValue may run upstream computes that
        // append to the same log. This puts the outermost request first.
        p.asked.push_back(askedName(plug));
        const float s = block.inputValue(p.in).asFloat() + block.inputValue(p.bias).asFloat();
        ZDataHandle o = block.outputValue(p.out);
        o.set(s + 1.0f);
        o.setClean();
        ZDataHandle c = block.outputValue(p.outC.parent);
        c.set(s, 2 * s, 3 * s);
        c.setClean();
        return ZS::kSuccess;
    }

    // Declared before plugin on purpose: members are destroyed in reverse order, so the plug-in
    // goes first, while the probes its lambdas point to still exist.
    std::vector<std::unique_ptr<Probe>> probes;  // outlive the plug-in's computes
    ztest::FakePlugin plugin{"graphTests"};
    // Raised after each registration, so ids stay distinct within a test and nextId - 1 is the id
    // of the type registered last.
    unsigned nextId = 0x7E200;
};

// Each row declares its dependencies on a type of its own, makes one change on a node whose
// outputs are clean, and checks which plugs went dirty. The clean list matters as much as the
// dirty one, since it catches propagation that reaches too far.
TEST_F(GraphTest, DirtyPropagationFollowsTheDeclaredDependencies) {
    struct Row {
        const char* why;
        Affects affects;
        const char* change;  // the plug set, on node n
        // Names are relative to node n. A plug that is in neither list is not checked.
        std::vector<const char*> dirty;
        std::vector<const char*> clean;
    };
    const Row rows[] = {
        {"declared on a compound: a change of one child dirties the output",
         {{"inC", "out"}},
         "inC.inCY",
         {"out"},
         {"outC"}},
        {"declared on a child: a change of its compound dirties the output",
         {{"inCX", "out"}},
         "inC",
         {"out"},
         {"outC"}},
        {"an output compound's children go dirty with it",
         {{"in", "outC"}},
         "in",
         {"outC", "outCR", "outCG", "outCB"},
         {"out"}},
        {"an output child's dependency dirties its compound too",
         {{"in", "outCG"}},
         "in",
         {"outCG", "outC"},
         {"out"}},
        {"an array element's child dirties what the array affects",
         {{"arr", "out"}},
         "arr[2].arrY",
         {"out"},
         {"outC"}},
        {"an element dirties what a child of the array affects",
         {{"arrX", "out"}},
         "arr[1]",
         {"out"},
         {"outC"}},
        {"self-affects terminate",
         {{"in", "out"}, {"out", "out"}, {"outC", "outC"}, {"outCR", "outC"}},
         "in",
         {"out"},
         {"outC"}},
        {"an output that affects another output passes the change on",
         {{"in", "outC"}, {"outC", "out"}},
         "in",
         {"outC", "outCB", "out"},
         {}},
        {"an input nothing depends on leaves the outputs clean",
         {{"inC", "out"}},
         "in",
         {},
         {"out", "outC"}},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string type = "dirty" + std::to_string(i++);
        probeType(type, row.affects);
        eval("createNode " + type + " -n n;");
        // A new node starts with its computed outputs dirty; read them all once.
        get("n.out");
        get("n.outC");
        // Without a clean start, a plug that was dirty from creation would pass for one the change
        // had dirtied.
        ASSERT_FALSE(isDirty("n.out"));
        ASSERT_FALSE(isDirty("n.outC"));

        // The value is written straight into the node's storage and the change announced by hand,
        // so the row tests propagateChange on its own, without the usual set path around it.
        zinnor::PlugRef p = plug(std::string("n.") + row.change);
        unsigned char* ptr = p.node->valuePtr(p.attr, p.element, true);
        // Going through the leaves lets one loop serve both kinds of change: a compound such as
        // inC writes its three children, a single child such as inC.inCY just itself.
        for (const zinnor::Leaf& leaf : p.attr->leaves)
            zinnor::writeNumber(ptr + leaf.offset, leaf.attribute->numericType, 0.5);
        zinnor::propagateChange(p.node, p.attr, p.element);

        for (const char* d : row.dirty)
            EXPECT_TRUE(isDirty(std::string("n.") + d)) << d << " should be dirty";
        for (const char* c : row.clean)
            EXPECT_FALSE(isDirty(std::string("n.") + c)) << c << " should be clean";
        // Frees the name n for the next row.
        eval("delete n;");
    }
}

// A chain of three nodes of one type, so their computes share one log. Dirtiness has to travel
// from a to c, and values have to come back the other way when c is read.
TEST_F(GraphTest, ChangesTravelDownstreamAndReadsPullUpstreamFirst) {
    probeType("chain", {{"in", "out"}, {"bias", "out"}});
    eval("createNode chain -n a; createNode chain -n b; createNode chain -n c;");
    ASSERT_TRUE(host().graph.connect(plug("a.out"), plug("b.in")));
    ASSERT_TRUE(host().graph.connect(plug("b.out"), plug("c.in")));
    EXPECT_EQ(get("c.out"), (std::vector<double>{3}));  // 0 + 1, + 1, + 1
    Probe& p = *probes.back();
    EXPECT_EQ(p.asked, (std::vector<std::string>{"c.out", "b.out", "a.out"}));

    set("a.bias", {10});
    // Setting a.bias has to pass through two connections before it reaches c.out, and the marks
    // are there before anything is read again.
    EXPECT_TRUE(isDirty("b.in"));
    EXPECT_TRUE(isDirty("c.out"));
    p.asked.clear();
    // a.out = 0 + 10 + 1 = 11, b.out = 11 + 0 + 1 = 12 and c.out = 12 + 0 + 1 = 13.
    EXPECT_EQ(get("c.out"), (std::vector<double>{13}));
    // c asked first, but its inputValue(in) finished a and b before c wrote.
    EXPECT_EQ(p.asked, (std::vector<std::string>{"c.out", "b.out", "a.out"}));
    // The destination plug holds the value that came from a.out, before b adds its own 1.
    EXPECT_EQ(get("b.in"), (std::vector<double>{11}));

    // Nothing is dirty now: reading again computes nothing.
    p.asked.clear();
    get("c.out");
    EXPECT_TRUE(p.asked.empty());
}

// Checks that a connection carries both the dirty mark and the value when its ends are at
// different levels: a child, a whole compound or an array element.
TEST_F(GraphTest, ChangesCrossConnectionsBetweenParentsChildrenAndElements) {
    struct Row {
        const char* why;
        const char* src;
        const char* dst;
        Affects downstream;  // of the destination's type; the source's is in -> out, outC
        const char* read;    // on b, after a.in = 2: what b received
        std::vector<double> value;
    };
    // With a.in = 2 and bias = 0 the source has s = 2, so outC is (2, 4, 6) and its child outCG is
    // 4. The last row connects the input itself, so 2 arrives without any compute.
    const Row rows[] = {
        {"an output child feeds an input", "a.outC.outCG", "b.in", {{"in", "out"}}, "b.in", {4}},
        {"an output compound feeds an input compound read by child",
         "a.outC",
         "b.inC",
         {{"inCY", "out"}},
         "b.inC.inCY",
         {4}},
        {"an output compound feeds an array element",
         "a.outC",
         "b.arr[4]",
         {{"arr", "out"}},
         "b.arr[4]",
         {2, 4, 6}},
        {"an input passed on as it is", "a.in", "b.in", {{"in", "out"}}, "b.in", {2}},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string up = "up" + std::to_string(i), down = "down" + std::to_string(i);
        ++i;
        probeType(up, {{"in", "out"}, {"in", "outC"}});
        probeType(down, row.downstream);
        eval("createNode " + up + " -n a; createNode " + down + " -n b;");
        ASSERT_TRUE(host().graph.connect(plug(row.src), plug(row.dst)));
        get("b.out");
        // b.out has to be clean first, or the check after the change would prove nothing.
        ASSERT_FALSE(isDirty("b.out"));
        set("a.in", {2});
        // The source changed on another node, so this mark has crossed the connection and then
        // followed the dependency declared on b's own type.
        EXPECT_TRUE(isDirty("b.out"));
        EXPECT_EQ(get(row.read), row.value);
        eval("delete a b;");
    }
}

// The plug reaches compute at the level it was read: a child is asked for as the child and a
// compound as the compound.
TEST_F(GraphTest, ComputeIsAskedForThePlugAsRequested) {
    Probe& p = probeType("asked", {{"in", "outC"}, {"in", "out"}});
    eval("createNode asked -n n;");
    get("n.outCG");
    EXPECT_EQ(p.asked, (std::vector<std::string>{"n.outCG"}));
    set("n.in", {1});
    // Drops the earlier request so that the list shows just what the reads after the change asked
    // for.
    p.asked.clear();
    get("n.outC");
    get("n.out");  // cleaned by the same compute
    EXPECT_EQ(p.asked, (std::vector<std::string>{"n.outC"}));
}

// A compute that returns an error must neither destroy what is stored nor make the plug look up to
// date, and its status must come back to the caller of evaluate unchanged.
TEST_F(GraphTest, RefusedOrFailedComputeKeepsTheStoredValueAndTheDirtyPlug) {
    struct Row {
        const char* why;
        ZS::StatusCode code;
    };
    const Row rows[] = {
        {"a plug the node does not compute", ZS::kUnknownParameter},
        {"a compute that fails", ZS::kFailure},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Starts the counters afresh, so that a count from the previous row cannot leak into this
        // one.
        diag().clear();
        probeType("refuse", {{"in", "out"}});
        // Replaces the standard compute with one that touches no data and just returns the row's
        // status.
        plugin.setCompute("refuse",
                          [&row](const ZPlug&, ZDataBlock&) { return ZStatus(row.code); });
        eval("createNode refuse -n n;");
        zinnor::NodeImpl* n = node("n");
        zinnor::Attribute* out = n->findAttribute("out");
        // Written directly into storage, as a mark that neither a default nor the standard compute
        // would give (0 + 0 + 1 = 1). Reading 42 later shows that the stored value was left alone.
        zinnor::writeNumber(n->valuePtr(out, -1, false), ZFnNumericData::kFloat, 42);

        EXPECT_EQ(n->evaluate(out, -1), row.code);
        EXPECT_EQ(get("n.out"), (std::vector<double>{42}));
        EXPECT_TRUE(isDirty("n.out"));
        // The counter is for computes that claim success and leave the plug dirty. A plug left
        // dirty by an error is expected and not counted.
        EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);
        eval("delete n;");
        // Both rows register a type named "refuse", so this one has to go before the next is
        // added. nextId was already raised, hence the - 1.
        ASSERT_TRUE(plugin.removeNodeType(nextId - 1));
    }
}

// A compute that sets its output but never cleans it still delivers its value. The plug stays
// dirty, and the diagnostics record the omission once as a count and once as a warning naming the
// plug.
TEST_F(GraphTest, SuccessWithoutCleaningIsUsedAndCounted) {
    Probe& p = probeType("sloppy", {{"in", "out"}});
    plugin.setCompute("sloppy", [&p](const ZPlug&, ZDataBlock& block) {
        block.outputValue(p.out).set(7.0f);
        return ZStatus(ZS::kSuccess);
    });
    eval("createNode sloppy -n n;");
    EXPECT_EQ(get("n.out"), (std::vector<double>{7}));
    EXPECT_TRUE(isDirty("n.out"));
    EXPECT_EQ(diag().counter("computeLeftDirty"), 1u);
    ASSERT_FALSE(diag().warnings().empty());
    EXPECT_EQ(diag().warnings().back(), "compute of 'n.out' succeeded without cleaning the plug");
}

// The two ways of cleaning reach differently far. block.setClean takes the requested plug, here
// one child, while setClean on a handle to the compound covers the compound and its three
// children.
TEST_F(GraphTest, CleaningAPlugCleansItsDescendantsOnlyAndAHandleItsWholeCompound) {
    Probe& p = probeType("cleaner", {{"in", "outC"}});
    // Through the data block: the requested child alone.
    plugin.setCompute("cleaner", [&p](const ZPlug& plug, ZDataBlock& block) {
        // All three components are stored, but the request was for n.outCR, so that child alone is
        // marked clean below. G and B stay dirty although their values are in place.
        block.outputValue(p.outC.parent).set(1.0f, 2.0f, 3.0f);
        return block.setClean(plug);
    });
    eval("createNode cleaner -n n;");
    EXPECT_EQ(get("n.outCR"), (std::vector<double>{1}));
    EXPECT_FALSE(isDirty("n.outCR"));
    EXPECT_TRUE(isDirty("n.outCG"));
    // A compound counts as dirty while some of its children are.
    EXPECT_TRUE(isDirty("n.outC"));
    // The requested plug itself was cleaned, so its dirty siblings do not count as an omission.
    EXPECT_EQ(diag().counter("computeLeftDirty"), 0u);

    // Through the compound's handle: the compound and all of its children.
    plugin.setCompute("cleaner", [&p](const ZPlug&, ZDataBlock& block) {
        ZDataHandle h = block.outputValue(p.outC.parent);
        h.set(4.0f, 5.0f, 6.0f);
        h.setClean();
        return ZStatus(ZS::kSuccess);
    });
    set("n.in", {1});
    // Setting n.in dirtied outC again, so the new compute runs and the second component of (4, 5,
    // 6) is read.
    EXPECT_EQ(get("n.outCG"), (std::vector<double>{5}));
    for (const char* c : {"n.outC", "n.outCR", "n.outCG", "n.outCB"}) EXPECT_FALSE(isDirty(c)) << c;
}

// A compute for out that reads outCG re-enters the compute of the same node. The inner request
// takes the other branch, which reads just the input, so the nesting ends there.
TEST_F(GraphTest, ComputeMayReadAnotherOutputThroughAPlug) {
    Probe& p = probeType("nested", {{"in", "outC"}, {"outC", "out"}});
    plugin.setCompute("nested", [&p](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
        p.asked.push_back(askedName(plug));
        // Only out needs the nested read. Any other request falls through to the branch that fills
        // outC.
        if (plug == p.out) {
            float g = 0;
            ZStatus s = ZPlug(plug.node(), p.outC.y).getValue(g);  // computes outC first
            if (!s) return s;
            ZDataHandle o = block.outputValue(p.out);
            o.set(g * 10);
            o.setClean();
            return ZS::kSuccess;
        }
        ZDataHandle c = block.outputValue(p.outC.parent);
        c.set(1.0f, block.inputValue(p.in).asFloat(), 3.0f);
        c.setClean();
        return ZS::kSuccess;
    });
    eval("createNode nested -n n;");
    set("n.in", {0.5});
    // in = 0.5 gives outC = (1, 0.5, 3), and out is its second component times ten, 5. The log
    // shows that the outer request began before the inner one.
    EXPECT_EQ(get("n.out"), (std::vector<double>{5}));
    EXPECT_EQ(p.asked, (std::vector<std::string>{"n.out", "n.outCG"}));
}

// Two loops, one through a pair of nodes and one from a node's output to its own input. Both the
// dirty pass and the pull have to stop. The resulting number depends on where the loop is cut, so
// only its being a single finite value is checked.
TEST_F(GraphTest, CyclesTerminate) {
    probeType("loop", {{"in", "out"}, {"bias", "out"}});
    eval("createNode loop -n a; createNode loop -n b; createNode loop -n self;");
    ASSERT_TRUE(host().graph.connect(plug("a.out"), plug("b.in")));
    ASSERT_TRUE(host().graph.connect(plug("b.out"), plug("a.in")));
    ASSERT_TRUE(host().graph.connect(plug("self.out"), plug("self.in")));

    set("a.bias", {1});
    EXPECT_TRUE(isDirty("a.out"));
    EXPECT_TRUE(isDirty("b.out"));
    const std::vector<double> b = get("b.out");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(std::isfinite(b[0]));
    set("self.bias", {1});
    const std::vector<double> s = get("self.out");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(std::isfinite(s[0]));
}

// Disconnecting must not lose a change that has been announced but not yet fetched.
TEST_F(GraphTest, DisconnectKeepsTheLastValue) {
    probeType("keeper", {{"in", "out"}, {"bias", "out"}});
    eval("createNode keeper -n a; createNode keeper -n b;");
    ASSERT_TRUE(host().graph.connect(plug("a.out"), plug("b.in")));
    set("a.bias", {5});  // b.in is dirty, not pulled yet
    // a.out is now worth 0 + 5 + 1 = 6 while b.in still waits for it. The disconnect has to leave
    // 6 in b.in, from which b.out becomes 6 + 0 + 1 = 7.
    ASSERT_TRUE(host().graph.disconnect(plug("a.out"), plug("b.in")));
    EXPECT_EQ(get("b.in"), (std::vector<double>{6}));
    EXPECT_EQ(get("b.out"), (std::vector<double>{7}));

    set("a.bias", {9});
    // The second change of a.bias no longer has a way to b, so b.out stays clean and b.in stays at
    // 6.
    EXPECT_FALSE(isDirty("b.out"));
    EXPECT_EQ(get("b.in"), (std::vector<double>{6}));
    // The connection is listed at both ends, and both lists have to let go of it.
    EXPECT_TRUE(node("a")->outgoing.empty());
    EXPECT_TRUE(node("b")->incoming.empty());
}

// --- the per-sample reset ----------------------------------------------------

class SampleReset : public GraphTest {
  protected:
    // Returns the dirty plugs in the order of kAll, so expected lists have to follow that order.
    // The array arr is not looked at.
    std::vector<std::string> dirty(const std::string& node) {
        static const std::vector<std::string> kAll = {
            "in", "bias", "inC", "inCX", "inCY", "inCZ", "out", "outC", "outCR", "outCG", "outCB"};
        std::vector<std::string> out;
        for (const std::string& n : kAll)
            if (isDirty(node + "." + n)) out.push_back(n);
        return out;
    }
    using Names = std::vector<std::string>;
};

TEST_F(SampleReset, DirtiesComputedOutputsAndConnectedInputsAndNothingElse) {
    probeType("reset", {{"in", "out"}, {"in", "outC"}});
    eval("createNode reset -n a; createNode reset -n b;");
    // A child fed by a connection: it, and the compound above it, are reset.
    ASSERT_TRUE(host().graph.connect(plug("a.out"), plug("b.inC.inCY")));
    get("b.out");
    get("b.outC");
    get("b.inC");
    // The standard compute reads just in and bias, so the connected inC is not pulled by it and
    // had to be read separately to get b wholly clean.
    ASSERT_EQ(dirty("b"), Names{});
    node("b")->markAllDirty();
    // inCX and inCZ have no connection of their own and stay clean, although their compound is
    // dirty because of inCY.
    EXPECT_EQ(dirty("b"), (Names{"inC", "inCY", "out", "outC", "outCR", "outCG", "outCB"}));
    // The compute cleans the compound output as a whole, its children with it;
    // the reset dirties them all again.
    get("b.outC");
    // One compute cleaned both outputs but never read inC, so the connected input is still
    // waiting.
    EXPECT_EQ(dirty("b"), (Names{"inC", "inCY"}));
    node("b")->markAllDirty();
    EXPECT_EQ(dirty("b"), (Names{"inC", "inCY", "out", "outC", "outCR", "outCG", "outCB"}));
}

// Mixes the two levels of marking: a reset of the node, a clean of the whole compound, then a
// dirty mark on one child. None of them may hide or revive the state left by another.
TEST_F(SampleReset, AChildDirtiedAfterItsCompoundWasCleanedAsAWholeIsDirtyAlone) {
    Probe& p = probeType("sibling", {{"in", "outC"}});
    plugin.setCompute("sibling", [&p](const ZPlug&, ZDataBlock& block) {
        ZDataHandle h = block.outputValue(p.outC.parent);
        h.set(1.0f, 2.0f, 3.0f);
        h.setClean();  // the whole compound at once
        return ZStatus(ZS::kSuccess);
    });
    eval("createNode sibling -n n;");
    zinnor::NodeImpl* n = node("n");
    n->markAllDirty();
    get("n.outC");
    ASSERT_EQ(dirty("n"), Names{});
    // One child dirtied on its own takes its compound along, not its siblings.
    n->markDirty(n->findAttribute("outCG"), -1);
    EXPECT_EQ(dirty("n"), (Names{"outC", "outCG"}));
    get("n.outCG");
    // Reading the one dirty child runs the compute, which cleans through the compound's handle, so
    // the compound comes clean along with it.
    EXPECT_EQ(dirty("n"), Names{});
    n->markAllDirty();
    // out is missing because nothing is declared to affect it, so the reset does not treat it as
    // computed.
    EXPECT_EQ(dirty("n"), (Names{"outC", "outCR", "outCG", "outCB"}));
}

// Leaving the set of plugs that each reset dirties must not change a plug's state at that moment,
// in either direction.
TEST_F(SampleReset, ADisconnectedInputKeepsTheStateItHadWhenItLeavesTheReset) {
    probeType("leaving", {{"inC", "out"}});
    eval("createNode leaving -n a; createNode leaving -n b;");
    ASSERT_TRUE(host().graph.connect(plug("a.out"), plug("b.inC.inCY")));
    get("b.out");
    node("b")->markAllDirty();
    get("b.inCY");  // pulled: clean; its compound stays dirty
    ASSERT_EQ(dirty("b"), (Names{"inC", "out"}));
    ASSERT_TRUE(host().graph.disconnect(plug("a.out"), plug("b.inC.inCY")));
    // The compound is dirty until it is read, as a bit left set would be...
    EXPECT_EQ(dirty("b"), (Names{"inC", "out"}));
    // ...and no longer reset per sample once it is clean.
    get("b.inC");
    get("b.out");
    node("b")->markAllDirty();
    // out is still a computed output and is reset. inC no longer has a connection below it, so the
    // reset passes it by.
    EXPECT_EQ(dirty("b"), Names{"out"});
}

TEST_F(SampleReset, EveryResetComputesAgainAcrossTheEpochWrapping) {
    Probe& p = probeType("wrapping", {{"in", "out"}, {"in", "outC"}});
    eval("createNode wrapping -n n;");
    zinnor::NodeImpl* n = node("n");
    set("n.in", {2});
    // Clean outputs just before the last epoch, then samples across the wrap.
    get("n.outC");
    // Moves the counter close to its end without touching the values. The outputs have to remain
    // clean, which the next check confirms.
    n->setSampleEpochForTest(zinnor::NodeImpl::kSteady - 2);
    EXPECT_EQ(dirty("n"), Names{});
    // Four resets starting two below kSteady carry the counter past its end. At each step the
    // outputs must go dirty, compute exactly once and come clean again, with no old mark taken for
    // a current one.
    for (int sample = 0; sample < 4; ++sample) {
        SCOPED_TRACE(sample);
        n->markAllDirty();
        EXPECT_EQ(dirty("n"), (Names{"out", "outC", "outCR", "outCG", "outCB"}));
        p.asked.clear();
        // The third component is 3 * s with s = 2 + 0, hence 6.
        EXPECT_EQ(get("n.outCB"), (std::vector<double>{6}));
        EXPECT_EQ(p.asked, (std::vector<std::string>{"n.outCB"}));
        EXPECT_EQ(dirty("n"), Names{});  // the compute cleaned both outputs
    }
    // A small number here shows that the counter really started over during the loop, so the steps
    // above did cover the wrap.
    EXPECT_LT(n->sampleEpoch(), 8u);
}

/// Values of several kinds crossing a connection (the copy a connection keeps).
class CopyAcross : public GraphTest {
  protected:
    void SetUp() override {
        GraphTest::SetUp();
        // Registered without a compute: the nodes only hold values, so whatever appears on b can
        // only have come through a connection.
        ZStatus s = plugin.addNodeType("kinds", nextId++, [] {
            ZFnNumericAttribute n;
            ZObject l = n.create("l", "l", ZFnNumericData::kLong, 0);
            ZObject f = n.create("f", "f", ZFnNumericData::kFloat, 0);
            ZObject b = n.create("b", "b", ZFnNumericData::kBoolean, 0);
            ZFnMatrixAttribute m;
            ZObject fm = m.create("fm", "fm", ZFnMatrixAttribute::kFloat);
            ZObject dm = m.create("dm", "dm", ZFnMatrixAttribute::kDouble);
            for (const ZObject& a : {l, f, b, fm, dm}) ZPxNode::addAttribute(a);
            return ZStatus(ZS::kSuccess);
        });
        ASSERT_TRUE(s) << s.errorString();
        eval("createNode kinds -n a; createNode kinds -n b;");
    }
};

TEST_F(CopyAcross, NumbersConvertAndMatricesChangePrecision) {
    struct Row {
        const char* why;
        const char* src;
        const char* set;
        const char* dst;
        const char* expected;
    };
    // The rows settle how conversion behaves at the edges. -2.75 becomes -2, towards zero, where
    // rounding down would give -3. 0.5 becomes true, although cutting it to an integer first would
    // give 0.
    const Row rows[] = {
        {"a float copied as it is", "a.f", "setAttr a.f 0.1;", "b.f", "0.1"},
        {"a float into an integer drops the fraction", "a.f", "setAttr a.f -2.75;", "b.l", "-2"},
        {"an integer into a float", "a.l", "setAttr a.l 7;", "b.f", "7"},
        {"a number into a boolean", "a.f", "setAttr a.f 0.5;", "b.b", "1"},
        {"a double matrix into a float one", "a.dm",
         "setAttr a.dm -type matrix 1 0 0 0 0 1 0 0 0 0 1 0 0.1 2 3 1;", "b.fm",
         "1 0 0 0 0 1 0 0 0 0 1 0 0.1 2 3 1"},
        {"a float matrix into a double one", "a.fm",
         "setAttr a.fm -type matrix 2 0 0 0 0 2 0 0 0 0 2 0 4 5 6 1;", "b.dm",
         "2 0 0 0 0 2 0 0 0 0 2 0 4 5 6 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        eval(row.set);
        ASSERT_TRUE(host().graph.connect(plug(row.src), plug(row.dst)));
        EXPECT_EQ(eval(std::string("getAttr ") + row.dst + ";").toText(), row.expected);
        // b.f is the destination of two rows and accepts one source at a time, so each row has to
        // release it.
        ASSERT_TRUE(host().graph.disconnect(plug(row.src), plug(row.dst)));
    }
}

/// Two types with the same shapes and different names, so that values cross
/// between attributes of different types.
class Connections : public GraphTest {
  protected:
    void SetUp() override {
        GraphTest::SetUp();
        // The prefixes give the light data of the two types different child names, such as
        // lDirection on a and maDirection in b's array, so values can only be matched by position.
        makeShapes("shapesA", "l");
        makeShapes("shapesB", "m");
        eval("createNode shapesA -n a; createNode shapesB -n b; createNode shapesB -n c;");
    }

    void makeShapes(const std::string& name, const std::string& lightPrefix) {
        // The out attribute is created in the initializer but needed by the compute after
        // makeShapes has returned. Both lambdas share ownership of this holder, so it lives as
        // long as either of them.
        auto outs = std::make_shared<ZObject>();
        ZStatus s = plugin.addNodeType(
            name, nextId++,
            [lightPrefix, outs] {
                ZObject f = number("f", "f");
                ZObject arrF = number("arrF", "af");
                ZFnNumericAttribute(arrF).setArray(true);
                Triple f3 = triple("f3", "f3");
                Triple arr3 = triple("arr3", "a3");
                ZFnNumericAttribute(arr3.parent).setArray(true);
                ZFnNumericAttribute n;
                ZObject f2 = n.create("f2", "f2", number("f2u", "f2u"), number("f2v", "f2v"));
                Triple ro = triple("ro", "ro");
                // Makes the whole compound unusable as a destination, for the row that expects a
                // refusal on b.ro.
                ZFnNumericAttribute(ro.parent).setWritable(false);
                ztest::LightData ld = ztest::lightData("ld", lightPrefix);
                ztest::LightData lda = ztest::lightData("lda", lightPrefix + "a", true);
                ZObject out = number("out", "o");
                *outs = out;
                for (const ZObject& a :
                     {f, arrF, f3.parent, arr3.parent, f2, ro.parent, ld.parent, lda.parent, out})
                    ZPxNode::addAttribute(a);
                // The only dependency of the type: a change in an element of lda dirties out.
                return ZPxNode::attributeAffects(lda.parent, out);
            },
            [outs](const ZPlug& plug, ZDataBlock& block) -> ZStatus {
                if (!(plug == *outs)) return ZS::kUnknownParameter;
                // Cleans without setting a value, because the tests look at the dirty state of out
                // and not at its number.
                block.outputValue(*outs).setClean();
                return ZS::kSuccess;
            });
        ASSERT_TRUE(s) << s.errorString();
    }
};

// The rows run on the same nodes and leave their connections in place. b.f is already fed when
// a.f3 is tried on it, and the refusal is still about shape, so shape is judged before occupancy.
TEST_F(Connections, ShapesMustMatch) {
    struct Row {
        const char* why;
        const char* src;
        const char* dst;
        const char* refusal;  // null when the connection is made
    };
    const Row rows[] = {
        {"float to float", "a.f", "b.f", nullptr},
        {"float3 to float3", "a.f3", "b.f3", nullptr},
        {"float3 into an element of a float3 array", "a.f3", "b.arr3[2]", nullptr},
        {"light data into a light-data element of another type", "a.ld", "b.lda[3]", nullptr},
        {"float3 to float", "a.f3", "b.f",
         "cannot connect 'a.f3' (float3) to 'b.f' (float): the values differ in shape"},
        {"float to float3", "a.f", "b.f3",
         "cannot connect 'a.f' (float) to 'b.f3' (float3): the values differ in shape"},
        {"float3 to float2", "a.f3", "b.f2",
         "cannot connect 'a.f3' (float3) to 'b.f2' (float2): the values differ in shape"},
        {"light data to float3", "a.ld", "b.f3",
         "cannot connect 'a.ld' (lightData) to 'b.f3' (float3): the values differ in shape"},
        {"a whole array as the source", "a.arrF", "b.f",
         "'a.arrF' is an array; connect one of its elements"},
        {"a destination that is not writable", "a.f3", "b.ro",
         "'b.ro' is not writable and cannot be a destination"},
        {"a plug to itself", "a.f", "a.f", "cannot connect 'a.f' to itself"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        zinnor::PlugRef src = plug(row.src), dst = plug(row.dst);
        // Taken before the attempt, so that a refused connection can be shown to have changed
        // neither the destination's value nor its list of connections.
        const std::vector<double> before = get(row.dst);
        const size_t incoming = dst.node->incoming.size();
        ZStatus s = host().graph.connect(src, dst);
        if (!row.refusal) {
            EXPECT_TRUE(s) << s.errorString();
            EXPECT_EQ(dst.node->incoming.size(), incoming + 1);
            continue;
        }
        EXPECT_FALSE(s);
        EXPECT_EQ(s.errorString(), row.refusal);
        EXPECT_EQ(dst.node->incoming.size(), incoming);
        EXPECT_EQ(get(row.dst), before);
    }
}

TEST_F(Connections, LightDataCrossesByPositionAndDirtiesDownstream) {
    set("a.ld", {-1, 0, 0, 1, 0.5, 0.2, 1, 0, 1, 0.25});
    ASSERT_TRUE(host().graph.connect(plug("a.ld"), plug("b.lda[3]")));
    // The components are stored as floats. 0.2 has no exact float form, so the expected value is
    // 0.2f widened to double, while 0.25 is exact either way.
    EXPECT_EQ(get("b.lda[3]"), (std::vector<double>{-1, 0, 0, 1, 0.5f, 0.2f, 1, 0, 1, 0.25}));
    // The size counts existing elements, not the highest index: just element 3 exists, so it is 1.
    EXPECT_EQ(eval("getAttr -size b.lda;").asInt(), 1);

    get("b.out");
    ASSERT_FALSE(isDirty("b.out"));
    set("a.ld.lDirection", {0, 1, 0});
    EXPECT_TRUE(isDirty("b.lda[3]"));
    EXPECT_TRUE(isDirty("b.out"));
    // Only lDirection was set on the source, and it arrives in the child at the same position,
    // here called maDirection.
    EXPECT_EQ(get("b.lda[3].maDirection"), (std::vector<double>{0, 1, 0}));

    // Removing the element removes its connection.
    zinnor::NodeImpl* b = node("b");
    EXPECT_TRUE(b->removeElement(b->findAttribute("lda"), 3));
    EXPECT_TRUE(b->incoming.empty());
    EXPECT_TRUE(node("a")->outgoing.empty());
}

// A destination is taken when it, or the compound it belongs to, already has a source. A further
// connection is refused unless it is forced.
TEST_F(Connections, ADestinationTakesOneSource) {
    ASSERT_TRUE(host().graph.connect(plug("a.f"), plug("b.f")));
    ZStatus twice = host().graph.connect(plug("a.f"), plug("b.f"));
    EXPECT_EQ(twice.errorString(), "'a.f' is already connected to 'b.f'");
    ZStatus taken = host().graph.connect(plug("c.f"), plug("b.f"));
    EXPECT_EQ(taken.errorString(), "'b.f' already has an incoming connection from 'a.f'");
    // A child of a connected compound is taken too.
    ASSERT_TRUE(host().graph.connect(plug("a.f3"), plug("b.f3")));
    // A float would fit f3Y, so shape is no obstacle. The refusal comes from the compound above
    // it, and the message names that compound's source, a.f3.
    ZStatus child = host().graph.connect(plug("c.f"), plug("b.f3.f3Y"));
    EXPECT_EQ(child.errorString(), "'b.f3.f3Y' already has an incoming connection from 'a.f3'");
    // The two that succeeded, into b.f and b.f3. The refused attempts left nothing behind.
    ASSERT_EQ(node("b")->incoming.size(), 2u);

    // Forcing replaces the source.
    ASSERT_TRUE(host().graph.connect(plug("c.f"), plug("b.f"), true));
    // The count is unchanged because the forced connection took the place of the one from a.f
    // instead of joining it.
    ASSERT_EQ(node("b")->incoming.size(), 2u);
    // a lost its connection to b.f and keeps the one from a.f3 to b.f3.
    EXPECT_TRUE(node("a")->outgoing.size() == 1u);
    set("c.f", {8});
    EXPECT_EQ(get("b.f"), (std::vector<double>{8}));
}

TEST_F(Connections, AnArrayDestinationWithoutIndexTakesTheNextFreeElement) {
    ASSERT_TRUE(host().graph.connect(plug("a.f3"), plug("b.arr3")));
    ASSERT_TRUE(host().graph.connect(plug("c.f3"), plug("b.arr3")));
    std::vector<int> indices;
    // The index chosen for each destination is read from the connection itself: the first takes
    // element 0 and the second, finding that occupied, takes 1.
    for (zinnor::Connection* k : node("b")->incoming) indices.push_back(k->dstIndex);
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
}

}  // namespace
