// The node commands: creating, deleting, renaming and listing nodes, with undo.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "dag/Dag.h"

#include <algorithm>
#include <memory>
#include <set>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// Makes the node, places it under its parent, then queues the undo. The result is the name the
// node really has, which scripts should use in place of the one they asked for.
CommandOutcome createNode(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1}, {"-p", "-parent", 1}, {"-ss", "-skipSelect", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return usageError();
    const std::string typeName = w.positional[0].asString();
    NodeType* type = h.registry.nodeType(typeName);
    if (!type) return error("unknown node type '" + typeName + "'");
    if (type->apiType == ZFn::kWorld) return error("the world is made by the host, not created");
    // The parent is checked before anything is made, so a refusal leaves nothing behind.
    NodeImpl* parent = nullptr;
    // The parent is the last node of the path found. It must be a transform, and the new type must
    // be a DAG type, since only those have a place in the tree.
    if (const Value* p = w.value("-p")) {
        dag::Path route;
        std::string problem;
        if (!dag::findPath(h.graph, p->asString(), route, problem)) return error(problem);
        parent = route.back();
        if (!type->dag) return error("'" + typeName + "' is not a DAG node type; it has no parent");
        if (!dag::isTransform(parent))
            return error("'" + parent->name + "' is a shape; only transforms have children");
    }
    const Value* nm = w.value("-n");
    Ref<NodeImpl> node;
    ZStatus s = h.graph.create(type, nm ? nm->asString() : "", node);
    if (!s) return error(s.errorString().str());
    if (parent) {
        // A node that cannot be placed is destroyed at once. The undo item is not queued yet, so
        // the failed command leaves no trace on the queue.
        s = dag::setParent(node.get(), parent);
        if (!s) {
            h.graph.destroy(node.get());
            return error(s.errorString().str());
        }
    }
    if (!h.undo.suspended()) {
        // Shared by both functions: undo stores the detached node here and redo attaches it from
        // here. Capturing it by value would give each function a record of its own, and redo would
        // find an empty one.
        auto detached = std::make_shared<Graph::Detached>();
        // Built from the node's final name, not from the words typed, so the text shows a name
        // even when -n was absent.
        std::string text = "createNode " + typeName + " -n " + node->name;
        if (parent) text += " -p " + parent->name;
        h.undo.push(std::make_unique<FunctionUndoItem>(
            text,
            [&h, detached, keep = node]() {
                // Destroyed with its plug-in since: there is nothing left to take out.
                if (keep->alive()) *detached = h.graph.detach(keep.get());
                return ZStatus(ZS::kSuccess);
            },
            [&h, detached]() { return h.graph.reattach(*detached); }));
    }
    return ok(Value::fromString(node->name));
}

// Works in three passes: check all names, gather the nodes below them, then detach. An unknown or
// locked name thus ends the command while the scene is still whole.
CommandOutcome deleteNodes(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    std::vector<std::string> list = textsOf(w.positional);
    if (list.empty()) return usageError();
    std::vector<NodeImpl*> nodes;
    for (const std::string& n : list) {
        NodeImpl* node = h.graph.find(n);
        if (!node) return error("no node named '" + n + "'");
        if (node->locked) return error("node '" + n + "' is locked and cannot be deleted");
        // A node named twice is kept once; otherwise it would be detached twice.
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    }
    // A DAG node goes with everything below it that has no other parent left:
    // an instance shared with a transform that stays loses only this route.
    for (size_t i = 0; i < nodes.size(); ++i)
        for (NodeImpl* c : dag::childrenOf(nodes[i])) {
            // The outer loop rereads nodes.size(), so children added here are visited in turn and
            // whole subtrees are gathered. It goes by index because push_back may move the
            // vector's storage.
            if (std::find(nodes.begin(), nodes.end(), c) != nodes.end()) continue;
            // A child is held while at least one parent is not in the list. With c under both A
            // and B, `delete A` leaves c under B, while `delete A B` takes c too. If B joins the
            // list later, c is looked at again when B's turn comes.
            bool held = false;
            for (NodeImpl* p : dag::parentsOf(c))
                held = held || std::find(nodes.begin(), nodes.end(), p) == nodes.end();
            if (!held) nodes.push_back(c);
        }
    auto saved = std::make_shared<std::vector<Graph::Detached>>();
    // Detaching starts only now because the search above reads parents and children from the
    // intact tree.
    for (NodeImpl* n : nodes) saved->push_back(h.graph.detach(n));
    if (!h.undo.suspended()) {
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "delete",
            [&h, saved]() {
                // Parents come back before their children, so the tree is rebuilt. A
                // node whose plug-in has unloaded since cannot come back (a warning
                // says so); the others do.
                for (auto& d : *saved) {
                    ZStatus s = h.graph.reattach(d);
                    if (!s) diagnostics().warn(s.errorString().str());
                }
                return ZStatus(ZS::kSuccess);
            },
            [&h, saved]() {
                // Each record is replaced by a fresh one, so the next undo puts back the node as
                // it was at this redo and not as it was at the first delete.
                for (auto& d : *saved)
                    if (d.node->alive()) d = h.graph.detach(d.node.get());
                return ZStatus(ZS::kSuccess);
            }));
    } else {
        // With undo suspended nothing could bring the nodes back, so they are destroyed at once
        // instead of being kept in an undo item.
        for (auto& d : *saved) d.node->destroy();
    }
    return ok();
}

// The graph reports through given the name the node ended up with. The result and the redo use
// that name, not the word typed.
CommandOutcome renameNode(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 2) return usageError();
    NodeImpl* node = h.graph.find(w.positional[0].asString());
    if (!node) return error("no node named '" + w.positional[0].asString() + "'");
    // Copied before the rename, which changes node->name; undo needs the earlier name.
    const std::string old = node->name;
    std::string given;
    ZStatus s = h.graph.rename(node, w.positional[1].asString(), given);
    if (!s) return error(s.errorString().str());
    if (!h.undo.suspended()) {
        // The item finds its node through this Ref and not by name, so later renames do not lead
        // it to the wrong node. A node that is gone makes the undo or redo fail with a message.
        Ref<NodeImpl> keep(node);
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "rename " + old + " " + given,
            [&h, keep, old]() {
                std::string g;
                if (!keep->alive()) return ZStatus(ZS::kFailure, "the node no longer exists");
                return h.graph.rename(keep.get(), old, g);
            },
            [&h, keep, given]() {
                std::string g;
                if (!keep->alive()) return ZStatus(ZS::kFailure, "the node no longer exists");
                return h.graph.rename(keep.get(), given, g);
            }));
    }
    return ok(Value::fromString(given));
}

/// ls: the scene's nodes in creation order, the DAG depth first, or the
/// selection in its order; optionally of one type, with full paths.
CommandOutcome ls(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-type", nullptr, 1},
                    {"-sl", "-selection", 0},
                    {"-dag", nullptr, 0},
                    {"-l", "-long", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty()) return usageError();
    const Value* type = w.value("-type");
    const bool dagOnly = w.has("-dag"), full = w.has("-l");
    // An absent filter lets everything through. The type name must match exactly, so a node of a
    // derived type is not listed under its base type.
    auto wanted = [&](const NodeImpl* n) {
        return (!type || n->type->name == type->asString()) && (!dagOnly || dag::isDag(n));
    };
    std::vector<std::string> out;
    // -sl is tested first, so together with -dag it lists the selection and -dag only filters it.
    // Full paths apply to whole DAG nodes; components and other nodes use the item's own texts, of
    // which there may be several.
    if (w.has("-sl")) {
        for (const SelectionItem& item : h.selection.current().items()) {
            if (!wanted(item.node.get())) continue;
            if (full && item.isDag() && !item.component)
                out.push_back(dag::pathName(item.route()));
            else
                for (std::string& t : item.texts()) out.push_back(std::move(t));
        }
    } else if (dagOnly) {
        // Depth first from the world: each route in full, or each node once by name.
        std::set<const NodeImpl*> listed;
        // Each route to a node is a path of its own. An instance under two transforms therefore
        // gives two lines with -l, but a single name without it, because listed lets each node
        // through once.
        for (const dag::Path& p : dag::walkRoutes(h.graph, true)) {
            NodeImpl* n = p.back();
            if (!wanted(n)) continue;
            if (full)
                out.push_back(dag::pathName(p));
            else if (listed.insert(n).second)
                out.push_back(n->name);
        }
    } else {
        // Goes by node and not by route, so with -l an instance appears once, under its first
        // path. Nodes outside the DAG have no path and show their plain name.
        for (auto& n : h.graph.nodes())
            if (wanted(n.get()))
                out.push_back(full && dag::isDag(n.get()) ? dag::pathName(dag::firstPath(n.get()))
                                                          : n->name);
    }
    return ok(Value::fromStringArray(out));
}

}  // namespace

// The handlers capture h itself and not the local d, which is gone when this function returns.
void registerNodeCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "createNode", [&h](auto& w) { return createNode(h, w); },
        "createNode TYPE [-n NAME] [-p PARENT]");
    d.addBuiltin(
        "delete", [&h](auto& w) { return deleteNodes(h, w); }, "delete NODE...");
    d.addBuiltin(
        "rename", [&h](auto& w) { return renameNode(h, w); }, "rename OLD NEW");
    d.addBuiltin(
        "ls", [&h](auto& w) { return ls(h, w); }, "ls [-sl] [-type TYPE] [-dag] [-l]");
}

}  // namespace zinnor
