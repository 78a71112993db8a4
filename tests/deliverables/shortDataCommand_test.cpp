// Behaviour of "blindShortData": a 16-bit attribute "blindData" (99) on every selected node.
#include "support/Files.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>

namespace {

// Runs blindShortData on a fresh scene, where a transform and a cube are selected before the test
// body starts. Results are read back through the node's attribute and through getAttr. Captured
// output tells a quiet run from one that reports errors, so capture stops before its text is
// compared.
class ShortData : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("shortDataCommand");
        eval("file -new; createNode transform -n a; polyCube -n b; select a b;");
    }
};

TEST_F(ShortData, EachSelectedNodeGainsA16BitAttributeOf99) {
    ztest::StreamCapture capture;
    eval("blindShortData;");
    capture.stop();
    EXPECT_EQ(capture.out() + capture.err(), "");
    for (const char* n : {"a", "b"}) {
        SCOPED_TRACE(n);
        zinnor::Attribute* bd = node(n)->findAttribute("bd");
        ASSERT_NE(bd, nullptr);
        EXPECT_EQ(bd->longName, "blindData");
        EXPECT_TRUE(bd->dynamic);
        EXPECT_EQ(eval(std::string("getAttr -type ") + n + ".blindData;").asString(), "short");
        EXPECT_EQ(eval(std::string("getAttr ") + n + ".bd;").asInt(), 99);
    }
    // A short: values beyond 16 bits saturate.
    eval("setAttr a.bd 40000;");
    // Wrapping to 16 bits would give 40000 - 65536 = -25536, so 32767 shows that the value is
    // clamped.
    EXPECT_EQ(eval("getAttr a.bd;").asInt(), 32767);
    // Not undoable.
    EXPECT_TRUE(host().undo.doneTexts().empty() ||
                host().undo.doneTexts().back() != "blindShortData");
}

TEST_F(ShortData, ASecondRunSaysTheAttributeCannotBeAddedAndSucceeds) {
    {
        ztest::StreamCapture quiet;
        // Moving b off 99 lets the last check catch a second run that resets existing values.
        eval("blindShortData; setAttr b.bd 5;");
    }
    ztest::StreamCapture capture;
    const zinnor::lang::ExecResult r = run("blindShortData;");
    capture.stop();
    EXPECT_TRUE(r.ok);
    // One line for a and one for b: a failure on the first node does not end the loop.
    EXPECT_EQ(capture.err(), "Error adding dynamic attribute\nError adding dynamic attribute\n");
    EXPECT_EQ(eval("getAttr b.bd;").asInt(), 5);
}

TEST_F(ShortData, NothingSelectedDoesNothing) {
    eval("select -cl;");
    ztest::StreamCapture capture;
    EXPECT_TRUE(run("blindShortData;").ok);
    capture.stop();
    EXPECT_EQ(capture.out() + capture.err(), "");
}

TEST_F(ShortData, TheAttributeAndItsValueSurviveSavingAndOpening) {
    ztest::TempDir dir;
    {
        ztest::StreamCapture quiet;
        eval("blindShortData; setAttr a.bd -12;");
    }
    for (const char* name : {"s.zs", "s.zb"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        // The scene is emptied between save and open, so the values must come from the file. The
        // second pass saves what the first one reopened.
        eval("file -save \"" + path + "\"; file -new; file -open \"" + path + "\";");
        EXPECT_EQ(eval("getAttr a.bd;").asInt(), -12);
        EXPECT_EQ(eval("getAttr b.bd;").asInt(), 99);
        EXPECT_EQ(eval("getAttr -type b.bd;").asString(), "short");
    }
}

}  // namespace
