// The DAG commands: parenting, grouping, instancing and listing relatives, with undo.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/SceneUndo.h"
#include "command/Words.h"
#include "dag/Dag.h"

#include <algorithm>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

/// A route named by the user: the node and the parent of that route (null
/// for a node under the world).
struct Named {
    // The nodes from the top of the DAG down to the named one. An instanced node has several
    // parents, so the route, not the node alone, tells which parent edge the user meant. It must
    // not be empty when node() is called.
    dag::Path route;
    NodeImpl* node() const { return route.back(); }
    NodeImpl* parent() const { return route.size() > 1 ? route[route.size() - 2] : nullptr; }
};

// Fills the route in out, or returns false with problem set. The message from findPath is replaced
// when the graph does hold a node of that name, since the name is then right but the node has no
// place in the DAG.
bool findNamed(HostState& h, const std::string& text, Named& out, std::string& problem) {
    if (!dag::findPath(h.graph, text, out.route, problem)) {
        if (h.graph.find(text)) problem = "'" + text + "' is not a DAG node";
        return false;
    }
    return true;
}

/// Puts every saved edge back (a command that failed half way).
void rollBack(const std::vector<dag::Links>& saved) {
    // Newest first: each entry was saved after the moves before it, so undoing them in reverse
    // ends at the state the command started from.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) dag::restoreLinks(*it);
}

// Moves one edge: the child leaves the parent on its named route and goes under p, where null
// stands for the world. Other parents of an instanced child are not passed to reparent.
CommandOutcome parent(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-w", "-world", 0}});
    if (!w.problem.empty()) return error(w.problem);
    std::vector<std::string> names = textsOf(w.positional);
    const bool toWorld = w.has("-w");
    if (names.size() != (toWorld ? 1u : 2u)) return usageError();
    Named child;
    std::string problem;
    if (!findNamed(h, names[0], child, problem)) return error(problem);
    NodeImpl* p = nullptr;
    if (!toWorld) {
        Named to;
        if (!findNamed(h, names[1], to, problem)) return error(problem);
        p = to.node();
    }
    // Taken before the move, because undo needs the old edges; the matching state for redo is read
    // once the move has succeeded.
    dag::Links before = dag::saveLinks(child.node());
    ZStatus s = dag::reparent(child.node(), child.parent(), p);
    if (!s) return error(s.errorString().str());
    queueRelinking(h, "parent " + names[0] + " " + (toWorld ? "-w" : names[1]), {before},
                   {dag::saveLinks(child.node())});
    return ok();
}

// Gathers and checks the members before touching the graph, then creates the group and moves them
// one by one. Any failure after that puts the edges back and destroys the group.
CommandOutcome group(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1}, {"-w", "-world", 0}});
    if (!w.problem.empty()) return error(w.problem);
    std::vector<Named> members;
    std::string problem;
    std::vector<std::string> names = textsOf(w.positional);
    if (names.empty()) {
        // No names: the selected DAG objects.
        for (const SelectionItem& item : h.selection.current().items())
            if (item.isDag() && !item.component) members.push_back(Named{item.route()});
        if (members.empty()) return error("nothing to group: name the nodes or select them");
    }
    for (const std::string& n : names) {
        Named m;
        if (!findNamed(h, n, m, problem)) return error(problem);
        if (dag::isWorld(m.node())) return error("the world cannot be grouped");
        members.push_back(m);
    }
    // Compares nodes rather than routes, so two routes to the same instanced node also count as
    // naming it twice.
    for (size_t i = 0; i < members.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (members[i].node() == members[j].node())
                return error("'" + members[i].node()->name + "' is named twice");
    NodeType* transform = h.registry.nodeType("transform");
    const Value* name = w.value("-n");
    Ref<NodeImpl> g;
    ZStatus s = h.graph.create(transform, name ? name->asString() : "group1", g);
    if (!s) return error(s.errorString().str());
    // The group takes the place of the first member, under its parent.
    NodeImpl* above = w.has("-w") ? nullptr : members.front().parent();
    // With members on routes a, b and c, d the group goes under a, and both b and d move into it.
    // When above is null the group stays where create put it.
    if (above) s = dag::setParent(g.get(), above);
    std::vector<dag::Links> before, after;
    // Stops at the first failure. Links are saved just before each move, so the member whose move
    // failed is covered by the roll back too; if setParent failed, nothing was saved and there are
    // no edges to restore.
    for (size_t i = 0; s && i < members.size(); ++i) {
        before.push_back(dag::saveLinks(members[i].node()));
        s = dag::reparent(members[i].node(), members[i].parent(), g.get());
    }
    if (!s) {
        // The members leave the group before it is destroyed.
        rollBack(before);
        h.graph.destroy(g.get());
        return error(s.errorString().str());
    }
    // Read after all the moves, so that redo gets the finished arrangement.
    for (const Named& m : members) after.push_back(dag::saveLinks(m.node()));
    queueRelinking(h, "group -n " + g->name, before, after, {g.get()});
    return ok(Value::fromString(g->name));
}

/// Copies the values that place a transform.
void copyPlacement(NodeImpl* from, NodeImpl* to) {
    dag::setTransformValues(to, dag::transformValues(from));
}

// Builds a second transform over existing nodes instead of copying them. For a transform holding
// s1 and s2, the new one holds the same s1 and s2, each now with one parent more.
CommandOutcome instance(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1}});
    if (!w.problem.empty()) return error(w.problem);
    std::vector<std::string> names = textsOf(w.positional);
    if (names.size() != 1) return usageError();
    Named object;
    std::string problem;
    if (!findNamed(h, names[0], object, problem)) return error(problem);
    NodeImpl* original = object.node();
    if (dag::isWorld(original)) return error("the world cannot be instanced");
    // A transform's instance is a new transform over the same children; a
    // shape's is a new transform over the shape.
    const bool ofTransform = dag::isTransform(original);
    std::vector<NodeImpl*> shared =
        ofTransform ? dag::childrenOf(original) : std::vector<NodeImpl*>{original};
    if (shared.empty()) return error("'" + original->name + "' has nothing under it to instance");
    if (!ofTransform && !object.parent())
        return error("'" + original->name +
                     "' is under the world; instance the transform above a shape");
    const Value* name = w.value("-n");
    Ref<NodeImpl> t;
    ZStatus s = h.graph.create(h.registry.nodeType("transform"),
                               name ? name->asString() : original->name, t);
    if (!s) return error(s.errorString().str());
    if (ofTransform) {
        // The new transform starts in the same place and under the same parent as the original.
        // For a shape neither is copied, and the transform stays as create made it.
        copyPlacement(original, t.get());
        if (object.parent()) s = dag::setParent(t.get(), object.parent());
    }
    std::vector<dag::Links> before, after;
    for (size_t i = 0; s && i < shared.size(); ++i) {
        before.push_back(dag::saveLinks(shared[i]));
        // Adds an edge and keeps the existing ones, which is what makes the node shared.
        s = dag::addParent(shared[i], t.get());
    }
    if (!s) {
        rollBack(before);
        h.graph.destroy(t.get());
        return error(s.errorString().str());
    }
    for (NodeImpl* c : shared) after.push_back(dag::saveLinks(c));
    queueRelinking(h, "instance " + names[0], before, after, {t.get()});
    return ok(Value::fromString(t->name));
}

// Of the flags, -p wins over -ap, and both win over the downward listing, the one branch where -s
// and -ad count. No relatives gives an empty array, not an error.
CommandOutcome listRelatives(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-c", "-children", 0},
                    {"-p", "-parent", 0},
                    {"-ap", "-allParents", 0},
                    {"-s", "-shapes", 0},
                    {"-ad", "-allDescendents", 0},
                    {"-f", "-fullPath", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return usageError();
    Named n;
    std::string problem;
    if (!findNamed(h, w.positional[0].asString(), n, problem)) return error(problem);
    const bool full = w.has("-f");
    std::vector<std::string> out;
    auto list = [&](NodeImpl* node, const dag::Path& route) {
        out.push_back(full ? dag::pathName(route) : node->name);
    };
    // Just the parent on the named route: for a, b, c it lists b, with a, b as its full path.
    if (w.has("-p")) {
        if (n.parent()) list(n.parent(), dag::Path(n.route.begin(), n.route.end() - 1));
    } else if (w.has("-ap")) {
        // Lists every parent of the node, each by its first path even if it can be reached by
        // several.
        for (NodeImpl* p : dag::parentsOf(n.node())) list(p, dag::firstPath(p));
    } else {
        std::vector<NodeImpl*> below;
        if (w.has("-ad"))
            dag::descendants(n.node(), below);
        else
            below = dag::childrenOf(n.node());
        const bool shapes = w.has("-s");
        for (NodeImpl* c : below) {
            // Filters after the walk, so with -ad shapes below nested transforms are still found.
            if (shapes && dag::isTransform(c)) continue;
            dag::Path route = n.route;
            if (std::find(route.begin(), route.end(), c) == route.end()) route.push_back(c);
            // A direct child extends the route the user named, so a, b gives a, b, c. Deeper
            // descendants may lie several levels down, so their first path is used instead.
            list(c, w.has("-ad") ? dag::firstPath(c) : route);
        }
    }
    return ok(Value::fromStringArray(out));
}

}  // namespace

// The handlers keep a reference to h, so the host must outlive its registered commands.
void registerDagCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "parent", [&h](auto& w) { return parent(h, w); }, "parent CHILD PARENT | parent -w CHILD");
    d.addBuiltin(
        "group", [&h](auto& w) { return group(h, w); }, "group [-n NAME] [-w] [NODE...]");
    d.addBuiltin(
        "instance", [&h](auto& w) { return instance(h, w); }, "instance [-n NAME] OBJECT");
    d.addBuiltin(
        "listRelatives", [&h](auto& w) { return listRelatives(h, w); },
        "listRelatives [-c|-p|-ap|-s|-ad] [-f] NODE");
}

}  // namespace zinnor
