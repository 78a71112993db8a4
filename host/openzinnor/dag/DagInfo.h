// Where a DAG node stands in the scene's tree.
#pragma once

#include "dg/Node.h"

#include <vector>

namespace zinnor::dag {

/// DAG membership of a transform or shape, kept on the node as its extension:
/// its parents (more than one when instanced) and its children in creation order.
class DagInfo : public NodeExtension {
  public:
    explicit DagInfo(NodeImpl* node) : owner(node) {}
    /// The node is going away for good: nothing in the tree may keep pointing
    /// at it (its children become roots; a parent forgets it).
    ~DagInfo() override;

    /// A transform answers for the kinds of the shapes directly under it.
    bool answersFor(const NodeImpl& node, ZFn::Type kind) const override;
    /// A change of a transform's matrix reaches the world-space values of the
    /// shapes below it (GeometryShapes.cpp).
    void dependents(const NodeImpl& node, const Attribute* changed,
                    std::vector<std::pair<NodeImpl*, Attribute*>>& out) const override;

    NodeImpl* owner;
    std::vector<NodeImpl*> parents;
    std::vector<NodeImpl*> children;
};

}  // namespace zinnor::dag
