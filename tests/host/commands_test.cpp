// The host's own commands through the interpreter: bad input of every kind
// gets a clear error and leaves the scene as it was; undo and redo restore
// and repeat what commands did.
#include "support/HostFixture.h"
#include "support/Locale.h"
#include "support/StreamCapture.h"

#include "command/Dispatcher.h"
#include "command/Words.h"
#include "dg/Data.h"

#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZGlobal.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// Everything stored in the scene, read after bringing every value up to
/// date: nodes, values (numbers, matrices, texts), array elements, connections.
std::string sceneState(zinnor::HostState& h) {
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart, so a changed
    // float always changes the text. Doubles that differ beyond the ninth digit look the same.
    out.precision(9);
    // Prints one stored value. The pointer p is the start of the root attribute's storage, and
    // each leaf lies at its own offset from there, so a compound comes out as the list of its
    // leaves.
    auto leaves = [&out](zinnor::Attribute* root, const unsigned char* p) {
        for (const zinnor::Leaf& leaf : root->leaves) {
            const zinnor::Attribute* a = leaf.attribute;
            const unsigned char* q = p + leaf.offset;
            if (a->kind == zinnor::AttrKind::Typed) {
                auto* s = dynamic_cast<zinnor::StringData*>(zinnor::storedData(q));
                // Text data is written out in full. Other data, or none, becomes a fixed mark, so
                // a change inside such data does not show in the state.
                out << " '" << (s ? s->value : std::string("<data>")) << "'";
            } else if (a->kind == zinnor::AttrKind::Matrix) {
                for (int i = 0; i < 16; ++i)
                    out << " "
                        << (a->matrixType == 0 ? reinterpret_cast<const float*>(q)[i]
                                               : reinterpret_cast<const double*>(q)[i]);
            } else if (a->kind != zinnor::AttrKind::Message) {
                // The number type decides how the bytes are read: an enum is stored as a short and
                // a unit value as a double, while other numbers use the type they were declared
                // with.
                const ZFnNumericData::Type t =
                    a->kind == zinnor::AttrKind::Enum   ? ZFnNumericData::kShort
                    : a->kind == zinnor::AttrKind::Unit ? ZFnNumericData::kDouble
                                                        : a->numericType;
                out << " " << zinnor::readNumber(q, t);
            }
        }
    };
    for (const auto& n : h.graph.nodes()) {
        out << n->name << " (" << n->type->name << ")\n";
        for (zinnor::Attribute* a : n->allAttributes()) {
            // A child has no storage of its own and is already printed through its compound's
            // leaves. Without this test each child would appear a second time.
            if (a->storageRoot != a) continue;
            if (a->isArray()) {
                // Brings the array up to date before its elements are listed, because evaluation
                // can change which elements there are. An array without a slot adds no lines.
                n->evaluateArray(a);
                if (zinnor::Slot* slot = n->slotFor(a))
                    for (const zinnor::Element& e : slot->elements) {
                        out << "  " << a->longName << "[" << e.index << "]";
                        leaves(a, e.data.data());
                        out << "\n";
                    }
                continue;
            }
            // Computes what is dirty first, so that two scenes with equal content give equal text
            // even when one of them had not been evaluated yet. The index -1 stands for an
            // attribute that is not an array element.
            n->evaluate(a, -1);
            if (const unsigned char* p = n->valuePtr(a, -1, false)) {
                out << "  " << a->longName;
                leaves(a, p);
                out << "\n";
            }
        }
        // Looking at incoming connections alone lists each connection once, under its destination
        // node.
        for (const zinnor::Connection* c : n->incoming)
            out << "  " << zinnor::plugName({c->src, c->srcAttr, c->srcIndex}) << " -> "
                << zinnor::plugName({c->dst, c->dstAttr, c->dstIndex}) << "\n";
    }
    return out.str();
}

class Commands : public ztest::HostTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because loading plug-ins and running commands below
        // both need the host it prepares.
        HostTest::SetUp();
        load("matteSurface");
        load("uvChecker");
        load("undoableCommand", true);
        // The scene nearly every test here starts from: the checker c feeds m.color,
        // diffuseReflectivity is 0.5, and lightDataArray has the single element 0. Many expected
        // values and messages rest on these numbers.
        eval(
            "createNode CheckerNode -n c; createNode matteSurface -n m; connectAttr c.outColor "
            "m.color;"
            "setAttr m.diffuseReflectivity 0.5; setAttr m.lightDataArray[0].lightIntensity 1 1 1;"
            "setAttr c.uBias 0.25;");
    }
    std::string state() { return sceneState(host()); }
};

TEST_F(Commands, BadInputGetsAClearErrorAndChangesNothing) {
    struct Row {
        const char* text;
        const char* error;  // after "test:LINE:COLUMN: "
    };
    // A command that fails is reported at the start of its statement, and a syntax error at the
    // token or end that stopped the parser. In the row with a missing semicolon the second line
    // has 18 characters, so the error is at 2:19.
    const Row rows[] = {
        // nodes
        {"createNode nope;", "1:1: createNode: unknown node type 'nope'"},
        {"createNode;", "1:1: createNode: usage: createNode TYPE [-n NAME] [-p PARENT]"},
        {"createNode matteSurface -n 9lives;",
         "1:1: createNode: '9lives' is not a valid node name"},
        {"createNode matteSurface -n;", "1:1: createNode: flag '-n' needs a value"},
        {"createNode matteSurface -colour red;", "1:1: createNode: unknown flag '-colour'"},
        {"delete ghost;", "1:1: delete: no node named 'ghost'"},
        {"delete m ghost;", "1:1: delete: no node named 'ghost'"},
        {"delete;", "1:1: delete: usage: delete NODE..."},
        {"rename ghost x;", "1:1: rename: no node named 'ghost'"},
        {"rename m 1bad;", "1:1: rename: '1bad' is not a valid node name"},
        {"rename m \"with space\";", "1:1: rename: 'with space' is not a valid node name"},
        {"rename m;", "1:1: rename: usage: rename OLD NEW"},
        // attributes and values
        {"setAttr ghost.colorR 1;", "1:1: setAttr: no node named 'ghost'"},
        {"setAttr m.nope 1;", "1:1: setAttr: node 'm' has no attribute 'nope'"},
        {"setAttr m 1;", "1:1: setAttr: 'm' is not a plug (expected node.attribute)"},
        {"setAttr m.incandescence 1 2;",
         "1:1: setAttr: 'm.incandescence' (float3) takes 3 values, got 2"},
        {"setAttr m.incandescence 1 2 3 4;",
         "1:1: setAttr: 'm.incandescence' (float3) takes 3 values, got 4"},
        {"setAttr m.diffuseReflectivity;",
         "1:1: setAttr: 'm.diffuseReflectivity' (float) takes 1 value, got 0"},
        {"setAttr m.diffuseReflectivity abc;",
         "1:1: setAttr: 'abc' is not a number (for 'm.diffuseReflectivity')"},
        {"setAttr m.incandescence 1 two 3;",
         "1:1: setAttr: 'two' is not a number (for 'm.incandescence')"},
        {"setAttr m.diffuseReflectivity -type string hi;",
         "1:1: setAttr: 'm.diffuseReflectivity' is float, not string"},
        {"setAttr m.diffuseReflectivity -type matrix 1;",
         "1:1: setAttr: 'm.diffuseReflectivity' is float, not matrix"},
        {"setAttr m.outColor 1 2 3;", "1:1: setAttr: 'm.outColor' is not writable"},
        {"setAttr m.color 1 1 1;",
         "1:1: setAttr: 'm.color' is connected from 'c.outColor'; disconnect it first"},
        {"setAttr m.colorG 1;",
         "1:1: setAttr: 'm.color.colorG' is connected from 'c.outColor'; disconnect it first"},
        {"setAttr m.lightDataArray 1;",
         "1:1: setAttr: 'm.lightDataArray' is an array; set one of its elements "
         "(m.lightDataArray[0])"},
        {"setAttr m.lightDataArray[x].lightDirection 1 2 3;",
         "1:1: setAttr: bad element index 'x' in 'lightDataArray[x].lightDirection'"},
        {"setAttr m.lightDataArray[-1].lightDirection 1 2 3;",
         "1:1: setAttr: bad element index '-1' in 'lightDataArray[-1].lightDirection'"},
        {"setAttr m.color[2] 1 2 3;", "1:1: setAttr: 'color' of node 'm' is not an array"},
        {"setAttr m.color.nope 1;", "1:1: setAttr: 'color' of node 'm' has no child 'nope'"},
        {"getAttr m.nope;", "1:1: getAttr: node 'm' has no attribute 'nope'"},
        {"getAttr m;", "1:1: getAttr: 'm' is not a plug (expected node.attribute)"},
        {"getAttr m.lightDataArray[7];", "1:1: getAttr: 'm.lightDataArray[7]' has no element 7"},
        {"getAttr m.lightDataArray;",
         "1:1: getAttr: 'm.lightDataArray' is an array of lightData; give an element index"},
        {"listAttr ghost;", "1:1: listAttr: no node named 'ghost'"},
        // connections
        {"connectAttr c.outColor m.diffuseReflectivity;",
         "1:1: connectAttr: cannot connect 'c.outColor' (float3) to 'm.diffuseReflectivity' "
         "(float): the values "
         "differ in shape"},
        {"connectAttr c.outColor ghost.color;", "1:1: connectAttr: no node named 'ghost'"},
        {"connectAttr c.nope m.incandescence;",
         "1:1: connectAttr: node 'c' has no attribute 'nope'"},
        {"connectAttr c.outColor m.color;",
         "1:1: connectAttr: 'c.outColor' is already connected to 'm.color'"},
        {"connectAttr m.outColor m.color;",
         "1:1: connectAttr: 'm.color' already has an incoming connection from 'c.outColor'"},
        {"connectAttr c.outColor;", "1:1: connectAttr: usage: connectAttr SOURCE DESTINATION"},
        {"disconnectAttr c.outColor m.incandescence;",
         "1:1: disconnectAttr: 'c.outColor' is not connected to 'm.incandescence'"},
        {"disconnectAttr c.outColor ghost.color;", "1:1: disconnectAttr: no node named 'ghost'"},
        // the rest
        {"ls -type;", "1:1: ls: flag '-type' needs a value"},
        {"loadPlugin;", "1:1: loadPlugin: usage: loadPlugin NAME|PATH"},
        {"unloadPlugin ghost;", "1:1: unloadPlugin: plug-in 'ghost' is not loaded"},
        {"undo extra;", "1:1: undo: usage: undo"},
        {"redo extra;", "1:1: redo: usage: redo"},
        {"window;", "1:1: window: usage: window [-exists] NAME"},
        // words a command does not take, and flags given twice
        {"listNodeTypes texture extra;", "1:1: listNodeTypes: unexpected argument 'extra'"},
        {"pluginInfo extra;", "1:1: pluginInfo: unexpected argument 'extra'"},
        {"camera extra;",
         "1:1: camera: usage: camera [-n NAME] [-fl FOCALLENGTH] [-o] [-ow ORTHOWIDTH]"},
        {"ambientLight extra;",
         "1:1: ambientLight: usage: ambientLight [-n NAME] [-i INTENSITY] [-rgb R G B] "
         "[-shadows 0|1]"},
        {"render -w 4 -h 4 -w 8;", "1:1: render: flag '-w' is given twice"},
        {"injectFault createNode 2.5;",
         "1:1: injectFault: N must be a whole number from 1, not '2.5'"},
        {"frobnicate 1 2;", "1:1: unknown command or procedure 'frobnicate'"},
        {"noSuchProcedure(1);", "1:1: unknown command or procedure 'noSuchProcedure'"},
        {"source \"/nonexistent/folder/x.zs\";",
         "1:1: cannot read '/nonexistent/folder/x.zs': No such file or directory"},
        {"print;", "1:1: print takes 1 argument, got 0"},
        {"print 1 2;", "1:1: print takes 1 argument, got 2"},
        {"exists;", "1:1: exists takes 1 argument, got 0"},
        {"testAdd m.diffuseReflectivity;", "1:1: testAdd: argument 1 does not exist"},
        {"testAdd -fail;", "1:1: testAdd: asked to fail"},
        // a failure later in a text: what came before it in the same statement list ran, so
        // only texts whose first statement fails are here
        {"getAttr ghost.x; setAttr m.diffuseReflectivity 0.9;",
         "1:1: getAttr: no node named 'ghost'"},
        // syntax errors: nothing of the text runs
        {"setAttr m.diffuseReflectivity 0.9;\nsetAttr m.colorR 1",
         "2:19: syntax error: expected ';' after command"},
        {"setAttr m.diffuseReflectivity 0.9;\nprint (1 + );",
         "2:12: syntax error: unexpected token ')'"},
        {"setAttr m.diffuseReflectivity 0.9;\nif (1) {\n  print 1;\n",
         "2:8: syntax error: unbalanced brace ('{' is never closed)"},
        {"print \"unfinished;", "1:7: syntax error: unterminated string"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Taken anew for each row. The rows share one scene, so a row that did change something
        // fails by itself and does not spoil the comparison in the next ones.
        const std::string before = state();
        const std::vector<std::string> queued = host().undo.doneTexts();
        ztest::StreamCapture capture;
        zinnor::lang::ExecResult r = run(row.text);
        // Ends the capture before the checks, so that messages about failed expectations reach the
        // terminal and not the captured text.
        capture.stop();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, std::string("test:") + row.error);
        // The row with an unclosed brace contains a print. Nothing may come out, because a text
        // with a syntax error is refused as a whole before its first statement runs.
        EXPECT_EQ(capture.out(), "");
        EXPECT_EQ(state(), before);
        // The list of undo texts is compared entry by entry, so a failed command may neither add
        // an item nor drop one that was there.
        EXPECT_EQ(host().undo.doneTexts(), queued);
    }
}

TEST_F(Commands, StatementsAfterAFailureDoNotRun) {
    zinnor::lang::ExecResult r =
        run("setAttr m.diffuseReflectivity 0.7;\nfrobnicate;\nsetAttr m.diffuseReflectivity 0.9;");
    EXPECT_EQ(r.error, "test:2:1: unknown command or procedure 'frobnicate'");
    // The value 0.7 from the first line stays and the 0.9 after the failure is not set: a failure
    // while running stops the text but does not take back what was already done.
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.7");
    // Inside a procedure too, and the failure names the line in the text that defined it.
    r =
        run("proc bump() {\n  setAttr m.diffuseReflectivity 0.1;\n  setAttr m.nope 1;\n"
            "  setAttr m.diffuseReflectivity 0.2;\n}\nbump();\nsetAttr m.diffuseReflectivity 0.3;");
    EXPECT_EQ(r.error, "test:3:3: setAttr: node 'm' has no attribute 'nope'");
    // The value 0.1 shows three things at once: the line before the failure ran, the 0.2 after it
    // in the procedure did not, and the 0.3 after the call did not either.
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.1");
    // catch keeps the script going.
    EXPECT_EQ(
        eval("int $failed = catch(`setAttr m.nope 1`); setAttr m.diffuseReflectivity 0.4; $failed;")
            .asInt(),
        1);
    // The statement after catch ran and set 0.4, although the command inside it failed; catch
    // itself gave 1.
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.4");
}

TEST_F(Commands, QueriesAnswerWhatTheSceneHolds) {
    struct Row {
        const char* text;
        const char* value;
    };
    // The rows run in order on one scene and the later ones build on the earlier. c becomes
    // checker and then m1, because m is taken, so the last row's request for m gets m2.
    const Row rows[] = {
        {"ls;", "c m"},
        {"ls -type matteSurface;", "m"},
        {"ls -type nothing;", ""},
        {"getAttr m.diffuseReflectivity;", "0.5"},
        {"getAttr m.lightDataArray[0].lightIntensity;", "1 1 1"},
        {"getAttr -size m.lightDataArray;", "1"},
        {"getAttr -type m.lightDataArray;", "lightData"},
        {"getAttr m.color;", "1 1 1"},  // pulled from the checker (uv 0.5 on the colour-2 side)
        {"getAttr m.cr;", "1"},         // short names work
        {"listAttr c;",
         "color1R color1G color1B color1 color2R color2G color2B color2 uCoord vCoord uvCoord "
         "uBias "
         "vBias outColorR outColorG outColorB outColor"},
        {"window -exists createRenderNodeWindow;", "0"},
        {"exists setAttr;", "1"},
        {"exists testAdd;", "1"},
        {"exists refreshCreateRenderNodeWindow;", "1"},
        {"exists print;", "1"},
        {"exists frobnicate;", "0"},
        {"rename c checker;", "checker"},
        {"rename checker m;", "m1"},  // a taken name gets the next number
        {"createNode matteSurface;", "matteSurface1"},
        {"createNode matteSurface -n m;", "m2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(eval(row.text).toText(), row.value);
    }
    eval("createRenderNodeWindow;");
    // The same query gave 0 in the table above, before the procedure had opened the window.
    EXPECT_EQ(eval("window -exists createRenderNodeWindow;").asInt(), 1);
}

TEST_F(Commands, ATakenNameGetsTheLowestFreeNumberEvenAfterNamesAreGivenUp) {
    struct Row {
        const char* text;
        const char* value;
    };
    // Order matters, since each row sees the names left by those before it. Asking for the taken
    // m3 falls back to the stem m and its lowest free number, 1. Later m07 does not occupy m7, so
    // five more nodes reach m8, and with m9 taken the next is m10.
    const Row rows[] = {
        {"createNode matteSurface -n m;", "m1"},
        {"createNode matteSurface -n m;", "m2"},
        {"createNode matteSurface -n m;", "m3"},
        {"delete m2; createNode matteSurface -n m;", "m2"},  // a deleted name is free again
        {"rename m1 other;", "other"},
        {"createNode matteSurface -n m3;", "m1"},  // a taken name: the stem's lowest free number
        {"createNode matteSurface -n m9;", "m9"},  // a free name is used as it is
        {"rename m3 m07;", "m07"},
        {"createNode matteSurface -n m;", "m3"},
        {"createNode matteSurface -n m; createNode matteSurface -n m;"
         "createNode matteSurface -n m; createNode matteSurface -n m;"
         "createNode matteSurface -n m;",
         "m8"},                    // m4 to m8
        {"rename m07 m;", "m10"},  // past m9
        {"file -new; createNode matteSurface -n m; createNode matteSurface -n m;", "m1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Where a row has several statements, this is the value of the last one, so the rows that
        // create many nodes check the final name.
        EXPECT_EQ(eval(row.text).toText(), row.value);
    }
}

TEST_F(Commands, PrintWritesTheValueAndANewLine) {
    ztest::StreamCapture capture;
    // The same third is printed twice, from a variable and from a float attribute. The variable
    // keeps a double and prints sixteen digits, the attribute has been rounded to a float and
    // prints eight.
    eval(
        "print `getAttr m.diffuseReflectivity`; print `getAttr c.outColor`; print \"text\"; print "
        "`ls`;"
        "float $third = 1.0 / 3; print $third; setAttr m.diffuseReflectivity (1.0 / 3);"
        "print `getAttr m.diffuseReflectivity`;");
    capture.stop();
    // Numbers in the shortest form that reads back the same double or float.
    EXPECT_EQ(capture.out(), "0.5\n1 1 1\ntext\nc m\n0.3333333333333333\n0.33333334\n");
}

TEST_F(Commands, SourceRunsAFileAndKeepsItsProcedures) {
    std::string path =
        (std::filesystem::temp_directory_path() / "zinnor-source-XXXXXX.zs").string();
    // mkstemps replaces the X letters inside the string itself, and 3 is the length of the ending
    // .zs that it must leave alone. From here on path names the file that was really made.
    const int fd = ::mkstemps(path.data(), 3);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The stream is a temporary object, so the file is flushed and closed at the end of this
    // statement, before source reads it.
    std::ofstream(path) << "global proc float doubled(float $x) { return 2 * $x; }\n"
                           "setAttr m.diffuseReflectivity (doubled(0.125));\n";
    eval(std::string("source \"") + path + "\";");
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.25");
    // The procedure still exists after the file has been run, as a global one, and doubles 4 to 8.
    // The file itself had already used it to set 2 * 0.125 = 0.25.
    EXPECT_EQ(eval("doubled(4);").toText(), "8");
    // An error in a sourced file names the file and its line.
    std::ofstream(path) << "print 1;\nsetAttr m.nope 1;\n";
    ztest::StreamCapture capture;
    zinnor::lang::ExecResult r = run(std::string("source \"") + path + "\";");
    capture.stop();
    EXPECT_EQ(r.error, path + ":2:1: setAttr: node 'm' has no attribute 'nope'");
    // The first line of the file ran before the second failed, as in a text that is run directly.
    EXPECT_EQ(capture.out(), "1\n");
    std::remove(path.c_str());
}

TEST_F(Commands, UndoRestoresAndRedoRepeats) {
    struct Row {
        const char* text;
        const char* queued;  // the undo item's text
    };
    // The queued text is not always what was typed: the delete rows are recorded without their
    // node names, and renaming c to the taken name m is recorded with the name it got, m1.
    const Row rows[] = {
        {"setAttr m.diffuseReflectivity 0.25;", "setAttr m.diffuseReflectivity 0.25"},
        {"setAttr m.incandescence 1 2 3;", "setAttr m.incandescence 1 2 3"},
        {"setAttr m.lightDataArray[0].lightDirection 0 0 1;",
         "setAttr m.lightDataArray[0].lightDirection 0 0 1"},
        {"createNode matteSurface -n extra;", "createNode matteSurface -n extra"},
        {"delete m;", "delete"},
        {"delete c;", "delete"},
        {"delete c m;", "delete"},
        {"disconnectAttr c.outColor m.color;", "disconnectAttr c.outColor m.color"},
        {"rename m shader;", "rename m shader"},
        {"rename c m;", "rename c m1"},
        {"testAdd m.diffuseReflectivity 0.125;", "testAdd m.diffuseReflectivity 0.125"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string before = state();
        eval(row.text);
        const std::string after = state();
        // The command must change the scene. If it changed nothing, the comparison after undo
        // would hold even when undo did nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(host().undo.doneTexts().back(), row.queued);
        // undo returns the text of the item it took back, and redo returns the same text again.
        EXPECT_EQ(eval("undo;").toText(), row.queued);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(eval("redo;").toText(), row.queued);
        EXPECT_EQ(state(), after);
        // The second undo checks that redo left the item ready to be undone again, and also gives
        // the next row the scene this one started with.
        eval("undo;");
        EXPECT_EQ(state(), before);
    }
}

TEST_F(Commands, UndoWalksBackThroughASequence) {
    // Holds the starting state as well, so it has one entry more than steps: states[i] is the
    // scene after steps[i - 1].
    std::vector<std::string> states{state()};
    const char* steps[] = {"createNode matteSurface -n second;",
                           "disconnectAttr c.outColor m.color;",
                           "setAttr second.diffuseReflectivity 0.1;",
                           "testAdd second.diffuseReflectivity 0.2;",
                           "rename second third;",
                           "delete c;"};
    for (const char* s : steps) {
        eval(s);
        states.push_back(state());
    }
    // Stops at 1, since there is nothing to undo before the first state. Testing i > 0 also keeps
    // the unsigned index from wrapping round.
    for (size_t i = states.size() - 1; i > 0; --i) {
        eval("undo;");
        EXPECT_EQ(state(), states[i - 1]) << "after undoing " << steps[i - 1];
    }
    // Repeats the whole sequence from the start, which works because the undos above ran no new
    // command that would have cleared the redo side. Later steps use the node made and renamed by
    // earlier ones, so redo has to bring it back under the right name each time.
    for (size_t i = 1; i < states.size(); ++i) {
        eval("redo;");
        EXPECT_EQ(state(), states[i]) << "after redoing " << steps[i - 1];
    }
}

// Robustness: a refused setAttr of an array element that does not exist yet
// must not leave that element behind (an extra light, here).
TEST_F(Commands, ARefusedSetAttrCreatesNoArrayElement) {
    struct Row {
        const char* text;
        const char* error;
    };
    // One row for each way to be refused: a wrong count, a word that is no number, and a wrong
    // type. Each aims at its own missing index, so an element left by one row cannot hide behind
    // another.
    const Row rows[] = {
        {"setAttr m.lightDataArray[3].lightDirection 1 2;",
         "test:1:1: setAttr: 'm.lightDataArray[3].lightDirection' (float3) takes 3 values, got 2"},
        {"setAttr m.lightDataArray[4].lightShadowFraction oops;",
         "test:1:1: setAttr: 'oops' is not a number (for "
         "'m.lightDataArray[4].lightShadowFraction')"},
        {"setAttr m.lightDataArray[5].lightIntensity -type string bright;",
         "test:1:1: setAttr: 'm.lightDataArray[5].lightIntensity' is float3, not string"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string before = state();
        zinnor::lang::ExecResult r = run(row.text);
        EXPECT_EQ(r.error, row.error);
        // Element 0 from the set-up is the single one that may exist. The size is asked for
        // separately, so that a leftover element is named more clearly than by the state
        // comparison.
        EXPECT_EQ(eval("getAttr -size m.lightDataArray;").asInt(), 1);
        EXPECT_EQ(state(), before);
    }
}

// Undo of a setAttr that made an array element takes the element away again.
TEST_F(Commands, UndoOfASetAttrThatMadeAnElementRemovesIt) {
    const std::string before = state();
    // Index 2 is used although 1 has no element. The array then has two elements, 0 and 2, and
    // undo has to remove this one, not just put its old value back.
    eval("setAttr m.lightDataArray[2].lightShadowFraction 0.5;");
    const std::string after = state();
    EXPECT_EQ(eval("getAttr -size m.lightDataArray;").asInt(), 2);
    eval("undo;");
    EXPECT_EQ(eval("getAttr -size m.lightDataArray;").asInt(), 1);
    EXPECT_EQ(state(), before);
    eval("redo;");
    EXPECT_EQ(state(), after);
}

// Undo of connectAttr gives the destination back the value it had before the
// connection, not the last value the connection brought.
TEST_F(Commands, UndoOfConnectAttrRestoresTheDestinationsValue) {
    eval("setAttr m.incandescence 0.1 0.2 0.3;");
    const std::string before = state();
    eval("connectAttr c.outColor m.incandescence;");
    // Reading the plug pulls the checker's colour into the destination. The undo below therefore
    // cannot rely on the old numbers still being there and has to have kept them.
    EXPECT_EQ(eval("getAttr m.incandescence;").toText(), "1 1 1");
    eval("undo;");
    EXPECT_EQ(eval("getAttr m.incandescence;").toText(), "0.1 0.2 0.3");
    EXPECT_EQ(state(), before);
    // The same when the connection replaced another one.
    eval("createNode CheckerNode -n other; setAttr other.color2 0.5 0.5 0.5;");
    // Taken after the second checker exists but before it is connected, so the comparison covers
    // the undo of the connection alone.
    const std::string connected = state();
    // With -f the command replaces the connection from c, where without it a taken destination is
    // refused. Undo has two things to do: remove the new connection and bring back the old one.
    eval("connectAttr -f other.outColor m.color;");
    EXPECT_EQ(eval("getAttr m.color;").toText(), "0.5 0.5 0.5");
    eval("undo;");
    EXPECT_EQ(state(), connected);
}

TEST_F(Commands, ANewCommandDiscardsTheRedoSide) {
    eval("setAttr m.diffuseReflectivity 0.25; undo;");
    // Makes sure there is an item to redo, since the check that the list is empty afterwards would
    // otherwise prove nothing.
    ASSERT_EQ(host().undo.undoneTexts().size(), 1u);
    eval("testAdd m.diffuseReflectivity 1;");
    EXPECT_TRUE(host().undo.undoneTexts().empty());
    // The warnings are compared as a complete list below, so anything logged earlier has to go
    // first.
    diag().clear();
    EXPECT_TRUE(run("redo;").ok);
    EXPECT_EQ(diag().warnings(), (std::vector<std::string>{"there is nothing to redo"}));
    // 0.5 after the undo plus the 1 from testAdd. A redo that still ran would have set 0.25.
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "1.5");
}

TEST_F(Commands, FailedCommandsAreNotQueued) {
    const std::vector<std::string> queued = host().undo.doneTexts();
    ztest::StreamCapture capture;
    // Three kinds of failure: a command that reports an error itself, one whose plug does not
    // exist, and a host command given too few values. None of them may leave an undo item.
    EXPECT_FALSE(run("testAdd -fail;").ok);
    EXPECT_FALSE(run("testAdd ghost.x 1;").ok);
    EXPECT_FALSE(run("setAttr m.incandescence 1;").ok);
    capture.stop();
    EXPECT_EQ(capture.err(),
              "Error: testAdd: asked to fail\n");  // displayError; the rest was run quietly
    EXPECT_EQ(host().undo.doneTexts(), queued);
    // And the undo that follows undoes the last command that worked.
    EXPECT_EQ(eval("undo;").toText(), queued.back());
}

TEST_F(Commands, TextsRunWithUndoOffQueueNothing) {
    // Starts the record of executed texts afresh, so that front() below is the first text this
    // test sends.
    diag().clear();
    const std::vector<std::string> queued = host().undo.doneTexts();
    // The two flags are display and undo, in that order, as the recorded fields at the end show.
    // The commands still take effect, 0.3 + 0.1 = 0.4, but leave nothing to undo.
    ASSERT_TRUE(ZGlobal::executeCommand(
        "setAttr m.diffuseReflectivity 0.3; testAdd m.diffuseReflectivity 0.1;", false, false));
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.4");
    EXPECT_EQ(host().undo.doneTexts(), queued);
    // With undo on they are queued.
    ASSERT_TRUE(ZGlobal::executeCommand("setAttr m.diffuseReflectivity 0.6;", false, true));
    EXPECT_EQ(host().undo.doneTexts().back(), "setAttr m.diffuseReflectivity 0.6");
    // Each text is recorded with its flags (testAdd's own texts come in between).
    const std::vector<zinnor::ExecutedText>& texts = diag().executed();
    // At least two and not exactly two, because testAdd sends texts of its own in between. This is
    // why the checks look at the first and the last entry.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front().text,
              "setAttr m.diffuseReflectivity 0.3; testAdd m.diffuseReflectivity 0.1;");
    EXPECT_FALSE(texts.front().undo);
    EXPECT_EQ(texts.back().text, "setAttr m.diffuseReflectivity 0.6;");
    EXPECT_TRUE(texts.back().undo);
    EXPECT_FALSE(texts.back().display);
}

TEST_F(Commands, ATextWithoutItsLastSemicolonRunsAsOneCommand) {
    // What plug-ins send: a single command with no ';'.
    double value = 0;
    // This overload puts the result in a double, so the caller has no text to convert.
    ASSERT_TRUE(ZGlobal::executeCommand("getAttr m.diffuseReflectivity", value));
    EXPECT_EQ(value, 0.5);
    ASSERT_TRUE(ZGlobal::executeCommand("setAttr m.diffuseReflectivity 0.75"));
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.75");
    // A text that is wrong in another way keeps its own error.
    ZStatus s = ZGlobal::executeCommand("print (1 +");
    EXPECT_FALSE(s);
    // The text has 10 characters, so column 11 is the place just past its end. The caller sees the
    // error of the text as it was sent, not a complaint about a missing semicolon.
    EXPECT_EQ(s.errorString(), "executeCommand:1:11: syntax error: expected an expression");
}

TEST_F(Commands, UndoWithNothingToUndoWarnsAndSucceeds) {
    // The set-up ran through commands that can be undone. Without this the undo below would find
    // one of them and take it back.
    host().undo.clear();
    EXPECT_TRUE(run("undo;").ok);
    EXPECT_TRUE(run("redo;").ok);
    // Both commands succeed and say so with a warning, so a script is not stopped by an undo or
    // redo that finds nothing.
    EXPECT_EQ(diag().warnings(),
              (std::vector<std::string>{"there is nothing to undo", "there is nothing to redo"}));
}

}  // namespace

// Numbers in command words and attribute values are read the same in every
// process locale, and only decimal text is a number: a hexadecimal, "inf" or
// decimal-comma text is refused, not read as 16, infinity or 0.5.
TEST_F(Commands, NumbersReadTheSameInEveryLocale) {
    struct Row {
        const char* text;
        const char* result;  // the value of the last statement, or the error after "test:1:1: "
    };
    // Two refusals are kept apart. A word such as inf or nan is not a number at all, while 1e309
    // or -1.0 / 0 is a number that has become infinite, hence the message about a finite number. A
    // flag given as -lookAt is named by its short form -la.
    const Row rows[] = {
        {"setAttr m.diffuseReflectivity 0.25; getAttr m.diffuseReflectivity;", "0.25"},
        {"setAttr m.diffuseReflectivity \"0.75\"; getAttr m.diffuseReflectivity;", "0.75"},
        {"setAttr m.diffuseReflectivity \"-2e-1\"; getAttr m.diffuseReflectivity;", "-0.2"},
        {"setAttr m.diffuseReflectivity \"0x10\";",
         "setAttr: '0x10' is not a number (for 'm.diffuseReflectivity')"},
        {"setAttr m.diffuseReflectivity \"inf\";",
         "setAttr: 'inf' is not a number (for 'm.diffuseReflectivity')"},
        {"setAttr m.diffuseReflectivity \"0,5\";",
         "setAttr: '0,5' is not a number (for 'm.diffuseReflectivity')"},
        {"setAttr m.diffuseReflectivity \" 1\";",
         "setAttr: ' 1' is not a number (for 'm.diffuseReflectivity')"},
        {"setAttr c.uBias \"1.5\" ; getAttr c.uBias;", "1.5"},
        {"polyPlane -n wide -w \"2.5\" -h 1.5;", "wide wideShape"},
        {"polyPlane -w \"0x10\";", "polyPlane: flag '-w' needs a number, not '0x10'"},
        {"polyPlane -w \"1,5\";", "polyPlane: flag '-w' needs a number, not '1,5'"},
        {"polyCube -d \"nan\";", "polyCube: flag '-d' needs a number, not 'nan'"},
        // No attribute or flag holds an infinity or NaN, however the word came about;
        // a minus sign does not make a flag of them.
        {"setAttr m.color nan nan nan;", "setAttr: 'nan' is not a number (for 'm.color')"},
        {"setAttr m.diffuseReflectivity 1e309;",
         "setAttr: 'inf' is not a finite number (for 'm.diffuseReflectivity')"},
        {"setAttr m.diffuseReflectivity (-1.0 / 0);",
         "setAttr: '-inf' is not a finite number (for 'm.diffuseReflectivity')"},
        {"setAttr m.diffuseReflectivity -inf;", "setAttr: '-inf' is not a number"},
        {"setAttr m.diffuseReflectivity -0x1;", "setAttr: '-0x1' is not a number"},
        {"polyPlane -w -nan;", "polyPlane: '-nan' is not a number"},
        {"pointLight -i 1e309;", "pointLight: flag '-i' needs a finite number, not 'inf'"},
        {"directionalLight -rgb 1 nan 0;",
         "directionalLight: flag '-rgb' needs a number, not 'nan'"},
        {"viewPlace persp -eye nan 0 5 -lookAt 0 0 0;",
         "viewPlace: flag '-eye' needs a number, not 'nan'"},
        {"viewPlace persp -eye 0 0 5 -lookAt 0 1e309 0;",
         "viewPlace: flag '-la' needs a finite number, not 'inf'"},
    };
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        // Builds the same small scene for both passes. Without the new file, the plane named wide
        // from the first pass would still be there and the second would get a numbered name.
        eval(
            "file -new; createNode CheckerNode -n c; createNode matteSurface -n m;"
            "setAttr m.diffuseReflectivity 0.5;");
        for (const Row& row : rows) {
            SCOPED_TRACE(row.text);
            const std::string before = state();
            const zinnor::lang::ExecResult r = run(row.text);
            // The result column holds a value or an error, and r.ok decides which one it is
            // compared with. A bad number that was accepted still fails, because its value does
            // not equal the error text.
            if (r.ok) {
                EXPECT_EQ(r.value.toText(), row.result);
            } else {
                EXPECT_EQ(r.error, std::string("test:1:1: ") + row.result);
                // A refused row must leave the scene alone. Accepted rows do change it, which is
                // why the state is taken again for each row.
                EXPECT_EQ(state(), before);
            }
        }
    };
    check("C locale");
    // Declared after the first pass, so that pass runs in the locale the program started with. The
    // object stays alive until the end of the test and so covers the second one.
    ztest::DecimalCommaLocale comma;
    // Not every system has such a locale installed. The first pass has already been checked by
    // then, and the skip makes it visible that the second one was not.
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be had";
    check("decimal-comma locale");
}

// A plug-in command's arguments read as numbers the same way.
TEST_F(Commands, PlugInArgumentsReadNumbersTheSameInEveryLocale) {
    using zinnor::lang::Value;
    struct Row {
        Value value;
        bool ok;
        double number;
    };
    // Text and number values are mixed because a plug-in may get either. The decimal texts
    // convert; hexadecimal, inf, a decimal comma and empty text fail and give 0.
    const Row rows[] = {
        {Value::fromString("2.5"), true, 2.5},
        {Value::fromString("-3"), true, -3.0},
        {Value::fromFloat(0.125), true, 0.125},
        {Value::fromString("0x10"), false, 0.0},
        {Value::fromString("inf"), false, 0.0},
        {Value::fromString("2,5"), false, 0.0},
        {Value::fromString(""), false, 0.0},
        // A number word too large for a double is an infinity, and stays one.
        {Value::fromFloat(HUGE_VAL), true, HUGE_VAL},
    };
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        std::vector<zinnor::lang::Word> words;
        // Every word is marked as not being a flag, the text -3 included, so it is read as a
        // negative number.
        for (const Row& row : rows) words.push_back({row.value, false});
        ZArgList args;
        zinnor::Dispatcher::toArgList(words, args);
        // Stops on a wrong length, since the loop uses the argument's index to pick its row.
        ASSERT_EQ(args.length(), std::size(rows));
        for (unsigned i = 0; i < args.length(); ++i) {
            SCOPED_TRACE(args.asString(i).asChar());
            ZStatus status;
            const double d = args.asDouble(i, &status);
            EXPECT_EQ(static_cast<bool>(status), rows[i].ok);
            EXPECT_EQ(d, rows[i].number);
        }
        ZStatus status;
        // Argument 0 is the text 2.5: as an integer it is cut to 2, neither rounded up nor
        // refused.
        EXPECT_EQ(args.asInt(0, &status), 2);
        // The comma runs the conversion first and then tests the status it filled in. Argument 3
        // is the text 0x10, which is no number and so no truth value either.
        EXPECT_FALSE((args.asBool(3, &status), status));
    };
    check("C locale");
    ztest::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be had";
    check("decimal-comma locale");
}

// The conversions plug-in commands read their words with: every word reads as
// text, numbers fail on text, on flags and past the end, integers truncate and
// are held to the int range, and a vector reads three numbers on from an index
// that it moves past them, failing when one is missing or is not a number.
TEST_F(Commands, ArgListConversionsAreTheOnesCommandsRelyOn) {
    using zinnor::lang::Value;
    // The second member marks a word as a flag, which is set for -p alone. The order of the words
    // matters, as every check below goes by index.
    std::vector<zinnor::lang::Word> words = {
        {Value::fromString("-p"), true},   {Value::fromFloat(1.5), false},
        {Value::fromFloat(-3), false},     {Value::fromFloat(4), false},
        {Value::fromString("abc"), false}, {Value::fromFloat(1e12), false}};
    ZArgList args;
    zinnor::Dispatcher::toArgList(words, args);
    ASSERT_EQ(args.length(), 6u);
    // Index 3 has no row of its own; it is read as the third number of the vector further down.
    const struct {
        unsigned index;
        bool isNumber;
        double number;
        int integer;
        const char* why;
    } rows[] = {
        {0, false, 0, 0, "a flag is no number"},
        {1, true, 1.5, 1, "a number; as an integer it truncates"},
        {2, true, -3, -3, "a negative number is a number, not a flag"},
        {4, false, 0, 0, "a word that is no number"},
        {5, true, 1e12, 2147483647, "beyond the int range the integer is held at its end"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        ZStatus status;
        EXPECT_EQ(args.asDouble(r.index, &status), r.number);
        EXPECT_EQ(static_cast<bool>(status), r.isNumber);
        // The status is used again for this read and has to be overwritten by it. An integer held
        // at the end of its range still counts as a number: 1e12 gives 2147483647 with success.
        EXPECT_EQ(args.asInt(r.index, &status), r.integer);
        EXPECT_EQ(static_cast<bool>(status), r.isNumber);
        args.asString(r.index, &status);
        EXPECT_TRUE(status) << "every word reads as text";
    }
    EXPECT_EQ(args.asString(0), "-p");
    EXPECT_TRUE(args.isFlag(0));
    // A leading minus does not make a flag. Word 2 is the number -3 and was not marked as one.
    EXPECT_FALSE(args.isFlag(2));

    // Past the end every read fails and `get` leaves its value alone.
    ZStatus status;
    // The list has six words, so 6 is the first index past the end.
    EXPECT_EQ(args.asDouble(6, &status), 0.0);
    EXPECT_EQ(status, ZS::kInvalidParameter);
    EXPECT_EQ(status.errorString(), "argument 6 does not exist");
    EXPECT_EQ(args.asString(6, &status), "");
    EXPECT_FALSE(status);
    ZString kept("kept");
    EXPECT_FALSE(args.get(6, kept));
    EXPECT_EQ(kept, "kept");

    unsigned index = 1;
    // The index is passed by reference and serves as a reading position. It starts at 1, takes
    // 1.5, -3 and 4, and is left on the word after them.
    EXPECT_EQ(args.asVector(index, 3, &status), ZVector(1.5, -3, 4));
    EXPECT_TRUE(status);
    EXPECT_EQ(index, 4u) << "moved past the three numbers";
    // From 2 the reading meets the word abc as its third number; from 5 it takes 1e12 and then
    // runs out of words. In both cases the numbers already read are dropped and the result is all
    // zeros.
    for (unsigned from : {2u, 5u}) {
        SCOPED_TRACE(from);
        index = from;
        EXPECT_EQ(args.asVector(index, 3, &status), ZVector(0, 0, 0));
        EXPECT_EQ(status, ZS::kInvalidParameter) << "a word or the end where a number should be";
    }
}

// The flag reader every host command uses.
// help lists every command with who provides it, and gives a command's synopsis.
TEST_F(Commands, HelpListsEveryCommandWithItsOwnerAndGivesItsUsage) {
    load("greetingCommand");
    load("contextWithTool", true);
    // Runs a help command that is expected to succeed and returns what it printed. The help for an
    // unknown name, which has to fail, is run directly further down.
    auto help = [&](const std::string& text) {
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run(text);
        capture.stop();
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return capture.out();
    };
    std::map<std::string, std::string> owners;
    // Keeps the lines in printed order. The map sorts its keys, so the order of the listing could
    // not be checked from it.
    std::vector<std::string> order;
    std::istringstream lines(help("help;"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, owner;
        words >> name;
        std::getline(words, owner);
        // The first word of a line is the command and the rest names its provider, which may
        // contain spaces. The spaces that line up the columns are cut off before the comparison.
        owners[name] = owner.substr(owner.find_first_not_of(' '));
        order.push_back(name);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Every host command, with a synopsis to show, and every command of the language.
    for (const std::string& name : host().dispatcher.builtinNames()) {
        // A command missing from the listing gives an empty owner here, so it fails this check
        // under its own name.
        EXPECT_EQ(owners[name], "host") << name;
        EXPECT_FALSE(host().dispatcher.usage(name).empty()) << name << " has no synopsis";
    }
    EXPECT_EQ(owners["print"], "language");
    EXPECT_EQ(owners["helloWorld"], "plug-in greetingCommand");
    EXPECT_EQ(owners["testMoverContext"], "plug-in contextWithTool (tool context)");
    EXPECT_EQ(owners["testMoverCmd"], "plug-in contextWithTool (tool command)");

    EXPECT_EQ(help("help createNode;"), "usage: createNode TYPE [-n NAME] [-p PARENT]\n");
    EXPECT_EQ(help("help print;"), "usage: print VALUE\n");
    // This plug-in reads its flags itself, so the host has no synopsis to show and tells whose
    // command it is.
    EXPECT_EQ(help("help helloWorld;"),
              "helloWorld: a command of the plug-in 'greetingCommand' (Unknown, version Unknown); "
              "it reads its own flags\n");
    // Procedures are looked up as well as commands, so a name defined a moment ago by a script
    // gets an answer.
    eval("proc myProc() {}");
    EXPECT_EQ(help("help myProc;"), "myProc: a procedure of the command language\n");
    const zinnor::lang::ExecResult r = run("help nothingLikeIt;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("help: no command named 'nothingLikeIt'"), std::string::npos);
    // A command refusing its words shows the synopsis it was added with.
    EXPECT_NE(run("listRelatives;")
                  .error.find("listRelatives: usage: " + host().dispatcher.usage("listRelatives")),
              std::string::npos);
}

// Checks the flag reader by itself with words built by hand, so no scene or interpreter is needed.
TEST(Words, FlagsTakeTheirValuesByEitherName) {
    using zinnor::lang::Value;
    using zinnor::lang::Word;
    const auto flag = [](const char* f) { return Word{Value::fromString(f), true}; };
    // Marks the word as plain text, whatever it looks like. This is what lets a quoted -x be the
    // value of -n, while the same letters marked as a flag are refused as unknown.
    const auto text = [](const char* t) { return Word{Value::fromString(t), false}; };
    const auto number = [](double d) { return Word{Value::fromFloat(d), false}; };
    struct Row {
        const char* why;
        std::vector<Word> words;
        const char* problem;
        std::string eye;         // the values of -eye, space-separated
        std::string name;        // the value of -n
        std::string positional;  // the positional words, space-separated
    };
    // What was read before a problem is kept: with two of three numbers given, -eye still holds 1
    // 2, and when -n comes twice its first value stays. The last column shows which words no flag
    // has claimed.
    const Row rows[] = {
        {"the long name finds the flag",
         {flag("-name"), text("ball"), text("x")},
         "",
         "",
         "ball",
         "x"},
        {"a flag takes as many values as it needs",
         {flag("-eye"), number(1), number(2), number(3), number(4)},
         "",
         "1 2 3",
         "",
         "4"},
        {"an array word counts as its elements",
         {flag("-eye"), Word{Value::fromFloatArray({1, 2, 3}), false}, number(4)},
         "",
         "1 2 3",
         "",
         "4"},
        {"a quoted text that looks like a flag is a value",
         {flag("-n"), text("-x")},
         "",
         "",
         "-x",
         ""},
        {"a switch may be repeated", {flag("-q"), flag("-quiet"), text("x")}, "", "", "", "x"},
        {"a missing value", {text("x"), flag("-n")}, "flag '-n' needs a value", "", "", "x"},
        {"a flag word is never a value",
         {flag("-eye"), number(1), number(2), flag("-q")},
         "flag '-eye' needs 3 values",
         "1 2",
         "",
         ""},
        {"a flag with values given twice",
         {flag("-n"), text("a"), flag("-name"), text("b")},
         "flag '-n' is given twice",
         "",
         "a",
         ""},
        {"an unknown flag", {flag("-x")}, "unknown flag '-x'", "", "", ""},
    };
    auto join = [](const std::vector<Value>& values) {
        std::string out;
        // Puts a space before every value except the first, so that no values give an empty text,
        // the same as in the rows without any.
        for (const Value& v : values) out += (out.empty() ? "" : " ") + v.toText();
        return out;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each entry gives the short name, the long name and how many values follow. -eye has no
        // long name, and the count 0 makes -q a switch, which may therefore be repeated.
        zinnor::Words w(row.words, {{"-n", "-name", 1}, {"-eye", nullptr, 3}, {"-q", "-quiet", 0}});
        // An empty problem means the words were accepted. Flags are named by their short form in
        // it, so the second value for -name is reported as -n given twice.
        EXPECT_EQ(w.problem, row.problem);
        EXPECT_EQ(join(w.values("-eye")), row.eye);
        // Asked for by the long name even where the words used the short one, since both lead to
        // the same flag. A flag that was not given has no value, so the pointer is tested first.
        EXPECT_EQ(w.value("-name") ? w.value("-name")->asString() : "", row.name);
        EXPECT_EQ(join(w.positional), row.positional);
    }
}
