// Time in the scene: the current time and the time nodes that follow it.
#pragma once

#include <Foundation/ZStatus.h>

#include <string>

namespace zinnor {

class Graph;
class NodeImpl;
class Registry;

namespace hostTypes {
constexpr unsigned kTime = 0x100022;
}

namespace anim {

/// The name every new scene's time node has.
inline const char* const kTimeNodeName = "time1";

/// Registers the host's node type "time": one output, "outTime" (a time, in
/// film frames), that is not written by users but follows the current time.
void registerTimeNodeType(Registry& registry);

/// Makes the scene's time node "time1" unless a node of that name is there.
void createTimeNode(const Registry& registry, Graph& graph);

/// The current time, in film frames (ZTime::kFilm). A new host starts at 0.
double currentTime();

/// Sets the current time: every time node's "outTime" takes the value and
/// what depends on it is dirtied (only when the value changes). Refuses a
/// value that is not finite or lies beyond ±1e9 frames, with a message.
ZStatus setCurrentTime(Graph& graph, double frames);

/// Back to frame 0 without touching any node (the scene is being emptied).
void resetCurrentTime();

/// Brings up to date every input that a connection drives (pulling, and so
/// computing, what feeds it), in the order nodes were made: what a frame of
/// playback evaluates. Returns the first failing compute's status, after
/// trying every input.
ZStatus evaluateConnected(Graph& graph);

}  // namespace anim
}  // namespace zinnor
