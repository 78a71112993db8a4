// Behaviour of "helloWorld": the greeting, whatever the arguments.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

namespace {

class Greeting : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("greetingCommand");
    }
};

TEST_F(Greeting, PrintsTheGreetingAndNothingElseWhateverItIsGiven) {
    for (const char* text : {"helloWorld;", "helloWorld a -b 3;", "helloWorld \"two words\";"}) {
        SCOPED_TRACE(text);
        // A new capture for each text keeps the output of one run out of the next.
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run(text);
        // Stopped before the checks, so that their own failure messages are not captured.
        capture.stop();
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(capture.out(), "Hello World\n");
        EXPECT_EQ(capture.err(), "");
        EXPECT_TRUE(r.value.isNone()) << "no result is set";
    }
    // Checked after the loop, so it covers all three runs together.
    EXPECT_TRUE(host().undo.doneTexts().empty()) << "not undoable";
}

}  // namespace
