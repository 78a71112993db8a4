// The application's way to the host (ZApplication): the plug-in search path,
// texts and files run with their results and failures.
#include "support/Files.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <OpenZinnor/ZApplication.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Application = ztest::HostTest;

std::vector<std::string> texts(const ZStringArray& a) {
    std::vector<std::string> out;
    for (const ZString& s : a) out.push_back(s.str());
    return out;
}

// The folders given come first, then ZINNOR_PLUGIN_PATH's, then the host's own;
// each folder once.
TEST_F(Application, PluginFoldersComeFirstThenTheEnvironmentThenTheHostsOwn) {
    const std::vector<std::string> before = texts(ZApplication::pluginPath());
    ASSERT_FALSE(before.empty());
    ::setenv("ZINNOR_PLUGIN_PATH", ("/env/one::/given/b:" + before.front()).c_str(), 1);
    ZStringArray given;
    for (const char* f : {"/given/a", "/given/b", "/given/a"}) given.append(ZString(f));
    ASSERT_TRUE(ZApplication::initialize(given));
    ::unsetenv("ZINNOR_PLUGIN_PATH");
    std::vector<std::string> expected{"/given/a", "/given/b", "/env/one"};
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(texts(ZApplication::pluginPath()), expected);
}

TEST_F(Application, TextsGiveTheirLastValueAndFailuresTheirMessage) {
    ZString result("unchanged");
    ASSERT_TRUE(
        ZApplication::execute("createNode transform -n t; getAttr t.scale;", "app", &result));
    EXPECT_EQ(result, "1 1 1");
    ASSERT_TRUE(ZApplication::execute("createNode transform -n u;", "app", &result));
    EXPECT_EQ(result, "u");

    ztest::StreamCapture capture;
    const ZStatus failed =
        ZApplication::execute("setAttr t.nope 1; createNode transform -n v;", "app", &result);
    capture.stop();
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.errorString(), "app:1:1: setAttr: node 't' has no attribute 'nope'");
    EXPECT_EQ(capture.err(), "app:1:1: setAttr: node 't' has no attribute 'nope'\n")
        << "the host reports the failure itself";
    EXPECT_EQ(result, "");
    EXPECT_EQ(host().graph.find("v"), nullptr) << "nothing after the failure runs";
}

TEST_F(Application, FilesRunAndAMissingFileFails) {
    ztest::TempDir dir;
    ztest::writeBytes(dir / "script.zs", "createNode transform -n fromFile;\n");
    EXPECT_TRUE(ZApplication::executeFile(ZString((dir / "script.zs").c_str())));
    EXPECT_NE(host().graph.find("fromFile"), nullptr);
    ztest::StreamCapture capture;
    EXPECT_FALSE(ZApplication::executeFile(ZString((dir / "missing.zs").c_str())));
    capture.stop();
    EXPECT_NE(capture.err().find("missing.zs"), std::string::npos) << capture.err();
}

// A text that cannot be finished (a syntax error before its end) counts as
// complete too: the prompt runs it, and the error is reported.
TEST(ApplicationText, CompleteTextsAreTheOnesAPromptRuns) {
    const struct {
        const char* text;
        bool complete;
    } rows[] = {
        {"print 1;", true},      {"print 1", false},     {"proc f() {", false},
        {"proc f() { }", true},  {"print \"a;", false},  {"print `ls`;", true},
        {"if (1) {\n}\n", true}, {"print (1 + ;", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ZApplication::isComplete(row.text), row.complete) << row.text;
}

// zinnor as a process: what it prints on each stream and how it exits.
struct Finished {
    int status = -1;  ///< exit status, or 128 + the signal that ended it
    std::string out, err;
};

/// Runs zinnor with `args`; once its standard output contains `whenPrinted`
/// (when given), sends it SIGINT. Output goes through files, read at the end.
Finished runZinnor(const std::vector<std::string>& args, const std::string& whenPrinted = "") {
    ztest::TempDir dir;
    const std::string outPath = dir / "out", errPath = dir / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(out, 1), ::dup2(err, 2), ::dup2(in, 0);
        std::vector<char*> argv{const_cast<char*>(ZINNOR_BIN)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ZINNOR_BIN, argv.data());
        ::_exit(127);
    }
    Finished f;
    if (!whenPrinted.empty()) {
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ztest::readBytes(outPath).find(whenPrinted) == std::string::npos &&
               std::chrono::steady_clock::now() < give)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // well into what follows
        ::kill(pid, SIGINT);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    f.out = ztest::readBytes(outPath);
    f.err = ztest::readBytes(errPath);
    return f;
}

// A folder used to run as an empty script and zinnor exited 0.
TEST(ApplicationProcess, ScriptsThatAreNotRegularFilesAreRefusedWithTheReason) {
    ztest::TempDir dir;
    const struct {
        std::string path;
        std::string why;
    } rows[] = {
        {"/", "it is a folder"},
        {"/dev/zero", "it is not a regular file"},
        {dir / "missing.zs", "No such file or directory"},
    };
    for (const auto& row : rows) {
        Finished f = runZinnor({row.path, "-c", "print \"not reached\";"});
        EXPECT_EQ(f.status, 1) << row.path;
        EXPECT_EQ(f.err, "zinnor: cannot read '" + row.path + "': " + row.why + "\n");
        EXPECT_EQ(f.out, "");
    }
}

// Ctrl-C stops a running script or render: zinnor exits with 130 in batch, and
// an interrupted render writes no image (nor a temporary file beside it).
TEST(ApplicationProcess, AnInterruptStopsAScriptOrARenderAndWritesNoImage) {
    ztest::TempDir dir;
    const std::string image = dir / "big.png";
    const std::string scene = "polySphere; directionalLight; print \"started\"; ";
    const struct {
        const char* why;
        std::string text;
        std::string error;
    } rows[] = {
        {"a loop", "print \"started\"; while (1) { catch(nosuch); }", ": interrupted\n"},
        {"a render in worker processes",
         scene + "render -w 8000 -h 8000 -aa 8 -quiet -o \"" + image + "\"; print \"after\";",
         ": render: interrupted\n"},
        {"a render on this process alone",
         scene + "render -n 1 -w 8000 -h 8000 -aa 8 -quiet -o \"" + image + "\"; print \"after\";",
         ": render: interrupted\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Finished f = runZinnor({"-c", row.text}, "started");
        EXPECT_EQ(f.status, 130);
        EXPECT_EQ(f.out, "started\n");
        ASSERT_GE(f.err.size(), row.error.size()) << f.err;
        EXPECT_EQ(f.err.substr(f.err.size() - row.error.size()), row.error) << f.err;
        EXPECT_TRUE(dir.entries().empty()) << dir.entries().front();
    }
}

}  // namespace
