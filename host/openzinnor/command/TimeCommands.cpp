// The time commands: the current time, and playing a range of frames.
#include "HostState.h"
#include "anim/Time.h"
#include "command/Commands.h"
#include "command/IkSolving.h"
#include "command/Outcome.h"
#include "command/Words.h"

#include <cmath>
#include <cstdio>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// Enough for any animation; a larger range is a typing error, not a request.
constexpr double kMostFrames = 1e6;

/// `currentTime [T]`: sets the current time to frame T; either way returns
/// the current frame.
CommandOutcome currentTime(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-q", "-query", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() > 1 || (w.has("-q") && !w.positional.empty()))
        return error("usage: currentTime [FRAME] | currentTime -q");
    if (!w.positional.empty()) {
        double frame = 0;
        if (!numberFrom(w.positional[0], frame))
            return error("'" + w.positional[0].asString() + "' is not a frame number");
        ZStatus s = anim::setCurrentTime(h.graph, frame);
        if (!s) return error(s.errorString().str());
        solveIkWithUndo(h, "currentTime " + Value::fromFloat(frame).asString());
    }
    return ok(Value::fromFloat(anim::currentTime()));
}

/// `play -s S -e E [-by N] [-c TEXT]`: for each frame S, S + N, ... up to and
/// including E, sets the time, brings every connected input up to date, then
/// runs TEXT (or prints "frame F" when there is none).
CommandOutcome play(HostState& h, const std::vector<Word>& words) {
    Words w(words,
            {{"-s", "-start", 1}, {"-e", "-end", 1}, {"-by", nullptr, 1}, {"-c", "-command", 1}});
    const double start = w.number("-s", NAN), end = w.number("-e", NAN), by = w.number("-by", 1);
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty())
        return error("unexpected argument '" + w.positional[0].asString() + "'");
    if (!w.has("-s") || !w.has("-e"))
        return error("usage: play -s START -e END [-by STEP] [-c TEXT]");
    if (!std::isfinite(start) || !std::isfinite(end))
        return error("the start and end frames must be finite");
    if (!(by > 0) || !std::isfinite(by)) return error("the step must be a positive number");
    if (end < start)
        return error("the end frame " + Value::fromFloat(end).asString() +
                     " is before the start frame " + Value::fromFloat(start).asString());
    // The end is included when it lies on a step (within rounding).
    const double steps = std::floor((end - start) / by + 1e-9);
    if (steps + 1 > kMostFrames) return error("that is more than 1000000 frames");
    const Value* script = w.value("-c");
    std::string text = script ? script->asString() : "";
    // A last statement may come without its ';' ("print `getAttr n.x`").
    const size_t last = text.find_last_not_of(" \t\r\n");
    if (last != std::string::npos && text[last] != ';' && text[last] != '}') text += ';';
    // The IK solves of every frame go on the undo queue as one item.
    IkUndoBatch solves;
    struct QueueSolves {
        HostState& h;
        IkUndoBatch& batch;
        ~QueueSolves() { batch.queue(h, "play"); }
    } queueAtEnd{h, solves};
    for (double i = 0; i <= steps; ++i) {
        const double frame = start + i * by;
        ZStatus s = anim::setCurrentTime(h.graph, frame);
        if (!s) return error(s.errorString().str());
        solves.add(solveIk(h));
        anim::evaluateConnected(h.graph);
        const std::string frameText = Value::fromFloat(frame).asString();
        if (!script) {
            std::printf("frame %s\n", frameText.c_str());
            std::fflush(stdout);
            continue;
        }
        const bool reports = h.interpreter.reportsErrors();
        h.interpreter.setReportErrors(false);
        lang::ExecResult r = h.interpreter.execute(text, "play -c");
        h.interpreter.setReportErrors(reports);
        if (!r.ok) return error("frame " + frameText + ": " + r.error);
    }
    return ok();
}

}  // namespace

void registerTimeCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "currentTime", [&h](auto& w) { return currentTime(h, w); },
        "currentTime [FRAME] | currentTime -q");
    h.dispatcher.addBuiltin(
        "play", [&h](auto& w) { return play(h, w); }, "play -s START -e END [-by STEP] [-c TEXT]");
}

}  // namespace zinnor
