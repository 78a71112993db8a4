// injectFault: makes the n-th call of a named host operation fail, for tests.
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Dispatcher.h"
#include "command/Outcome.h"
#include "command/Words.h"

namespace zinnor {

using lang::CommandOutcome;
using lang::Word;

namespace {

CommandOutcome injectFault(const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.empty() || w.positional.size() > 2)
        return error("usage: injectFault OPERATION [N]");
    const int64_t n = w.positional.size() == 2 ? w.positional[1].asInt() : 1;
    if (n < 1) return error("injectFault: N must be at least 1");
    faults().arm(w.positional[0].asString(), static_cast<unsigned>(n));
    return ok();
}

}  // namespace

void registerDiagnosticCommands(Dispatcher& dispatcher) {
    dispatcher.addBuiltin(
        "injectFault", [](auto& w) { return injectFault(w); }, "injectFault OPERATION [N]");
}

}  // namespace zinnor
