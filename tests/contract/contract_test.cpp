// The contract every plug-in keeps with the host, checked over each deliverable
// the table builds, and over the test-only plug-ins that stand in for frame
// variants no deliverable uses yet. The expected registrations come from data
// files transcribed from the descriptions (registrations.txt, test-plugins.txt),
// never from the plug-ins' own constants.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"
#include "support/TestTypes.h"

#include "Host.h"

#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZPxCommand.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- the data files ------------------------------------------------------------

enum class Frame { RenderNode, RenderNodeOneBlank, Classified, Reporting, Plain, Script };

// One thing a plug-in is expected to register, taken from one line of a data file. kind picks the
// host operation and the wording of messages in the helpers below. For "context+tool" names holds
// the context command first and the tool command second. id stays 0 and nodeKind -1 where the file
// gives "-".
struct Registration {
    std::string kind;  ///< node, data, command, context, context+tool, solver
    std::vector<std::string> names;
    unsigned id = 0;
    int nodeKind = -1;
    std::string classification;  ///< empty for none
};

// One plug-in under test and the parameter of the Contract tests. registrations keeps the order of
// the lines in the data file, and the tests expect the plug-in to register in just that order.
struct Subject {
    std::string name;
    std::string path;
    Frame frame = Frame::Reporting;
    std::string vendor, version;
    std::vector<Registration> registrations;
};

// Carriage returns are removed with the blanks, so a data file with Windows line endings reads the
// same.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    // Without this return a text of blanks alone would hand npos to substr as its start, which
    // throws.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Each part is trimmed, so "a, b" gives "a" and "b". An empty text gives an empty list rather than
// one empty part.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, sep)) out.push_back(trim(part));
    return out;
}

/// The lines of a data file that are not blank or comments.
std::vector<std::string> dataLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Trimmed before the test, so an indented comment or a line of blanks is skipped as well.
        line = trim(line);
        if (!line.empty() && line[0] != '#') out.push_back(line);
    }
    return out;
}

Frame frameOf(const std::string& text) {
    static const std::map<std::string, Frame> frames = {
        {"render-node", Frame::RenderNode},
        {"render-node-1", Frame::RenderNodeOneBlank},
        {"classified", Frame::Classified},
        {"reporting", Frame::Reporting},
        {"plain", Frame::Plain},
        {"script", Frame::Script}};
    auto it = frames.find(text);
    // A misspelt frame in a data file is an error, not a silent default, since the frame decides
    // what the tests expect on failure.
    if (it == frames.end()) throw std::runtime_error("unknown frame '" + text + "'");
    return it->second;
}

/// Subjects from a registrations file, in the order of their first line.
std::vector<Subject> readRegistrations(const std::string& file, const std::string& folder) {
    std::vector<Subject> out;
    for (const std::string& line : dataLines(file)) {
        std::vector<std::string> f;
        size_t start = 0;
        // Splits at " | " with its blanks. An empty field in the middle survives, but a line that
        // ends in one loses its last separator to trimming and fails the count below; a "-" avoids
        // that.
        for (;;) {
            const size_t bar = line.find(" | ", start);
            f.push_back(trim(
                line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
            if (bar == std::string::npos) break;
            start = bar + 3;
        }
        if (f.size() != 9) throw std::runtime_error(file + ": expected 9 fields: " + line);
        // Lines with the same first field describe one plug-in. The frame, vendor and version come
        // from its first line; later lines only add registrations.
        auto it =
            std::find_if(out.begin(), out.end(), [&](const Subject& s) { return s.name == f[0]; });
        if (it == out.end()) {
            Subject s;
            s.name = f[0];
            s.path = folder + "/" + f[0] + ".so";
            s.frame = frameOf(f[1]);
            s.vendor = f[2];
            s.version = f[3];
            out.push_back(s);
            // push_back can move the elements and makes the old iterator invalid, so it is taken
            // afresh from the end.
            it = out.end() - 1;
        }
        Registration r;
        r.kind = f[4];
        r.names = split(f[5], ',');
        // Read in base 16, with or without the 0x in front.
        if (f[6] != "-") r.id = static_cast<unsigned>(std::stoul(f[6], nullptr, 16));
        if (f[7] != "-") r.nodeKind = std::stoi(f[7]);
        if (f[8] != "-") r.classification = f[8];
        it->registrations.push_back(r);
    }
    return out;
}

// One row of deliverables.txt, kept as plain text so that the table test can report a wrong word
// in it.
struct TableRow {
    std::string name, source, helpers, gl, built;
};

std::vector<TableRow> deliverablesTable() {
    std::vector<TableRow> rows;
    for (const std::string& line : dataLines(ztest::sourcePath("deliverables.txt"))) {
        std::istringstream in(line);
        TableRow r;
        in >> r.name >> r.source >> r.helpers >> r.gl >> r.built;
        rows.push_back(r);
    }
    return rows;
}

// Gathers the parameters of the Contract suite: first the deliverables marked "on", in table
// order, then all the test-only plug-ins.
std::vector<Subject> allSubjects() {
    std::vector<Subject> out;
    const std::vector<Subject> described =
        readRegistrations(ztest::sourcePath("tests/contract/registrations.txt"), ZINNOR_PLUGIN_DIR);
    for (const TableRow& row : deliverablesTable()) {
        if (row.built != "on") continue;
        auto it = std::find_if(described.begin(), described.end(),
                               [&](const Subject& s) { return s.name == row.name; });
        // A built deliverable without a description is passed over here and would get no contract
        // tests. The DeliverablesTable test catches it by comparing the two sets of names.
        if (it != described.end()) out.push_back(*it);
    }
    for (const Subject& s : readRegistrations(ztest::sourcePath("tests/contract/test-plugins.txt"),
                                              ZINNOR_TEST_PLUGIN_DIR))
        out.push_back(s);
    return out;
}

std::vector<Subject> subjectsWith(Frame frame) {
    std::vector<Subject> out;
    for (const Subject& s : allSubjects())
        if (s.frame == frame) out.push_back(s);
    return out;
}

// Becomes part of the test's name, so subject names must be unique and consist of characters
// GoogleTest allows there: letters, digits and underscores.
std::string subjectName(const ::testing::TestParamInfo<Subject>& info) {
    return info.param.name;
}

// GoogleTest finds this by argument lookup and prints the name in failure messages; without it a
// Subject would appear as raw bytes.
void PrintTo(const Subject& s, std::ostream* os) {
    *os << s.name;
}

// --- what the descriptions imply -------------------------------------------------

bool isRenderNode(const Subject& s) {
    return s.frame == Frame::RenderNode || s.frame == Frame::RenderNodeOneBlank;
}

/// The text that asks the host to refresh its render-node creation window.
std::string refreshText(const Subject& s) {
    // The two render-node frames differ here by a single blank before the opening brace, and the
    // texts are compared byte for byte. The classification comes from the first registration, so a
    // render node has to be listed first.
    return std::string("if( `window -exists createRenderNodeWindow` )") +
           (s.frame == Frame::RenderNodeOneBlank ? " {" : "  {") +
           "refreshCreateRenderNodeWindow(\"" + s.registrations[0].classification + "\");}\n";
}

/// The interface procedures the script frame runs at load and at unload.
std::pair<std::string, std::string> procedures(const Subject& s) {
    if (s.name == "freehandSelect") return {"freehandSelect", "freehandSelectDeleteUI"};
    return {"testToolUI", "testToolDeleteUI"};
}

// What the host is expected to have been asked to execute during a load: one text for render nodes
// and script frames, nothing for the classified, reporting and plain ones.
std::vector<std::string> textsAtLoad(const Subject& s) {
    if (isRenderNode(s)) return {refreshText(s)};
    if (s.frame == Frame::Script) return {procedures(s).first};
    return {};
}

std::vector<std::string> textsAtUnload(const Subject& s) {
    // The same text as at load, so an open window drops the type just as it picked it up.
    if (isRenderNode(s)) return {refreshText(s)};
    if (s.frame == Frame::Script) return {procedures(s).second};
    return {};
}

// Gives the host's name for the operation, which serves three purposes in the tests: arming a
// fault, predicting events and predicting printed messages. Both context kinds share the last
// line, because a tool command is registered in the same call as its context.
std::string registerCall(const Registration& r) {
    if (r.kind == "node") return "registerNode";
    if (r.kind == "data") return "registerData";
    if (r.kind == "command") return "registerCommand";
    if (r.kind == "solver") return "registerIkSolver";
    return "registerContextCommand";
}

std::string deregisterCall(const Registration& r) {
    // Relies on the host's naming: "de" and "registerNode" make "deregisterNode".
    return "de" + registerCall(r);
}

/// Removal order: a node and its command go in registration order, a data type
/// and its command in reverse (the command first).
std::vector<size_t> removalOrder(const Subject& s) {
    // Knows subjects with one or two registrations only; a third would need an order of its own
    // here, because the pairs below would leave it out.
    if (s.registrations.size() == 1) return {0};
    if (s.registrations[0].kind == "node") return {0, 1};
    return {1, 0};
}

/// How the host lists a registration (what it names when one is left behind).
std::vector<std::string> described(const Registration& r) {
    if (r.kind == "node") return {"node type '" + r.names[0] + "' (" + zinnor::hexId(r.id) + ")"};
    if (r.kind == "data") return {"data type '" + r.names[0] + "' (" + zinnor::hexId(r.id) + ")"};
    if (r.kind == "command") return {"command '" + r.names[0] + "'"};
    if (r.kind == "solver") return {"IK solver '" + r.names[0] + "'"};
    // One registration, but two entries in the host's list, as the tool command is listed
    // separately.
    if (r.kind == "context+tool")
        return {"context command '" + r.names[0] + "'", "tool command '" + r.names[1] + "'"};
    return {"context command '" + r.names[0] + "'"};
}

// Sorted, as owned() sorts the host's list, so the comparison depends on what is registered and
// not on the order in which the host lists it.
std::vector<std::string> described(const Subject& s, const std::vector<size_t>& which) {
    std::vector<std::string> out;
    for (size_t i : which)
        for (const std::string& d : described(s.registrations[i])) out.push_back(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<size_t> allOf(const Subject& s) {
    std::vector<size_t> out;
    for (size_t i = 0; i < s.registrations.size(); ++i) out.push_back(i);
    return out;
}

/// The host's message when the registration is not there to be removed.
std::string missingMessage(const Registration& r) {
    // Types are looked up by id and the rest by name, and the messages differ accordingly. The
    // tests compare them in full, so the wording has to follow the host's.
    if (r.kind == "node") return "no node type with id " + zinnor::hexId(r.id) + " is registered";
    if (r.kind == "data") return "no data type with id " + zinnor::hexId(r.id) + " is registered";
    if (r.kind == "command") return "no command named '" + r.names[0] + "' is registered";
    if (r.kind == "solver") return "no IK solver named '" + r.names[0] + "' is registered";
    return "no context command named '" + r.names[0] + "' is registered";
}

// --- the host side ---------------------------------------------------------------

bool mapped(const std::string& path) {
    // RTLD_NOLOAD yields a handle only if the library is in the process already, and loads
    // nothing. That handle counts as a use, so it is closed again; otherwise the question itself
    // would keep the library mapped.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return false;
    ::dlclose(h);
    return true;
}

/// The dynamic symbols a library defines (what the loader can see).
std::set<std::string> definedSymbols(const std::string& path) {
    std::set<std::string> out;
    const std::string cmd = "nm -D --defined-only '" + path + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    // An empty set makes the export test fail, so a command that cannot be started does not pass
    // for a library with the right symbols.
    if (!p) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::vector<std::string> f;
        std::string w;
        while (in >> w) f.push_back(w);
        if (f.empty()) continue;
        // In nm's output the name is the last word of a line, after the address and the type
        // letter.
        const std::string& name = f.back();
        // Instrumentation that sanitizer builds add to every library is not the plug-in's,
        // nor are the section markers the linker exports beside it in the plug-ins that
        // link OpenGL there.
        if (name.rfind("__asan", 0) == 0 || name.rfind("__odr_asan", 0) == 0 ||
            name.rfind("___asan", 0) == 0 || name.rfind("__ubsan", 0) == 0 ||
            name.rfind("__sancov", 0) == 0 || name == "__bss_start" || name == "_edata" ||
            name == "_end")
            continue;
        out.insert(name);
    }
    ::pclose(p);
    return out;
}

// Runs each test below once for each subject. The tests compare what the host recorded, its
// registry, events, executed texts and messages, with what the helpers above derive from the data
// files.
class Contract : public ztest::HostTest, public ::testing::WithParamInterface<Subject> {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // The interface procedures of the test-only script plug-in.
        eval("global proc testToolUI() {} global proc testToolDeleteUI() {}");
    }

    const Subject& subject() const { return GetParam(); }

    /// Loads the subject; the record stays valid after it unloads.
    zinnor::Ref<zinnor::PluginRecord> load(ZStatus& status) {
        // The host reports the loaded name here, but the record is looked up by the subject's own
        // name. After a failed load there is none, and the reference is empty.
        std::string name;
        status = host().loader.load(subject().path, name);
        return zinnor::Ref<zinnor::PluginRecord>(host().loader.find(subject().name));
    }

    // Uses non-fatal checks because it returns a value, which GoogleTest's fatal ones do not
    // allow; callers that need the record assert it themselves.
    zinnor::Ref<zinnor::PluginRecord> loadOrFail() {
        ZStatus s;
        zinnor::Ref<zinnor::PluginRecord> r = load(s);
        EXPECT_TRUE(s) << s.errorString();
        EXPECT_TRUE(r);
        return r;
    }

    std::vector<std::string> owned(const zinnor::PluginRecord* r) {
        std::vector<std::string> o = host().registry.ownedBy(r);
        std::sort(o.begin(), o.end());
        return o;
    }

    /// No registration of any of the subject's names or ids, by anyone.
    void expectNothingRegistered() {
        for (const Registration& r : subject().registrations) {
            if (r.kind == "node") {
                // Looked up by name and by id, since a leftover under either would stand in the
                // way of a later load.
                EXPECT_EQ(host().registry.nodeType(r.names[0]), nullptr);
                EXPECT_EQ(host().registry.nodeType(r.id), nullptr);
            } else if (r.kind == "data") {
                EXPECT_EQ(host().registry.dataType(r.id), nullptr);
            } else if (r.kind == "solver") {
                EXPECT_EQ(host().registry.solver(r.names[0]), nullptr);
            } else {
                // Includes the tool command's name for a "context+tool" registration.
                for (const std::string& n : r.names)
                    EXPECT_EQ(host().registry.command(n), nullptr) << n;
            }
        }
    }

    std::vector<std::string> executedTexts() {
        std::vector<std::string> out;
        // Checks in passing that each text was sent without display and without undo, so any test
        // that compares the texts covers those flags too.
        for (const zinnor::ExecutedText& t : diag().executed()) {
            EXPECT_FALSE(t.display) << t.text;
            EXPECT_FALSE(t.undo) << t.text;
            out.push_back(t.text);
        }
        return out;
    }

    /// Registration events since `mark`, as "operation name" (" refused" when it failed).
    std::vector<std::string> eventsSince(size_t mark) {
        std::vector<std::string> out;
        const auto& e = host().registry.events();
        // A mark is the number of events at an earlier moment, so it is also the index of the
        // first event after it. A refused registration reads "registerNode testReportNode
        // refused".
        for (size_t i = mark; i < e.size(); ++i)
            out.push_back(e[i].operation + " " + e[i].name + (e[i].ok ? "" : " refused"));
        return out;
    }
    size_t eventMark() { return host().registry.events().size(); }

    /// The name a registration event carries for this registration.
    static std::string eventName(const Registration& r) { return r.names[0]; }
};

TEST_P(Contract, ExportsTheEntryPointsAndTheApiVersionOnly) {
    const std::string& path = subject().path;
    struct stat st;
    // Checked first, so that a library that was not built is reported as such rather than as one
    // without symbols.
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path << " was not built";
    // Compares the whole set, so an extra exported symbol fails just as a missing one does.
    EXPECT_EQ(definedSymbols(path),
              (std::set<std::string>{"ZApiVersion", "initializePlugin", "uninitializePlugin"}));

    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << ::dlerror();
    const auto* version = static_cast<const char*>(::dlsym(h, "ZApiVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, "1.0.1");
    ::dlclose(h);
}

// Opening a library runs the constructors of its static objects. This opens it without the host's
// loader and checks that none of them registers, executes or prints anything.
TEST_P(Contract, LoadingTheLibraryAloneChangesNothing) {
    const size_t mark = eventMark();
    const size_t types = host().registry.nodeTypes().size(),
                 commands = host().registry.commands().size();
    ztest::StreamCapture capture;
    void* h = ::dlopen(subject().path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Stopped before the checks, so that the captured text holds the plug-in's output and not a
    // failure message.
    capture.stop();
    ASSERT_NE(h, nullptr) << ::dlerror();
    EXPECT_TRUE(eventsSince(mark).empty());
    EXPECT_EQ(host().registry.nodeTypes().size(), types);
    EXPECT_EQ(host().registry.commands().size(), commands);
    EXPECT_TRUE(diag().executed().empty());
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(capture.err(), "");
    ::dlclose(h);
    EXPECT_FALSE(mapped(subject().path));
}

TEST_P(Contract, RegistersWhatItsDescriptionSays) {
    // Taken before loading; events of earlier work would otherwise be compared too.
    const size_t mark = eventMark();
    ztest::StreamCapture capture;
    zinnor::Ref<zinnor::PluginRecord> record = loadOrFail();
    capture.stop();
    ASSERT_TRUE(record);

    // The vendor and version come from the data file, the required API version is "Any"
    // throughout. The record itself is compared by address.
    auto expectOwner = [&](const zinnor::Owner& o, const std::string& what) {
        EXPECT_EQ(o.plugin, record.get()) << what;
        EXPECT_EQ(o.vendor, subject().vendor) << what;
        EXPECT_EQ(o.version, subject().version) << what;
        EXPECT_EQ(o.apiVersion, "Any") << what;
    };
    std::vector<std::string> expectedEvents;
    for (const Registration& r : subject().registrations) {
        const std::string what = r.kind + " " + r.names[0];
        // One event for each registration, under its first name. A context command with its tool
        // gives two registry entries but a single event.
        expectedEvents.push_back(registerCall(r) + " " + eventName(r));
        if (r.kind == "node") {
            zinnor::NodeType* t = host().registry.nodeType(r.names[0]);
            ASSERT_NE(t, nullptr) << what;
            EXPECT_EQ(t->id, r.id) << what;
            EXPECT_EQ(t->kind, r.nodeKind) << what;
            EXPECT_EQ(t->hasClassification, !r.classification.empty()) << what;
            EXPECT_EQ(t->classification, r.classification) << what;
            expectOwner(t->owner, what);
        } else if (r.kind == "data") {
            const zinnor::DataTypeEntry* d = host().registry.dataType(r.id);
            ASSERT_NE(d, nullptr) << what;
            EXPECT_EQ(d->name, r.names[0]);
            expectOwner(d->owner, what);
        } else if (r.kind == "solver") {
            const zinnor::SolverEntry* s = host().registry.solver(r.names[0]);
            ASSERT_NE(s, nullptr) << what;
            expectOwner(s->owner, what);
        } else {
            const zinnor::CommandEntry* c = host().registry.command(r.names[0]);
            ASSERT_NE(c, nullptr) << what;
            expectOwner(c->owner, what);
            if (r.kind == "command") {
                EXPECT_EQ(c->kind, zinnor::CommandEntry::Kind::Command);
            } else {
                EXPECT_EQ(c->kind, zinnor::CommandEntry::Kind::ContextCommand);
                // A context command without a tool must carry an empty tool name, not merely lack
                // the tool's entry.
                EXPECT_EQ(c->toolName, r.kind == "context+tool" ? r.names[1] : "");
                if (r.kind == "context+tool") {
                    const zinnor::CommandEntry* tool = host().registry.command(r.names[1]);
                    ASSERT_NE(tool, nullptr);
                    EXPECT_EQ(tool->kind, zinnor::CommandEntry::Kind::ToolCommand);
                    expectOwner(tool->owner, what);
                }
            }
        }
    }
    // Exactly this, in this order, and nothing else.
    EXPECT_EQ(owned(record.get()), described(subject(), allOf(subject())));
    EXPECT_EQ(eventsSince(mark), expectedEvents);
    // The refresh text byte for byte, or the interface procedure; the window is
    // closed, so the text itself does nothing.
    EXPECT_EQ(executedTexts(), textsAtLoad(subject()));
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(capture.err(), "");

    if (!isRenderNode(subject())) return;
    // With the window open the text reaches the window's procedure, which lists
    // the types of the classification (here only the subject's).
    const Registration& r = subject().registrations[0];
    // The first load ran with the window closed. The plug-in is removed before the window opens,
    // so that the load captured below is what brings its type into the list.
    ASSERT_TRUE(host().loader.unload(subject().name));
    eval("createRenderNodeWindow;");
    ztest::StreamCapture open;
    loadOrFail();
    ASSERT_TRUE(host().loader.unload(subject().name));
    open.stop();
    // Two lines are expected: the load refreshes the list with the type in it, the unload
    // refreshes it with the type gone.
    EXPECT_EQ(open.out(), "createRenderNodeWindow: " + r.classification + ": " + r.names[0] + "\n" +
                              "createRenderNodeWindow: " + r.classification + ":\n");
}

TEST_P(Contract, UninitializeRemovesExactlyWhatWasAddedAndTheLibraryGoes) {
    zinnor::Ref<zinnor::PluginRecord> record = loadOrFail();
    ASSERT_TRUE(record);
    // Drops the texts and messages of the load, leaving only those of the unload to compare.
    diag().clear();
    const size_t mark = eventMark();
    ztest::StreamCapture capture;
    ZStatus s = host().loader.unload(subject().name);
    capture.stop();
    ASSERT_TRUE(s) << s.errorString();

    EXPECT_TRUE(owned(record.get()).empty());
    expectNothingRegistered();
    std::vector<std::string> expectedEvents;
    // Follows the removal order, which for a data type and its command is the reverse of
    // registration.
    for (size_t i : removalOrder(subject()))
        expectedEvents.push_back(deregisterCall(subject().registrations[i]) + " " +
                                 eventName(subject().registrations[i]));
    EXPECT_EQ(eventsSince(mark), expectedEvents);
    // Unloading always uses these texts.
    EXPECT_EQ(record->vendor, "Unknown");
    EXPECT_EQ(record->version, "Unknown");
    EXPECT_EQ(record->apiVersion, "Any");
    EXPECT_EQ(executedTexts(), textsAtUnload(subject()));
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(capture.err(), "");
    EXPECT_TRUE(diag().warnings().empty());
    EXPECT_FALSE(mapped(subject().path));
    // The host has let go of the name as well as of the library; the record checked above lives on
    // only through the reference held here.
    EXPECT_EQ(host().loader.find(subject().name), nullptr);

    // It comes back the same.
    zinnor::Ref<zinnor::PluginRecord> again = loadOrFail();
    ASSERT_TRUE(again);
    EXPECT_EQ(owned(again.get()), described(subject(), allOf(subject())));
}

TEST_P(Contract, AFailedRegistrationFollowsTheFrame) {
    const std::vector<Registration>& regs = subject().registrations;
    // Makes each registration fail in turn, so a plug-in with two parts is tested with a failure
    // at the first and at the second.
    for (size_t i = 0; i < regs.size(); ++i) {
        const std::string op = registerCall(regs[i]);
        SCOPED_TRACE(op + " of " + regs[i].names[0] + " fails");
        diag().clear();
        zinnor::faults().clear();
        unsigned nth = 0;
        // Counts how many calls of the same operation are made up to and including registration i,
        // which is the call that has to fail. For a node and its command, i = 1 gives
        // registerCommand as call 1; for two nodes it would give registerNode as call 2.
        for (size_t j = 0; j <= i; ++j) nth += registerCall(regs[j]) == op ? 1 : 0;
        zinnor::faults().arm(op, nth);
        const size_t mark = eventMark();

        ztest::StreamCapture capture;
        ZStatus s;
        load(s);
        capture.stop();
        // Disarmed before anything else is loaded, or a fault that was not reached could hit the
        // second load at the end of this pass.
        zinnor::faults().clear();

        const std::string injected = zinnor::Faults::message(op);
        EXPECT_EQ(s, ZS::kFailure);
        // The host puts its own words and the plug-in's name in front of the injected message, so
        // the cause has to survive the way through the frame unchanged.
        EXPECT_EQ(s.errorString(),
                  "initializePlugin of '" + subject().name + "' failed: " + injected);
        expectNothingRegistered();
        EXPECT_EQ(host().loader.find(subject().name), nullptr);
        EXPECT_FALSE(mapped(subject().path));
        EXPECT_EQ(capture.out(), "");

        // What was registered before the failure, the failure, and the roll-back.
        std::vector<std::string> expectedEvents;
        // Registrations before i went through and appear as ordinary events; the failing one is
        // marked as refused.
        for (size_t j = 0; j < i; ++j)
            expectedEvents.push_back(registerCall(regs[j]) + " " + eventName(regs[j]));
        expectedEvents.push_back(op + " " + eventName(regs[i]) + " refused");
        switch (subject().frame) {
            case Frame::RenderNode:
            case Frame::RenderNodeOneBlank:
                // The refresh text is still sent; the failure is not printed.
                EXPECT_EQ(executedTexts(), textsAtLoad(subject()));
                EXPECT_EQ(capture.err(), "");
                break;
            case Frame::Classified:
            case Frame::Plain:
                EXPECT_TRUE(executedTexts().empty());
                EXPECT_EQ(capture.err(), "");
                break;
            case Frame::Script:
                // The interface procedure runs whatever the registration gave.
                EXPECT_EQ(executedTexts(), textsAtLoad(subject()));
                EXPECT_EQ(capture.err(), "");
                break;
            case Frame::Reporting:
                EXPECT_TRUE(executedTexts().empty());
                EXPECT_EQ(capture.err(), op + ": " + injected + "\n");
                // Counts down from i - 1 to 0, the latest registration first. With i = 1 it
                // removes registration 0; with i = 0 it does nothing, as nothing had been
                // registered.
                for (size_t j = i; j-- > 0;)
                    expectedEvents.push_back(deregisterCall(regs[j]) + " " + eventName(regs[j]));
                break;
        }
        EXPECT_EQ(eventsSince(mark), expectedEvents);
        // The host goes on: the plug-in loads once nothing stands in its way.
        loadOrFail();
        ASSERT_TRUE(host().loader.unload(subject().name));
    }
}

TEST_P(Contract, AFailedRemovalKeepsThePlugInLoaded) {
    const std::vector<size_t> order = removalOrder(subject());
    // k is a position in the removal order, not in the registration order; order[k] translates
    // between them.
    for (size_t k = 0; k < order.size(); ++k) {
        const Registration& failing = subject().registrations[order[k]];
        const std::string op = deregisterCall(failing);
        SCOPED_TRACE(op + " of " + failing.names[0] + " fails");
        zinnor::Ref<zinnor::PluginRecord> record = loadOrFail();
        ASSERT_TRUE(record);
        diag().clear();
        // The load is over by now, so the fault can only meet the removal.
        zinnor::faults().arm(op);

        ztest::StreamCapture capture;
        ZStatus s = host().loader.unload(subject().name);
        capture.stop();
        zinnor::faults().clear();

        // A reporting frame stops at the failed removal; the others try only one.
        std::vector<size_t> left(order.begin() + static_cast<long>(k), order.end());
        const std::vector<std::string> remaining = described(subject(), left);
        EXPECT_EQ(owned(record.get()), remaining);
        const std::string message = s.errorString().str();
        // The message is checked in three parts, its beginning, the registrations it lists and its
        // end, so the order in which the host lists them stays open.
        EXPECT_EQ(message.rfind("plug-in '" + subject().name + "' still has registrations (", 0),
                  0u)
            << message;
        for (const std::string& r : remaining)
            EXPECT_NE(message.find(r), std::string::npos) << message;
        EXPECT_EQ(message.substr(message.size() - std::strlen("); the library stays loaded")),
                  "); the library stays loaded");
        EXPECT_TRUE(mapped(subject().path));
        EXPECT_NE(host().loader.find(subject().name), nullptr);
        // The frame sends its unload text even though the removal failed.
        EXPECT_EQ(executedTexts(), textsAtUnload(subject()));
        EXPECT_EQ(capture.err(), subject().frame == Frame::Reporting
                                     ? op + ": " + zinnor::Faults::message(op) + "\n"
                                     : std::string());
        if (k > 0) {
            // The part left behind stays registered for good: this plug-in can no longer
            // unload itself. Clear it away here, quietly.
            host().registry.removeAllOwnedBy(record.get());
            // Keeps what this clean-up prints out of the test's output: the registrations were
            // taken from under the plug-in, so its own removal finds nothing.
            ztest::StreamCapture quiet;
            EXPECT_TRUE(host().loader.unload(subject().name));
            break;
        }
        // Nothing was removed: a second try unloads it.
        ASSERT_TRUE(host().loader.unload(subject().name));
        EXPECT_FALSE(mapped(subject().path));
    }
}

TEST_P(Contract, UnloadingAfterItsRegistrationsAreGone) {
    zinnor::Ref<zinnor::PluginRecord> record = loadOrFail();
    ASSERT_TRUE(record);
    // Takes the registrations away behind the plug-in's back, so its own removal meets a registry
    // without them.
    host().registry.removeAllOwnedBy(record.get());
    diag().clear();
    ztest::StreamCapture capture;
    ZStatus s = host().loader.unload(subject().name);
    capture.stop();
    // Nothing of it is registered, so the host unloads it whatever it returned.
    EXPECT_TRUE(s) << s.errorString();
    EXPECT_FALSE(mapped(subject().path));
    EXPECT_EQ(executedTexts(), textsAtUnload(subject()));

    // The first in removal order is the one whose absence the plug-in notices first, so its
    // message is the one expected to come back.
    const Registration& first = subject().registrations[removalOrder(subject())[0]];
    const std::string refused = missingMessage(first);
    const std::string warning = "uninitializePlugin of '" + subject().name + "' failed (" +
                                refused + "); nothing of it is registered, so it is unloaded";
    // The frames differ in what they do with the refusal: the render-node and classified ones drop
    // it, the plain and script ones return it, and the reporting one prints it as well. A returned
    // refusal turns up as the host's warning.
    switch (subject().frame) {
        case Frame::RenderNode:
        case Frame::RenderNodeOneBlank:
        case Frame::Classified:
            // These succeed although the type is gone.
            EXPECT_EQ(capture.err(), "");
            EXPECT_TRUE(diag().warnings().empty());
            break;
        case Frame::Plain:
        case Frame::Script:
            EXPECT_EQ(capture.err(), "");
            EXPECT_EQ(diag().warnings(), (std::vector<std::string>{warning}));
            break;
        case Frame::Reporting:
            EXPECT_EQ(capture.err(), deregisterCall(first) + ": " + refused + "\n");
            EXPECT_EQ(diag().warnings(), (std::vector<std::string>{warning}));
            break;
    }
}

// Reads the data files while the tests are being registered, so each subject becomes a test of its
// own that can be run by name.
INSTANTIATE_TEST_SUITE_P(Suite, Contract, ::testing::ValuesIn(allSubjects()), subjectName);

/// Script frames: a failing interface procedure is printed and the load still succeeds.
class ScriptFrame : public Contract {};

TEST_P(ScriptFrame, AFailingInterfaceProcedureIsPrintedAndTheLoadSucceeds) {
    const auto [atLoad, atUnload] = procedures(subject());
    // Makes the call that runs the interface procedure fail, while the registration of the context
    // command is left alone.
    zinnor::faults().arm("executeCommand");
    ztest::StreamCapture capture;
    zinnor::Ref<zinnor::PluginRecord> record = loadOrFail();
    capture.stop();
    EXPECT_EQ(capture.err(),
              "execute " + atLoad + ": " + zinnor::Faults::message("executeCommand") + "\n");
    EXPECT_EQ(owned(record.get()), described(subject(), allOf(subject())));

    // The same at unload; the context command is still removed.
    zinnor::faults().arm("executeCommand");
    ztest::StreamCapture unloading;
    ZStatus s = host().loader.unload(subject().name);
    unloading.stop();
    EXPECT_TRUE(s) << s.errorString();
    EXPECT_EQ(unloading.err(),
              "execute " + atUnload + ": " + zinnor::Faults::message("executeCommand") + "\n");
    // The plug-in's entry is removed although its procedure failed, so the failure is a message
    // and not a reason to stay loaded.
    EXPECT_TRUE(owned(record.get()).empty());
}

TEST_P(ScriptFrame, AMissingProcedureIsNamedInTheMessage) {
    const auto [atLoad, atUnload] = procedures(subject());
    host().interpreter.reset();  // forgets every procedure, the startup scripts' too
    ztest::StreamCapture capture;
    zinnor::Ref<zinnor::PluginRecord> record = loadOrFail();
    ZStatus s = host().loader.unload(subject().name);
    capture.stop();
    // One capture spans the load and the unload, so both messages are expected in one text, each
    // naming its procedure twice: in the frame's part and in the interpreter's.
    EXPECT_EQ(capture.err(),
              "execute " + atLoad + ": executeCommand:1:1: unknown command or procedure '" +
                  atLoad + "'\nexecute " + atUnload +
                  ": executeCommand:1:1: unknown command or procedure '" + atUnload + "'\n");
    EXPECT_TRUE(s) << s.errorString();
    EXPECT_TRUE(owned(record.get()).empty());
    // Clearing the flag lets the start-up scripts run again and bring back the procedures the
    // reset threw away, which later tests in this process may need.
    host().startupRan = false;
    zinnor::Host::instance().runStartupScripts();
}

// A derived suite needs an instantiation of its own. It runs only the two tests declared for
// ScriptFrame; those of Contract are not repeated.
INSTANTIATE_TEST_SUITE_P(Suite, ScriptFrame, ::testing::ValuesIn(subjectsWith(Frame::Script)),
                         subjectName);

// --- the table and real conflicts ---------------------------------------------------

TEST(DeliverablesTable, ListsTheSuiteAndEveryBuiltOneExists) {
    const std::vector<TableRow> rows = deliverablesTable();
    // A fixed number, so a row lost from the table is noticed; it has to be changed along with the
    // table.
    EXPECT_EQ(rows.size(), 62u);
    std::set<std::string> names;
    for (const TableRow& r : rows) {
        SCOPED_TRACE(r.name);
        // insert reports false for a name that is already in the set, which reveals a duplicate
        // row.
        EXPECT_TRUE(names.insert(r.name).second) << "listed twice";
        EXPECT_TRUE(r.built == "on" || r.built == "off") << r.built;
        EXPECT_TRUE(r.gl == "none" || r.gl == "gl" || r.gl == "glu") << r.gl;
        struct stat st;
        if (r.built == "on") {
            EXPECT_EQ(::stat(ztest::pluginPath(r.name).c_str(), &st), 0) << "not built";
        }
    }
    // Every deliverable has its registrations described, and nothing else is described.
    std::set<std::string> describedNames;
    for (const Subject& s : readRegistrations(ztest::sourcePath("tests/contract/registrations.txt"),
                                              ZINNOR_PLUGIN_DIR))
        describedNames.insert(s.name);
    // Compares in both directions and includes the rows marked "off", so a deliverable needs its
    // description before it is built.
    EXPECT_EQ(describedNames, names);
}

class Conflicts : public ztest::HostTest {};

// Stands in as the command behind the names it occupies; the tests register it but do not run it.
class Squatter : public ZPxCommand {
  public:
    static void* creator() { return new Squatter; }
};

// Uses names that really are taken instead of injected faults. The squatter holds two command
// names and a node type name, and each row loads a test plug-in that runs into one of them.
TEST_F(Conflicts, RealConflictsFollowTheFrame) {
    ztest::FakePlugin squatter("squatter");
    ZFnPlugin fn(squatter.object(), "Squatter", "1.0", "Any");
    ASSERT_TRUE(fn.registerCommand("testPlain", Squatter::creator));
    ASSERT_TRUE(fn.registerCommand("testWobble", Squatter::creator));
    ASSERT_TRUE(
        squatter.addNodeType("testReportNode", 0x7E400, [] { return ZStatus(ZS::kSuccess); }));

    struct Row {
        const char* why;
        const char* plugin;
        const char* message;
        const char* printed;
    };
    const Row rows[] = {
        {"plain: a taken command name is returned silently", "plainCommand",
         "command name 'testPlain' is already taken", ""},
        {"reporting: a taken node name is printed", "reportingNode",
         "node type name 'testReportNode' is already registered by plug-in 'squatter'",
         "registerNode: node type name 'testReportNode' is already registered by plug-in "
         "'squatter'\n"},
        {"reporting, two parts: the node goes again when its command's name is taken",
         "reportingTwoPart", "command name 'testWobble' is already taken",
         "registerCommand: command name 'testWobble' is already taken\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ztest::StreamCapture capture;
        std::string name;
        // Each load is expected to fail and leave nothing behind, so the rows do not disturb one
        // another.
        ZStatus s = host().loader.load(ztest::testPluginPath(row.plugin), name);
        capture.stop();
        EXPECT_EQ(s.errorString(),
                  std::string("initializePlugin of '") + row.plugin + "' failed: " + row.message);
        EXPECT_EQ(capture.err(), row.printed);
        EXPECT_EQ(host().loader.find(row.plugin), nullptr);
    }
    // reportingTwoPart registers its node type before the command name is refused, so this shows
    // that the node type was taken back.
    EXPECT_EQ(host().registry.nodeType("testWobble"), nullptr);
    // The failed plug-ins must not have removed what they collided with: the squatter still owns
    // its three entries.
    EXPECT_EQ(host().registry.ownedBy(squatter.record()),
              (std::vector<std::string>{"node type 'testReportNode' (0x7E400)",
                                        "command 'testPlain'", "command 'testWobble'"}));
}

TEST_F(Conflicts, ARenderNodeWhoseIdIsTakenFailsAndCannotRemoveTheOwnersType) {
    load("matteSurface");
    // A node of the type exists while the second plug-in fails, so the test can also show that
    // nodes in use survive the collision.
    eval("createNode matteSurface -n m;");
    diag().clear();
    std::string name;
    ZStatus s = host().loader.load(ztest::testPluginPath("takenTypeId"), name);
    EXPECT_EQ(s.errorString(),
              "initializePlugin of 'takenTypeId' failed: type id 0x81000 is already used by node "
              "type 'matteSurface'");
    // The refresh text went out; matteSurface and its node are untouched.
    ASSERT_EQ(diag().executed().size(), 1u);
    EXPECT_EQ(diag().executed()[0].text,
              "if( `window -exists createRenderNodeWindow` )  "
              "{refreshCreateRenderNodeWindow(\"shader/surface\");}\n");
    // Looked up by the disputed id, which must still lead to the first owner's type.
    zinnor::NodeType* t = host().registry.nodeType(0x81000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "matteSurface");
    EXPECT_EQ(eval("ls -type matteSurface;").toText(), "m");
    EXPECT_TRUE(host().loader.unload("matteSurface"));
}

}  // namespace
