// The node commands: creating, deleting, renaming and listing nodes, with undo.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "dag/Dag.h"

#include <algorithm>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

CommandOutcome createNode(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1}, {"-p", "-parent", 1}, {"-ss", "-skipSelect", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: createNode TYPE [-n NAME]");
    const std::string typeName = w.positional[0].asString();
    NodeType* type = h.registry.nodeType(typeName);
    if (!type) return error("unknown node type '" + typeName + "'");
    const Value* nm = w.value("-n");
    NodeImpl* parent = nullptr;
    if (const Value* p = w.value("-p")) {
        parent = h.graph.find(p->asString());
        if (!parent) return error("no node named '" + p->asString() + "'");
        if (!type->dag || !dag::isTransform(parent))
            return error("'" + typeName + "' cannot be put under '" + parent->name + "'");
    }
    Ref<NodeImpl> node;
    ZStatus s = h.graph.create(type, nm ? nm->asString() : "", node);
    if (!s) return error(s.errorString().str());
    if (parent) dag::setParent(node.get(), parent);
    if (!h.undo.suspended()) {
        auto detached = std::make_shared<Graph::Detached>();
        NodeImpl* raw = node.get();
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "createNode " + typeName + " -n " + node->name,
            [&h, detached, raw]() {
                *detached = h.graph.detach(raw);
                return ZStatus(ZS::kSuccess);
            },
            [&h, detached]() { return h.graph.reattach(*detached); }, node->code()));
    }
    return ok(Value::fromString(node->name));
}

CommandOutcome deleteNodes(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    std::vector<std::string> list = textsOf(w.positional);
    if (list.empty()) return error("usage: delete NODE...");
    std::vector<NodeImpl*> nodes;
    for (const std::string& n : list) {
        NodeImpl* node = h.graph.find(n);
        if (!node) return error("no node named '" + n + "'");
        if (node->locked) return error("node '" + n + "' is locked and cannot be deleted");
        // A DAG node goes with everything below it.
        std::vector<NodeImpl*> tree{node};
        dag::descendants(node, tree);
        for (NodeImpl* t : tree)
            if (std::find(nodes.begin(), nodes.end(), t) == nodes.end()) nodes.push_back(t);
    }
    auto saved = std::make_shared<std::vector<Graph::Detached>>();
    PluginRecord* code = nullptr;
    for (NodeImpl* n : nodes) {
        if (!code) code = n->code();
        saved->push_back(h.graph.detach(n));
    }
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
                for (auto& d : *saved)
                    if (d.node->alive()) d = h.graph.detach(d.node.get());
                return ZStatus(ZS::kSuccess);
            },
            code));
    } else {
        for (auto& d : *saved) d.node->destroy();
    }
    return ok();
}

CommandOutcome renameNode(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 2) return error("usage: rename OLD NEW");
    NodeImpl* node = h.graph.find(w.positional[0].asString());
    if (!node) return error("no node named '" + w.positional[0].asString() + "'");
    const std::string old = node->name;
    std::string given;
    ZStatus s = h.graph.rename(node, w.positional[1].asString(), given);
    if (!s) return error(s.errorString().str());
    if (!h.undo.suspended()) {
        Ref<NodeImpl> keep(node);
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "rename " + old + " " + given,
            [&h, keep, old]() {
                std::string g;
                return h.graph.rename(keep.get(), old, g);
            },
            [&h, keep, given]() {
                std::string g;
                return h.graph.rename(keep.get(), given, g);
            },
            node->code()));
    }
    return ok(Value::fromString(given));
}

CommandOutcome ls(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-type", nullptr, 1}, {"-sl", "-selection", 0}});
    if (!w.problem.empty()) return error(w.problem);
    const Value* type = w.value("-type");
    std::vector<std::string> out;
    for (auto& n : h.graph.nodes()) {
        if (type && n->type->name != type->asString()) continue;
        out.push_back(n->name);
    }
    if (w.has("-sl")) out.clear();  // nothing is selectable yet
    return ok(Value::fromStringArray(out));
}

}  // namespace

void registerNodeCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin("createNode", [&h](auto& w) { return createNode(h, w); });
    d.addBuiltin("delete", [&h](auto& w) { return deleteNodes(h, w); });
    d.addBuiltin("rename", [&h](auto& w) { return renameNode(h, w); });
    d.addBuiltin("ls", [&h](auto& w) { return ls(h, w); });
}

}  // namespace zinnor
