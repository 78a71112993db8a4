// Undo for the commands that add nodes to the scene and move them in the DAG.
#pragma once

#include "dag/Dag.h"

#include <string>
#include <vector>

namespace zinnor {

struct HostState;

/// Puts the creation of `nodes` on the undo queue: undo takes them out of the
/// scene, redo puts them back. Nothing is queued while the queue is suspended.
void queueCreation(HostState& h, const std::string& text, const std::vector<NodeImpl*>& nodes);

/// Puts a change of DAG edges on the undo queue, with the nodes it made: undo
/// puts `before` back and takes `made` out of the scene; redo brings `made`
/// back and puts `after` back.
void queueRelinking(HostState& h, const std::string& text, const std::vector<dag::Links>& before,
                    const std::vector<dag::Links>& after, const std::vector<NodeImpl*>& made = {});

}  // namespace zinnor
