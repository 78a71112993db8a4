// World-space values below transforms: what a change of a transform's
// matrix dirties besides its connections.
#include "dag/GeometryShapes.h"

#include "dag/Dag.h"
#include "dag/DagInfo.h"

#include <algorithm>

namespace zinnor {

namespace {

// The attributes below a transform whose values carry its world matrix.
const char* const kWorldValues[] = {"worldSpace", "worldMatrix"};

void collectWorldValues(NodeImpl* n, std::vector<std::pair<NodeImpl*, Attribute*>>& out) {
    for (const char* name : kWorldValues)
        if (Attribute* a = n->findAttribute(name)) out.emplace_back(n, a);
    for (NodeImpl* c : dag::childrenOf(n))
        if (c->alive()) collectWorldValues(c, out);
}

}  // namespace

// A change that moves a transform's matrix moves every world-space value below it.
void dag::DagInfo::dependents(const NodeImpl& node, const Attribute* changed,
                              std::vector<std::pair<NodeImpl*, Attribute*>>& out) const {
    if (!isTransform(&node) || changed->ownerType != node.type) return;
    Attribute* matrix = node.type->findAttribute("matrix");
    if (!matrix) return;
    const std::vector<Attribute*>& targets = node.type->closure(changed).targets;
    if (std::find(targets.begin(), targets.end(), matrix) == targets.end()) return;
    for (NodeImpl* c : children)
        if (c->alive()) collectWorldValues(c, out);
}

void dag::dirtyWorldSpace(NodeImpl* n) {
    std::vector<std::pair<NodeImpl*, Attribute*>> values;
    collectWorldValues(n, values);
    for (auto& [node, a] : values) {
        node->markDirty(a, -1);
        propagateChange(node, a, -1);
    }
}

}  // namespace zinnor
