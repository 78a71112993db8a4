// Test plug-in: a tool context that prints every call it gets, on top of the
// host's selection context, with a tool command that prints its undo and redo.
// A release away from the press (with nothing being selected) finishes a
// command holding the release position; with the right button it also tries
// what the host must refuse.
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZPxSelectionContext.h>
#include <OpenZinnor/ZPxToolCommand.h>

#include "frame/frame.h"

#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Records on standard output the calls that a tool context and its tool command receive. The
// context lets the selection base class handle each press, drag and release, then prints the event
// with the state that handling left behind. The press position is kept so that a release
// elsewhere, with no selection running, can take a tool command, fill its value, apply it through
// redoIt and finish it. The command carries that one number through doIt, undo, redo and deletion,
// so the printed lines can be matched to each other.
class RecorderCommand : public ZPxToolCommand {
  public:
    RecorderCommand() { setCommandString("testRecorderCmd"); }
    ~RecorderCommand() override { std::cout << "command deleted " << value << "\n"; }
    ZStatus doIt(const ZArgList& args) override {
        // The value comes first here, while finish puts the command name ahead of it. An empty
        // list gives 0.
        value = args.length() ? args.asDouble(0) : 0;
        std::ostringstream text;
        // A separate stream keeps the 17-digit precision from sticking to std::cout, where undo
        // and redo print with its own setting: 14.333... shows there as 14.3333 by default.
        text << std::setprecision(17) << value;
        std::cout << "doIt " << text.str() << "\n";
        return ZS::kSuccess;
    }
    ZStatus undoIt() override {
        std::cout << "undo " << value << "\n";
        return ZS::kSuccess;
    }
    ZStatus redoIt() override {
        std::cout << "redo " << value << "\n";
        return ZS::kSuccess;
    }
    bool isUndoable() const override { return true; }
    ZStatus finish() override {
        ZArgList args;
        args.addArg(commandString());
        args.addArg(value);
        args.addArg("-label");
        // The space makes this one argument that has to survive as a single word pair.
        args.addArg("two words");
        return doFinalize(args);
    }
    /// doFinalize for the tests of what it refuses.
    ZStatus finalizeAgain() {
        ZArgList args;
        args.addArg(commandString());
        return doFinalize(args);
    }
    static void* creator() { return new RecorderCommand; }
    double value = 0;
};

class RecorderContext : public ZPxSelectionContext {
  public:
    RecorderContext() { setTitleString("Recorder"); }
    ~RecorderContext() override { std::cout << "context deleted\n"; }
    ZStatus toolSetup(ZEvent&) override {
        setHelpString("records what it gets");
        std::cout << "setup\n";
        return ZS::kSuccess;
    }
    void toolOffCleanup() override { std::cout << "cleanup\n"; }
    ZStatus doPress(ZEvent& event) override {
        // The base call is an argument, so it runs before report prints, and "selecting" shows the
        // state after the base has handled the event.
        return report("press", event, ZPxSelectionContext::doPress(event));
    }
    ZStatus doDrag(ZEvent& event) override {
        return report("drag", event, ZPxSelectionContext::doDrag(event));
    }
    ZStatus doRelease(ZEvent& event) override {
        ZStatus base = ZPxSelectionContext::doRelease(event);
        report("release", event, base);
        short x, y;
        event.getPosition(x, y);
        // A click without movement, or a release that ends a selection, creates no command.
        if (isSelecting() || (x == m_pressX && y == m_pressY)) return base;
        // The cast is unchecked and relies on kRegistration pairing this context with
        // RecorderCommand::creator.
        auto* command = static_cast<RecorderCommand*>(newToolCommand());
        if (!command) return ZStatus(ZS::kFailure, "no tool command");
        // Dividing by 3.0 gives a fraction that tests precision: a release at 12, 7 gives
        // 14.333...
        command->value = x + y / 3.0;
        command->redoIt();
        ZStatus finished = command->finish();
        std::cout << "finish " << (finished ? "ok" : finished.errorString().str()) << "\n";
        if (event.mouseButton() == ZEvent::kRightMouse) {
            std::cout << "again " << command->finalizeAgain().errorString() << "\n";
            // This command lives on the stack and does not come from newToolCommand; its -1 marks
            // its deletion line when the block ends.
            RecorderCommand own;
            own.value = -1;
            std::cout << "own " << own.finalizeAgain().errorString() << "\n";
        }
        return finished;
    }

  private:
    ZStatus report(const char* what, ZEvent& event, ZStatus base) {
        short x, y;
        event.getPosition(x, y);
        // Only a press updates the stored position, so drags leave the comparison in doRelease
        // intact.
        if (std::string(what) == "press") {
            m_pressX = x;
            m_pressY = y;
        }
        std::cout << what << " " << x << " " << y << " button " << event.mouseButton()
                  << (event.isModifierShift() ? " shift" : "")
                  << (event.isModifierControl() ? " ctrl" : "")
                  << (isSelecting() ? " selecting" : "") << "\n";
        return base;
    }
    short m_pressX = 0, m_pressY = 0;
};

class RecorderContextCommand : public ZPxContextCommand {
  public:
    ZPxContext* makeObj() override { return new RecorderContext; }
    static void* creator() { return new RecorderContextCommand; }
};

// The tool command name must stay equal to the string set in RecorderCommand's constructor, which
// finish passes as the first argument.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::contextCommand("testRecorderContext", RecorderContextCommand::creator,
                                   "testRecorderCmd", RecorderCommand::creator),
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
