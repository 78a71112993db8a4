// The IK commands: joint, ikHandle and ikSolve; and the solves that evaluating
// the scene makes.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/IkSolving.h"
#include "command/Outcome.h"
#include "command/SceneUndo.h"
#include "command/Words.h"
#include "dag/Dag.h"

#include <map>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

// Changes are appended in the order they were made, so a joint turned by several solves appears
// here several times. queue depends on that order to tell a joint's first rotation from its last.
void IkUndoBatch::add(const ik::SolveReport& report) {
    m_changes.insert(m_changes.end(), report.changes.begin(), report.changes.end());
}

// Nothing is pushed when no joint turned, so callers can call this after every solve without
// filling the undo queue with empty items.
void IkUndoBatch::queue(HostState& h, const std::string& text) {
    if (m_changes.empty() || h.undo.suspended()) return;
    // Each joint once: its rotation before the first change and after the last.
    std::vector<ik::JointChange> net;
    // Holds each joint's index in net. An index stays right while net grows, where a pointer to an
    // element would not.
    std::map<const NodeImpl*, size_t> at;
    for (const ik::JointChange& c : m_changes) {
        // emplace leaves an existing entry alone, so fresh is true only the first time a joint is
        // met, and net.size() is then the index the push_back fills. With changes A 0 to 10, B 0
        // to 5, A 10 to 30 about one axis, net ends as A 0 to 30 and B 0 to 5.
        auto [it, fresh] = at.emplace(c.joint.get(), net.size());
        if (fresh)
            net.push_back(c);
        else
            net[it->second].after = c.after;
    }
    m_changes.clear();
    // net is captured by value because the undo item outlives this call. One function serves both
    // directions: true writes the rotations from before, false those from after. A joint that is
    // no longer alive is passed over, so the others still get their values.
    auto apply = [net](bool before) {
        for (const ik::JointChange& c : net)
            if (c.joint->alive())
                dag::setTripleValue(c.joint.get(), "rotate", before ? c.before : c.after);
        return ZStatus(ZS::kSuccess);
    };
    // The first function is the undo and the second the redo. Each holds its own copy of apply,
    // and with it of net.
    h.undo.push(std::make_unique<FunctionUndoItem>(
        text, [apply]() { return apply(true); }, [apply]() { return apply(false); }));
}

// The false here is the argument that ikSolveCommand sets to true to have handles solved even when
// they did not move. Problems become warnings and are also left in the report, so a caller can
// still see them.
ik::SolveReport solveIk(HostState& h, const std::vector<NodeImpl*>& only) {
    ik::SolveReport report;
    ik::solveHandles(h.registry, h.graph, only, false, report);
    for (const std::string& p : report.problems) diagnostics().warn(p);
    return report;
}

void solveIkWithUndo(HostState& h, const std::string& text) {
    IkUndoBatch batch;
    batch.add(solveIk(h));
    batch.queue(h, text);
}

namespace {

/// `joint [-n NAME] [-p X Y Z]`: a joint at world position X Y Z (the origin
/// by default) under the selected joint, or under the world when no joint is
/// selected first; the new joint becomes the selection.
CommandOutcome jointCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1}, {"-p", "-position", 3}});
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty())
        return error("unexpected argument '" + w.positional[0].asString() + "'");
    ZPoint position(0, 0, 0);
    const std::vector<Value> p = w.values("-p");
    // An absent flag gives an empty list and keeps the origin. The flag table declares three
    // values for -p, which is what lets the loop read p[0] to p[2] without checking the size.
    if (!p.empty()) {
        double xyz[3];
        for (size_t i = 0; i < 3; ++i)
            if (!numberFrom(p[i], xyz[i]))
                return error("flag '-p' needs three numbers, not '" + p[i].asString() + "'");
        position = ZPoint(xyz[0], xyz[1], xyz[2]);
    }
    NodeImpl* parent = nullptr;
    const SelectionList& selected = h.selection.current();
    // Only the first selected item counts. With a mesh selected first and a joint second, parent
    // stays null and the new joint goes under the world.
    if (!selected.empty() && ik::isJoint(selected.items()[0].node.get()))
        parent = selected.items()[0].node.get();
    const Value* name = w.value("-n");
    NodeImpl* joint = nullptr;
    ZStatus s =
        ik::createJoint(h.registry, h.graph, parent, position, name ? name->asString() : "", joint);
    if (!s) return error(s.errorString().str());
    // Reached only once the joint exists, so a failed creation leaves no undo item.
    queueCreation(h, Dispatcher::commandText("joint", words), {joint});
    // Selecting the new joint makes it the parent for the next call, so three `joint` commands in
    // a row build a chain of three, each under the one before.
    SelectionList only;
    only.add(SelectionItem::ofPath(dag::firstPath(joint)));
    h.selection.list.apply(only, ListAdjustment::Replace);
    h.selection.record();
    return ok(Value::fromString(joint->name));
}

/// `ikHandle -sj START -ee END [-sol SOLVER] [-n NAME]`: a handle for the
/// chain from START down to END, at END, solved by SOLVER (by default the
/// first registered solver).
CommandOutcome ikHandleCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-sj", "-startJoint", 1},
                    {"-ee", "-endEffector", 1},
                    {"-sol", "-solver", 1},
                    {"-n", "-name", 1}});
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty())
        return error("unexpected argument '" + w.positional[0].asString() + "'");
    // Both flags are required. This check is also what allows the loop below to dereference
    // w.value(flags[i]) without a null test.
    if (!w.has("-sj") || !w.has("-ee")) return usageError();
    NodeImpl* joints[2] = {nullptr, nullptr};
    const char* flags[2] = {"-sj", "-ee"};
    // The start joint is looked up first, so when neither name exists the message is about the
    // start joint.
    for (int i = 0; i < 2; ++i) {
        const std::string n = w.value(flags[i])->asString();
        joints[i] = h.graph.find(n);
        if (!joints[i]) return error("no node named '" + n + "'");
    }
    std::string solver;
    // A solver that was named must be registered and is never swapped for another one. The default
    // is taken only when -sol is absent, and it depends on registration order.
    if (const Value* sol = w.value("-sol")) {
        solver = sol->asString();
        if (!h.registry.solver(solver))
            return error("no IK solver named '" + solver + "' is registered");
    } else if (!h.registry.solvers().empty()) {
        solver = h.registry.solvers().front().name;
    } else {
        return error("no IK solver is registered (load one, or name one with -sol)");
    }
    const Value* name = w.value("-n");
    NodeImpl* handle = nullptr;
    NodeImpl* effector = nullptr;
    ZStatus s = ik::createHandle(h.registry, h.graph, joints[0], joints[1], solver,
                                 name ? name->asString() : "", handle, effector);
    if (!s) return error(s.errorString().str());
    // The undo item lists the effector before the handle, while the command's result gives the
    // handle first. Scripts rely on the order of the result, so the two lists are not
    // interchangeable.
    queueCreation(h, Dispatcher::commandText("ikHandle", words), {effector, handle});
    return ok(Value::fromStringArray({handle->name, effector->name}));
}

/// `ikSolve [HANDLE...]`: solves the handles named (every handle when none is
/// named), whether or not they moved; returns the handles solved.
CommandOutcome ikSolveCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    std::vector<NodeImpl*> handles;
    // Every name is checked before any solving starts, so one wrong name means that no joint
    // turns.
    for (const std::string& n : textsOf(w.positional)) {
        NodeImpl* node = h.graph.find(n);
        if (!node) return error("no node named '" + n + "'");
        if (!ik::isHandle(node)) return error("'" + n + "' is not an IK handle");
        handles.push_back(node);
    }
    // Without names, the handles come from the whole graph, and nodes that are no longer alive are
    // left out.
    if (handles.empty())
        for (const Ref<NodeImpl>& n : h.graph.nodes())
            if (ik::isHandle(n.get()) && n->alive()) handles.push_back(n.get());
    ik::SolveReport report;
    // For solveIk an empty list means no restriction, so the solver is called only when there is
    // at least one handle to name.
    if (!handles.empty()) ik::solveHandles(h.registry, h.graph, handles, true, report);
    IkUndoBatch batch;
    batch.add(report);
    // Queued before the problems are looked at: if one handle solves and another fails, the
    // command may end in an error, yet the joints that did turn can still be undone.
    batch.queue(h, Dispatcher::commandText("ikSolve", words));
    // Handles that were asked for by name turn their problems into an error, joined with "; ".
    // When all handles were meant, the same problems are only warnings and the names of those
    // solved are still returned.
    if (!report.problems.empty() && !w.positional.empty()) {
        std::string text;
        for (const std::string& p : report.problems) text += (text.empty() ? "" : "; ") + p;
        return error(text);
    }
    for (const std::string& p : report.problems) diagnostics().warn(p);
    return ok(Value::fromStringArray(report.solved));
}

}  // namespace

// The handlers keep a reference to h, so h must live as long as these commands can be called.
void registerIkCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "joint", [&h](auto& w) { return jointCommand(h, w); }, "joint [-n NAME] [-p X Y Z]");
    h.dispatcher.addBuiltin(
        "ikHandle", [&h](auto& w) { return ikHandleCommand(h, w); },
        "ikHandle -sj STARTJOINT -ee ENDJOINT [-sol SOLVER] [-n NAME]");
    h.dispatcher.addBuiltin(
        "ikSolve", [&h](auto& w) { return ikSolveCommand(h, w); }, "ikSolve [HANDLE...]");
}

}  // namespace zinnor
