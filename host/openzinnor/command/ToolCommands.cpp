// Tool contexts from the command language: running a context command makes a
// context, setToolTo makes one current, viewEvent plays mouse events into it,
// selectMode says whether the selection tools pick objects or components.
#include "HostState.h"
#include "base/ApiAccess.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "view/GlContext.h"

#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxContextCommand.h>

#include <cmath>
#include <limits>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// Runs a call into a tool and turns an exception into a failed status, so the caller still reaches
// its own clean-up, such as flushDoomed, before it reports the error.
template <class F>
ZStatus guarded(F f) {
    try {
        return f();
    } catch (...) {
        return ZStatus(ZS::kFailure, "the tool threw an exception");
    }
}

/// Makes a context with the context command `name`; returns its new name.
CommandOutcome makeContext(HostState& h, const std::string& name, const std::vector<Word>& words) {
    if (!words.empty()) return error("a context command takes no arguments");
    const CommandEntry* entry = h.registry.command(name);
    if (!entry) return error("unknown command '" + name + "'");
    ZPxContext* context = nullptr;
    try {
        // The cast relies on the registry entry being that of a context command. The command
        // object lives only for this block; the context it makes outlives it.
        std::unique_ptr<ZPxContextCommand> command(
            static_cast<ZPxContextCommand*>(entry->creator ? entry->creator() : nullptr));
        if (command) context = command->makeObj();
    } catch (...) {
        context = nullptr;
    }
    // A missing creator, a creator that returns null, a null context and an exception all end
    // here.
    if (!context) return error("the context command '" + name + "' made no context");
    // Once the context is stored in the record, the record's destructor deletes it.
    auto record = std::make_unique<ToolContextRecord>();
    record->commandName = name;
    record->context = context;
    record->owner = entry->owner.plugin;
    record->toolName = entry->toolName;
    if (!entry->toolName.empty())
        if (const CommandEntry* tool = h.registry.command(entry->toolName))
            record->toolCreator = tool->creator;
    // The first free name: the command's name and the next number.
    unsigned& made = h.tools.made[name];
    // A command not seen before starts at zero, so its first context ends in 1. A name already
    // taken uses up its number and the next one is tried.
    do {
        record->name = name + std::to_string(++made);
    } while (h.tools.find(record->name));
    // The context points back to its record. Moving the unique_ptr into the list below does not
    // move the record itself, so the pointer stays good.
    ApiAccess::contextRecord(*context) = record.get();
    // The name is copied because the record pointer is null after the move.
    const std::string given = record->name;
    h.tools.contexts.push_back(std::move(record));
    return ok(Value::fromString(given));
}

// Switches tools in a fixed order: the old tool is cleaned up, the view's drawing state is reset
// and finished commands are deleted, and only then is the new tool set up.
CommandOutcome setToolTo(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return usageError();
    const std::string name = w.positional[0].asString();
    ToolContextRecord* next = h.tools.find(name);
    if (!next) return error("no tool context named '" + name + "'");
    // Choosing the current tool again runs neither its cleanup nor its set-up.
    if (next == h.tools.current) return ok(Value::fromString(name));
    if (ToolContextRecord* off = h.tools.current) {
        // The tool stops being current and its gesture ends before its cleanup runs, so code
        // called from the cleanup already sees no current tool. An exception there only warns, and
        // the switch goes on.
        h.tools.current = nullptr;
        h.tools.gestureOpen = false;
        try {
            off->context->toolOffCleanup();
        } catch (...) {
            diagnostics().warn("the cleanup of tool '" + off->name + "' threw an exception");
        }
        h.activeView->resetDrawingState();
        h.tools.flushDoomed();
    }
    // The tool is made current first, so code called from its set-up finds it there.
    h.tools.current = next;
    ZEvent event;
    ZStatus s = guarded([&] { return next->context->toolSetup(event); });
    h.tools.flushDoomed();
    if (!s) return error("the set-up of tool '" + name + "' failed: " + s.errorString().str());
    return ok(Value::fromString(name));
}

/// A port coordinate from a word: an integral number within 16 bits.
bool coordinate(const Value& v, const char* axis, long& out, std::string& problem) {
    double d = 0;
    // 12.0 passes and 12.5 does not. NaN is refused here too, as it differs from its own floor; an
    // infinity gets through and is stopped by the range check below.
    if (!numberFrom(v, d) || d != std::floor(d)) {
        problem = std::string("the ") + axis + " position must be a whole number of pixels, not '" +
                  v.toText() + "'";
        return false;
    }
    if (d < std::numeric_limits<short>::min() || d > std::numeric_limits<short>::max()) {
        problem = std::string("the ") + axis + " position " + v.toText() +
                  " is beyond the 16-bit range of port coordinates";
        return false;
    }
    out = static_cast<long>(d);
    return true;
}

// Checks the words, the tool, the drawing context, the position and the gesture state before
// anything reaches the tool, so a refused event changes nothing. A gesture is one press, any
// number of drags and one release.
CommandOutcome viewEvent(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-shift", nullptr, 0}, {"-ctrl", "-control", 0}, {"-button", nullptr, 1}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 3) return usageError();
    const std::string kind = w.positional[0].asString();
    if (kind != "press" && kind != "drag" && kind != "release")
        return error("the event is press, drag or release, not '" + kind + "'");
    long x = 0, y = 0;
    std::string problem;
    if (!coordinate(w.positional[1], "x", x, problem) ||
        !coordinate(w.positional[2], "y", y, problem))
        return error(problem);
    const double button = w.number("-button", 1);
    // Checked a second time because reading the button's number can itself report a problem.
    if (!w.problem.empty()) return error(w.problem);
    if (button != 1 && button != 2 && button != 3)
        return error("the button is 1 (left), 2 (middle) or 3 (right)");
    ToolContextRecord* tool = h.tools.current;
    if (!tool) return error("no tool is current (make one current with setToolTo)");
    if (!view::GlContext::instance().available()) return error(view::noContextMessage());
    view::View& v = *h.activeView;
    // Positions count from zero: in a port 640 wide, x runs from 0 to 639.
    if (x < 0 || y < 0 || x >= v.width() || y >= v.height())
        return error("the position (" + std::to_string(x) + ", " + std::to_string(y) +
                     ") is outside the port (" + std::to_string(v.width()) + " x " +
                     std::to_string(v.height()) + ")");
    if (kind == "press" && h.tools.gestureOpen)
        return error("a press while a gesture is in progress (release it first)");
    if (kind != "press" && !h.tools.gestureOpen) return error("a " + kind + " needs a press first");

    const int code = button == 1   ? ZEvent::kLeftMouse
                     : button == 2 ? ZEvent::kMiddleMouse
                                   : ZEvent::kRightMouse;
    const int modifiers =
        (w.has("-shift") ? ZEvent::kShiftKey : 0) | (w.has("-ctrl") ? ZEvent::kControlKey : 0);
    // The casts lose nothing, since coordinate() has kept both values within 16 bits.
    ZEvent event(static_cast<short>(x), static_cast<short>(y), code, modifiers);
    ZPxContext* context = tool->context;
    ZStatus s;
    // The view shows the scene as it is when a gesture starts and once it ends.
    if (kind == "press") v.refresh();
    if (kind == "press") {
        // Set before the call, so a press that fails still leaves a gesture that a release has to
        // end.
        h.tools.gestureOpen = true;
        s = guarded([&] { return context->doPress(event); });
    } else if (kind == "drag") {
        s = guarded([&] { return context->doDrag(event); });
    } else {
        // Cleared before the call, so the next press is accepted even if this release fails.
        h.tools.gestureOpen = false;
        s = guarded([&] { return context->doRelease(event); });
    }
    // The event has returned, so the tool commands it finished can be deleted now, whether it
    // succeeded or not.
    h.tools.flushDoomed();
    if (kind == "release") v.refresh();
    if (!s) return error("the tool's " + kind + " failed: " + s.errorString().str());
    return ok();
}

CommandOutcome selectMode(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-object", "-o", 0}, {"-component", "-co", 0}});
    if (!w.problem.empty()) return error(w.problem);
    // The two tests are equal when both flags are given or neither is; exactly one is required.
    if (!w.positional.empty() || w.has("-object") == w.has("-component")) return usageError();
    if (w.has("-object"))
        h.selectMode.setObjectMode();
    else
        h.selectMode.component = true;
    return ok();
}

}  // namespace

void registerToolCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    // The dispatcher runs context commands through this hook, which passes on the command's name
    // so that one function serves them all.
    d.runContextCommand = [&h](const std::string& name, const std::vector<Word>& words) {
        return makeContext(h, name, words);
    };
    d.addBuiltin(
        "setToolTo", [&h](auto& w) { return setToolTo(h, w); }, "setToolTo CONTEXT");
    d.addBuiltin(
        "viewEvent", [&h](auto& w) { return viewEvent(h, w); },
        "viewEvent press|drag|release X Y [-shift] [-ctrl] [-button 1|2|3]");
    d.addBuiltin(
        "selectMode", [&h](auto& w) { return selectMode(h, w); }, "selectMode -object|-component");
}

}  // namespace zinnor
