// Behaviour of "blindDoubleData": the one-double data type and the command that
// attaches 3.2 to the selected nodes.
#include "support/Files.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "base/ApiAccess.h"
#include "dg/Data.h"

#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxData.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DoubleData : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("doubleDataCommand");
        eval("file -new;");
    }
    /// A new value, made by the type's registered creator.
    std::unique_ptr<ZPxData> make() {
        return std::unique_ptr<ZPxData>(
            static_cast<ZPxData*>(host().registry.dataType(0x80003)->creator()));
    }
    static std::string text(ZPxData& v) {
        std::ostringstream out;
        EXPECT_TRUE(v.writeText(out));
        return out.str();
    }
    static std::string bytes(ZPxData& v) {
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(v.writeBytes(out));
        return out.str();
    }
    /// A value holding `d`, read from its exact bytes.
    std::unique_ptr<ZPxData> holding(double d) {
        auto v = make();
        std::string b(8, '\0');
        std::memcpy(b.data(), &d, 8);  // the machine is little-endian, as the form is
        std::istringstream in(b);
        EXPECT_TRUE(v->readBytes(in, 8));
        return v;
    }
    static ZArgList argsOf(const std::vector<std::string>& words) {
        ZArgList args;
        for (const std::string& w : words) zinnor::ApiAccess::addArg(args, w, false, false);
        return args;
    }
};

TEST_F(DoubleData, TheCommandStoresAndReadsBack32) {
    eval("createNode transform -n a; select a;");
    ztest::StreamCapture capture;
    eval("blindDoubleData;");
    capture.stop();
    EXPECT_EQ(capture.err(),
              "Creating attr...\nAdding attr...\nSetting value of attribute to 3.2\nThe retrieved "
              "value is: 3.2\n");
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(eval("getAttr a.BDD;").asString(), "3.2 ");
    EXPECT_EQ(eval("getAttr -type a.blindDoubleData;").asString(), "data");
    // Undoable; its undo does nothing, so the attribute stays; a redo finds the
    // command's iterator at its end.
    ASSERT_EQ(host().undo.doneTexts().back(), "blindDoubleData");
    eval("undo;");
    EXPECT_EQ(eval("getAttr a.BDD;").asString(), "3.2 ");
    ztest::StreamCapture again;
    eval("redo;");
    again.stop();
    EXPECT_EQ(again.err(), "");
}

// The value handed to a plug the node does not have is taken over and deleted
// by the host, so a second run leaks nothing and says it could not read back.
TEST_F(DoubleData, ASecondRunOnTheSameNodeKeepsTheFirstValue) {
    eval("createNode transform -n a; select a;");
    {
        ztest::StreamCapture quiet;
        eval("blindDoubleData; setAttr a.BDD -type blindDoubleData 7.5;");
    }
    ztest::StreamCapture capture;
    eval("blindDoubleData;");
    capture.stop();
    EXPECT_EQ(capture.err(),
              "Creating attr...\nAdding attr...\nSetting value of attribute to 3.2\nerror getting "
              "value off plug\n");
    EXPECT_EQ(eval("getAttr a.BDD;").asString(), "7.5 ");
}

TEST_F(DoubleData, NothingSelectedDoesNothing) {
    ztest::StreamCapture capture;
    eval("blindDoubleData;");
    capture.stop();
    EXPECT_EQ(capture.out() + capture.err(), "");
}

// Binary: the 8 little-endian bytes of the double and nothing else. Text: the
// double so that it reads back exactly (not with the stream's six digits) and a
// space; 3.2 is "3.2 ".
TEST_F(DoubleData, BothFormsReadBackExactly) {
    struct Case {
        double value;
        const char* text;
        const char* hex;  ///< the 8 bytes, first byte first
    };
    const Case cases[] = {
        {3.2, "3.2 ", "9a99999999990940"},
        {-0.0, "-0 ", "0000000000000080"},
        {1e-300, "1e-300 ", "59f3f8c21f6ea501"},
        {123456789.0, "123456789 ", "00000054346f9d41"},
        {1.0 / 3.0, "0.3333333333333333 ", "555555555555d53f"},
        {3.14159265358979, "3.14159265358979 ", "112d4454fb210940"},
        // Found by fuzzing: an infinity (what "1e309" reads as) was written "inf",
        // which no reader takes.
        {HUGE_VAL, "1e999 ", "000000000000f07f"},
        {-HUGE_VAL, "-1e999 ", "000000000000f0ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = holding(c.value);
        EXPECT_EQ(text(*v), c.text);
        std::string hex;
        for (unsigned char b : bytes(*v)) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        EXPECT_EQ(hex, c.hex);
        auto back = make();
        unsigned next = 0;
        ASSERT_TRUE(back->readText(argsOf(zinnor::splitWords(text(*v))), next));
        EXPECT_EQ(bytes(*back), bytes(*v));
    }
}

TEST_F(DoubleData, ReadTextTable) {
    struct Case {
        const char* why;
        std::vector<std::string> words;
        unsigned next;
        bool ok;
        const char* after;  ///< the text form afterwards, starting from 2
        unsigned nextAfter;
    };
    const Case cases[] = {
        {"an empty list fails and changes nothing", {}, 0, false, "2 ", 0},
        {"a word that is not a number fails and changes nothing", {"abc"}, 0, false, "2 ", 1},
        {"the value at the index", {"1.5", "2.5"}, 1, true, "2.5 ", 2},
        {"the old six-digit form still reads", {"3.14159"}, 0, true, "3.14159 ", 1},
        {"past the end fails and changes nothing", {"1"}, 1, false, "2 ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto v = holding(2.0);
        unsigned next = c.next;
        EXPECT_EQ(static_cast<bool>(v->readText(argsOf(c.words), next)), c.ok);
        EXPECT_EQ(text(*v), c.after);
        EXPECT_EQ(next, c.nextAfter);
    }
}

TEST_F(DoubleData, AShortStreamFailsAndChangesNothing) {
    auto v = holding(2.0);
    std::istringstream in(std::string(4, '\x7f'));
    EXPECT_FALSE(v->readBytes(in, 4));
    EXPECT_EQ(text(*v), "2 ");
    // Nor is a NaN kept (found by fuzzing): no text form holds one, so the
    // value saved as text would not read back.
    std::istringstream nan(std::string("\x00\x00\x00\x00\x00\x00\xf8\x7f", 8));
    EXPECT_FALSE(v->readBytes(nan, 8));
    EXPECT_EQ(text(*v), "2 ");
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(v->writeText(broken));
    EXPECT_FALSE(v->writeBytes(broken));
}

TEST_F(DoubleData, CopyFromTakesOnlyItsOwnType) {
    auto v = holding(2.0);
    v->copyFrom(*holding(-4.25));
    EXPECT_EQ(text(*v), "-4.25 ");
    load("recordDataCommand");
    std::unique_ptr<ZPxData> records(
        static_cast<ZPxData*>(host().registry.dataType(0x80002)->creator()));
    ztest::StreamCapture capture;
    v->copyFrom(*records);
    capture.stop();
    EXPECT_EQ(capture.err(), "wrong data format: cannot perform assignment\n");
    EXPECT_EQ(text(*v), "-4.25 ");
}

TEST_F(DoubleData, TheValueSurvivesSavingAndOpeningInBothForms) {
    ztest::TempDir dir;
    eval("createNode transform -n a; select a;");
    {
        ztest::StreamCapture quiet;
        eval("blindDoubleData; setAttr a.BDD -type blindDoubleData 0.30000000000000004;");
    }
    for (const char* name : {"d.zs", "d.zb"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        eval("file -save \"" + path + "\"; file -new; file -open \"" + path + "\";");
        EXPECT_EQ(eval("getAttr a.BDD;").asString(), "0.30000000000000004 ");
    }
}

}  // namespace
