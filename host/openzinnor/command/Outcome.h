// What the host's commands return: a result, or a message saying why they failed.
#pragma once

#include "lang/Interpreter.h"

#include <string>
#include <utility>

namespace zinnor {

/// Success, with the command's result (nothing by default).
inline lang::CommandOutcome ok(lang::Value result = {}) {
    return lang::CommandOutcome{true, std::move(result), {}};
}

/// Failure; the dispatcher puts the command's name in front of the message and
/// the interpreter the statement's place.
inline lang::CommandOutcome error(const std::string& message) {
    return lang::CommandOutcome{false, {}, message};
}

/// What usageError() carries; the dispatcher replaces it with "usage: " and
/// the synopsis the command was added with.
inline const char* const kUsageError = "\x1f(usage)";

/// Failure for words that do not fit the command's synopsis.
inline lang::CommandOutcome usageError() {
    return lang::CommandOutcome{false, {}, kUsageError};
}

}  // namespace zinnor
