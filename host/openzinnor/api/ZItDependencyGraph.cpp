// ZItDependencyGraph: the walk along connections from a root node, taken whole.
#include "HostState.h"
#include "api/SetMembership.h"
#include "api/Support.h"
#include "api/TypeTable.h"
#include "base/Diagnostics.h"

#include <OpenZinnor/ZItDependencyGraph.h>

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zinnor {

/// The nodes a walk yields, each with the index of the node it was reached
/// from (-1 for the root), in the order yielded; and every node the walk went
/// through, for the paths.
struct GraphWalk {
    ZObject root;
    ZFn::Type filter = ZFn::kInvalid;
    bool upstream = false, breadthFirst = false, prune = true;
    // Set by the constructor when the root or the filter is bad. walk() then yields nothing, and
    // reset returns this status again.
    ZStatus status;
    // One node the walk reached. from is an index into steps and not into yielded, so a path can
    // lead through nodes that the filter holds back.
    struct Step {
        Ref<NodeImpl> node;
        int from;
        bool yielded;
    };
    std::vector<Step> steps;
    std::vector<size_t> yielded;  ///< indices into steps
    // An index into yielded, so reaching the current node takes two lookups: yielded[current]
    // gives the step, and the step gives the node.
    size_t current = 0;

    bool passes(const NodeImpl* n) const { return filter == ZFn::kInvalid || n->hasFn(filter); }

    /// The nodes next to `n` in the walk's direction, in connection order.
    std::vector<NodeImpl*> neighbours(NodeImpl* n) const {
        std::vector<NodeImpl*> out;
        // Upstream follows incoming connections to their sources, downstream follows outgoing ones
        // to their destinations; set membership links come after the connections in both cases. A
        // node joined by several connections is listed several times, and walk() drops the
        // repeats.
        if (upstream) {
            for (const Connection* c : n->incoming) out.push_back(c->src);
            if (Attribute* dsm = n->findAttribute("dagSetMembers"))
                for (const api::MemberPlug& m : api::membershipLinks(n, dsm, -1, true, false))
                    out.push_back(m.node);
        } else {
            for (const Connection* c : n->outgoing) out.push_back(c->dst);
            if (Attribute* iog = n->findAttribute("instObjGroups"))
                for (const api::MemberPlug& m : api::membershipLinks(n, iog, 0, false, true))
                    out.push_back(m.node);
        }
        return out;
    }

    // Builds the whole result from the root before anything is read from it. The constructor,
    // reset and both pruning switches come through here, so each of them puts the iteration back
    // at the first node.
    void walk() {
        steps.clear();
        yielded.clear();
        current = 0;
        NodeImpl* r = nodeFromObject(root);
        if (!r || !status) return;
        // The root counts as seen from the start, so a cycle that leads back to it ends there.
        std::unordered_set<const NodeImpl*> seen{r};
        // The root is step 0 even when it fails the filter; it is then walked from but not
        // yielded.
        steps.push_back({Ref<NodeImpl>(r), -1, passes(r)});
        // If the root R leads to A and B, and A leads to C, breadth first gives R, A, B, C and
        // depth first gives R, A, C, B.
        if (breadthFirst) {
            std::deque<size_t> todo{0};
            while (!todo.empty()) {
                const size_t at = todo.front();
                todo.pop_front();
                // The pointer is copied out because the push_back below may move the steps, and a
                // reference into them would dangle.
                NodeImpl* n = steps[at].node.get();
                // With pruning, the walk does not go on through a node that fails the filter,
                // except for the root. If the root leads to B, which fails, and B leads to C,
                // which passes, C is not reached; without pruning it is.
                if (at != 0 && prune && !passes(n)) continue;
                for (NodeImpl* next : neighbours(n)) {
                    // insert reports false for a node already seen, so a node reached by two ways
                    // keeps the step of the first.
                    if (!next->alive() || !seen.insert(next).second) continue;
                    steps.push_back({Ref<NodeImpl>(next), static_cast<int>(at), passes(next)});
                    todo.push_back(steps.size() - 1);
                }
            }
        } else {
            // Depth first, each node before the nodes reached through it.
            std::vector<std::pair<size_t, std::vector<NodeImpl*>>> stack;
            stack.push_back({0, neighbours(r)});
            while (!stack.empty()) {
                // These refer into the top entry of the stack. The push_back on the stack at the
                // end of the loop may move the entries, so neither may be used after it.
                auto& [at, rest] = stack.back();
                if (rest.empty()) {
                    stack.pop_back();
                    continue;
                }
                NodeImpl* next = rest.front();
                rest.erase(rest.begin());
                if (!next->alive() || !seen.insert(next).second) continue;
                const size_t from = at;
                steps.push_back({Ref<NodeImpl>(next), static_cast<int>(from), passes(next)});
                const size_t index = steps.size() - 1;
                // A node that fails the filter already has its step, but with pruning its
                // neighbours are not visited through it.
                if (!prune || passes(next)) stack.push_back({index, neighbours(next)});
            }
        }
        // Steps that failed the filter stay in steps for getNodePath and are only left out here.
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].yielded) yielded.push_back(i);
    }
};

}  // namespace zinnor

using namespace zinnor;
using namespace zinnor::api;

namespace {
ZStatus walkDone() {
    return ZStatus(ZS::kFailure, "the walk is done");
}
}  // namespace

ZItDependencyGraph::ZItDependencyGraph(const ZObject& root, ZFn::Type filter, Direction direction,
                                       Traversal traversal, Level, ZStatus* status)
    : m_walk(new GraphWalk) {
    m_walk->root = root;
    m_walk->filter = filter;
    m_walk->upstream = direction == kUpstream;
    m_walk->breadthFirst = traversal == kBreadthFirst;
    // The root is tested first, so if both are bad the status speaks of the root.
    if (!nodeFromObject(root))
        m_walk->status = ZStatus(ZS::kInvalidParameter, "the root is not a node");
    else if (!isKnownType(filter))
        m_walk->status = ZStatus(ZS::kInvalidParameter,
                                 "unknown filter code " + std::to_string(static_cast<int>(filter)));
    // Runs after all the settings are in place, since it reads each of them. After a bad argument
    // it only leaves an empty walk.
    m_walk->walk();
    setStatus(status, m_walk->status);
}

ZItDependencyGraph::~ZItDependencyGraph() {
    delete m_walk;
}

ZStatus ZItDependencyGraph::reset() {
    if (!m_walk->status) return m_walk->status;
    m_walk->walk();
    return ZS::kSuccess;
}

void ZItDependencyGraph::disablePruningOnFilter() {
    // The setting changes which nodes are reached, so the walk is taken again and starts over.
    // Call this before stepping, or the position is lost.
    m_walk->prune = false;
    m_walk->walk();
}
void ZItDependencyGraph::enablePruningOnFilter() {
    m_walk->prune = true;
    m_walk->walk();
}
bool ZItDependencyGraph::isPruningOnFilter() const {
    return m_walk->prune;
}

bool ZItDependencyGraph::isDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return m_walk->current >= m_walk->yielded.size();
}

ZStatus ZItDependencyGraph::next() {
    if (m_walk->current >= m_walk->yielded.size()) return walkDone();
    ++m_walk->current;
    return ZS::kSuccess;
}

ZObject ZItDependencyGraph::thisNode(ZStatus* status) const {
    if (m_walk->current >= m_walk->yielded.size()) {
        setStatus(status, walkDone());
        return ZObject();
    }
    setStatus(status, ZS::kSuccess);
    return handleOf(m_walk->steps[m_walk->yielded[m_walk->current]].node.get());
}

ZObject ZItDependencyGraph::rootNode() const {
    return m_walk->root;
}

ZStatus ZItDependencyGraph::getNodePath(ZObjectArray& path) const {
    // Cleared before the checks, so a failed call returns an empty path.
    path.clear();
    if (faults().shouldFail("getNodePath"))
        return ZStatus(ZS::kFailure, Faults::message("getNodePath"));
    if (m_walk->current >= m_walk->yielded.size()) return walkDone();
    std::vector<NodeImpl*> chain;
    // Follows the from links back until the root's -1, then reverses the chain so that it starts
    // at the root. With R as step 0, A as step 1 from 0 and C as step 2 from 1, the chain is C, A,
    // R and the path R, A, C.
    for (int i = static_cast<int>(m_walk->yielded[m_walk->current]); i >= 0;
         i = m_walk->steps[static_cast<size_t>(i)].from)
        chain.push_back(m_walk->steps[static_cast<size_t>(i)].node.get());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path.append(handleOf(*it));
    return ZS::kSuccess;
}
