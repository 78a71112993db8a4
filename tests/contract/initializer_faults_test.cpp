// A node type whose initialize meets a failing host call is not left behind
// half made: with attribute creation, addAttribute or attributeAffects made to
// fail at any one call, loading the deliverable fails with the host's message
// and registers nothing; the next load, with nothing injected, succeeds.
#include "support/HostFixture.h"

#include "HostState.h"
#include "dg/NodeType.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// Built deliverables, in the order of the suite table.
std::vector<std::string> builtDeliverables() {
    std::vector<std::string> out;
    std::ifstream in(ztest::sourcePath("deliverables.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, source, helpers, gl, built;
        words >> name >> source >> helpers >> gl >> built;
        if (built == "on") out.push_back(name);
    }
    return out;
}

const char* const kOperations[] = {"createAttribute", "addAttribute", "attributeAffects"};

// Far more calls than any node type makes: a sweep that reaches it has lost its way.
const unsigned kMaxCalls = 1000;

class InitializerFaults : public ztest::HostTest,
                          public ::testing::WithParamInterface<std::string> {
  protected:
    const std::string& deliverable() const { return GetParam(); }

    /// Node types the deliverable registers, and how many attributes each has.
    std::vector<std::pair<std::string, size_t>> typesOf() {
        std::vector<std::pair<std::string, size_t>> out;
        load(deliverable());
        const zinnor::PluginRecord* record = host().loader.find(deliverable());
        for (const auto& t : host().registry.nodeTypes())
            if (t->owner.plugin == record) out.emplace_back(t->name, t->attributes.size());
        EXPECT_TRUE(host().loader.unload(deliverable()));
        return out;
    }
};

TEST_P(InitializerFaults, AFailedCallAnywhereInInitializeFailsTheLoadAndLeavesNothing) {
    const auto types = typesOf();
    if (types.empty()) GTEST_SKIP() << deliverable() << " registers no node type";
    ASSERT_EQ(types.size(), 1u) << "the message names the one type that failed";
    const std::string& type = types[0].first;

    for (const std::string op : kOperations) {
        unsigned calls = 0;
        for (unsigned nth = 1; nth <= kMaxCalls; ++nth) {
            zinnor::faults().clear();
            zinnor::faults().arm(op, nth);
            std::string name;
            ZStatus s = host().loader.load(ztest::pluginPath(deliverable()), name);
            zinnor::faults().clear();
            if (s) {
                // The type makes fewer calls than this: it loaded whole.
                calls = nth - 1;
                ASSERT_TRUE(host().loader.unload(deliverable()));
                break;
            }
            const std::string where = op + " call " + std::to_string(nth);
            EXPECT_EQ(s.errorString().str(), "initializePlugin of '" + deliverable() +
                                                 "' failed: initialize of node type '" + type +
                                                 "' failed: " + zinnor::Faults::message(op))
                << where;
            EXPECT_EQ(host().loader.find(deliverable()), nullptr) << where;
            EXPECT_EQ(host().registry.nodeType(type), nullptr) << where;
            if (::testing::Test::HasFailure()) return;  // one broken position tells enough
        }
        EXPECT_GT(calls, 0u) << deliverable() << " makes no " << op << " call";
        EXPECT_LT(calls, kMaxCalls) << deliverable() << ": " << op << " never stopped failing";
    }

    // After every failure the deliverable still loads, with its whole table.
    const auto again = typesOf();
    EXPECT_EQ(again, types);
}

INSTANTIATE_TEST_SUITE_P(Suite, InitializerFaults, ::testing::ValuesIn(builtDeliverables()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// The same through the command language: the script stops with the message and
// a failing exit status, as a user running it sees.
TEST(InitializerFaultsScript, InjectedAddAttributeFailureStopsTheScriptWithTheMessage) {
    const std::string out = ::testing::TempDir() + "initializer_faults_script.txt";
    const std::string cmd = std::string("'") + ZINNOR_BIN +
                            "' -c 'injectFault addAttribute 1; loadPlugin uvChecker; "
                            "print \"not reached\";' >'" +
                            out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_NE(status, -1);
    EXPECT_NE(status, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("loadPlugin: initializePlugin of 'uvChecker' failed: initialize of "
                              "node type 'CheckerNode' failed: injected failure of addAttribute"),
              std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find("not reached"), std::string::npos) << text.str();
    std::remove(out.c_str());
}

}  // namespace
