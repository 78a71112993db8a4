// The application's way to the host (ZApplication): the plug-in search path,
// texts and files run with their results and failures.
#include "support/Files.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <OpenZinnor/ZApplication.h>

#include <cstdlib>
#include <string>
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

}  // namespace
