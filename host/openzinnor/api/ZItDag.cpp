// ZItDag over a snapshot of the DAG's routes.
#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "api/TypeTable.h"
#include "base/Diagnostics.h"

#include <OpenZinnor/ZItDag.h>

namespace zinnor {

/// The routes of one walk, and the nodes on them kept alive until it ends.
struct DagWalk {
    std::vector<dag::Path> routes;  ///< the world's route is empty
    // Holds every DAG node of the graph at the time of the snapshot, including those the filter
    // kept out of the routes.
    std::vector<Ref<NodeImpl>> keep;
    size_t at = 0;
};

}  // namespace zinnor

using namespace zinnor;
using namespace zinnor::api;

namespace {

ZStatus done() {
    return ZStatus(ZS::kFailure, "the walk is done");
}

// Takes a new snapshot and starts at its beginning. The world comes first if it passes the filter,
// then the routes in the order walkRoutes gives them. Later changes to the scene do not alter the
// routes until the next call.
ZStatus takeWalk(DagWalk& walk, ZItDag::TraversalType traversal, ZFn::Type filter) {
    walk.routes.clear();
    walk.keep.clear();
    walk.at = 0;
    HostState& h = hostState();
    NodeImpl* world = worldNode();
    // The filter looks only at the last node of a route and does not cut off what lies below. With
    // a filter for meshes, a transform is skipped but the mesh under it is still yielded.
    auto passes = [filter](const NodeImpl* n) {
        return filter == ZFn::kInvalid || isOwnKind(n, filter);
    };
    // Adds an empty route, which stands for the world; currentItem turns it back into the world
    // node.
    if (passes(world)) walk.routes.emplace_back();
    // A route is moved only after passes has read its last node.
    for (dag::Path& p : dag::walkRoutes(h.graph, traversal == ZItDag::kDepthFirst))
        if (passes(p.back())) walk.routes.push_back(std::move(p));
    for (const auto& n : h.graph.nodes())
        if (dag::isDag(n.get())) walk.keep.push_back(n);
    return ZS::kSuccess;
}

}  // namespace

ZItDag::ZItDag(TraversalType traversal, ZFn::Type filter, ZStatus* status)
    : m_traversal(traversal), m_filter(filter), m_walk(nullptr) {
    // Each early return leaves m_walk null. isDone then says the walk is over, and reset returns
    // an error.
    if (faults().shouldFail("ZItDag")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("ZItDag")));
        return;
    }
    // Needed because takeWalk treats anything but kDepthFirst as breadth first.
    if (traversal != kDepthFirst && traversal != kBreadthFirst) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter,
                          "unknown traversal " + std::to_string(static_cast<int>(traversal))));
        return;
    }
    if (!isKnownType(filter)) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter,
                          "unknown type filter " + std::to_string(static_cast<int>(filter))));
        return;
    }
    m_walk = new DagWalk;
    setStatus(status, takeWalk(*m_walk, traversal, filter));
}

ZItDag::~ZItDag() {
    delete m_walk;
}

ZStatus ZItDag::reset() {
    if (!m_walk) return ZStatus(ZS::kFailure, "the iterator was not made");
    // Uses the traversal and filter given to the constructor, but reads the scene as it is now.
    return takeWalk(*m_walk, m_traversal, m_filter);
}

bool ZItDag::isDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    // The null test comes first, and the reading methods call isDone before they use m_walk, so it
    // covers them as well.
    return !m_walk || m_walk->at >= m_walk->routes.size();
}

ZStatus ZItDag::next() {
    if (isDone()) return done();
    ++m_walk->at;
    return ZS::kSuccess;
}

ZStatus ZItDag::getPath(ZDagPath& path) const {
    if (isDone()) return done();
    if (faults().shouldFail("getPath")) return ZStatus(ZS::kFailure, Faults::message("getPath"));
    path = pathOf(m_walk->routes[m_walk->at]);
    return ZS::kSuccess;
}

ZObject ZItDag::currentItem(ZStatus* status) const {
    if (isDone()) {
        setStatus(status, done());
        return ZObject();
    }
    setStatus(status, ZS::kSuccess);
    const dag::Path& p = m_walk->routes[m_walk->at];
    // An empty route has no back(), so the world must be asked for by itself.
    return handleOf(p.empty() ? worldNode() : p.back());
}

unsigned ZItDag::depth(ZStatus* status) const {
    if (isDone()) {
        setStatus(status, done());
        return 0;
    }
    setStatus(status, ZS::kSuccess);
    // The depth is the number of nodes on the route: 0 for the world, whose route is empty, and 2
    // for a route of two nodes.
    return static_cast<unsigned>(m_walk->routes[m_walk->at].size());
}

ZString ZItDag::fullPathName(ZStatus* status) const {
    if (isDone()) {
        setStatus(status, done());
        return ZString();
    }
    setStatus(status, ZS::kSuccess);
    return ZString(dag::pathName(m_walk->routes[m_walk->at]));
}
