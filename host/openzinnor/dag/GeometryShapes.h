// The world-space values that follow the transforms above a shape.
#pragma once

#include "dg/Node.h"

namespace zinnor::dag {

/// Dirties the world-space outputs of every shape at or below `n` (after a
/// reparenting, say), and what depends on them.
void dirtyWorldSpace(NodeImpl* n);

}  // namespace zinnor::dag
