/*
 * Presents shading assignments as plug links between shapes and their group, computed on each call
 * from the scene's shading state. Both directions number members through groupMembers, so the
 * element a shape feeds is the same one the group reports for it.
 */
#include "api/SetMembership.h"

#include "HostState.h"

#include <algorithm>
#include <map>

namespace zinnor::api {

std::vector<NodeImpl*> groupMembers(NodeImpl* group) {
    HostState& h = hostState();
    std::vector<NodeImpl*> members = h.shading.members(group);
    if (members.size() < 2) return members;
    std::map<const NodeImpl*, size_t> order;
    const auto& nodes = h.graph.nodes();
    // Ranks nodes by their position in the graph: members at positions 9, 2 and 5 come out as 2,
    // 5, 9 and become elements 0, 1 and 2. Groups of fewer than two members return earlier and
    // skip this pass over the whole graph.
    for (size_t i = 0; i < nodes.size(); ++i) order[nodes[i].get()] = i;
    std::sort(members.begin(), members.end(),
              [&order](NodeImpl* a, NodeImpl* b) { return order[a] < order[b]; });
    return members;
}

std::vector<MemberPlug> membershipLinks(NodeImpl* node, const Attribute* attribute, int element,
                                        bool asDestination, bool asSource) {
    std::vector<MemberPlug> out;
    if (!node || !attribute) return out;
    if (asSource && attribute->longName == "instObjGroups" && element <= 0) {
        if (NodeImpl* group = hostState().shading.groupOf(node)) {
            const std::vector<NodeImpl*> members = groupMembers(group);
            const auto it = std::find(members.begin(), members.end(), node);
            if (Attribute* dsm = group->findAttribute("dagSetMembers"); dsm && it != members.end())
                out.push_back({group, dsm, static_cast<int>(it - members.begin())});
        }
    }
    if (asDestination && attribute->longName == "dagSetMembers" &&
        node->type->apiType == ZFn::kShadingEngine) {
        const std::vector<NodeImpl*> members = groupMembers(node);
        for (size_t k = 0; k < members.size(); ++k) {
            // A negative element keeps every member; an element past the last member matches none
            // and gives no link.
            if (element >= 0 && static_cast<size_t>(element) != k) continue;
            if (Attribute* iog = members[k]->findAttribute("instObjGroups"))
                out.push_back({members[k], iog, 0});
        }
    }
    return out;
}

}  // namespace zinnor::api
