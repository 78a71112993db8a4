// select: changing the active selection from the command language, with undo.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"

#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// Parses the flags into one adjustment, resolves the names, applies the result to the selection
// and queues both the old and the new list.
CommandOutcome select(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-r", "-replace", 0},
                    {"-add", nullptr, 0},
                    {"-tgl", "-toggle", 0},
                    {"-d", "-deselect", 0},
                    {"-cl", "-clear", 0}});
    if (!w.problem.empty()) return error(w.problem);
    int given = 0;
    // Names without a flag replace the selection.
    ListAdjustment how = ListAdjustment::Replace;
    for (auto [flag, adjustment] :
         {std::pair{"-r", ListAdjustment::Replace}, std::pair{"-add", ListAdjustment::Add},
          std::pair{"-tgl", ListAdjustment::Toggle}, std::pair{"-d", ListAdjustment::Remove}}) {
        if (!w.has(flag)) continue;
        ++given;
        how = adjustment;
    }
    if (given > 1) return error("give one of -r, -add, -tgl and -d");
    const std::vector<std::string> names = textsOf(w.positional);
    const bool clear = w.has("-cl");
    // Clearing has to stand alone, without names or another mode; every other form needs at least
    // one name.
    if (clear ? (given > 0 || !names.empty()) : names.empty()) return usageError();

    // Every name is resolved before the selection changes.
    SelectionList named;
    // One name may resolve to several items, which are gathered in one list so that the adjustment
    // is applied once for the whole command.
    for (const std::string& n : names) {
        std::vector<SelectionItem> items;
        std::string problem;
        if (!resolveSelectionName(h.graph, n, items, problem)) return error(problem);
        for (const SelectionItem& item : items) named.add(item);
    }
    // The list to go back to is taken before the adjustment below changes it.
    const SelectionList before = h.selection.current();
    if (clear)
        h.selection.list.clear();
    else
        h.selection.list.apply(named, how);
    const SelectionList after = h.selection.list;
    // Each change of the list is followed by record(), here and in both closures; a new path that
    // assigns the list needs the same pair.
    h.selection.record();
    if (!h.undo.suspended()) {
        // The text is rebuilt from the parsed flags, with the names as they were typed. Replace is
        // the default and adds no flag, so "select -replace a b" is queued as "select a b".
        std::string text = "select";
        if (clear) text += " -cl";
        if (how == ListAdjustment::Add) text += " -add";
        if (how == ListAdjustment::Toggle) text += " -tgl";
        if (how == ListAdjustment::Remove) text += " -d";
        for (const std::string& n : names) text += " " + n;
        HostState* host = &h;
        h.undo.push(std::make_unique<FunctionUndoItem>(
            text,
            [host, before]() {
                host->selection.list = before;
                host->selection.record();
                return ZStatus(ZS::kSuccess);
            },
            [host, after]() {
                host->selection.list = after;
                host->selection.record();
                return ZStatus(ZS::kSuccess);
            }));
    }
    return ok();
}

}  // namespace

void registerSelectionCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "select", [&h](auto& w) { return select(h, w); },
        "select [-r|-add|-tgl|-d] ITEM... | select -cl");
}

}  // namespace zinnor
