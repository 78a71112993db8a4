// injectFault: makes the n-th call of a named host operation fail, for tests.
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Dispatcher.h"
#include "command/Outcome.h"
#include "command/Words.h"

#include <cmath>

namespace zinnor {

using lang::CommandOutcome;
using lang::Word;

namespace {

// Arms the shared fault table for the named operation; without N, the first call is meant.
CommandOutcome injectFault(const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.empty() || w.positional.size() > 2)
        return error("usage: injectFault OPERATION [N]");
    double n = 1;
    // The floor test turns away 2.5, and the range test zero, negatives and infinity. The upper
    // bound also keeps the value within a 32-bit unsigned, so the cast below loses nothing.
    if (w.positional.size() == 2 &&
        (!numberFrom(w.positional[1], n) || n != std::floor(n) || !(n >= 1 && n <= 1e9)))
        return error("N must be a whole number from 1, not '" + w.positional[1].asString() + "'");
    faults().arm(w.positional[0].asString(), static_cast<unsigned>(n));
    return ok();
}

}  // namespace

// Needs no host state, as the handler captures nothing.
void registerDiagnosticCommands(Dispatcher& dispatcher) {
    dispatcher.addBuiltin(
        "injectFault", [](auto& w) { return injectFault(w); }, "injectFault OPERATION [N]");
}

}  // namespace zinnor
