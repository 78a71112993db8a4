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
    // RTLD_NOLOAD makes dlopen return a handle only when the library is already resident, so
    // asking cannot load it. A hit takes one reference, which the dlclose below gives back;
    // otherwise the probe itself would keep the library mapped, and a later check after an unload
    // would wrongly report true.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return false;
    ::dlclose(h);
    return true;
}

// compare clamps the range to the length of the text, so a text shorter than the prefix simply
// gives false.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Gives a test its own scratch directory, a small scene that serves as a witness, and a load that
// talks to the loader directly. Several tests run buildScene, then an operation that must be
// refused, then expectSceneIntact.
class Loading : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // mkdtemp needs the six trailing X characters and overwrites them in place, so the path
        // sits in a mutable string and is copied to scratch only once the call has succeeded.
        std::string dir =
            (std::filesystem::temp_directory_path() / "zinnor-loader-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        scratch = dir;
    }
    void TearDown() override {
        HostTest::TearDown();
        // rmdir removes only an empty directory, so the files listed in written have to go first.
        for (const std::string& f : written) std::remove(f.c_str());
        ::rmdir(scratch.c_str());
    }

    // Files for the scratch directory should be made through here: TearDown deletes just what is
    // in written, and a file it does not know would keep the directory on disk.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = scratch + "/" + name;
        // The stream is a temporary, flushed and closed at the end of this statement, so the bytes
        // are on disk before the loader opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        written.push_back(path);
        return path;
    }

    // Hides HostTest::load, which tests name explicitly when they want that one. This one hands
    // back the loader's own status, so its messages lack the "test:1:1:" prefix that a command
    // puts in front. The plug-in name the loader fills in is dropped.
    ZStatus load(const std::string& nameOrPath) {
        std::string name;
        return host().loader.load(nameOrPath, name);
    }

    /// A node of a deliverable with a value set, to show that failures elsewhere leave it alone.
    void buildScene() {
        HostTest::load("matteSurface");
        // 0.25 differs from the 0.8 a new matteSurface node reads, so a node rebuilt from its
        // defaults would be noticed.
        eval("createNode matteSurface -n m; setAttr m.diffuseReflectivity 0.25;");
    }
    // Needs buildScene to have run, with m as the sole node and matteSurface as the sole plug-in.
    // The probe node is deleted again, so the check can be repeated after each row or attempt.
    void expectSceneIntact() {
        EXPECT_EQ(eval("ls;").toText(), "m");
        EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.25");
        // The host still works: a new node, a new value.
        eval("createNode matteSurface -n probe; setAttr probe.colorR 1; delete probe;");
        // A refused plug-in that stayed in the loader's list would make this 2.
        EXPECT_EQ(host().loader.plugins().size(), 1u);
    }

    /// The node types plug-ins registered (the host's own are left out).
    std::vector<std::string> pluginTypes() {
        std::vector<std::string> out;
        // A type counts as a plug-in's when its owner.plugin is set. The names come out in the
        // registry's order, which matters when comparing more than one.
        for (auto& t : host().registry.nodeTypes())
            if (t->owner.plugin) out.push_back(t->name);
        return out;
    }

    std::string scratch;
    std::vector<std::string> written;
};

// Each row makes one unusable file and checks the exact reason given. The loop then runs the same
// checks for all rows: failure status, library not mapped, no new node type, scene untouched.
TEST_F(Loading, BrokenPlugInsAreRefusedByName) {
    buildScene();
    // Static, because the check lambdas below use it without capturing anything.
    static constexpr char kNotElf[] = "it is not a shared library (not an ELF file)";
    // A copy of a real deliverable, its first `keep` bytes, changed by `edit`.
    auto copy = [this](const std::string& name, size_t keep,
                       const std::function<void(std::string&)>& edit) {
        std::ifstream in(ztest::pluginPath("uvChecker"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // substr clamps the count: 64 or 5000 cuts the file there, while npos keeps the whole
        // library for the rows that only alter a header byte.
        bytes = bytes.substr(0, keep);
        // Rows that only shorten the file pass nullptr, which becomes an empty function and must
        // not be called.
        if (edit) edit(bytes);
        return writeFile(name, bytes);
    };
    // path is a function, not a string, so that a row's file is written when its turn comes and
    // under its own trace.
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
             // Only the start and two fragments are compared, which leaves the wording around them
             // open; the symbol name must appear so that a user can tell what the plug-in wanted.
             EXPECT_TRUE(startsWith(m, "cannot load '" + p + "': ")) << m;
             EXPECT_NE(m.find("undefined symbol"), std::string::npos) << m;
             EXPECT_NE(m.find("zinnorFunctionThatDoesNotExist"), std::string::npos) << m;
         }},
        {"not a library at all",
         [this] { return writeFile("notAPlugin.so", "this is a text file, not a library\n"); },
         [](const std::string& p, const std::string& m) {
             EXPECT_EQ(m, "'" + p + "' is not a usable plug-in: " + kNotElf);
         }},
        {"an empty file", [this] { return writeFile("empty.so", ""); },
         [](const std::string& p, const std::string& m) {
             // Zero bytes get the same answer as a text file, not the "cut short" one: without the
             // ELF identification there is nothing to measure the length against.
             EXPECT_EQ(m, "'" + p + "' is not a usable plug-in: " + kNotElf);
         }},
        {"the ELF header alone", [this, copy] { return copy("header.so", 64, nullptr); },
         [](const std::string& p, const std::string& m) {
             // 64 bytes is exactly the size of a 64-bit ELF header. The identification is
             // therefore intact, and the refusal comes from the program headers, which would lie
             // beyond the end of the file.
             EXPECT_TRUE(startsWith(m, "'" + p +
                                           "' is not a usable plug-in: the file is cut short "
                                           "(its program headers end past byte "))
                 << m;
             // The end offset in the message depends on how uvChecker was built and is not
             // compared; the file size is known to be 64.
             EXPECT_NE(m.find(" of the file's 64)"), std::string::npos) << m;
         }},
        // The dynamic loader maps such a copy and dies of SIGBUS touching it.
        {"a real plug-in cut short after 5000 bytes",
         [this, copy] { return copy("truncated.so", 5000, nullptr); },
         [](const std::string& p, const std::string& m) {
             // 5000 bytes are enough for the program headers to be read, so this row gets one step
             // further than the previous one and is refused over a segment's extent.
             EXPECT_TRUE(startsWith(m, "'" + p +
                                           "' is not a usable plug-in: the file is cut short (a "
                                           "loadable segment ends at byte "))
                 << m;
             EXPECT_NE(m.find(" of the file's 5000)"), std::string::npos) << m;
         }},
        {"a library for another machine",
         [this, copy] {
             // Bytes 18 and 19 hold the field with the low byte first, so 0x28 and 0 read as 40.
             // The rest of the library stays as built, which leaves the machine as the one reason
             // to refuse it.
             return copy("otherMachine.so", std::string::npos,
                         [](std::string& b) { b[18] = 0x28, b[19] = 0; });  // e_machine: ARM
         },
         [](const std::string& p, const std::string& m) {
             EXPECT_EQ(m, "'" + p +
                              "' is not a usable plug-in: it is a library for another kind of "
                              "machine");
         }},
        {"a 32-bit library",
         [this, copy] {
             // Byte 4 of the identification is the file class, where 1 means 32-bit and 2 means
             // 64-bit. The loader words this refusal like the one for a foreign machine.
             return copy("thirtyTwo.so", std::string::npos, [](std::string& b) { b[4] = 1; });
         },
         [](const std::string& p, const std::string& m) {
             EXPECT_EQ(m, "'" + p +
                              "' is not a usable plug-in: it is a library for another kind of "
                              "machine");
         }},
        {"an object file, not a shared library",
         [this, copy] {
             // Byte 16 is the low byte of the ELF file type: 1 is a relocatable object, 3 a shared
             // object. The high byte is already 0.
             return copy("object.so", std::string::npos, [](std::string& b) { b[16] = 1; });
         },
         [](const std::string& p, const std::string& m) {
             EXPECT_EQ(m, "'" + p +
                              "' is not a usable plug-in: it is an ELF file but not a shared "
                              "library");
         }},
        {"a path to nothing", [this] { return scratch + "/nowhere.so"; },
         [](const std::string& p, const std::string& m) {
             // A path without a file has its own message, so a mistyped path is not reported as an
             // unusable plug-in.
             EXPECT_EQ(m, "no plug-in file '" + p + "'");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Called once and kept, because for the rows that make a file each call writes it again
        // and adds another entry to written.
        const std::string path = row.path();
        ZStatus s = load(path);
        EXPECT_EQ(s, ZS::kFailure);
        row.check(path, s.errorString().str());
        // Holds for every row, whether the file was turned down by its headers or for what the
        // library lacks.
        EXPECT_FALSE(mapped(path));
        // The one remaining type comes from buildScene.
        EXPECT_EQ(pluginTypes(), (std::vector<std::string>{"matteSurface"}));
        expectSceneIntact();
    }
}

// The same refusal as seen by a script: the command passes the loader's text on unchanged and puts
// the source position and its own name in front. A bare name is reported as the full path it was
// resolved to.
TEST_F(Loading, TheCommandReportsTheLoadersMessage) {
    zinnor::lang::ExecResult r = run("loadPlugin wrongVersion;");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "test:1:1: loadPlugin: '" + ztest::testPluginPath("wrongVersion") +
                           "' is not a usable plug-in: it was built for API version '0.9.7', this "
                           "host provides 1.0.1");
    r = run("loadPlugin noSuchPlugIn;");
    EXPECT_FALSE(r.ok);
    // The message lists the searched directories joined with a colon. The first literal is wrapped
    // in std::string because two C strings cannot be added with +.
    EXPECT_EQ(
        r.error,
        std::string(
            "test:1:1: loadPlugin: cannot find plug-in 'noSuchPlugIn' in the plug-in path (") +
            ZINNOR_PLUGIN_DIR + ":" + ZINNOR_TEST_PLUGIN_DIR + ")");
    // A bare name is found in the path, with or without its extension.
    EXPECT_EQ(eval("loadPlugin uvChecker.so;").toText(), "uvChecker");
    // The plug-in is known by its name without the extension, even though it was loaded as
    // uvChecker.so.
    EXPECT_EQ(eval("unloadPlugin uvChecker;").toText(), "uvChecker");
}

TEST_F(Loading, LoadingTwiceIsRefused) {
    buildScene();
    const std::string path = ztest::pluginPath("matteSurface");
    // A second load is recognised both by the bare name and by the full path, and both give the
    // same message with the file of the first load.
    for (const std::string& again : {std::string("matteSurface"), path}) {
        SCOPED_TRACE(again);
        ZStatus s = load(again);
        EXPECT_EQ(s.errorString(), "plug-in 'matteSurface' is already loaded (from " + path + ")");
        expectSceneIntact();
    }
    EXPECT_TRUE(diag().executed().size() == 1u);  // the first load's refresh only
}

// Asked once through the loader and once through the command, whose message differs only by the
// position and command name in front.
TEST_F(Loading, UnloadingWhatIsNotLoadedIsRefused) {
    buildScene();
    ZStatus s = host().loader.unload("uvChecker");
    EXPECT_EQ(s.errorString(), "plug-in 'uvChecker' is not loaded");
    zinnor::lang::ExecResult r = run("unloadPlugin ghost;");
    EXPECT_EQ(r.error, "test:1:1: unloadPlugin: plug-in 'ghost' is not loaded");
    expectSceneIntact();
}

// failingInitialize registers the command testStray and then reports failure, so the loader itself
// has to take the command back and close the library.
TEST_F(Loading, AFailedInitializationLeavesNothingBehind) {
    buildScene();
    const std::string path = ztest::testPluginPath("failingInitialize");
    // The second attempt must fail exactly like the first. A leftover entry or command would
    // change its message or its warnings.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Drops the warnings of the previous attempt, so that the count of 1 below belongs to this
        // one.
        diag().clear();
        ZStatus s = load(path);
        EXPECT_EQ(
            s.errorString(),
            "initializePlugin of 'failingInitialize' failed: the test plug-in refuses to start");
        EXPECT_EQ(host().registry.command("testStray"), nullptr);
        EXPECT_EQ(host().loader.find("failingInitialize"), nullptr);
        // The command has to be gone before the library is: an entry left in the registry would
        // refer to unmapped code.
        EXPECT_FALSE(mapped(path));
        // An assertion that stops the test, since the next check indexes the first warning.
        ASSERT_EQ(diag().warnings().size(), 1u);
        EXPECT_EQ(diag().warnings()[0],
                  "removing command 'testStray' left by the failed initialisation of "
                  "'failingInitialize'");
        expectSceneIntact();
    }
}

// The opposite choice to a failed initialisation: here the loader keeps the library mapped,
// because the node type that is still registered needs its code.
TEST_F(Loading, RegistrationsLeftAtUnloadKeepTheLibraryLoaded) {
    buildScene();
    load("leftRegistered");
    const std::string path = ztest::testPluginPath("leftRegistered");
    eval("createNode testForgotten -n kept;");
    // A refused unload must not leave the plug-in half removed, so asking again has to give the
    // same answer.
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
    // Making a new node runs the type's code in the library, which proves more than that the old
    // node is still listed.
    eval("createNode testForgotten -n another;");
    HostTest::load("uvChecker");
    eval("createNode CheckerNode -n c; unloadPlugin -f uvChecker;");
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.25");
}

// loadCounter's command reports a count kept in the library. If a library stayed mapped between
// rounds, its statics would survive and a later round would read more than 1.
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
    // The same again for a real deliverable, after which no plug-in type may remain registered.
    ASSERT_TRUE(load("matteSurface"));
    ASSERT_TRUE(host().loader.unload("matteSurface"));
    EXPECT_FALSE(mapped(ztest::pluginPath("matteSurface")));
    EXPECT_TRUE(pluginTypes().empty());
}

// Unloading through the loader destroys the live nodes of the plug-in, whereas the unloadPlugin
// command refuses while there are such nodes unless it is given -f.
TEST_F(Loading, UnloadDestroysTheNodesOfThePlugIn) {
    HostTest::load("matteSurface");
    HostTest::load("uvChecker");
    eval(
        "createNode CheckerNode -n c; createNode matteSurface -n m; connectAttr c.outColor "
        "m.color;");
    // Taken before the unload: the handle outlives the node and must report it dead instead of
    // reaching freed memory.
    ZObject handle = zinnor::handleOf(node("m"));
    ASSERT_TRUE(handle.isAlive());

    ASSERT_TRUE(host().loader.unload("matteSurface"));
    EXPECT_FALSE(handle.isAlive());
    EXPECT_EQ(eval("ls;").toText(), "c");
    // The connection c.outColor to m.color has to be cut at the surviving end too, or c would keep
    // a pointer to the destroyed node.
    EXPECT_TRUE(node("c")->outgoing.empty());
    EXPECT_EQ(eval("getAttr c.outColor;").toText(), "1 1 1");

    // The name m is free again, and the reloaded type takes connections as before: the checker's 1
    // 1 1 arrives at m.color.
    HostTest::load("matteSurface");
    eval("createNode matteSurface -n m; connectAttr c.outColor m.color;");
    EXPECT_EQ(eval("getAttr m.color;").toText(), "1 1 1");
}

// An undo step made by a plug-in's command needs the plug-in's code to run, so the unload must
// drop it. Steps of built-in commands stay, even those on the same attribute.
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

    diag().clear();
    ASSERT_TRUE(host().loader.unload("undoableCommand"));
    // The warning names the dropped step, which was on the redo side at this moment.
    EXPECT_EQ(diag().warnings(),
              (std::vector<std::string>{
                  "unloading 'undoableCommand' dropped 1 undo step of its commands ('testAdd "
                  "m.diffuseReflectivity 0.5'); they can no longer be undone or redone"}));
    EXPECT_TRUE(host().undo.undoneTexts().empty());
    EXPECT_EQ(host().undo.doneTexts(),
              (std::vector<std::string>{"createNode matteSurface -n m",
                                        "setAttr m.diffuseReflectivity 1"}));
    // The last step left is setAttr to 1, so undoing it gives back the default of 0.8.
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
    // Both nodes are held by the undo item of the delete at this point. The unload has to destroy
    // m inside that item and leave c in it.
    ASSERT_TRUE(host().loader.unload("matteSurface"));
    eval("undo;");  // brings back what can come back
    EXPECT_EQ(eval("ls;").toText(), "c");
    // The saved connection led to m, so it must not be restored together with c.
    EXPECT_TRUE(node("c")->outgoing.empty());
    EXPECT_EQ(eval("getAttr c.outColor;").toText(), "1 1 1");
}

// The reverse case: the node that was deleted belongs to a plug-in that stays, and the live node
// at the other end of its connection goes.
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

// A step that deleted a host node together with a node of a plug-in used to be
// dropped when the plug-in unloaded, and the creation of the host node was
// undone through a pointer to the node that step had destroyed. Steps of the
// host's own commands stay; what can come back does.
TEST_F(Loading, UndoAfterAnUnloadBringsBackTheHostNodeDeletedWithAPlugInNode) {
    // No -f is needed, since m is already deleted when the unload runs. Each command is a step of
    // its own except loadPlugin and unloadPlugin, so the first undo below reverts the delete.
    eval(
        "loadPlugin matteSurface; createNode transform -n t; createNode matteSurface -n m; "
        "delete t m; unloadPlugin matteSurface;");
    diag().clear();
    eval("undo;");
    EXPECT_EQ(eval("ls;").toText(), "t");
    EXPECT_EQ(diag().warnings(),
              (std::vector<std::string>{"node 'm' was destroyed when its plug-in unloaded"}));
    eval("undo; undo;");  // the creations of m (gone already) and t
    EXPECT_EQ(eval("ls;").toText(), "");
    eval("redo;");
    EXPECT_EQ(eval("ls;").toText(), "t");
    // The type matteSurface is no longer registered, so the redo of its createNode has to fail
    // with an error.
    EXPECT_FALSE(run("redo;").ok) << "m cannot be made again";
}

// The same for the other steps of host commands that name a node of the
// plug-in: they leave it alone, and read nothing of its unloaded type.
TEST_F(Loading, HostUndoStepsNamingANodeOfAnUnloadedPlugInLeaveItAlone) {
    HostTest::load("uvChecker");
    eval(
        "loadPlugin matteSurface; createNode matteSurface -n m; createNode CheckerNode -n c; "
        "connectAttr c.outColor m.color; setAttr m.diffuseReflectivity 0.5; rename m m2; "
        "addAttr -ln extra -at double m2; createNode transform -n t; delete m2;"
        "unloadPlugin matteSurface;");
    // The six steps after c was made are connectAttr, setAttr, rename, addAttr, the creation of t
    // and the delete. Results are ignored, because steps on the destroyed node may have nothing to
    // do.
    for (int i = 0; i < 6; ++i) run("undo;");  // back to just after c was made
    EXPECT_EQ(eval("ls;").toText(), "c");
    EXPECT_TRUE(node("c")->outgoing.empty());
    // Going forward again passes the same six steps; only the creation of t has a lasting effect.
    for (int i = 0; i < 6; ++i) run("redo;");
    EXPECT_EQ(eval("ls;").toText(), "c t");
    EXPECT_TRUE(node("c")->outgoing.empty());
}

TEST_F(Loading, UnloadingIsRefusedWhileTheSceneHoldsNodesOfItsTypes) {
    buildScene();
    eval("createNode matteSurface -n m2; createNode transform -n t; setAttr t.tx 2;");
    zinnor::lang::ExecResult r = run("unloadPlugin matteSurface;");
    EXPECT_EQ(r.error,
              "test:1:1: unloadPlugin: plug-in 'matteSurface' has 2 nodes in the scene (m, "
              "m2); delete them first, or unload with -f to delete them too");
    EXPECT_NE(host().loader.find("matteSurface"), nullptr);
    EXPECT_EQ(eval("getAttr m.diffuseReflectivity;").toText(), "0.25");
    // Two steps from buildScene, two createNode and one setAttr make 5; the refused unload must
    // not add or remove one.
    EXPECT_EQ(host().undo.doneTexts().size(), 5u);

    // Once its nodes are deleted (and kept for undo only), it unloads.
    eval("delete m2;");
    r = run("unloadPlugin matteSurface;");
    EXPECT_EQ(r.error,
              "test:1:1: unloadPlugin: plug-in 'matteSurface' has 1 node in the scene (m); "
              "delete it first, or unload with -f to delete it too");
    eval("delete m; unloadPlugin matteSurface;");
    EXPECT_EQ(host().loader.find("matteSurface"), nullptr);
    eval("undo;");
    EXPECT_EQ(eval("getAttr t.tx;").toText(), "2") << "the host's own steps are still there";
}

TEST_F(Loading, ForcedUnloadingDeletesTheNodesAndCutsTheUndoHistoryWithAWarning) {
    buildScene();
    // The trailing undo leaves a step on the redo side, so that the canRedo check below has
    // something to prove.
    eval("createNode matteSurface -n m2; createNode transform -n t; setAttr t.tx 2; undo;");
    diag().clear();
    EXPECT_EQ(eval("unloadPlugin -f matteSurface;").toText(), "matteSurface");
    EXPECT_EQ(diag().warnings(),
              (std::vector<std::string>{"unloadPlugin: deleted 2 nodes of 'matteSurface' (m, m2); "
                                        "the undo history was cut here"}));
    EXPECT_EQ(host().loader.find("matteSurface"), nullptr);
    EXPECT_EQ(eval("ls;").toText(), "t");
    EXPECT_FALSE(host().undo.canUndo());
    EXPECT_FALSE(host().undo.canRedo());
    // Nothing to force: no warning, the history stays.
    HostTest::load("uvChecker");
    // Puts one step into the emptied history, which a forced unload without nodes to delete must
    // leave there.
    eval("setAttr t.tx 3;");
    diag().clear();
    eval("unloadPlugin -f uvChecker;");
    EXPECT_TRUE(diag().warnings().empty());
    EXPECT_TRUE(host().undo.canUndo());
}

}  // namespace
