// ZGlobal's changes of the scene as a whole.
#include <OpenZinnor/ZGlobal.h>

#include "HostState.h"
#include "dag/Dag.h"

#include <algorithm>

// Deletes a node from the scene together with the nodes below it that would have no parent left. A
// null, dead or locked node, or one the graph does not find under its own name, is refused before
// anything changes.
ZStatus ZGlobal::removeFromModel(const ZObject& node) {
    zinnor::NodeImpl* n = zinnor::nodeFromObject(node);
    zinnor::HostState& h = zinnor::hostState();
    if (!n || !n->alive() || h.graph.find(n->name) != n)
        return ZStatus(ZS::kInvalidParameter, "not a node in the scene");
    if (n->locked) return ZStatus(ZS::kFailure, "node '" + n->name + "' is locked");
    // The node goes with what below it has no other parent left.
    std::vector<zinnor::NodeImpl*> nodes{n};
    // Walks by index because the loop appends to the vector it reads, which would invalidate
    // iterators.
    for (size_t i = 0; i < nodes.size(); ++i)
        for (zinnor::NodeImpl* c : zinnor::dag::childrenOf(nodes[i])) {
            if (std::find(nodes.begin(), nodes.end(), c) != nodes.end()) continue;
            bool held = false;
            // A child with a parent outside the list is held for now; if that parent joins the
            // list later, the child is tested again from there.
            for (zinnor::NodeImpl* p : zinnor::dag::parentsOf(c))
                held = held || std::find(nodes.begin(), nodes.end(), p) == nodes.end();
            if (!held) nodes.push_back(c);
        }
    // Goes from last to first, so the node that was asked for is destroyed after those gathered
    // below it.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) h.graph.destroy(*it);
    return ZS::kSuccess;
}
