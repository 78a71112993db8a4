// Behaviour of "pick": the first name given is added to the active selection;
// a missing name or none is reported on standard error and the command still
// succeeds.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>
#include <vector>

namespace {

class Pick : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("selectByNameCommand");
        eval("createNode transform -n a; createNode transform -n b; createNode lightList -n list;");
    }
    std::vector<std::string> selected() {
        const zinnor::lang::Value v = eval("ls -sl;");
        return v.strings();
    }
};

TEST_F(Pick, AddsTheFirstNamedObjectAndReportsWhatItCannotFind) {
    const struct {
        const char* why;
        const char* before;  ///< the selection first made with select
        const char* command;
        std::vector<std::string> after;
        const char* err;
    } cases[] = {
        {"no name", "select a;", "pick;", {"a"}, "No Object name specified\n"},
        {"added after what is selected", "select a;", "pick b;", {"a", "b"}, ""},
        {"a dependency node", "select -cl;", "pick list;", {"list"}, ""},
        {"only the first name counts", "select -cl;", "pick b a;", {"b"}, ""},
        {"already selected: one copy", "select a b;", "pick a;", {"a", "b"}, ""},
        {"a full path", "select -cl;", "pick \"|b\";", {"b"}, ""},
        {"nothing of that name: unchanged",
         "select a;",
         "pick nope;",
         {"a"},
         "Object nope not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        eval(c.before);
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run(c.command);
        capture.stop();
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(capture.out(), "");
        EXPECT_EQ(capture.err(), c.err);
        EXPECT_EQ(selected(), c.after);
    }
}

// pick changes the selection without entering the undo queue.
TEST_F(Pick, IsNotUndoable) {
    eval("select a;");
    const std::vector<std::string> queued = host().undo.doneTexts();
    eval("pick b;");
    EXPECT_EQ(host().undo.doneTexts(), queued);
    eval("undo;");
    EXPECT_TRUE(selected().empty()) << "the undo takes back the select, not the pick's addition "
                                       "alone";
}

}  // namespace
