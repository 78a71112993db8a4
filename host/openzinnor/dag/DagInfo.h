// Where a DAG node stands in the scene's tree.
#pragma once

#include <vector>

namespace zinnor {

class NodeImpl;

/// DAG membership of a transform or shape: its parents (more than one when
/// instanced) and its children in creation order.
class DagInfo {
  public:
    std::vector<NodeImpl*> parents;
    std::vector<NodeImpl*> children;
};

}  // namespace zinnor
