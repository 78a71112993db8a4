// undo and redo: the host's undo queue from the command language.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Outcome.h"

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// Serves both commands and returns the text of the item that was undone or redone.
CommandOutcome undoCommand(HostState& h, const std::vector<Word>& words, bool redo) {
    if (!words.empty()) return error(std::string("usage: ") + (redo ? "redo" : "undo"));
    std::string what;
    ZStatus s = redo ? h.undo.redo(what) : h.undo.undo(what);
    if (!s) {
        // An empty queue leaves `what` empty and only earns a warning. An item that failed has
        // already put its text there, so it is reported as an error even if it was the last one
        // and the queue is now empty.
        if (!(redo ? h.undo.canRedo() : h.undo.canUndo()) && what.empty()) {
            diagnostics().warn(s.errorString().str());
            return ok();
        }
        return error((redo ? "redo of '" : "undo of '") + what +
                     "' failed: " + s.errorString().str());
    }
    return ok(Value::fromString(what));
}

}  // namespace

void registerUndoCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "undo", [&h](auto& w) { return undoCommand(h, w, false); }, "undo");
    d.addBuiltin(
        "redo", [&h](auto& w) { return undoCommand(h, w, true); }, "redo");
}

}  // namespace zinnor
