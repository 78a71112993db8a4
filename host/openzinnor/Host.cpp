/*
 * Builds the one process-wide host state on first use, connects its parts with callbacks and takes
 * scenes down again. Host's state-related methods go through hostState(), which allocates the
 * state and then runs init(). There the loader and registry get the callbacks that reach the
 * dispatcher, tools, undo queue and graph; node types and commands are registered next, and the
 * default nodes are made last from those types. newScene() and shutdown() both begin with
 * clearScene(); the first then remakes the default nodes, the second unloads the plug-ins.
 */
#include "Host.h"

#include "HostState.h"
#include "anim/AnimCurve.h"
#include "anim/Time.h"
#include "api/LocatorDraw.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "dag/Dag.h"
#include "dag/DefaultScene.h"
#include "dag/HostTypes.h"
#include "deform/Lattices.h"
#include "ik/Ik.h"
#include "plugin/DataValues.h"
#include "render/FileTexture.h"
#include "view/Locators.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace zinnor {

namespace {

// Folders from the environment come first and the built-in folder is appended last whether or not
// the variable is set: "/a::/b" gives /a, /b, then the built-in one, the empty entry being
// skipped.
std::vector<std::string> defaultPluginPath() {
    std::vector<std::string> path;
    if (const char* env = std::getenv("ZINNOR_PLUGIN_PATH")) {
        std::stringstream ss(env);
        std::string dir;
        while (std::getline(ss, dir, ':'))
            if (!dir.empty()) path.push_back(dir);
    }
    path.push_back(ZINNOR_DEFAULT_PLUGIN_DIR);
    return path;
}

}  // namespace

HostState::HostState() {}

void HostState::init() {
    pluginPath = defaultPluginPath();
    loader.searchPath = pluginPath;
    // The callbacks set here capture `this`, so the state has to stay at one address once init()
    // has run.
    registry.isBuiltinCommand = [this](const std::string& name) {
        return dispatcher.isBuiltin(name) || name == "print" || name == "source" ||
               name == "exists" || name == "catch" || name == "size";
    };
    // What the code of an unloading plug-in made goes before its library does.
    loader.releaseCode = [this](PluginRecord* plugin) {
        tools.destroyOwnedBy(plugin, [this] { activeView->resetDrawingState(); });
        retireValuesOf(plugin);
        const std::vector<std::string> dropped = undo.purge(plugin);
        if (!dropped.empty()) {
            std::string list;
            // Quotes and joins the names: dropped commands a and b give 'a', 'b'.
            for (const std::string& d : dropped) list += (list.empty() ? "'" : ", '") + d + "'";
            diagnostics().warn("unloading '" + plugin->name + "' dropped " +
                               std::to_string(dropped.size()) + " undo step" +
                               (dropped.size() == 1 ? "" : "s") + " of its commands (" + list +
                               "); they can no longer be undone or redone");
        }
        ik::releaseSolvers(plugin);
        // Nodes of the plug-in's types have to go before the next call, which looks among the
        // destroyed nodes for those still held and keeps their types.
        graph.destroyIf([plugin](NodeImpl* n) { return n->type->owner.plugin == plugin; });
        keepTypesOfGoneNodes(plugin);
    };
    activeView = Ref<view::View>(new view::View(graph, selection, selectMode));
    activeView->drawLocator = api::drawPluginLocator;
    registry.addLocatorAttributes = view::addLocatorAttributes;
    registerHostNodeTypes(registry);
    anim::registerTimeNodeType(registry);
    anim::registerAnimTypes(registry);
    deform::registerLatticeTypes(registry);
    ik::registerIkTypes(registry);
    if (!registry.registerHostType("file", hostTypes::kFileTexture,
                                   render::FileTextureType::creator,
                                   render::FileTextureType::initialize, ZFn::kFileTexture, false))
        diagnostics().warn("the host's file texture type could not be registered");
    registerBuiltinCommands(*this);
    createDefaultSceneNodes(registry, graph);
    anim::createTimeNode(registry, graph);
}

HostState::~HostState() = default;

void HostState::clearScene() {
    undo.clear();
    selection.clear();
    selectMode.forgetShapes();
    shading.clear();
    graph.clear();
    ik::reset();
    anim::resetCurrentTime();
    keepTypesOfGoneNodes(nullptr);
}

// First drops kept types that no held node uses any more, then takes from the unloading plug-in
// those still in use. With null only the first half runs. Moving the unique_ptr leaves the
// NodeType at its address, so the `type` pointers in held nodes stay valid.
void HostState::keepTypesOfGoneNodes(PluginRecord* unloading) {
    std::set<const NodeType*> used;
    for (const Ref<NodeImpl>& n : graph.heldGoneNodes()) used.insert(n->type);
    auto unused = [&used](const std::unique_ptr<NodeType>& t) { return !used.count(t.get()); };
    goneTypes.erase(std::remove_if(goneTypes.begin(), goneTypes.end(), unused), goneTypes.end());
    if (!unloading) return;
    for (std::unique_ptr<NodeType>& t : unloading->retired)
        if (t && used.count(t.get())) goneTypes.push_back(std::move(t));
    // A type moved to goneTypes leaves a null pointer behind, which is what marks it for erasing
    // here.
    auto moved = [](const std::unique_ptr<NodeType>& t) { return !t; };
    unloading->retired.erase(
        std::remove_if(unloading->retired.begin(), unloading->retired.end(), moved),
        unloading->retired.end());
}

void HostState::newScene() {
    clearScene();
    createDefaultSceneNodes(registry, graph);
    anim::createTimeNode(registry, graph);
}

namespace {
HostState* g_host = nullptr;  // never destroyed: plug-ins may still refer to it at exit
}

HostState& hostState() {
    // Setting up registers the host's own node types, which calls back in here.
    if (!g_host) {
        // The pointer is set before init() runs, so a nested call returns the partly set up state
        // instead of starting a second one.
        g_host = new HostState;
        g_host->init();
    }
    return *g_host;
}

Host::Host() = default;

Host& Host::instance() {
    static Host* host = new Host;
    return *host;
}

lang::Interpreter& Host::interpreter() {
    return hostState().interpreter;
}

// The path is held twice, once to report and once for the loader, so both copies change together.
void Host::setPluginSearchPath(const std::vector<std::string>& folders) {
    hostState().pluginPath = folders;
    hostState().loader.searchPath = folders;
}

const std::vector<std::string>& Host::pluginSearchPath() const {
    return hostState().pluginPath;
}

void Host::runStartupScripts() {
    HostState& h = hostState();
    if (h.startupRan) return;
    // Set before the script runs: a failed script is not tried again, and a nested call returns at
    // once.
    h.startupRan = true;
    const std::string path = std::string(ZINNOR_STARTUP_DIR) + "/startup.zs";
    lang::ExecResult r = h.interpreter.executeFile(path);
    if (!r.ok) diagnostics().warn("the startup script failed: " + r.error);
}

void Host::shutdown() {
    HostState& h = hostState();
    // The scene goes while plug-in code is still loaded, since its nodes may be of plug-in types.
    h.clearScene();
    h.loader.unloadAll();
}

}  // namespace zinnor
