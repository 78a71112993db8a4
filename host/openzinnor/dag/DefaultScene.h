// What every new scene starts with.
#pragma once

namespace zinnor {

class Graph;
class Registry;

/// The cameras every new scene starts with: "persp" and the orthographic
/// "top", "front" and "side"; and the light list "defaultLightList1". Nodes of
/// those names already in the scene are left alone.
void createDefaultSceneNodes(const Registry& registry, Graph& graph);

}  // namespace zinnor
