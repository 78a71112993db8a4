// ZGlobal: running command texts and showing messages for plug-ins.
#include "HostState.h"
#include "base/Diagnostics.h"

#include <OpenZinnor/ZGlobal.h>

#include <cstdio>

using namespace zinnor;

namespace {

// Runs command texts in the host's interpreter and prints messages for plug-ins. The
// executeCommand overloads all go through execute, which records the text, runs it with error
// reporting off and, if asked, undo suspended, and then puts both back. Overloads with a result
// pass a lang::Value and convert it only after success, so a failed command leaves the caller's
// result as it was. The display calls record a message first and then write it, errors and
// warnings to stderr and information to stdout.
ZStatus execute(const ZString& command, bool display, bool undoEnabled, lang::Value* value) {
    HostState& h = hostState();
    if (faults().shouldFail("executeCommand")) {
        // A text stopped here is still recorded, with false as its result.
        diagnostics().recordExecuted({command.str(), display, undoEnabled, false});
        return ZStatus(ZS::kFailure, Faults::message("executeCommand"));
    }
    if (display) {
        std::fputs(command.asChar(), stdout);
        // The isEmpty test must come first, since length() - 1 names no character of an empty
        // text. An empty text prints just a newline.
        if (command.isEmpty() || command.asChar()[command.length() - 1] != '\n')
            std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Texts are recorded in the order they are sent (a text a command sends
    // while running comes after the text that ran the command).
    const size_t record =
        diagnostics().recordExecuted({command.str(), display, undoEnabled, false});
    // Plug-ins send single commands without the closing ';' ("freehandSelect");
    // such a text runs as if it had one.
    std::string text = command.str();
    // The ';' is added only if that makes the text parse: "freehandSelect" runs as
    // "freehandSelect;". A text that is broken either way runs unchanged, so the error is about
    // what the caller sent. The record keeps the text as sent.
    if (!lang::Interpreter::parses(text) && lang::Interpreter::parses(text + ";")) text += ";";
    // Paired with the resume below; no return may come between them. While undo is suspended,
    // ZGlobal::selectCommand queues no undo item.
    if (!undoEnabled) h.undo.suspend();
    // The caller gets the error; whoever runs the caller decides whether it is shown.
    const bool reporting = h.interpreter.reportsErrors();
    // A depth and not a flag, because a running command can send another text through here. The
    // inner call finds reporting already off and puts it back to off, so only the outermost call
    // turns it on again.
    ++h.quietDepth;
    h.interpreter.setReportErrors(false);
    lang::ExecResult r = h.interpreter.execute(text, "executeCommand");
    --h.quietDepth;
    h.interpreter.setReportErrors(reporting);
    if (!undoEnabled) h.undo.resume();
    // The index taken before the run is used because the run may have added records. If this text
    // is record 4 and its commands send two more, those are 5 and 6, and the result still goes to
    // 4.
    diagnostics().setExecutedResult(record, r.ok);
    if (!r.ok) return ZStatus(ZS::kFailure, r.error);
    // The overload without a result passes null here.
    if (value) *value = r.value;
    return ZS::kSuccess;
}

}  // namespace

ZStatus ZGlobal::executeCommand(const ZString& command, bool displayEnabled, bool undoEnabled) {
    return execute(command, displayEnabled, undoEnabled, nullptr);
}

ZStatus ZGlobal::executeCommand(const ZString& command, int& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) result = static_cast<int>(v.asInt());
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, double& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) result = v.asFloat();
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZString& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) result = ZString(v.asString());
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZStringArray& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) {
        // Cleared only after success, so the result holds either the new elements alone or, after
        // a failure, its old contents.
        result.clear();
        for (size_t i = 0; i < v.size(); ++i) result.append(ZString(v.element(i).asString()));
    }
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZIntArray& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) {
        result.clear();
        for (size_t i = 0; i < v.size(); ++i) result.append(static_cast<int>(v.element(i).asInt()));
    }
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZDoubleArray& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) {
        result.clear();
        for (size_t i = 0; i < v.size(); ++i) result.append(v.element(i).asFloat());
    }
    return s;
}

void ZGlobal::displayError(const ZString& text) {
    diagnostics().recordDisplayed({DisplayedMessage::Kind::Error, text.str()});
    // The text is an argument and not the format, so a '%' in it prints as it is.
    std::fprintf(stderr, "Error: %s\n", text.asChar());
    std::fflush(stderr);
}

void ZGlobal::displayWarning(const ZString& text) {
    diagnostics().recordDisplayed({DisplayedMessage::Kind::Warning, text.str()});
    std::fprintf(stderr, "Warning: %s\n", text.asChar());
    std::fflush(stderr);
}

void ZGlobal::displayInfo(const ZString& text) {
    diagnostics().recordDisplayed({DisplayedMessage::Kind::Info, text.str()});
    std::fprintf(stdout, "%s\n", text.asChar());
    std::fflush(stdout);
}

ZString ZGlobal::apiVersion() {
    return ZString(Z_API_VERSION_TEXT);
}
