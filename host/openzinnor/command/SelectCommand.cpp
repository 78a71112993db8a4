// The select command: the active selection of nodes, with undo.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"

#include <algorithm>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

/// select NODE... replaces the selection; -add appends, -d takes away, -cl empties it.
CommandOutcome select(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-add", nullptr, 0}, {"-d", "-deselect", 0}, {"-cl", "-clear", 0}});
    if (!w.problem.empty()) return error(w.problem);
    // Every name is looked up before the selection is touched, so one unknown name leaves it as it
    // was.
    std::vector<Ref<NodeImpl>> nodes;
    for (const std::string& name : textsOf(w.positional)) {
        NodeImpl* n = h.graph.find(name);
        if (!n) return error("no object named '" + name + "'");
        nodes.emplace_back(n);
    }
    if (w.has("-cl") && !nodes.empty()) return error("select -cl takes no objects");
    if (!w.has("-cl") && nodes.empty())
        return error("usage: select [-add|-d] NODE... | select -cl");
    std::vector<Ref<NodeImpl>> before = h.selection, after;
    // Without a flag the list starts empty, which makes replacing the same as appending to
    // nothing, and -cl simply has nothing to append. From a, b the words "-add b c" give a, b, c
    // and "-d a" gives b. With both flags, -d decides in the loop below.
    if (w.has("-add") || w.has("-d")) after = before;
    auto has = [&](const Ref<NodeImpl>& n) {
        return std::find(after.begin(), after.end(), n) != after.end();
    };
    for (const Ref<NodeImpl>& n : nodes) {
        if (w.has("-d"))
            after.erase(std::remove(after.begin(), after.end(), n), after.end());
        else if (!has(n))
            after.push_back(n);
    }
    h.selection = after;
    // Each closure holds a whole list by value, so undo and redo put back a complete selection
    // whatever it has become since.
    if (!h.undo.suspended())
        h.undo.push(std::make_unique<FunctionUndoItem>(
            Dispatcher::commandText("select", words),
            [&h, before]() {
                h.selection = before;
                return ZStatus(ZS::kSuccess);
            },
            [&h, after]() {
                h.selection = after;
                return ZStatus(ZS::kSuccess);
            }));
    return ok();
}

}  // namespace

void registerSelectCommand(HostState& h) {
    h.dispatcher.addBuiltin("select", [&h](auto& w) { return select(h, w); });
}

}  // namespace zinnor
