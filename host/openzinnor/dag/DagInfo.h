// Where a DAG node stands in the scene's tree.
#pragma once

#include "dg/Node.h"

#include <vector>

namespace zinnor::dag {

/// DAG membership of a transform or shape, kept on the node as its extension:
/// its parents (more than one when instanced; none for a node under the world)
/// and its children in the order they were put there.
///
/// Edges are symmetric: `p` is in `parents` exactly when this node is in p's
/// `children`. A node taken out of the scene (deleted, kept for undo) keeps its
/// edges, so that putting it back restores its place; the walks skip nodes that
/// are not alive. When a node is destroyed for good its extension removes the
/// edges from the other ends, so no pointer here ever dangles.
class DagInfo : public NodeExtension {
  public:
    explicit DagInfo(NodeImpl* owner) : self(owner) {}
    ~DagInfo() override;

    /// A transform answers for the kinds of the shapes directly under it.
    bool answersFor(const NodeImpl& node, ZFn::Type kind) const override;
    /// A change of a transform's matrix reaches the world-space values of the
    /// shapes below it (GeometryShapes.cpp).
    void dependents(const NodeImpl& node, const Attribute* changed,
                    std::vector<std::pair<NodeImpl*, Attribute*>>& out) const override;

    NodeImpl* self;
    std::vector<NodeImpl*> parents;
    std::vector<NodeImpl*> children;
};

}  // namespace zinnor::dag
