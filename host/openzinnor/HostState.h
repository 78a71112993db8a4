// Everything the host holds, for the host's own modules and tests.
#pragma once

#include "command/Dispatcher.h"
#include "command/Tools.h"
#include "command/UndoQueue.h"
#include "dag/ShadingAssignments.h"
#include "dg/Graph.h"
#include "lang/Interpreter.h"
#include "plugin/Loader.h"
#include "plugin/Registry.h"
#include "select/Selection.h"
#include "view/SelectMode.h"
#include "view/View.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zinnor {

namespace render {
class RenderCache;
}

struct HostState {
    HostState();
    ~HostState();
    /// Registers the host's node types and commands and makes the default scene.
    void init();

    Registry registry;
    Graph graph;
    Loader loader{registry};
    UndoQueue undo;
    Dispatcher dispatcher{registry, undo};
    lang::Interpreter interpreter{dispatcher};
    ShadingAssignments shading;
    ActiveSelection selection;
    view::SelectMode selectMode;  ///< how the selection tools pick
    Ref<view::View> activeView;   ///< the 3D view the tools and captures work in
    ToolState tools;              ///< the tool contexts and the current tool
    /// What renders keep for the next one (converted meshes, their ray tracing
    /// structures); made by the first render.
    std::shared_ptr<render::RenderCache> renderCache;
    std::set<std::string> windows;  ///< open windows of the interface scripts
    std::vector<std::string> pluginPath;
    bool startupRan = false;
    int quietDepth = 0;  ///< executeCommand texts running with their errors left to the caller

    /// Empties the scene and the undo queue (plug-ins stay loaded) and makes the
    /// default cameras and light list of a new scene.
    void newScene();
    /// Removes every node and the undo queue (no default nodes).
    void clearScene();

    /// The types of nodes destroyed with their plug-in that an undo step still
    /// holds: such a node is an empty record, but its type (names, attributes)
    /// stays readable until the last holder lets go. Called as a plug-in
    /// unloads (its retired types are looked at) and when the scene is cleared.
    void keepTypesOfGoneNodes(PluginRecord* unloading);
    std::vector<std::unique_ptr<NodeType>> goneTypes;
};

/// The host's state (made on first use).
HostState& hostState();

}  // namespace zinnor
