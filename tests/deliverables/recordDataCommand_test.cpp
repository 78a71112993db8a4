// Behaviour of "blindComplexData": the record-list data type and the command
// that attaches five records to the selected nodes.
#include "support/Files.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

// The data type is built into this test as well, so that its own operations
// (setLength, the index operator) can be called; the plug-in keeps its copy.
#include "blinddata/recordData.h"

#include "base/ApiAccess.h"
#include "dg/Data.h"

#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxData.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using blind::BlindComplexData;
using Records = std::vector<std::pair<int, double>>;

// Copies the records into pairs that compare with ==. It stays below length(), so it adds no
// indexing error to a stream being captured.
Records recordsOf(const BlindComplexData& d) {
    Records out;
    for (unsigned i = 0; i < d.length(); ++i) out.emplace_back(d[i].intValue, d[i].doubleValue);
    return out;
}

// setLength comes first because it makes the slots that the loop writes to. It can print a warning
// when it replaces records, so the table tests call fill before they start capturing.
void fill(BlindComplexData& d, const Records& records) {
    d.setLength(static_cast<unsigned>(records.size()), false);
    for (unsigned i = 0; i < records.size(); ++i) {
        d[i].intValue = records[i].first;
        d[i].doubleValue = records[i].second;
    }
}

/// The command's five records: (i + 10, i − (−20.02)).
Records five() {
    // The results are compared exactly, so the values come from the subtraction itself: 0 −
    // (−20.02) = 20.02, up to 4 − (−20.02) = 24.02.
    Records out;
    for (int i = 0; i < 5; ++i) out.emplace_back(i + 10, static_cast<double>(i) - (-20.02));
    return out;
}

// Builds the argument list from words already split, in the shape readText receives them.
ZArgList argsOf(const std::vector<std::string>& words) {
    ZArgList args;
    for (const std::string& w : words) zinnor::ApiAccess::addArg(args, w, false, false);
    return args;
}

// Shifting fixes the order as lowest byte first whatever machine runs the test: 10 becomes the
// bytes 0A 00 00 00.
std::string le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// memcpy takes the bit pattern of the double without converting its value. Besides building
// expected bytes, this serves as an exact comparison of two doubles.
std::string le64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    std::string s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>(u >> (8 * i));
    return s;
}

// The expected binary form: a 4-byte count, then 12 bytes for each record with no padding between
// the int and the double.
std::string binaryOf(const Records& records) {
    std::string s = le32(static_cast<uint32_t>(records.size()));
    for (const auto& r : records) s += le32(static_cast<uint32_t>(r.first)) + le64(r.second);
    return s;
}

TEST(RecordData, FiveRecordsInBothFormsReadBackAsTheyWere) {
    BlindComplexData value;
    fill(value, five());
    std::ostringstream text;
    ASSERT_TRUE(value.writeText(text));
    // Each value is followed by a space, the last one too.
    EXPECT_EQ(text.str(), "10 20.02 11 21.02 12 22.02 13 23.02 14 24.02 ");
    std::ostringstream bytes(std::ios::binary);
    ASSERT_TRUE(value.writeBytes(bytes));
    // 4 bytes of count and 5 × 12 bytes of records.
    EXPECT_EQ(bytes.str().size(), 64u);
    EXPECT_EQ(bytes.str(), binaryOf(five()));

    BlindComplexData fromText, fromBytes;
    // readText takes the index of the first word to use and moves it past the words it has read,
    // here from 0 to 10.
    unsigned next = 0;
    ASSERT_TRUE(fromText.readText(argsOf(zinnor::splitWords(text.str())), next));
    EXPECT_EQ(next, 10u);
    EXPECT_EQ(recordsOf(fromText), five());
    std::istringstream in(bytes.str());
    ASSERT_TRUE(fromBytes.readBytes(in, 64));
    EXPECT_EQ(recordsOf(fromBytes), five());
}

// Doubles are written to read back exactly; the stream's six digits would lose them.
TEST(RecordData, DoublesInTheTextFormReadBackExactly) {
    // The values cover a fraction with no exact decimal form, a negative int, negative zero and a
    // very small magnitude.
    const Records values{{1, 1.0 / 3.0}, {-2, 3.14159265358979}, {0, -0.0}, {7, 1e-300}};
    BlindComplexData value;
    fill(value, values);
    std::ostringstream text;
    ASSERT_TRUE(value.writeText(text));
    EXPECT_EQ(text.str(), "1 0.3333333333333333 -2 3.14159265358979 0 -0 7 1e-300 ");
    BlindComplexData back;
    unsigned next = 0;
    ASSERT_TRUE(back.readText(argsOf(zinnor::splitWords(text.str())), next));
    for (unsigned i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].intValue, values[i].first);
        // Compares bits, because −0.0 == 0.0 is true and a plain comparison would miss a lost
        // sign.
        EXPECT_EQ(le64(back[i].doubleValue), le64(values[i].second));
    }
}

TEST(RecordData, ReadTextTable) {
    // One call of readText on a value that already holds one record. A refused read must leave
    // that record in place.
    struct Case {
        const char* why;
        std::vector<std::string> words;
        unsigned next;
        bool ok;
        Records after;  ///< starting from the records {(1, 1.5)}
        unsigned nextAfter;
        std::string warnings;
    };
    // When both warnings are expected, the one about corrupted data comes first: the word count is
    // judged before the old records are replaced.
    const std::string corrupted = "warning: corrupted data for blindComplexData\n";
    const std::string erasing = "warning: might be erasing previous data.\n";
    // The records come from whole pairs after the starting index: seven words give three pairs and
    // leave the index at 6, and six words from index 2 give two. On a word that does not parse,
    // the index stops just after it, at 2 for a bad double and at 1 for a bad int. A row that
    // reads exactly one record gets the same-length warning, since the value already has one.
    const Case cases[] = {
        {"ten values: five records",
         {"10", "20.02", "11", "21.02", "12", "22.02", "13", "23.02", "14", "24.02"},
         0,
         true,
         five(),
         10,
         erasing},
        {"seven values: three records, the seventh left unread",
         {"1", "0.5", "2", "1.5", "3", "2.5", "4"},
         0,
         true,
         {{1, 0.5}, {2, 1.5}, {3, 2.5}},
         6,
         corrupted + erasing},
        {"an empty list is an empty value (what an empty value writes)",
         {},
         0,
         true,
         {},
         0,
         erasing},
        {"a double that is not a number: nothing changes",
         {"10", "x"},
         0,
         false,
         {{1, 1.5}},
         2,
         ""},
        {"an int that is not a number: nothing changes", {"ten", "1"}, 0, false, {{1, 1.5}}, 1, ""},
        {"an int with a fraction is truncated, as the host's asInt does",
         {"2.5", "1"},
         0,
         true,
         {{2, 1.0}},
         2,
         "warning: setLength() o.k., same length, no change.\n"},
        {"six values from index 2: two records",
         {"9", "9", "1", "2", "3", "4"},
         2,
         true,
         {{1, 2.0}, {3, 4.0}},
         6,
         erasing},
        {"an index past the end: refused, nothing allocated",
         {"1", "2"},
         5,
         false,
         {{1, 1.5}},
         5,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BlindComplexData value;
        fill(value, {{1, 1.5}});
        // A copy, because readText advances the index and the table row is const.
        unsigned next = c.next;
        ztest::StreamCapture capture;
        const ZStatus s = value.readText(argsOf(c.words), next);
        capture.stop();
        EXPECT_EQ(static_cast<bool>(s), c.ok);
        EXPECT_EQ(recordsOf(value), c.after);
        EXPECT_EQ(next, c.nextAfter);
        // The whole captured text is compared, so an unexpected extra warning fails the row too.
        EXPECT_EQ(capture.err(), c.warnings);
    }
}

TEST(RecordData, ReadBytesTable) {
    std::string truncated = binaryOf(five());
    // Keeps 34 bytes: the count, two whole records and 6 of the third record's 12 bytes. The count
    // still says five.
    truncated.resize(4 + 12 * 2 + 6);  // in the middle of the third record
    // Replaces the count in front of a single record with 4294967295. Only 12 bytes of records
    // follow, so the claim can be disproved from the length alone.
    std::string huge = le32(0xFFFFFFFFu) + binaryOf({{1, 2}}).substr(4);
    struct Case {
        const char* why;
        std::string bytes;
        unsigned length;
        bool ok;
        Records after;  ///< starting from the records {(1, 1.5)}
    };
    // The length passed is separate from what the stream holds: the truncated row claims 64 bytes
    // but offers 34, and the row with length 0 has a full stream behind it. The NaN row's 28 is 4
    // + 2 × 12, so its size is right and the value itself is the reason for refusal.
    const Case cases[] = {
        {"five records", binaryOf(five()), 64, true, five()},
        {"a length of 0 is refused", binaryOf(five()), 0, false, {{1, 1.5}}},
        {"a count of 0 keeps the records", le32(0), 4, true, {{1, 1.5}}},
        {"a stream that ends in the middle of a record: nothing changes",
         truncated,
         64,
         false,
         {{1, 1.5}}},
        {"two bytes, no whole count: a failure, not a success", "\x01\x02", 2, false, {{1, 1.5}}},
        {"a count the bytes cannot hold is refused before allocating",
         huge,
         static_cast<unsigned>(huge.size()),
         false,
         {{1, 1.5}}},
        // Found by fuzzing: no text form holds a NaN, so such a value, saved as
        // text, could not be read back.
        {"a NaN is refused", binaryOf({{3, 2.5}, {4, std::nan("")}}), 28, false, {{1, 1.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BlindComplexData value;
        fill(value, {{1, 1.5}});
        // The bytes are held in a std::string, so zero bytes inside them reach the stream.
        std::istringstream in(c.bytes);
        ztest::StreamCapture capture;
        const ZStatus s = value.readBytes(in, c.length);
        capture.stop();
        EXPECT_EQ(static_cast<bool>(s), c.ok);
        // A read that fails part way must not leave some of the new records behind, so the old
        // record is expected in each refused row.
        EXPECT_EQ(recordsOf(value), c.after);
        // The huge count has to be turned down by the size check. A failed allocation would also
        // return an error, and this text would give it away.
        EXPECT_EQ(capture.err().find("out of memory"), std::string::npos);
    }
}

TEST(RecordData, WritersReportAFailingStream) {
    BlindComplexData value;
    fill(value, five());
    std::ostringstream broken;
    // The stream is bad before the first write, so nothing can be written, and both writers have
    // to pass that on in their status.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(value.writeText(broken));
    EXPECT_FALSE(value.writeBytes(broken));
}

TEST(RecordData, SetLengthIndexAndCopyWarnings) {
    struct Case {
        const char* why;
        // A plain function pointer, which lambdas without captures convert to. An action can
        // therefore touch only the value it is given.
        void (*act)(BlindComplexData& value);
        std::string err;
        Records after;  ///< starting from the five records
    };
    // Expected texts depend on the order of calls: each bad index prints its own line, so two
    // accesses give two lines. The keep flag decides whether old records survive; without it even
    // the records below the new length come back as zero.
    const Case cases[] = {
        {"the same length: a warning, nothing changes",
         [](BlindComplexData& v) { EXPECT_TRUE(v.setLength(5, false)); },
         "warning: setLength() o.k., same length, no change.\n", five()},
        {"a new length without keeping: the records are new (zero)",
         [](BlindComplexData& v) { EXPECT_TRUE(v.setLength(2, false)); },
         "warning: might be erasing previous data.\n",
         {{0, 0.0}, {0, 0.0}}},
        {"keeping, shorter: a warning, the first records stay",
         [](BlindComplexData& v) { EXPECT_TRUE(v.setLength(2, true)); },
         "warning: new size not big enough for old data.\n",
         {{10, 20.02}, {11, 21.02}}},
        {"keeping, longer: the records stay, the new ones are zero",
         [](BlindComplexData& v) { EXPECT_TRUE(v.setLength(6, true)); }, "",
         [] {
             Records r = five();
             r.emplace_back(0, 0.0);
             return r;
         }()},

        {"index 5 of five: the error, and a zero record",
         [](BlindComplexData& v) {
             // Index 5 is the first one past the end. Each of these two reads calls the operator
             // again.
             EXPECT_EQ(v[5].intValue, 0);
             EXPECT_EQ(v[5].doubleValue, 0.0);
         },
         "indexing error.  operator [] failed, returning invalid object\n"
         "indexing error.  operator [] failed, returning invalid object\n",
         five()},
        {"a write through a bad index never shows in a later one",
         [](BlindComplexData& v) {
             // The write lands in a stand-by record instead of past the end of the array. That
             // record must be zero again on the next bad access, which is made through a const
             // reference to cover the const operator as well.
             v[9].intValue = 42;
             const BlindComplexData& c = v;
             EXPECT_EQ(c[7].intValue, 0);
         },
         "indexing error.  operator [] failed, returning invalid object\n"
         "indexing error.  operator [] failed, returning invalid object\n",
         five()},
        {"a copy of a value of another count takes its records",
         [](BlindComplexData& v) {
             // other starts empty, and just one warning is expected from filling it and copying
             // it; the copy replaces five records with one.
             BlindComplexData other;
             fill(other, {{3, 0.25}});
             v.copyFrom(other);
         },
         "warning: might be erasing previous data.\n",
         {{3, 0.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BlindComplexData value;
        fill(value, five());
        ztest::StreamCapture capture;
        c.act(value);
        capture.stop();
        EXPECT_EQ(capture.err(), c.err);
        EXPECT_EQ(recordsOf(value), c.after);
    }
}

// Loads the plug-in and then starts an empty scene, so selection and undo history come from the
// test's own commands.
class RecordDataCommand : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("recordDataCommand");
        eval("file -new;");
    }
};

TEST_F(RecordDataCommand, AttachesFiveRecordsToEachSelectedNode) {
    eval("createNode transform -n a; createNode transform -n b; select a b;");
    ztest::StreamCapture capture;
    eval("blindComplexData;");
    capture.stop();
    // What the command prints for one node. With two nodes selected, the same block appears twice
    // in a row.
    const std::string one =
        "setting data values...\nretrieving data values...\nrec #0: 10, 20.02\nrec #1: 11, "
        "21.02\nrec #2: 12, 22.02\nrec #3: 13, 23.02\nrec #4: 14, 24.02\n";
    EXPECT_EQ(capture.out(), one + one);
    // The progress lines go to standard error and the values to standard output, so the two
    // streams are checked apart.
    EXPECT_EQ(capture.err(),
              "Creating attr...\nAdding attr...\nCreating attr...\nAdding attr...\n");
    // getAttr returns the data type's text form, including the space after the last value.
    for (const char* n : {"a", "b"})
        EXPECT_EQ(eval(std::string("getAttr ") + n + ".BCD;").asString(),
                  "10 20.02 11 21.02 12 22.02 13 23.02 14 24.02 ");
    // Undoable, and its undo leaves the attributes and values in place.
    ASSERT_EQ(host().undo.doneTexts().back(), "blindComplexData");
    eval("undo;");
    EXPECT_NE(node("a")->findAttribute("BCD"), nullptr);
    // A redo finds the command's iterator at its end and does nothing.
    ztest::StreamCapture again;
    // Both streams stay empty, so the redo neither adds attributes nor prints values a second
    // time.
    eval("redo;");
    again.stop();
    EXPECT_EQ(again.out() + again.err(), "");
}

TEST_F(RecordDataCommand, NothingSelectedDoesNothing) {
    ztest::StreamCapture capture;
    eval("blindComplexData;");
    capture.stop();
    EXPECT_EQ(capture.out() + capture.err(), "");
}

// On a node that has the attribute already the new one cannot be added, its
// plug is not the node's, and the value handed to it is taken over (and
// deleted) by the host: no leak, no crash, and the old value stays.
TEST_F(RecordDataCommand, ASecondRunOnTheSameNodeLeavesTheFirstValue) {
    eval("createNode transform -n a; select a;");
    {
        ztest::StreamCapture quiet;
        eval("blindComplexData;");
        // Replaces the five records with a single one. Otherwise the second run's records would be
        // equal to the first run's, and the test could not tell which value survived.
        eval("setAttr a.BCD -type blindComplexData 1 0.5;");
    }
    ztest::StreamCapture capture;
    eval("blindComplexData;");
    capture.stop();
    // The line about retrieving is absent: the command stops for this node once it fails to get a
    // value from the plug.
    EXPECT_EQ(capture.out(), "setting data values...\n");
    EXPECT_EQ(capture.err(), "Creating attr...\nAdding attr...\nerror getting value off plug\n");
    EXPECT_EQ(eval("getAttr a.BCD;").asString(), "1 0.5 ");
}

TEST_F(RecordDataCommand, CopyFromAnotherTypeIsRefused) {
    load("doubleDataCommand");
    // Both values come from the creators registered by the loaded plug-ins and are handled through
    // the base class. copyFrom therefore receives a value of a different type, as it could from
    // the host.
    ZPxData* mine = static_cast<ZPxData*>(host().registry.dataType(0x80002)->creator());
    ZPxData* other = static_cast<ZPxData*>(host().registry.dataType(0x80003)->creator());
    ztest::StreamCapture capture;
    mine->copyFrom(*other);
    capture.stop();
    EXPECT_EQ(capture.err(), "wrong data format!\n");
    std::ostringstream text;
    // The refused copy leaves the newly created value with no records, and writing no records
    // succeeds with empty text.
    EXPECT_TRUE(mine->writeText(text));
    EXPECT_EQ(text.str(), "");
    // Neither value was handed to a plug, so the test still owns them and has to delete them.
    delete mine;
    delete other;
}

// An empty value written as text reads back (the text is empty), in both forms
// of a scene file, and so does the five-record one.
TEST_F(RecordDataCommand, ValuesSurviveSavingAndOpening) {
    ztest::TempDir dir;
    eval("createNode transform -n full; createNode transform -n empty; select full;");
    {
        ztest::StreamCapture quiet;
        // Runs the command once for each node so that both have the attribute. The value on the
        // node named empty is then replaced by one with no records.
        eval("blindComplexData; select empty; blindComplexData;");
        eval("setAttr empty.BCD -type blindComplexData;");
    }
    // The scene opened in the first pass is the one saved in the second, so the values go through
    // both file forms in turn.
    for (const char* name : {"s.zs", "s.zb"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        eval("file -save \"" + path + "\";");
        // Clears the scene first, so the values read below can come only from the file.
        eval("file -new;");
        eval("file -open \"" + path + "\";");
        EXPECT_EQ(eval("getAttr full.BCD;").asString(),
                  "10 20.02 11 21.02 12 22.02 13 23.02 14 24.02 ");
        EXPECT_EQ(eval("getAttr empty.BCD;").asString(), "");
    }
}

}  // namespace
