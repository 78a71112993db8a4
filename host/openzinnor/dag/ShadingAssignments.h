// Which shading group each shape is assigned to.
#pragma once

#include "dg/Node.h"

#include <map>
#include <vector>

namespace zinnor {

/// Which shading group each shape is assigned to. An assignment outlives a
/// node's removal from the scene (so that undoing a delete brings it back) and
/// counts only while both nodes are in the scene.
class ShadingAssignments {
  public:
    void assign(NodeImpl* shape, NodeImpl* shadingGroup);
    NodeImpl* groupOf(NodeImpl* shape) const;
    /// The group the shape is assigned to, whether or not both are in the
    /// scene now (null for none): what undo puts back.
    NodeImpl* assignment(NodeImpl* shape) const;
    /// Forgets the shape's assignment.
    void unassign(NodeImpl* shape) { m_groups.erase(shape); }
    std::vector<NodeImpl*> members(NodeImpl* shadingGroup) const;
    void clear() { m_groups.clear(); }

  private:
    struct Entry {
        Ref<NodeImpl> shape;  ///< held, so that its address is never reused while listed
        Ref<NodeImpl> group;
    };
    std::map<NodeImpl*, Entry> m_groups;
};

}  // namespace zinnor
