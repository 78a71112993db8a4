// Tests of the command-language interpreter against a fake host whose commands
// record their calls and return scripted results.
#include "base/Interrupt.h"
#include "lang/Interpreter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zinnor::lang::CommandHost;
using zinnor::lang::CommandOutcome;
using zinnor::lang::ExecResult;
using zinnor::lang::Interpreter;
using zinnor::lang::Value;
using zinnor::lang::Word;
using Type = Value::Type;

// One command invocation as the host saw it. A script goes in through LangTest::run, the
// interpreter hands host commands to FakeHost::runCommand, and that appends a Call before the
// handler runs; tests then read the log in order through calls, callsTo or onlyCall. The log
// survives from one run to the next, so a test that counts calls clears it between texts.
struct Call {
    std::string name;
    std::vector<Word> words;
};

class FakeHost : public CommandHost {
  public:
    using Handler = std::function<CommandOutcome(const std::vector<Word>&)>;

    FakeHost() {
        // A default outcome counts as success and carries no value, so rec serves purely as a
        // probe: a test learns what a script computed from the words logged for it.
        define("rec", [](const std::vector<Word>&) { return CommandOutcome{}; });
        // echo: returns its first word.
        define("echo", [](const std::vector<Word>& w) {
            // Just the value of the first word is copied, so whether that word was a flag is lost:
            // `echo -type 7` yields the plain string "-type". Without words the result stays at
            // its default.
            CommandOutcome o;
            if (!w.empty()) o.result = w[0].value;
            return o;
        });
        // Fails whatever its words are. The message carries its own "fail: " prefix, and the
        // interpreter puts the position in front, giving "t.zs:1:1: fail: bad things".
        define("fail", [](const std::vector<Word>&) {
            return CommandOutcome{false, Value(), "fail: bad things"};
        });
        define("list", [](const std::vector<Word>&) {
            CommandOutcome o;
            // Several tests depend on these exact strings and their order: size(`list`) is
            // expected to be 3 and index 2 to be "light1".
            o.result = Value::fromStringArray({"pSphere1", "pCube1", "light1"});
            return o;
        });
        // Reads nextValue when the command runs, not when it is defined, so a test can change the
        // value between runs. The handler captures this, so a copy of the host would still read
        // the original's nextValue.
        define("val", [this](const std::vector<Word>&) {
            CommandOutcome o;
            o.result = nextValue;
            return o;
        });
    }

    // Adds a command or replaces the handler of the same name. The constructor uses it for the
    // default commands, and tests use it later for ones that throw or ask for an interrupt.
    void define(const std::string& name, Handler h) { m_handlers[name] = std::move(h); }

    bool hasCommand(const std::string& name) const override { return m_handlers.count(name) > 0; }

    // Logs the call before running the handler, so a command that fails or throws still appears in
    // the log; the catch test counts on this for its three calls to fail. The name must be a
    // defined one, because at() throws std::out_of_range for others, which is why callers ask
    // hasCommand first.
    CommandOutcome runCommand(const std::string& name, const std::vector<Word>& words) override {
        calls.push_back({name, words});
        return m_handlers.at(name)(words);
    }

    std::vector<Call> callsTo(const std::string& name) const {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.name == name) out.push_back(c);
        }
        return out;
    }

    // The words of the only call to `name`.
    std::vector<Word> onlyCall(const std::string& name) const {
        std::vector<Call> found = callsTo(name);
        // EXPECT is used because ASSERT can return only from a void function. After a wrong count
        // the test is marked failed but goes on, with the first call's words, or an empty vector
        // if there was no call.
        EXPECT_EQ(found.size(), 1u) << "calls to " << name;
        return found.empty() ? std::vector<Word>() : found[0].words;
    }

    std::vector<Call> calls;
    Value nextValue;

  private:
    std::map<std::string, Handler> m_handlers;
};

// Redirects file descriptors 1 and 2 to temporary files while alive.
class CapturedOutput {
  public:
    // Works on file descriptors rather than on stream objects, so output is caught whichever
    // stream it was written through. Flushing first sends text that is already buffered to its old
    // destination instead of into the capture.
    CapturedOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            m_files[i] = std::tmpfile();
            // The copy must be taken before dup2, which closes the descriptor it replaces;
            // otherwise the original output could not be restored. Index 0 stands for descriptor 1
            // and index 1 for descriptor 2.
            m_saved[i] = dup(i + 1);
            dup2(fileno(m_files[i]), i + 1);
        }
    }
    // Restores the output even when the scope is left early, for example by an exception. After an
    // explicit finish() this call does nothing.
    ~CapturedOutput() { finish(); }
    // A copy would hold the same saved descriptors and FILE pointers, and both objects would then
    // restore and close them.
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Ends the capture: flushes, puts the original descriptors back, then loads the files into out
    // and err. Call it before the first assertion that may print, or the failure message would
    // land in the capture instead of on the terminal.
    void finish() {
        if (m_done) return;
        m_done = true;
        // The flush has to come before the descriptors are restored, since text still in the stdio
        // buffers would otherwise go to the real output and be missing from out and err.
        std::fflush(stdout);
        std::fflush(stderr);
        std::string* targets[2] = {&out, &err};
        for (int i = 0; i < 2; ++i) {
            dup2(m_saved[i], i + 1);
            close(m_saved[i]);
            // The redirected descriptor shares its file offset with m_files[i], so after the
            // writes the position is at the end of the text. Without the rewind the loop below
            // would read nothing.
            std::rewind(m_files[i]);
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, m_files[i])) > 0) targets[i]->append(buf, n);
            // A file from tmpfile is deleted when it is closed, so nothing is left to clean up.
            std::fclose(m_files[i]);
        }
    }

    // Both strings stay empty until finish() has run.
    std::string out;
    std::string err;

  private:
    std::FILE* m_files[2] = {nullptr, nullptr};
    int m_saved[2] = {-1, -1};
    bool m_done = false;
};

// GoogleTest builds a new fixture for each test, so variables and procedures never leak from one
// test to another. Within a test they persist between run() calls, which several tests rely on;
// others call interp.reset() to start over.
class LangTest : public ::testing::Test {
  protected:
    // Runs a text named "t.zs", capturing what it prints.
    ExecResult run(const std::string& text, int firstLine = 1) {
        CapturedOutput capture;
        ExecResult r = interp.execute(text, "t.zs", firstLine);
        // Ends the capture here rather than in the destructor, because the two strings are filled
        // by finish() and are copied right after. They replace those of the previous run, so out
        // and err describe the latest text alone.
        capture.finish();
        out = capture.out;
        err = capture.err;
        return r;
    }

    // Runs `rec (EXPR);` and returns the value the command received.
    Value evalExpr(const std::string& expr) {
        // Dropping earlier calls lets onlyCall find just this one, so a test must look at the
        // calls it still needs before it uses evalExpr.
        host.calls.clear();
        ExecResult r = run("rec (" + expr + ");");
        EXPECT_TRUE(r.ok) << expr << ": " << r.error;
        std::vector<Word> words = host.onlyCall("rec");
        // If the run failed or rec got a different number of words, the caller receives a value of
        // type None, and its own comparison then fails too.
        return words.size() == 1 ? words[0].value : Value();
    }

    // The process id keeps test processes that run at the same time from sharing files. The slash
    // is added only when TempDir() lacks one at its end. Nothing is created here, and the caller
    // removes what it puts at the path.
    std::string tempPath(const std::string& name) {
        std::string dir = ::testing::TempDir();
        if (!dir.empty() && dir.back() != '/') dir += '/';
        return dir + "lang_test_" + std::to_string(getpid()) + "_" + name;
    }

    static void writeFile(const std::string& path, const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file, so a script can be read as soon as this returns. An existing file is
        // overwritten.
        std::ofstream(path) << text;
    }

    // Must stay declared before interp: members are constructed in order of declaration and
    // destroyed in reverse, so the host exists for as long as the interpreter that was given it.
    FakeHost host;
    Interpreter interp{host};
    std::string out;
    std::string err;
};

// ---- words of command calls

TEST_F(LangTest, WordsAreClassifiedAsFlagsNumbersOrStrings) {
    struct Case {
        const char* word;
        bool isFlag;
        Type type;
        const char* text;
    };
    // An unquoted word that starts with '-' is a flag unless the whole of it is a number: -3 is an
    // Int, while -1e is no complete number and so is a flag. A lone '-' is a plain string, and
    // quotes or parentheses keep "-p" from being a flag. The text column is what toText() gives,
    // so 1e3 shows as 1000.
    const Case cases[] = {
        {"-p", true, Type::String, "-p"},
        {"-3", false, Type::Int, "-3"},
        {"-2.5", false, Type::Float, "-2.5"},
        {"\"-p\"", false, Type::String, "-p"},
        {"1e3", false, Type::Float, "1000"},
        {"42", false, Type::Int, "42"},
        {".5", false, Type::Float, "0.5"},
        {"m.color", false, Type::String, "m.color"},
        {"a[0].b", false, Type::String, "a[0].b"},
        {"lightDataArray[0].lightDirection", false, Type::String,
         "lightDataArray[0].lightDirection"},
        {"-1e", true, Type::String, "-1e"},
        {"-", false, Type::String, "-"},
        {"3x", false, Type::String, "3x"},
        {"\"say \\\"hi\\\"\\t\\\\\"", false, Type::String, "say \"hi\"\t\\"},
        {"(1 + 2)", false, Type::Int, "3"},
        {"(\"-p\")", false, Type::String, "-p"},
        {"{1, 2.5}", false, Type::FloatArray, "1 2.5"},
    };
    for (const Case& c : cases) {
        // onlyCall expects exactly one entry, so the call of the previous row has to go first.
        host.calls.clear();
        ExecResult r = run(std::string("rec ") + c.word + ";");
        ASSERT_TRUE(r.ok) << c.word << ": " << r.error;
        std::vector<Word> words = host.onlyCall("rec");
        ASSERT_EQ(words.size(), 1u) << c.word;
        EXPECT_EQ(words[0].isFlag, c.isFlag) << c.word;
        EXPECT_EQ(words[0].value.type(), c.type) << c.word;
        EXPECT_EQ(words[0].value.toText(), c.text) << c.word;
    }
}

TEST_F(LangTest, WordsKeepTheirOrderAndVariablesGiveTheirValues) {
    ASSERT_TRUE(run("string $n = \"pCube1\"; int $a[] = {4, 5};\n"
                    "rec -name $n $a $a[1] -v 0.5;")
                    .ok);
    std::vector<Word> w = host.onlyCall("rec");
    // The six words are -name, $n, $a, $a[1], -v and 0.5. The array counts as one word and is not
    // spread into its elements.
    ASSERT_EQ(w.size(), 6u);
    EXPECT_TRUE(w[0].isFlag);
    EXPECT_EQ(w[1].value.toText(), "pCube1");
    EXPECT_EQ(w[2].value.type(), Type::IntArray);  // an array stays an array
    EXPECT_EQ(w[2].value.toText(), "4 5");
    EXPECT_EQ(w[3].value.type(), Type::Int);
    EXPECT_EQ(w[3].value.asInt(), 5);
    EXPECT_TRUE(w[4].isFlag);
    EXPECT_EQ(w[5].value.asFloat(), 0.5);
}

TEST_F(LangTest, BackquotedCommandsAreSubstitutedAsWords) {
    ASSERT_TRUE(run("rec `echo -type 7` `list`;").ok);
    // Substitution goes from left to right and ends before the outer command starts, so the log
    // reads echo, list, rec.
    ASSERT_EQ(host.calls.size(), 3u);
    // The inner commands run first, with their own words classified.
    EXPECT_EQ(host.calls[0].name, "echo");
    EXPECT_EQ(host.calls[1].name, "list");
    ASSERT_EQ(host.calls[0].words.size(), 2u);
    EXPECT_TRUE(host.calls[0].words[0].isFlag);
    std::vector<Word> w = host.onlyCall("rec");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_FALSE(w[0].isFlag);  // a substituted "-type" is a value, not a flag
    EXPECT_EQ(w[0].value.toText(), "-type");
    EXPECT_EQ(w[1].value.type(), Type::StringArray);
    EXPECT_EQ(w[1].value.size(), 3u);

    host.calls.clear();
    // Backquotes also work inside expressions: the result of echo is joined to "got ", and size()
    // receives the array from list and counts its 3 elements.
    ASSERT_TRUE(run("string $s = \"got \" + `echo abc`; rec $s; rec (size(`list`));").ok);
    std::vector<Call> recs = host.callsTo("rec");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].words[0].value.toText(), "got abc");
    EXPECT_EQ(recs[1].words[0].value.asInt(), 3);
}

// ---- expressions

TEST_F(LangTest, ExpressionsComputeWithPrecedenceAndTypes) {
    struct Case {
        const char* expr;
        Type type;
        const char* text;
    };
    // Int division truncates toward zero, so 7 / 2 is 3 and -7 / 2 is -3, while one Float operand
    // makes 7 / 2.0 equal 3.5. Addition groups from the left: "a" + 1 + 2 is ("a" + 1) + 2, giving
    // a12, but 1 + 2 + "a" adds the numbers first and gives 3a.
    const Case cases[] = {
        {"1 + 2 * 3", Type::Int, "7"},
        {"(1 + 2) * 3", Type::Int, "9"},
        {"10 - 2 - 3", Type::Int, "5"},
        {"2 - -3", Type::Int, "5"},
        {"7 / 2", Type::Int, "3"},
        {"-7 / 2", Type::Int, "-3"},
        {"7 % 3", Type::Int, "1"},
        {"7 / 2.0", Type::Float, "3.5"},
        {"1.5 + 1", Type::Float, "2.5"},
        {"0.1 + 0.2", Type::Float, "0.30000000000000004"},
        {"-(2 * 3)", Type::Int, "-6"},
        {"\"a\" + 1 + 2", Type::String, "a12"},
        {"1 + 2 + \"a\"", Type::String, "3a"},
        {"\"v\" + 0.5", Type::String, "v0.5"},
        {"\"n\" + {1, 2}", Type::String, "n1 2"},
        {"\"3\" * 2", Type::Int, "6"},
        {"1 < 2", Type::Int, "1"},
        {"2 <= 1", Type::Int, "0"},
        {"10 < 9", Type::Int, "0"},
        {"\"10\" < \"9\"", Type::Int, "1"},  // both strings: compared as strings
        {"\"abc\" == \"abc\"", Type::Int, "1"},
        {"\"abc\" != \"abd\"", Type::Int, "1"},
        {"1 == 1.0", Type::Int, "1"},
        {"3 >= 3", Type::Int, "1"},
        {"!0", Type::Int, "1"},
        {"!\"\"", Type::Int, "1"},
        {"1 && 0", Type::Int, "0"},
        {"0 || 2", Type::Int, "1"},
        {"1 + 2 * 3 == 7 && 4 > 3", Type::Int, "1"},
        {"1 < 2 ? \"yes\" : \"no\"", Type::String, "yes"},
        {"size({1, 2, 3})", Type::Int, "3"},
        {"size(\"hello\")", Type::Int, "5"},
        {"{\"a\", \"b\"}[1]", Type::String, "b"},
        {"{1, 2} == {1, 2}", Type::Int, "1"},
    };
    for (const Case& c : cases) {
        Value v = evalExpr(c.expr);
        EXPECT_EQ(v.type(), c.type) << c.expr;
        EXPECT_EQ(v.toText(), c.text) << c.expr;
    }
}

TEST_F(LangTest, LogicalOperatorsShortCircuit) {
    // If the right-hand side were evaluated, `fail` would make the run fail and leave an entry in
    // the log. The operators yield Int 0 or 1.
    ASSERT_TRUE(run("int $a = 0 && `fail`; int $b = 1 || `fail`; rec $a $b;").ok);
    EXPECT_TRUE(host.callsTo("fail").empty());
    std::vector<Word> w = host.onlyCall("rec");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].value.asInt(), 0);
    EXPECT_EQ(w[1].value.asInt(), 1);
}

TEST_F(LangTest, AssignmentsConvertToTheDeclaredType) {
    struct Case {
        const char* script;  // leaves the result in $r
        Type type;
        const char* text;
    };
    // The right side is computed before it is converted: 7 / 2 is the Int 3, which then becomes a
    // Float. Writing past the end of an array grows it and fills the gap, so $r[2] = 5 gives 0 0
    // 5, and $r[1] = "x" gives an empty string followed by x. The compound row runs 5, 7, 6, 18
    // and then 18 / 4 = 4.
    const Case cases[] = {
        {"int $r = 3.9;", Type::Int, "3"},
        {"int $r = -3.9;", Type::Int, "-3"},
        {"int $r = \"12\";", Type::Int, "12"},
        {"float $r = 7 / 2;", Type::Float, "3"},
        {"string $r = 2.5;", Type::String, "2.5"},
        {"string $r; $r = 10;", Type::String, "10"},
        {"float $r[] = {1, 2};", Type::FloatArray, "1 2"},
        {"int $r[] = {1.7, \"4\"};", Type::IntArray, "1 4"},
        {"string $r[] = `list`;", Type::StringArray, "pSphere1 pCube1 light1"},
        {"int $r[]; $r[2] = 5;", Type::IntArray, "0 0 5"},
        {"string $r[] = {\"a\"}; $r[1] = 3;", Type::StringArray, "a 3"},
        {"int $r[3];", Type::IntArray, "0 0 0"},
        {"$r = 2.5; $r = 7;", Type::Float, "7"},  // implicit: keeps the first value's type
        {"$r[1] = \"x\";", Type::StringArray, " x"},
        {"int $r = 5; $r += 2; $r -= 1; $r *= 3; $r /= 4;", Type::Int, "4"},
        {"int $r = 1; $r++; ++$r; $r--;", Type::Int, "2"},
        {"int $r[] = {1, 2}; $r[1] += 10; $r[0]++;", Type::IntArray, "2 12"},
        {"string $r = \"a\"; $r += \"b\";", Type::String, "ab"},
    };
    for (const Case& c : cases) {
        // Every row reuses $r with a type of its own. The rows without a declaration need $r to be
        // undefined, since an existing variable keeps its type when assigned.
        interp.reset();
        host.calls.clear();
        ExecResult r = run(std::string(c.script) + " rec $r;");
        ASSERT_TRUE(r.ok) << c.script << ": " << r.error;
        std::vector<Word> w = host.onlyCall("rec");
        ASSERT_EQ(w.size(), 1u) << c.script;
        EXPECT_EQ(w[0].value.type(), c.type) << c.script;
        EXPECT_EQ(w[0].value.toText(), c.text) << c.script;
    }
}

TEST_F(LangTest, RuntimeErrorsNameTheProblemAndTheStatement) {
    struct Case {
        const char* script;
        const char* error;
    };
    // The position is where the failing statement starts, not the operand at fault: in "int $a[];
    // $a[-1] = 2;" the second statement begins at column 11. Reading past the end of an array is
    // an error although writing there grows it, and a negative index fails even for a write.
    const Case cases[] = {
        {"int $x = 1 / 0;", "t.zs:1:1: division by zero"},
        {"rec 1;\n  int $y = 5 % 0;", "t.zs:2:3: division by zero"},
        {"rec $nope;", "t.zs:1:1: undefined variable '$nope'"},
        {"$n += 1;", "t.zs:1:1: undefined variable '$n'"},
        {"nosuch 1 2;", "t.zs:1:1: unknown command or procedure 'nosuch'"},
        {"rec (nosuch(1));", "t.zs:1:1: unknown command or procedure 'nosuch'"},
        {"int $a[] = {1};\nrec $a[3];", "t.zs:2:1: index 3 out of range for '$a' (size 1)"},
        {"int $a[]; $a[-1] = 2;", "t.zs:1:11: index -1 out of range for '$a' (size 0)"},
        {"int $s = 1; rec $s[0];", "t.zs:1:13: '$s' is not an array"},
        {"proc p(int $a) { }\np 1 2;", "t.zs:2:1: procedure 'p' takes 1 argument, got 2"},
        {"proc q() { }\nrec (q(3));", "t.zs:2:1: procedure 'q' takes 0 arguments, got 1"},
        {"print 1 2;", "t.zs:1:1: print takes 1 argument, got 2"},
        {"if (1) {\n    fail now;\n}", "t.zs:2:5: fail: bad things"},
    };
    for (const Case& c : cases) {
        interp.reset();
        ExecResult r = run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.error, c.error) << c.script;
        // The comparison is exact, so it also proves that the message is written once, with one
        // newline.
        EXPECT_EQ(err, std::string(c.error) + "\n") << c.script;
    }
}

// ---- control flow

TEST_F(LangTest, IfElseChainsPickOneBranch) {
    // Covers branches with and without braces, and a return from inside a branch: 3 is below 10,
    // 50 is below 100, and 500 falls through to the last else. In the final chain both 0 and the
    // empty string count as false.
    ASSERT_TRUE(run("proc string sizeName(int $n) {\n"
                    "    if ($n < 10) return \"small\";\n"
                    "    else if ($n < 100) { return \"medium\"; }\n"
                    "    else return \"large\";\n"
                    "}\n"
                    "rec (sizeName(3)) (sizeName(50)) (sizeName(500));\n"
                    "if (0) rec no; else if (\"\") rec no; else rec yes;\n")
                    .ok);
    std::vector<Call> recs = host.callsTo("rec");
    // One call comes from the sizes and one from the last chain, so a count of two shows that
    // neither `rec no` ran.
    ASSERT_EQ(recs.size(), 2u);
    ASSERT_EQ(recs[0].words.size(), 3u);
    EXPECT_EQ(recs[0].words[0].value.toText(), "small");
    EXPECT_EQ(recs[0].words[1].value.toText(), "medium");
    EXPECT_EQ(recs[0].words[2].value.toText(), "large");
    EXPECT_EQ(recs[1].words[0].value.toText(), "yes");
}

TEST_F(LangTest, LoopsIterateBreakAndContinue) {
    struct Case {
        const char* script;  // records the text of $out
        const char* out;
    };
    // In the while row $i is raised first; odd values continue, 2, 4 and 6 are appended, and 8
    // breaks, leaving 246. In the nested row break leaves just the inner loop, so the passes add
    // nothing, 0 and 01, giving 001. The last row appends to the array it walks, yet the loop
    // visits only the two elements that were there at the start.
    const Case cases[] = {
        {"string $out; int $i; for ($i = 0; $i < 4; $i++) $out += $i;", "0123"},
        {"string $out; for (int $i = 3; $i > 0; $i--) { $out += $i; }", "321"},
        {"string $out; int $i = 0; while ($i < 10) { $i++; if ($i % 2) continue; if ($i > 6) "
         "break; $out += $i; }",
         "246"},
        {"string $out; for ($x in `list`) $out += $x + \",\";", "pSphere1,pCube1,light1,"},
        {"string $out; for (string $x in {\"a\", \"b\"}) { $out += $x; }", "ab"},
        {"string $out; for ($i = 0; $i < 3; $i++) { for ($j = 0; $j < 3; $j++) { if ($j == "
         "$i) break; $out += $j; } }",
         "001"},
        {"string $out; int $i = 5; do { $out += $i; } while ($i < 0);", "5"},
        {"string $out; int $a[] = {1, 2}; for ($v in $a) { $a[size($a)] = 9; $out += $v; }", "12"},
    };
    for (const Case& c : cases) {
        // Rows share names such as $i, $x and $out, so each one starts without the variables of
        // the row before.
        interp.reset();
        host.calls.clear();
        ExecResult r = run(std::string(c.script) + " rec $out;");
        ASSERT_TRUE(r.ok) << c.script << ": " << r.error;
        std::vector<Word> w = host.onlyCall("rec");
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].value.toText(), c.out) << c.script;
    }
}

// ---- procedures

TEST_F(LangTest, ProceduresTakeArgumentsAndReturnValues) {
    ASSERT_TRUE(run("global proc int add(int $a, int $b) { return $a + $b; }\n"
                    "proc string join(string $items[], string $sep) {\n"
                    "    string $out;\n"
                    "    for ($i = 0; $i < size($items); $i++) {\n"
                    "        if ($i > 0) $out += $sep;\n"
                    "        $out += $items[$i];\n"
                    "    }\n"
                    "    return $out;\n"
                    "}\n"
                    "proc float[] halves(float $x) { return {$x / 2, $x / 4}; }\n"
                    "proc noValue() { rec inside; return; }\n")
                    .ok);
    EXPECT_TRUE(interp.procedureExists("add"));
    // procedureExists looks at script procedures alone; rec is a host command and does not count.
    EXPECT_FALSE(interp.procedureExists("rec"));

    // A later text calls them in both styles; arguments convert to the parameter types.
    EXPECT_EQ(evalExpr("add(2, 3.9)").toText(), "5");
    // join was defined without `global`, yet this later text can call it just as it calls add. The
    // array passes into the procedure whole, and the separator is skipped before element 0.
    EXPECT_EQ(evalExpr("join(`list`, \"+\")").toText(), "pSphere1+pCube1+light1");
    // The argument 3 becomes a Float on entry, so 3 / 2 gives 1.5 rather than the Int result 1.
    Value h = evalExpr("halves(3)");
    EXPECT_EQ(h.type(), Type::FloatArray);
    EXPECT_EQ(h.toText(), "1.5 0.75");

    // The same procedure in command style, with blanks between the arguments. As the last
    // statement of the text, its return value comes back in ExecResult::value.
    ExecResult r = run("add 40 2;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.type(), Type::Int);
    EXPECT_EQ(r.value.asInt(), 42);
    r = run("noValue;");
    ASSERT_TRUE(r.ok) << r.error;
    // A bare return gives a value of type None, and the run still counts as a success.
    EXPECT_TRUE(r.value.isNone());
}

TEST_F(LangTest, ProceduresOverrideHostCommandsAndRedefinitionReplaces) {
    // A script procedure is looked up ahead of a host command of the same name, so the host's echo
    // is never reached. The log is not cleared between the two runs, so it ends with "mine x" from
    // the first definition and "again y" from the second.
    ASSERT_TRUE(run("proc echo(string $s) { rec (\"mine \" + $s); }\necho x;").ok);
    EXPECT_TRUE(host.callsTo("echo").empty());
    ASSERT_TRUE(run("proc echo(string $s) { rec (\"again \" + $s); }\necho y;").ok);
    std::vector<Call> recs = host.callsTo("rec");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].words[0].value.toText(), "mine x");
    EXPECT_EQ(recs[1].words[0].value.toText(), "again y");
}

TEST_F(LangTest, RecursionWorksUpToTheDepthLimit) {
    ASSERT_TRUE(run("proc int sum(int $n) { if ($n == 0) return 0; return $n + sum($n - 1); }\n"
                    "rec (sum(150));")
                    .ok);
    // sum(150) nests 151 calls, from 150 down to 0, and must fit under the depth limit; the result
    // is 11325.
    EXPECT_EQ(host.onlyCall("rec")[0].value.asInt(), 150 * 151 / 2);

    host.calls.clear();
    ExecResult r = run("proc down(int $n) {\n    down($n + 1);\n}\ndown 0;\nrec after;");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "t.zs:2:5: procedure call depth exceeded");
    EXPECT_EQ(err, r.error + "\n");  // reported once, not once per level
    EXPECT_TRUE(host.calls.empty());

    // The interpreter is usable afterwards (the depth count unwound).
    EXPECT_TRUE(run("rec (sum(10));").ok);
}

// ---- catch

TEST_F(LangTest, CatchReportsFailureWithoutStoppingTheScript) {
    // catch(...) yields 1 when its content fails and 0 when it succeeds, so $a, $c and $d become 1
    // and $b becomes 0. The cases cover a failing command, a runtime error in an assignment, a
    // failure inside a procedure and an unknown command.
    ExecResult r =
        run("catch(fail x.y 1);\n"
            "int $a = catch(fail);\n"
            "int $b = catch(rec a[0].b (1 + 1));\n"
            "int $c = catch($z = 1 / 0);\n"
            "proc bad() { fail inside; }\n"
            "int $d = catch(bad());\n"
            "if (catch(nosuch)) rec caught;\n"
            "rec $a $b $c $d;");
    ASSERT_TRUE(r.ok) << r.error;
    // A caught failure is not printed, even with error reporting on.
    EXPECT_EQ(err, "");
    std::vector<Call> recs = host.callsTo("rec");
    ASSERT_EQ(recs.size(), 3u);
    // Words inside catch(...) end at its closing parenthesis.
    ASSERT_EQ(recs[0].words.size(), 2u);
    EXPECT_EQ(recs[0].words[0].value.toText(), "a[0].b");
    EXPECT_EQ(recs[0].words[1].value.asInt(), 2);
    EXPECT_EQ(recs[1].words[0].value.toText(), "caught");
    ASSERT_EQ(recs[2].words.size(), 4u);
    EXPECT_EQ(recs[2].words[0].value.asInt(), 1);
    EXPECT_EQ(recs[2].words[1].value.asInt(), 0);
    EXPECT_EQ(recs[2].words[2].value.asInt(), 1);
    EXPECT_EQ(recs[2].words[3].value.asInt(), 1);
    // The three calls are the two made directly in catch and the one inside bad(). The unknown
    // nosuch never gets as far as the host.
    EXPECT_EQ(host.callsTo("fail").size(), 3u);
}

// ---- scopes

TEST_F(LangTest, VariablesHaveGlobalProcedureAndBlockScopes) {
    ASSERT_TRUE(run("int $g = 5; string $names[] = `list`;").ok);
    // Globals persist into later texts and are visible in procedures.
    ASSERT_TRUE(run("proc int twice() { int $local = 2; $tmp = 1; return $g * $local; }\n"
                    "rec (twice()) $names[2];")
                    .ok);
    // twice() reads the global $g from the earlier text, so 5 * 2 gives 10.
    std::vector<Word> w = host.onlyCall("rec");
    EXPECT_EQ(w[0].value.asInt(), 10);
    EXPECT_EQ(w[1].value.toText(), "light1");

    struct Case {
        const char* script;
        const char* error;
    };
    const Case undefined[] = {
        {"rec $local;", "t.zs:1:1: undefined variable '$local'"},
        {"rec $tmp;",
         "t.zs:1:1: undefined variable '$tmp'"},  // implicit in a procedure stays there
        {"{ int $t = 1; }\nrec $t;", "t.zs:2:1: undefined variable '$t'"},
        {"proc peek() { rec $x; }\nint $y = 1;\npeek;", "t.zs:1:15: undefined variable '$x'"},
    };
    for (const Case& c : undefined) {
        ExecResult r = run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.error, c.error) << c.script;
    }

    // Assigned without a declaration at top level, even inside braces: a global.
    host.calls.clear();
    ASSERT_TRUE(run("if (1) { $made = \"here\"; }").ok);
    // A separate run shows that the variable outlived both the braces and the text that assigned
    // it.
    ASSERT_TRUE(run("rec $made;").ok);
    EXPECT_EQ(host.onlyCall("rec")[0].value.toText(), "here");

    // `global` inside a procedure creates or refers to the global.
    host.calls.clear();
    ASSERT_TRUE(run("proc setIt() { global int $counter; $counter += 3; }\n"
                    "setIt; setIt; rec $counter;")
                    .ok);
    // The counter starts at 0 and each call adds 3. The second `global` has to find the existing
    // variable; if it created a new one, the result would be 3.
    EXPECT_EQ(host.onlyCall("rec")[0].value.asInt(), 6);

    // A procedure's locals shadow globals of the same name without touching them.
    host.calls.clear();
    ASSERT_TRUE(run("proc shadow() { int $g = 99; }\nshadow; rec $g;").ok);
    // 5 is the value from the first line of this test, so the 99 never left the procedure.
    EXPECT_EQ(host.onlyCall("rec")[0].value.asInt(), 5);

    // reset() drops both the global variables and the procedures, as the two checks below show.
    interp.reset();
    EXPECT_FALSE(run("rec $g;").ok);
    EXPECT_FALSE(interp.procedureExists("twice"));
}

// ---- syntax errors and failures

TEST_F(LangTest, SyntaxErrorsPointAtTheOffendingTokenAndNothingRuns) {
    struct Case {
        const char* script;
        const char* error;
    };
    // A missing ';' is reported where the parser wanted it: just past the last word at the end of
    // the text (2:6), or at the next token (the '}' at 4:1). Something never closed is reported
    // where it was opened, such as the string at 2:5 or the brace at 2:10. In the last row `int`
    // is read as the return type, so the error falls on the '(' at column 9.
    const Case cases[] = {
        {"rec 1;\nrec 2\n", "t.zs:2:6: syntax error: expected ';' after command"},
        {"rec 1;\nif (1) {\n    rec 2\n}\n", "t.zs:4:1: syntax error: expected ';' after command"},
        {"rec 1;\nrec \"abc;\nrec 3;", "t.zs:2:5: syntax error: unterminated string"},
        {"rec 1;\nproc f() {\n    rec 1;\n",
         "t.zs:2:10: syntax error: unbalanced brace ('{' is never closed)"},
        {"rec 1;\n}\n", "t.zs:2:1: syntax error: unbalanced brace (unexpected '}')"},
        {"rec 1;\nint $x = 3 +;", "t.zs:2:13: syntax error: unexpected token ';'"},
        {"rec 1;\n$x = 1\n$y = 2;", "t.zs:3:1: syntax error: expected ';' after expression"},
        {"rec \"a\"b;",
         "t.zs:1:8: syntax error: unexpected 'b' after a word (separate words "
         "with blanks)"},
        {"rec `echo 1;", "t.zs:1:5: syntax error: unterminated backquote"},
        {"rec 1; /* never closed", "t.zs:1:8: syntax error: unterminated comment"},
        {"rec 1;\nbreak;", "t.zs:2:1: syntax error: 'break' outside a loop"},
        {"rec (1 + 2;", "t.zs:1:11: syntax error: expected ')'"},
        {"if 1) rec 2;", "t.zs:1:4: syntax error: expected '(' after 'if'"},
        {"proc int(int $a) {}", "t.zs:1:9: syntax error: expected a procedure name after 'proc'"},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        ExecResult r = run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.error, c.error) << c.script;
        EXPECT_EQ(err, std::string(c.error) + "\n") << c.script;
        // Many rows begin with a valid `rec 1;`, and even that must not run: the whole text is
        // parsed before its first statement is executed.
        EXPECT_TRUE(host.calls.empty()) << c.script;
    }

    // Lines count from the text's first line.
    ExecResult r = run("\n\nrec 2", 10);
    EXPECT_EQ(r.error, "t.zs:12:6: syntax error: expected ';' after command");
}

TEST_F(LangTest, DeeplyNestedInputFailsCleanly) {
    // Parentheses, blocks and unary operators each nest in their own way, and each must reach the
    // depth limit instead of exhausting the stack. The second text also lacks its closing braces,
    // but the limit is met before the end of the text is.
    const std::string deep[] = {
        "rec " + std::string(200000, '(') + "1" + std::string(200000, ')') + ";",
        std::string(200000, '{'),
        "int $x = " + std::string(200000, '!') + "1;",
    };
    for (const std::string& text : deep) {
        ExecResult r = run(text);
        EXPECT_FALSE(r.ok);
        // Only the message is searched for, since the position depends on where the limit is hit.
        EXPECT_NE(r.error.find("nesting too deep"), std::string::npos) << r.error;
    }
}

// A left-associative chain grows the tree without recursing in the parser; a
// long one used to overflow the stack when the tree was destroyed (also while
// unwinding from a syntax error further on) or evaluated.
TEST_F(LangTest, LongOperatorChainsAreTooDeepAndNeverOverflowTheStack) {
    // Builds one first term followed by terms - 1 links: chain("1", " + 1", 3) gives "1 + 1 + 1".
    // The result therefore has a known value, which the checks on 1000 terms use.
    auto chain = [](const std::string& first, const std::string& link, size_t terms) {
        std::string s = first;
        // Reserves slightly more than needed, so that appending hundreds of thousands of links
        // does not reallocate again and again.
        s.reserve(terms * (link.size() + first.size()));
        for (size_t i = 1; i < terms; ++i) s += link;
        return s;
    };
    const size_t terms = 300000;
    const std::string chains[] = {
        "int $x = " + chain("1", " + 1", terms) + ";",
        "int $x = " + chain("1", " && 1", terms) + ";",
        "int $x = " + chain("0", " || 0", terms) + ";",
        "int $x = " + chain("1", " < 1", terms) + ";",
        "string $s = " + chain("\"a\"", " + \"a\"", terms) + ";",
        "int $a[]; int $x = $a" + chain("[0]", "[0]", terms) + ";",
        "rec $a" + chain("[0]", "[0]", terms) + ";",
        // A line that never parses: the error comes after the chain.
        "int $x = " + chain("1", " + 1", terms) + " +;",
        "rec (" + chain("1", " * 1", terms) + ") )",
    };
    for (const std::string& text : chains) {
        ExecResult r = run(text);
        // Prints just the start of the text on failure, because the whole of it is hundreds of
        // thousands of characters long or more.
        EXPECT_FALSE(r.ok) << text.substr(0, 40);
        EXPECT_NE(r.error.find("nesting too deep"), std::string::npos) << r.error;
        EXPECT_TRUE(host.calls.empty());
        // The prompt asks whether such a text is complete before running it.
        EXPECT_TRUE(Interpreter::isComplete(text));
        // The two answers differ on purpose: the text is complete, as further input would not
        // help, yet it does not parse. A prompt can therefore run it and show the error instead of
        // waiting for more.
        EXPECT_FALSE(Interpreter::parses(text));
    }
    // Chains of a sensible length still parse and compute.
    EXPECT_EQ(evalExpr(chain("1", " + 1", 1000)).asInt(), 1000);
    EXPECT_EQ(evalExpr(chain("\"a\"", " + \"a\"", 1000)).asString(), std::string(1000, 'a'));
}

TEST_F(LangTest, FirstFailureStopsTheTextAndPropagatesOutOfProcedures) {
    // The failing statement starts at column 8. The single rec in the log is the one before it,
    // and `rec 2` is never reached.
    ExecResult r = run("rec 1; fail hard; rec 2;");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "t.zs:1:8: fail: bad things");
    EXPECT_EQ(err, "t.zs:1:8: fail: bad things\n");
    ASSERT_EQ(host.callsTo("rec").size(), 1u);

    host.calls.clear();
    r =
        run("proc inner() {\n"
            "    rec in;\n"
            "    fail now;\n"
            "    rec notReached;\n"
            "}\n"
            "proc outer() { inner; rec after; }\n"
            "outer;\n"
            "rec end;\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "t.zs:3:5: fail: bad things");
    EXPECT_EQ(err, r.error + "\n");
    ASSERT_EQ(host.callsTo("rec").size(), 1u);

    // Quiet mode returns the same error without writing it.
    interp.setReportErrors(false);
    r = run("fail;");
    EXPECT_EQ(r.error, "t.zs:1:1: fail: bad things");
    // run() replaces err each time, so an empty string means that this run wrote nothing to
    // descriptor 2.
    EXPECT_EQ(err, "");
}

TEST_F(LangTest, HostCommandExceptionsBecomeErrors) {
    // The return type must be spelled out: the body only throws, so the lambda would otherwise be
    // deduced to return void and would not fit Handler.
    host.define("throws", [](const std::vector<Word>&) -> CommandOutcome {
        throw std::runtime_error("kaboom");
    });
    ExecResult r = run("rec 1;\nthrows;\nrec 2;");
    EXPECT_FALSE(r.ok);
    // The interpreter catches the exception and turns its what() text into an ordinary error with
    // the command's name and position, so `rec 2` does not run.
    EXPECT_EQ(r.error, "t.zs:2:1: command 'throws' failed: kaboom");
    EXPECT_EQ(host.callsTo("rec").size(), 1u);
}

// ---- source files

TEST_F(LangTest, SourceRunsFilesAndReportsTheirLocations) {
    const std::string lib = tempPath("lib.zs");
    const std::string broken = tempPath("broken.zs");
    writeFile(lib, "global proc int triple(int $x) { return 3 * $x; }\nint $fromLib = 7;\n");
    writeFile(broken, "rec one;\n  nosuch;\nrec two;\n");

    // A sourced file shares its globals and procedures with the text that sources it: triple(7)
    // gives 21.
    ASSERT_TRUE(run("source \"" + lib + "\";\nrec (triple($fromLib));").ok);
    EXPECT_EQ(host.onlyCall("rec")[0].value.asInt(), 21);

    host.calls.clear();
    ExecResult r = run("source \"" + broken + "\";\nrec after;");
    EXPECT_FALSE(r.ok);
    // An error inside a sourced file carries that file's path and its own line and column, not
    // those of the `source` statement in t.zs.
    EXPECT_EQ(r.error, broken + ":2:3: unknown command or procedure 'nosuch'");
    EXPECT_EQ(err, r.error + "\n");
    ASSERT_EQ(host.calls.size(), 1u);

    r = run("rec 1;\nsource \"/nonexistent/x.zs\";");
    EXPECT_EQ(r.error, "t.zs:2:1: cannot read '/nonexistent/x.zs': No such file or directory");

    // executeFile names the file, and a relative `source` is found next to it.
    const std::string outer = tempPath("outer.zs");
    // Strips the folder, so that outer.zs names its neighbour by a relative path. Without a slash
    // rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    const std::string libName = lib.substr(lib.rfind('/') + 1);
    writeFile(outer, "source " + libName + ";\nrec (triple(2));\n");
    host.calls.clear();
    // Removes the triple defined by the earlier run, so the call in outer.zs can succeed only if
    // the relative `source` found the file.
    interp.reset();
    // executeFile is called directly and not through run(), so the output has to be captured here.
    // The text lands in capture.out and capture.err, not in the fixture's out and err.
    CapturedOutput capture;
    r = interp.executeFile(outer);
    capture.finish();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(host.onlyCall("rec")[0].value.asInt(), 6);

    CapturedOutput quiet;
    r = interp.executeFile("/nonexistent/y.zs");
    quiet.finish();
    // No script statement asked for this file, so the message has no position in front.
    EXPECT_EQ(r.error, "cannot read '/nonexistent/y.zs': No such file or directory");
    EXPECT_EQ(quiet.err, r.error + "\n");

    std::remove(lib.c_str());
    std::remove(broken.c_str());
    std::remove(outer.c_str());
}

// A folder used to run as an empty script (and succeed), and a device was read
// forever: only regular files are scripts, and a refusal says why.
TEST_F(LangTest, OnlyRegularFilesAreReadAsScripts) {
    const std::string folder = tempPath("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = tempPath("fifo");
    // A fifo without a writer makes an ordinary open for reading block, so a regression here would
    // hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string why;
    } rows[] = {
        {"/", "it is a folder"},
        {folder, "it is a folder"},
        {"/dev/zero", "it is not a regular file"},
        {fifo, "it is not a regular file"},  // opening it must not wait for a writer
        {folder + "/missing.zs", "No such file or directory"},
    };
    // Each path is refused in both ways in: through `source`, where the message starts with the
    // statement's position, and through executeFile, where it does not.
    for (const auto& row : rows) {
        host.calls.clear();
        ExecResult r = run("source \"" + row.path + "\";\nrec after;");
        EXPECT_EQ(r.error, "t.zs:1:1: cannot read '" + row.path + "': " + row.why);
        EXPECT_TRUE(host.calls.empty()) << row.path;
        CapturedOutput quiet;
        r = interp.executeFile(row.path);
        quiet.finish();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "cannot read '" + row.path + "': " + row.why);
    }
    // A relative name found neither here nor beside the sourcing script names the first place.
    ExecResult r = run("source \"no-such-script.zs\";");
    EXPECT_EQ(r.error, "t.zs:1:1: cannot read 'no-such-script.zs': No such file or directory");
    // A check can keep scripts to some folders.
    interp.setFileCheck([](const std::string& path, std::string& why) {
        // The check returns whether the path may be read. On a refusal the text left in why
        // becomes the reason given in the error.
        why = "scripts come from the scratch folder only";
        // rfind with position 0 can match only at the start of the string, which makes this a
        // prefix test.
        return path.rfind("/tmp/", 0) == 0;
    });
    r = run("source \"/etc/hostname\";");
    EXPECT_EQ(r.error,
              "t.zs:1:1: cannot read '/etc/hostname': scripts come from the scratch folder only");
    interp.setFileCheck(nullptr);
    ::rmdir(folder.c_str());
    std::remove(fifo.c_str());
}

// A stop asked for (Ctrl-C) ends the text at its next statement; catch(...)
// does not hold it, nor the failure of a command that stopped because of it.
TEST_F(LangTest, AnInterruptStopsTheTextAndCatchDoesNotHoldIt) {
    host.define("stop", [](const std::vector<Word>&) {
        zinnor::requestInterrupt();
        return CommandOutcome{};
    });
    // Unlike stop, this command asks for the interrupt and also fails, as a long command does when
    // it gives up because of the request.
    host.define("stopAndFail", [](const std::vector<Word>&) {
        zinnor::requestInterrupt();
        return CommandOutcome{false, Value(), "stopAndFail: interrupted"};
    });
    // stop itself succeeds, so the error falls on the next statement: column 14 in the first row,
    // column 21 behind catch in the second. In the third row the failing command's own message is
    // kept, at its own statement. In the fourth, the second pass of the endless loop stops at the
    // loop's block, column 22.
    const struct {
        const char* script;
        const char* error;
    } rows[] = {
        {"rec 1; stop; rec 2;", "t.zs:1:14: interrupted"},
        {"rec 1; catch(stop); rec 2;", "t.zs:1:21: interrupted"},
        {"rec 1; int $f = catch(stopAndFail); rec 2;", "t.zs:1:8: stopAndFail: interrupted"},
        {"proc p() { while (1) { stop; } } rec 1; p; rec 2;", "t.zs:1:22: interrupted"},
    };
    for (const auto& row : rows) {
        host.calls.clear();
        ExecResult r = run(row.script);
        EXPECT_FALSE(r.ok) << row.script;
        EXPECT_TRUE(r.interrupted) << row.script;
        EXPECT_EQ(r.error, row.error);
        // Just `rec 1` ran; the statement after the interrupt is never reached.
        EXPECT_EQ(host.callsTo("rec").size(), 1u) << row.script;
    }
    // The next text starts afresh.
    host.calls.clear();
    // Succeeds only if the request from the last row is no longer pending when a new text starts.
    ExecResult r = run("rec 1; rec 2;");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.interrupted);
    EXPECT_EQ(host.callsTo("rec").size(), 2u);
}

// ---- print and value formatting

TEST_F(LangTest, PrintWritesValuesInShortestForm) {
    struct Case {
        Value value;
        const char* text;
    };
    // Numbers take the shorter notation: 1e+06 beats 1000000, but -250000 is shorter than
    // -2.5e+05. The second argument marks a value of single precision, which is printed with just
    // the digits a float needs: 0.58824f gives 0.58824, while the same number taken as a double
    // needs 0.5882400274276733.
    const Case cases[] = {
        {Value::fromInt(1), "1"},
        {Value::fromInt(-42), "-42"},
        {Value::fromFloat(0.5), "0.5"},
        {Value::fromFloat(0.1), "0.1"},
        {Value::fromFloat(2.0), "2"},
        {Value::fromFloat(100.0), "100"},
        {Value::fromFloat(-250000.0), "-250000"},
        {Value::fromFloat(1e6), "1e+06"},
        {Value::fromFloat(1e20), "1e+20"},
        {Value::fromFloat(1e-5), "1e-05"},
        {Value::fromFloat(1.0 / 3.0), "0.3333333333333333"},
        {Value::fromFloat(0.58824f, true), "0.58824"},
        {Value::fromFloat(0.58824f, false), "0.5882400274276733"},
        {Value::fromFloat(1.0f / 3.0f, true), "0.33333334"},
        {Value::fromFloat(100.0f, true), "100"},
        {Value::fromString("plain text"), "plain text"},
        {Value::fromIntArray({1, 2, 3}), "1 2 3"},
        {Value::fromFloatArray({0.5, 2.0, 0.1}), "0.5 2 0.1"},
        {Value::fromFloatArray({0.58824f, 0.25f}, true), "0.58824 0.25"},
        {Value::fromStringArray({"a", "b c"}), "a b c"},
        {Value(), ""},
    };
    for (const Case& c : cases) {
        // `val` hands this value to print unchanged, so values that no literal produces, such as
        // single-precision floats or an empty Value, can be tested too.
        host.nextValue = c.value;
        ExecResult r = run("print `val`;");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(out, std::string(c.text) + "\n") << c.text;
    }

    // These go through the parser instead of `val`: a negative number is a value and not a flag,
    // the \t escape becomes a real tab, and print also accepts its argument in parentheses without
    // a blank before them.
    const std::pair<const char*, const char*> scripts[] = {
        {"print 3.5;", "3.5\n"},
        {"print -3;", "-3\n"},
        {"print \"tab\\there\";", "tab\there\n"},
        {"int $x = 4; print (\"x=\" + $x);", "x=4\n"},
        {"float $f = 0.1; print $f;", "0.1\n"},
        {"print(size(\"four\"));", "4\n"},
    };
    for (const auto& s : scripts) {
        ASSERT_TRUE(run(s.first).ok) << s.first;
        EXPECT_EQ(out, s.second) << s.first;
    }
}

TEST_F(LangTest, ParseNumberAcceptsOnlyWholeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        Type type;
    };
    // The entire text must be a decimal number, so a leading blank, a second dot, an unfinished
    // exponent, hex digits and the word inf are refused. A digit on one side of the dot is enough
    // ("5."), but a dot alone is not. An integer too large for Int is accepted as a Float.
    const Case cases[] = {
        {"-3", true, Type::Int},
        {"+4", true, Type::Int},
        {"2.5e-1", true, Type::Float},
        {"5.", true, Type::Float},
        {"99999999999999999999", true, Type::Float},
        {"-p", false, Type::None},
        {"1e", false, Type::None},
        {".", false, Type::None},
        {"", false, Type::None},
        {"inf", false, Type::None},
        {"0x10", false, Type::None},
        {" 1", false, Type::None},
        {"1.2.3", false, Type::None},
    };
    for (const Case& c : cases) {
        Value v;
        EXPECT_EQ(Value::parseNumber(c.text, v), c.ok) << c.text;
        // The type is compared only after a success; what v holds after a refusal is not tested.
        if (c.ok) {
            EXPECT_EQ(v.type(), c.type) << c.text;
        }
    }
    Value huge;
    // An exponent beyond the range of a double is still a well-formed number: it is accepted and
    // overflows to infinity with its sign kept.
    ASSERT_TRUE(Value::parseNumber("-1e999", huge));
    EXPECT_EQ(huge.toText(), "-inf");
}

// ---- exists and isComplete

TEST_F(LangTest, ExistsKnowsBuiltinsProceduresAndHostCommands) {
    ASSERT_TRUE(run("proc mine() { }").ok);
    // An unknown name is an answer and not an error: `exists notThere` succeeds with the value 0.
    const std::pair<const char*, int> cases[] = {
        {"print", 1}, {"size", 1}, {"catch", 1},    {"source", 1},
        {"mine", 1},  {"list", 1}, {"notThere", 0},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        ExecResult r = run(std::string("exists ") + c.first + ";");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value.asInt(), c.second) << c.first;
        // The same question in call style, where the name is a quoted string. evalExpr clears the
        // call log itself.
        EXPECT_EQ(evalExpr(std::string("exists(\"") + c.first + "\")").asInt(), c.second)
            << c.first;
    }
}

TEST_F(LangTest, IsCompleteWaitsForBalancedTerminatedText) {
    // A text is incomplete while more input could still finish it: an open brace, parenthesis,
    // string, backquote or comment, or a last statement without its ';'. A comment after the ';'
    // does not reopen it, and an empty text has nothing to wait for.
    const std::pair<const char*, bool> cases[] = {
        {"print 1;", true},
        {"print 1", false},
        {"print 1; // comment", true},
        {"proc f() {\n    print 1;", false},
        {"proc f() {\n    print 1;\n}", true},
        {"if (1) { print 1; }", true},
        {"print (1 +", false},
        {"print \"abc", false},
        {"print `list", false},
        {"/* open", false},
        {"string $a[] = {1,", false},
        {"}", true},  // an error to report, not more to wait for
        {"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Interpreter::isComplete(c.first), c.second) << c.first;
    }
}

}  // namespace
