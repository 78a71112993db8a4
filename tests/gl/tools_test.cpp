// Tool contexts in the host: contexts made and named by their commands, the
// current tool, the events of a gesture and the order the host keeps, tool
// commands finished onto the undo queue and journalled, the selection
// context's own selecting, and a tool's plug-in unloading under it.
#include "support/StreamCapture.h"
#include "support/ViewFixture.h"

#include <OpenZinnor/ZGlobal.h>

namespace {

using ztest::ViewTest;

// Adds the recorder plug-in to the view fixture. Its tool prints the calls it gets, so a test
// reads the host's behaviour, and the order of it, from the captured output.
class ToolTest : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A skip in the base set-up marks the test but returns here as usual, so without this
        // check the plug-in would be loaded for a skipped test.
        if (IsSkipped()) return;
        load("eventRecorder", true);
    }
    /// Runs `text` and returns what it printed; `ok` says whether it succeeded.
    std::string printed(const std::string& text, bool* ok = nullptr, std::string* error = nullptr) {
        // The capture lasts for this one call, so a later call sees only its own output. A script
        // that fails is not a test failure here; callers that care ask for `ok` and `error`.
        ztest::StreamCapture capture;
        zinnor::lang::ExecResult r = run(text);
        if (ok) *ok = r.ok;
        if (error) *error = r.error;
        return capture.out();
    }
};

// The context command numbers its contexts as it makes them, and setToolTo switches between them
// by name. The old tool's cleanup comes before the new tool's setup, and choosing the current tool
// again calls neither.
TEST_F(ToolTest, ContextCommandsMakeNamedContextsAndOneToolIsCurrent) {
    EXPECT_EQ(eval("testRecorderContext;").toText(), "testRecorderContext1");
    EXPECT_EQ(eval("testRecorderContext;").toText(), "testRecorderContext2");
    EXPECT_EQ(printed("setToolTo testRecorderContext1;"), "setup\n");
    EXPECT_EQ(printed("setToolTo testRecorderContext1;"), "") << "already current";
    EXPECT_EQ(printed("setToolTo testRecorderContext2;"), "cleanup\nsetup\n");
    const zinnor::ToolContextRecord* current = host().tools.current;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name, "testRecorderContext2");
    EXPECT_EQ(current->context->titleString(), "Recorder");
    EXPECT_EQ(current->context->helpString(), "records what it gets");

    zinnor::lang::ExecResult r = run("setToolTo nowhere;");
    EXPECT_NE(r.error.find("no tool context named 'nowhere'"), std::string::npos) << r.error;
    r = run("testRecorderContext extra;");
    EXPECT_NE(r.error.find("takes no arguments"), std::string::npos) << r.error;
    // Compares pointers: after both refusals the very same record is still current.
    EXPECT_EQ(host().tools.current, current);
}

TEST_F(ToolTest, EventsReachTheCurrentToolAndTheHostKeepsTheGestureInOrder) {
    eval("polyCube -n a; select a; testRecorderContext;");
    // Empties the queue of the set-up commands, so that the last check sees only what the gesture
    // left.
    host().undo.clear();
    struct Step {
        const char* text;
        const char* out;      ///< what the tool printed
        const char* refusal;  ///< the host's message, or null when delivered
    };
    // The rows run in order and build on each other. The fifth opens a gesture that the refusals
    // after it must leave open, or the drag and release at the end would be refused too. Button
    // and modifiers belong to each event: after a drag with button 2 and Shift, the release
    // reports the default button, 64, and only its own Control.
    const Step steps[] = {
        {"viewEvent press 10 20 -ctrl -shift", "", "no tool is current"},
        {"setToolTo testRecorderContext1", "setup\n", nullptr},
        {"viewEvent drag 10 10", "", "a drag needs a press first"},
        {"viewEvent release 10 10", "", "a release needs a press first"},
        {"viewEvent press 10 20", "press 10 20 button 64\n", nullptr},
        {"viewEvent press 11 20", "", "a press while a gesture is in progress"},
        {"viewEvent drag 640 10", "", "is outside the port (640 x 480)"},
        {"viewEvent drag -1 10", "", "is outside the port"},
        {"viewEvent drag 10 70000", "", "beyond the 16-bit range"},
        {"viewEvent drag 1.5 10", "", "whole number of pixels"},
        {"viewEvent drag 1 1 -button 4", "", "the button is 1 (left), 2 (middle) or 3 (right)"},
        {"viewEvent hover 1 1", "", "press, drag or release"},
        {"viewEvent drag 30 40 -button 2 -shift", "drag 30 40 button 128 shift\n", nullptr},
        {"viewEvent release 10 20 -ctrl", "release 10 20 button 64 ctrl\n", nullptr},
    };
    for (const Step& s : steps) {
        bool ok = false;
        std::string error;
        EXPECT_EQ(printed(std::string(s.text) + ";", &ok, &error), s.out) << s.text;
        // Checked both ways, so a row that should be refused but is delivered fails as well.
        EXPECT_EQ(ok, s.refusal == nullptr) << s.text;
        if (s.refusal) {
            EXPECT_NE(error.find(s.refusal), std::string::npos) << s.text << ": " << error;
        }
    }
    EXPECT_EQ(selection(), std::vector<std::string>{"a"}) << "refused events change nothing";
    EXPECT_TRUE(host().undo.doneTexts().empty()) << "a release at the press records nothing";
}

// A release away from the press makes the recorder finish a command. The test follows that one
// command through the undo queue, the journal, undo, redo and a replay of its text.
TEST_F(ToolTest, AFinishedToolCommandIsUndoneRedoneAndJournalledToReplayExactly) {
    eval("polyCube -n a; select a; setToolTo `testRecorderContext`;");
    host().undo.clear();
    const std::string out = printed("viewEvent press 10 20; viewEvent release 30 40;");
    // 30 + 40/3, with 17 significant digits where the default 6 would lose it.
    EXPECT_EQ(out, "press 10 20 button 64\nrelease 30 40 button 64\nredo 43.3333\nfinish ok\n");
    ASSERT_EQ(host().undo.doneTexts().size(), 1u);
    // Kept as a copy, since the undo, redo and replay below change the queue.
    const std::string text = host().undo.doneTexts().back();
    EXPECT_EQ(text, "testRecorderCmd 43.333333333333336 -label \"two words\"");
    EXPECT_EQ(host().undo.journal().back(), text);
    EXPECT_EQ(printed("undo;"), "undo 43.3333\n");
    EXPECT_EQ(printed("redo;"), "redo 43.3333\n");
    // The journal's text replays the command with the same value.
    EXPECT_EQ(printed(text + ";"), "doIt 43.333333333333336\n");
    // Undo and redo end with the one entry there was; the replayed text is a command of its own
    // and adds the second.
    EXPECT_EQ(host().undo.doneTexts().size(), 2u);

    // What finishing refuses: a second finish, a command the plug-in made itself.
    EXPECT_EQ(printed("viewEvent press 1 1; viewEvent release 3 3 -button 3;"),
              "press 1 1 button 64\nrelease 3 3 button 256\nredo 4\nfinish ok\n"
              "again the tool command is finished already\n"
              "own the tool command was not made by the host (use newToolCommand)\n"
              "command deleted -1\n");
    // One entry more, for the host-made command with the value 3 + 3/3 = 4. Neither the second
    // finish nor the plug-in's own command, deleted with the value -1, reaches the queue.
    EXPECT_EQ(host().undo.doneTexts().size(), 3u);
}

// With undo off there is no queue to hold the finished command, so the host deletes it. The tool
// is still told that finishing went well, and the deletion is printed after that, with the same
// value, 8 + 5/3 = 9.66667.
TEST_F(ToolTest, ACommandFinishedWhileUndoIsOffIsDeletedOnceTheEventReturns) {
    eval("polyCube -n a; select a; setToolTo `testRecorderContext`;");
    host().undo.clear();
    ztest::StreamCapture capture;
    // Goes through the API instead of run(), because this call can run a script with undo off.
    ASSERT_TRUE(
        ZGlobal::executeCommand("viewEvent press 5 5; viewEvent release 8 5;", false, false));
    EXPECT_EQ(capture.out(),
              "press 5 5 button 64\nrelease 8 5 button 64\nredo 9.66667\nfinish ok\n"
              "command deleted 9.66667\n");
    EXPECT_TRUE(host().undo.doneTexts().empty());
}

TEST_F(ToolTest, TheSelectionContextSelectsWhenNothingIsSelectedOrAModifierIsHeld) {
    // In the front view cube a spans pixels 277-362 by 197-282.
    eval("polyCube -n a -w 4 -h 4 -d 4; view -camera front; setToolTo `testRecorderContext`;");
    host().undo.clear();
    // The marquee, 250-380 by 180-300, encloses the cube's outline. As nothing is selected, the
    // tool leaves the gesture to its base class and prints "selecting".
    EXPECT_EQ(printed("viewEvent press 250 180; viewEvent drag 380 300;"),
              "press 250 180 button 64 selecting\ndrag 380 300 button 64 selecting\n");
    EXPECT_GT(litCount(view().lastOverlay()), 100) << "the marquee in the overlay";
    EXPECT_TRUE(selection().empty()) << "nothing is selected before the release";
    EXPECT_EQ(printed("viewEvent release 380 300;"), "release 380 300 button 64 selecting\n");
    EXPECT_EQ(selection(), std::vector<std::string>{"a"});
    EXPECT_EQ(host().undo.doneTexts(), std::vector<std::string>{"select a"});
    EXPECT_FALSE(view().inGL() || view().inOverlay()) << "the drawing state is ended";

    // With a selection and no modifier the tool does its own work; Control
    // makes the base remove what it picks (by a click on the left edge).
    EXPECT_EQ(printed("viewEvent press 100 100; viewEvent release 101 100;"),
              "press 100 100 button 64\nrelease 101 100 button 64\nredo 134.333\nfinish ok\n");
    // Pixel 278 is next to the edge at 277, near enough for a click. The release carries no
    // Control and still removes the cube, so the modifier held at the press decides what the
    // gesture does.
    EXPECT_EQ(printed("viewEvent press 278 240 -ctrl; viewEvent release 278 240;"),
              "press 278 240 button 64 ctrl selecting\nrelease 278 240 button 64 selecting\n");
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(host().undo.doneTexts().back(), "select -d a");
}

// Two contexts exist, since the context command runs once by itself and once in backquotes; that
// is why "context deleted" is expected twice.
TEST_F(ToolTest, UnloadingAToolsPluginSwitchesItOffAndDeletesWhatItMade) {
    eval("polyCube -n a; select a; testRecorderContext; setToolTo `testRecorderContext`;");
    host().undo.clear();
    eval("viewEvent press 5 5; viewEvent release 9 5; view -camera front;");
    // The view command adds no entry, so this is the tool's command alone, with the value 9 + 5/3
    // = 10.6667.
    ASSERT_EQ(host().undo.doneTexts().size(), 1u);
    // Clearing the selection hands the next gesture to the base class, and the missing release
    // leaves it open with the overlay in use when the plug-in goes.
    eval("select -cl; viewEvent press 250 180; viewEvent drag 380 300;");
    ASSERT_TRUE(view().inOverlay()) << "the base selection is drawing";
    // The tool is switched off first, then its contexts are deleted, then the command still held
    // by the undo queue, whose code is in the plug-in as well.
    const std::string out = printed("unloadPlugin eventRecorder;");
    EXPECT_EQ(out, "cleanup\ncontext deleted\ncontext deleted\ncommand deleted 10.6667\n");
    EXPECT_FALSE(view().inGL() || view().inOverlay()) << "the host ends what the tool began";
    EXPECT_EQ(litCount(pixels(true)), 0) << "and clears the overlay";
    EXPECT_TRUE(host().tools.contexts.empty());
    zinnor::lang::ExecResult r = run("viewEvent release 380 300;");
    EXPECT_NE(r.error.find("no tool is current"), std::string::npos) << r.error;
    // Making, selecting and drawing an object takes the host through its usual work once the
    // plug-in's code is gone.
    EXPECT_TRUE(run("polyCube -n b; select b; refresh;").ok) << "the host goes on";
}

}  // namespace
