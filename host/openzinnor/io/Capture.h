// Walking the open scene into the statements of a scene file.
#pragma once

#include "io/Scene.h"

namespace zinnor {

class Graph;
class Registry;
class ShadingAssignments;

namespace io {

/// Hands the scene to `sink`, in the order of a scene file:
/// - the plug-ins whose node types the scene uses (needed to open it) and those
///   whose data types only its values use (the scene opens without them);
/// - every node, in creation order;
/// - the DAG: first parents, parent by parent, each parent's children in their
///   order; then the further parents of instanced nodes, in instance order (so
///   an instanced child comes after the others in its further parents' lists);
/// - the dynamic attributes of each node, in the order they were added;
/// - values: for every storable attribute that is not computed and not driven
///   by a connection, the value when it differs from the default, and every
///   element of an array (an element's existence matters);
/// - connections, by destination node and the order they were made;
/// - shading assignments.
/// Values are read as stored, nothing is evaluated. Returns false when the
/// sink stops (its `error` says why).
bool captureScene(const Graph& graph, const ShadingAssignments& shading, const Registry& registry,
                  SceneSink& sink);

}  // namespace io
}  // namespace zinnor
