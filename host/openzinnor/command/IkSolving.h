// Solving IK handles as part of evaluating the scene, with undo.
#pragma once

#include "ik/Ik.h"

#include <string>
#include <vector>

namespace zinnor {

struct HostState;

/// The joint changes of one or more solves, put on the undo queue as one item.
class IkUndoBatch {
  public:
    void add(const ik::SolveReport& report);
    /// Queues one item named `text` that gives every joint back its rotation
    /// from before the first solve (redo: after the last). Nothing when no
    /// joint turned or the queue is suspended.
    void queue(HostState& h, const std::string& text);

  private:
    std::vector<ik::JointChange> m_changes;
};

/// Solves the handles whose goal or chain moved (or `only`), and prints what
/// could not be solved as warnings. Returns what was done.
ik::SolveReport solveIk(HostState& h, const std::vector<NodeImpl*>& only = {});

/// solveIk, then its changes on the undo queue as one item named `text`.
void solveIkWithUndo(HostState& h, const std::string& text);

}  // namespace zinnor
