// Loading and unloading plug-in libraries: what the loader refuses, what a
// failed load leaves behind (nothing), and what an unload takes with it.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <OpenZinnor/ZObject.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

/// Whether the library at `path` is mapped into the process.
bool mapped(const std::string& path) {
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return false;
    ::dlclose(h);
    return true;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class Loading : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        std::string dir =
            (std::filesystem::temp_directory_path() / "zinnor-loader-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        scratch = dir;
    }
    void TearDown() override {
        HostTest::TearDown();
        for (const std::string& f : written) std::remove(f.c_str());
        ::rmdir(scratch.c_str());
    }

    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = scratch + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        written.push_back(path);
        return path;
    }

    ZStatus load(const std::string& nameOrPath) {
        std::string name;
        return host().loader.load(nameOrPath, name);
    }

    /// A node of a deliverable with a value set, to show that failures elsewhere leave it alone.
    void buildScene() {
        HostTest::load("matteSurface");
        eval("createNode matteSurface -n m; setAttr m.diffuseReflectivity 0.25;");
    }
    void expectSceneIntact() {
        EXPECT_EQ(eval("ls;").toText(), "m");
        EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.25");
        // The host still works: a new node, a new value.
        eval("createNode matteSurface -n probe; setAttr probe.colorR 1; delete probe;");
        EXPECT_EQ(host().loader.plugins().size(), 1u);
    }

    /// The node types plug-ins registered (the host's own are left out).
    std::vector<std::string> pluginTypes() {
        std::vector<std::string> out;
        for (auto& t : host().registry.nodeTypes())
            if (t->owner.plugin) out.push_back(t->name);
        return out;
    }

    std::string scratch;
    std::vector<std::string> written;
};

TEST_F(Loading, BrokenPlugInsAreRefusedByName) {
    buildScene();
    const std::string elf = ztest::testPluginPath("noEntryPoint");
    struct Row {
        const char* why;
        std::function<std::string()> path;
        std::function<void(const std::string& path, const std::string& message)> check;
    };
    const Row rows[] = {
        {"built for another API version", [] { return ztest::testPluginPath("wrongVersion"); },
         [](const std::string& p, const std::string& m) {
             EXPECT_EQ(m, "'" + p +
                              "' is not a usable plug-in: it was built for API version '0.9.7', "
                              "this host provides 1.0.1");
         }},
        {"no initializePlugin", [] { return ztest::testPluginPath("noEntryPoint"); },
         [](const std::string& p, const std::string& m) {
             EXPECT_EQ(m, "'" + p + "' is not a usable plug-in: it has no initializePlugin");
         }},
        {"a host symbol that does not exist",
         [] { return ztest::testPluginPath("unresolvedSymbol"); },
         [](const std::string& p, const std::string& m) {
             EXPECT_TRUE(startsWith(m, "cannot load '" + p + "': ")) << m;
             EXPECT_NE(m.find("undefined symbol"), std::string::npos) << m;
             EXPECT_NE(m.find("zinnorFunctionThatDoesNotExist"), std::string::npos) << m;
         }},
        {"not a library at all",
         [this] { return writeFile("notAPlugin.so", "this is a text file, not a library\n"); },
         [](const std::string& p, const std::string& m) {
             EXPECT_TRUE(startsWith(m, "cannot load '" + p + "': ")) << m;
         }},
        {"an empty file", [this] { return writeFile("empty.so", ""); },
         [](const std::string& p, const std::string& m) {
             EXPECT_TRUE(startsWith(m, "cannot load '" + p + "': ")) << m;
         }},
        {"a library cut short",
         [this, elf] {
             std::ifstream in(elf, std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
             return writeFile("truncated.so", bytes.substr(0, 64));  // the ELF header alone
         },
         [](const std::string& p, const std::string& m) {
             EXPECT_TRUE(startsWith(m, "cannot load '" + p + "': ")) << m;
         }},
        {"a path to nothing", [this] { return scratch + "/nowhere.so"; },
         [](const std::string& p, const std::string& m) {
             EXPECT_EQ(m, "no plug-in file '" + p + "'");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string path = row.path();
        ZStatus s = load(path);
        EXPECT_EQ(s, ZS::kFailure);
        row.check(path, s.errorString().str());
        EXPECT_FALSE(mapped(path));
        EXPECT_EQ(pluginTypes(), (std::vector<std::string>{"matteSurface"}));
        expectSceneIntact();
    }
}

TEST_F(Loading, TheCommandReportsTheLoadersMessage) {
    zinnor::lang::ExecResult r = run("loadPlugin wrongVersion;");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "test:1:1: loadPlugin: '" + ztest::testPluginPath("wrongVersion") +
                           "' is not a usable plug-in: it was built for API version '0.9.7', this "
                           "host provides 1.0.1");
    r = run("loadPlugin noSuchPlugIn;");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(
        r.error,
        std::string(
            "test:1:1: loadPlugin: cannot find plug-in 'noSuchPlugIn' in the plug-in path (") +
            ZINNOR_PLUGIN_DIR + ":" + ZINNOR_TEST_PLUGIN_DIR + ")");
    // A bare name is found in the path, with or without its extension.
    EXPECT_EQ(eval("loadPlugin uvChecker.so;").toText(), "uvChecker");
    EXPECT_EQ(eval("unloadPlugin uvChecker;").toText(), "uvChecker");
}

TEST_F(Loading, LoadingTwiceIsRefused) {
    buildScene();
    const std::string path = ztest::pluginPath("matteSurface");
    for (const std::string& again : {std::string("matteSurface"), path}) {
        SCOPED_TRACE(again);
        ZStatus s = load(again);
        EXPECT_EQ(s.errorString(), "plug-in 'matteSurface' is already loaded (from " + path + ")");
        expectSceneIntact();
    }
    EXPECT_TRUE(diag().executed().size() == 1u);  // the first load's refresh only
}

TEST_F(Loading, UnloadingWhatIsNotLoadedIsRefused) {
    buildScene();
    ZStatus s = host().loader.unload("uvChecker");
    EXPECT_EQ(s.errorString(), "plug-in 'uvChecker' is not loaded");
    zinnor::lang::ExecResult r = run("unloadPlugin ghost;");
    EXPECT_EQ(r.error, "test:1:1: unloadPlugin: plug-in 'ghost' is not loaded");
    expectSceneIntact();
}

TEST_F(Loading, AFailedInitializationLeavesNothingBehind) {
    buildScene();
    const std::string path = ztest::testPluginPath("failingInitialize");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        diag().clear();
        ZStatus s = load(path);
        EXPECT_EQ(
            s.errorString(),
            "initializePlugin of 'failingInitialize' failed: the test plug-in refuses to start");
        EXPECT_EQ(host().registry.command("testStray"), nullptr);
        EXPECT_EQ(host().loader.find("failingInitialize"), nullptr);
        EXPECT_FALSE(mapped(path));
        ASSERT_EQ(diag().warnings().size(), 1u);
        EXPECT_EQ(diag().warnings()[0],
                  "removing command 'testStray' left by the failed initialisation of "
                  "'failingInitialize'");
        expectSceneIntact();
    }
}

TEST_F(Loading, RegistrationsLeftAtUnloadKeepTheLibraryLoaded) {
    buildScene();
    load("leftRegistered");
    const std::string path = ztest::testPluginPath("leftRegistered");
    eval("createNode testForgotten -n kept;");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ZStatus s = host().loader.unload("leftRegistered");
        EXPECT_EQ(s.errorString(),
                  "plug-in 'leftRegistered' still has registrations (node type 'testForgotten' "
                  "(0x7F004)); the library stays loaded");
        EXPECT_TRUE(mapped(path));
        EXPECT_NE(host().loader.find("leftRegistered"), nullptr);
    }
    // What it registered still works, and so does everything else.
    EXPECT_EQ(eval("ls -type testForgotten;").toText(), "kept");
    eval("createNode testForgotten -n another;");
    HostTest::load("uvChecker");
    eval("createNode CheckerNode -n c; unloadPlugin uvChecker;");
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.25");
}

TEST_F(Loading, UnloadReallyClosesTheLibraryAndReloadRebuildsItsStatics) {
    const std::string path = ztest::testPluginPath("loadCounter");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(load("loadCounter"));
        EXPECT_TRUE(mapped(path));
        EXPECT_EQ(eval("testLoadCount;").asInt(), 1);
        ASSERT_TRUE(host().loader.unload("loadCounter"));
        EXPECT_FALSE(mapped(path));
        EXPECT_EQ(host().registry.command("testLoadCount"), nullptr);
    }
    ASSERT_TRUE(load("matteSurface"));
    ASSERT_TRUE(host().loader.unload("matteSurface"));
    EXPECT_FALSE(mapped(ztest::pluginPath("matteSurface")));
    EXPECT_TRUE(pluginTypes().empty());
}

TEST_F(Loading, UnloadDestroysTheNodesOfThePlugIn) {
    HostTest::load("matteSurface");
    HostTest::load("uvChecker");
    eval(
        "createNode CheckerNode -n c; createNode matteSurface -n m; connectAttr c.outColor "
        "m.color;");
    ZObject handle = zinnor::handleOf(node("m"));
    ASSERT_TRUE(handle.isAlive());

    ASSERT_TRUE(host().loader.unload("matteSurface"));
    EXPECT_FALSE(handle.isAlive());
    EXPECT_EQ(eval("ls;").toText(), "c");
    EXPECT_TRUE(node("c")->outgoing.empty());
    EXPECT_EQ(eval("getAttr c.outColor;").toText(), "1 1 1");

    HostTest::load("matteSurface");
    eval("createNode matteSurface -n m; connectAttr c.outColor m.color;");
    EXPECT_EQ(eval("getAttr m.color;").toText(), "1 1 1");
}

TEST_F(Loading, UnloadPurgesTheUndoItemsOfItsCode) {
    HostTest::load("matteSurface");
    HostTest::load("undoableCommand", true);
    eval(
        "createNode matteSurface -n m; setAttr m.diffuseReflectivity 1; testAdd "
        "m.diffuseReflectivity 0.5;");
    ASSERT_EQ(host().undo.doneTexts().back(), "testAdd m.diffuseReflectivity 0.5");
    eval("undo;");  // the plug-in's command is now on the redo side
    ASSERT_EQ(host().undo.undoneTexts(),
              (std::vector<std::string>{"testAdd m.diffuseReflectivity 0.5"}));

    ASSERT_TRUE(host().loader.unload("undoableCommand"));
    EXPECT_TRUE(host().undo.undoneTexts().empty());
    EXPECT_EQ(host().undo.doneTexts(),
              (std::vector<std::string>{"createNode matteSurface -n m",
                                        "setAttr m.diffuseReflectivity 1"}));
    eval("undo;");
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.8");
}

TEST_F(Loading, DeletedNodesGoWithTheirPlugIn) {
    HostTest::load("matteSurface");
    HostTest::load("uvChecker");
    // One undo item holds deleted nodes of two plug-ins.
    eval(
        "createNode CheckerNode -n c; createNode matteSurface -n m; connectAttr c.outColor "
        "m.color;");
    eval("delete c m;");
    ASSERT_TRUE(host().loader.unload("matteSurface"));
    eval("undo;");  // brings back what can come back
    EXPECT_EQ(eval("ls;").toText(), "c");
    EXPECT_TRUE(node("c")->outgoing.empty());
    EXPECT_EQ(eval("getAttr c.outColor;").toText(), "1 1 1");
}

TEST_F(Loading, AnUndoneDeleteSurvivesTheUnloadOfAConnectedPlugIn) {
    HostTest::load("matteSurface");
    HostTest::load("uvChecker");
    eval(
        "createNode CheckerNode -n c; createNode matteSurface -n m; connectAttr c.outColor "
        "m.color;");
    eval("setAttr c.color1 0.5 0.5 0.5; delete m;");
    ASSERT_TRUE(host().loader.unload("uvChecker"));  // c goes; m's saved connection pointed at it
    eval("undo;");
    EXPECT_EQ(eval("ls;").toText(), "m");
    EXPECT_TRUE(node("m")->incoming.empty());
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.8");
}

}  // namespace
