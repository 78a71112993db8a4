/*
 * Keeps a map from shape to shading group, whose lookups either skip pairs with a node out of the
 * scene or report them regardless.
 */
#include "dag/ShadingAssignments.h"

namespace zinnor {

void ShadingAssignments::assign(NodeImpl* shape, NodeImpl* group) {
    m_groups[shape] = Entry{shape, group};
}

NodeImpl* ShadingAssignments::groupOf(NodeImpl* shape) const {
    auto it = m_groups.find(shape);
    if (it == m_groups.end() || !it->second.shape->alive() || !it->second.group->alive())
        return nullptr;
    return it->second.group.get();
}

NodeImpl* ShadingAssignments::assignment(NodeImpl* shape) const {
    auto it = m_groups.find(shape);
    return it == m_groups.end() ? nullptr : it->second.group.get();
}

// Scans the whole map, so the result follows the order of the shapes' addresses, not that of
// assignment.
std::vector<NodeImpl*> ShadingAssignments::members(NodeImpl* group) const {
    std::vector<NodeImpl*> out;
    for (auto& [shape, e] : m_groups)
        if (e.group.get() == group && e.shape->alive() && e.group->alive()) out.push_back(shape);
    return out;
}

}  // namespace zinnor
