// The file command: a new scene.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"

namespace zinnor {

using lang::CommandOutcome;
using lang::Word;

namespace {

CommandOutcome fileCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-new", nullptr, 0}, {"-f", "-force", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.has("-new")) {
        h.newScene();
        return ok();
    }
    return error("usage: file -new");
}

}  // namespace

void registerFileCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "file", [&h](auto& w) { return fileCommand(h, w); }, "file -new");
}

}  // namespace zinnor
