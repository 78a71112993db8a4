// The windows of the interface scripts: the host keeps their names only.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// With -exists the name is only looked up and the answer is 1 or 0; nothing is added. Without it
// the name is recorded and returned, and the handler raises no error for a name that is already
// there.
CommandOutcome window(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-title", "-t", 1}, {"-exists", "-ex", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: window [-exists] NAME");
    const std::string name = w.positional[0].asString();
    if (w.has("-exists")) return ok(Value::fromInt(h.windows.count(name) ? 1 : 0));
    h.windows.insert(name);
    return ok(Value::fromString(name));
}

CommandOutcome deleteUI(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: deleteUI NAME");
    const std::string name = w.positional[0].asString();
    // erase tells how many entries it removed, so 0 means the name was unknown. Deleting the same
    // window twice therefore fails the second time; a script can ask `window -exists` first.
    if (!h.windows.erase(name)) return error("no window named '" + name + "'");
    return ok();
}

}  // namespace

// Both handlers hold h by reference and share its set of window names.
void registerInterfaceCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "window", [&h](auto& w) { return window(h, w); }, "window [-exists] NAME");
    d.addBuiltin(
        "deleteUI", [&h](auto& w) { return deleteUI(h, w); }, "deleteUI NAME");
}

}  // namespace zinnor
