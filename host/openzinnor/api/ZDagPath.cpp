// ZDagPath over the DAG's routes.
#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "base/ApiAccess.h"

#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZDagPathArray.h>

#include <algorithm>

using namespace zinnor;
using namespace zinnor::api;

// A default path holds no nodes and counts as empty. That differs from a path to the world, which
// holds one node although its route is empty.
ZDagPath::ZDagPath() = default;
ZDagPath::ZDagPath(const ZDagPath& other) = default;
ZDagPath& ZDagPath::operator=(const ZDagPath& other) = default;
ZDagPath::~ZDagPath() = default;

namespace {

ZStatus notDag() {
    return ZStatus(ZS::kInvalidParameter, "not a DAG node");
}

/// The path's status: success when filled.
ZStatus filled(const ZDagPath& p) {
    return endOf(p) ? ZStatus(ZS::kSuccess) : emptyPath();
}

}  // namespace

// An instanced node can be reached by several routes and this gives the first; getAllPathsTo()
// gives them all. The caller's path is left alone if the node isn't in the DAG.
ZStatus ZDagPath::getAPathTo(const ZObject& node, ZDagPath& path) {
    NodeImpl* n = nodeFromObject(node);
    if (!dag::isDag(n)) return notDag();
    path = firstPathOf(n);
    return ZS::kSuccess;
}

ZStatus ZDagPath::getAllPathsTo(const ZObject& node, ZDagPathArray& paths) {
    NodeImpl* n = nodeFromObject(node);
    if (!dag::isDag(n)) return notDag();
    // Cleared only after the node has been accepted, so a refused node leaves the caller's array
    // intact.
    paths.clear();
    for (const dag::Path& p : dag::pathsTo(n)) paths.append(pathOf(p));
    return ZS::kSuccess;
}

bool ZDagPath::isValid(ZStatus* status) const {
    // Being empty is an answer here, not an error, so the status is success either way.
    setStatus(status, ZS::kSuccess);
    return !m_nodes.empty();
}

unsigned ZDagPath::length(ZStatus* status) const {
    setStatus(status, filled(*this));
    // The world at the front isn't counted: world, group and shape give 2. The world alone and an
    // empty path both give 0, and the status tells them apart.
    return m_nodes.empty() ? 0 : static_cast<unsigned>(m_nodes.size() - 1);
}

ZObject ZDagPath::node(ZStatus* status) const {
    setStatus(status, filled(*this));
    return m_nodes.empty() ? ZObject() : m_nodes.back();
}

// Gives the end node if it is a transform, otherwise the node directly above it if that is one. It
// looks no higher than that.
ZObject ZDagPath::transform(ZStatus* status) const {
    if (m_nodes.empty()) {
        setStatus(status, emptyPath());
        return ZObject();
    }
    const dag::Path route = routeOf(*this);
    // The path has nodes at this point, so an empty route means that it ends at the world.
    if (route.empty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the world has no transform"));
        return ZObject();
    }
    if (dag::isTransform(route.back())) {
        setStatus(status, ZS::kSuccess);
        return m_nodes.back();
    }
    if (route.size() >= 2 && dag::isTransform(route[route.size() - 2])) {
        setStatus(status, ZS::kSuccess);
        // The route leaves out the world while m_nodes begins with it. Counting from the end makes
        // both refer to the same node.
        return m_nodes[m_nodes.size() - 2];
    }
    setStatus(status, ZStatus(ZS::kInvalidParameter,
                              "'" + route.back()->name + "' has no transform above it"));
    return ZObject();
}

ZFn::Type ZDagPath::apiType(ZStatus* status) const {
    setStatus(status, filled(*this));
    return m_nodes.empty() ? ZFn::kInvalid : m_nodes.back().apiType();
}

bool ZDagPath::hasFn(ZFn::Type type, ZStatus* status) const {
    setStatus(status, filled(*this));
    return !m_nodes.empty() && m_nodes.back().hasFn(type);
}

ZString ZDagPath::fullPathName(ZStatus* status) const {
    setStatus(status, filled(*this));
    return ZString(dag::pathName(routeOf(*this)));
}

ZString ZDagPath::partialPathName(ZStatus* status) const {
    setStatus(status, filled(*this));
    if (m_nodes.empty()) return ZString();
    const dag::Path route = routeOf(*this);
    // The world's route is empty and offers no node to name, so its name is supplied here.
    return ZString(route.empty() ? std::string("world") : dag::displayName(route));
}

ZMatrix ZDagPath::inclusiveMatrix(ZStatus* status) const {
    setStatus(status, filled(*this));
    return dag::worldMatrix(routeOf(*this));
}

ZMatrix ZDagPath::exclusiveMatrix(ZStatus* status) const {
    setStatus(status, filled(*this));
    return dag::parentMatrix(routeOf(*this));
}

ZMatrix ZDagPath::inclusiveMatrixInverse(ZStatus* status) const {
    return inclusiveMatrix(status).inverse();
}

namespace {

/// The end node's children in the scene (the world's are the nodes under it).
std::vector<NodeImpl*> childrenAtEnd(const ZDagPath& p) {
    NodeImpl* end = endOf(p);
    if (!end) return {};
    // The world's children come from the graph's list of roots, not from childrenOf(), so callers
    // can treat it like any other parent.
    if (dag::isWorld(end)) return dag::roots(hostState().graph);
    return dag::childrenOf(end);
}

}  // namespace

unsigned ZDagPath::childCount(ZStatus* status) const {
    setStatus(status, filled(*this));
    return static_cast<unsigned>(childrenAtEnd(*this).size());
}

// Indices follow the order of childrenAtEnd() and run from 0 to childCount() - 1. An empty path
// and a bad index get different messages.
ZObject ZDagPath::child(unsigned index, ZStatus* status) const {
    if (m_nodes.empty()) {
        setStatus(status, emptyPath());
        return ZObject();
    }
    const std::vector<NodeImpl*> kids = childrenAtEnd(*this);
    if (index >= kids.size()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "no child " + std::to_string(index)));
        return ZObject();
    }
    setStatus(status, ZS::kSuccess);
    return handleOf(kids[index]);
}

// Keeps the rule that each node of a path is a child of the one before it. The path changes only
// after the node has been found among the end's children.
ZStatus ZDagPath::push(const ZObject& child) {
    if (m_nodes.empty()) return emptyPath();
    NodeImpl* c = nodeFromObject(child);
    const std::vector<NodeImpl*> kids = childrenAtEnd(*this);
    if (!c || std::find(kids.begin(), kids.end(), c) == kids.end())
        return ZStatus(ZS::kInvalidParameter, "'" + (c ? c->name : std::string("null")) +
                                                  "' is not a child of '" + endOf(*this)->name +
                                                  "'");
    m_nodes.push_back(child);
    return ZS::kSuccess;
}

ZStatus ZDagPath::pop(unsigned count) {
    if (m_nodes.empty()) return emptyPath();
    // The world must stay at the front, so a path of four nodes can lose three at most.
    // Subtracting 1 can't wrap, as an empty path has already returned.
    if (count > m_nodes.size() - 1)
        return ZStatus(ZS::kInvalidParameter, "the path is shorter than " + std::to_string(count));
    m_nodes.resize(m_nodes.size() - count);
    return ZS::kSuccess;
}

// Extends a transform's path to its shape when there is exactly one. With none or several the path
// stays as it is and the caller has to choose with push().
ZStatus ZDagPath::extendToShape() {
    NodeImpl* end = endOf(*this);
    if (!end) return emptyPath();
    // A path that already ends at a shape needs no change, so calling this twice does no harm.
    if (!dag::isTransform(end) && !dag::isWorld(end)) return ZS::kSuccess;
    std::vector<NodeImpl*> shapes;
    for (NodeImpl* c : childrenAtEnd(*this))
        if (!dag::isTransform(c)) shapes.push_back(c);
    if (shapes.size() != 1)
        return ZStatus(ZS::kInvalidParameter,
                       "'" + end->name + "' has " +
                           (shapes.empty() ? std::string("no shape")
                                           : std::to_string(shapes.size()) + " shapes") +
                           " under it");
    m_nodes.push_back(handleOf(shapes.front()));
    return ZS::kSuccess;
}

// Counts by the same rule as extendToShape(): any child that isn't a transform. For a path ending
// at a transform or the world, a count of 1 means that call has a single shape to take.
unsigned ZDagPath::numberOfShapesDirectlyBelow(ZStatus* status) const {
    setStatus(status, filled(*this));
    unsigned n = 0;
    for (NodeImpl* c : childrenAtEnd(*this))
        if (!dag::isTransform(c)) ++n;
    return n;
}

bool ZDagPath::isInstanced(ZStatus* status) const {
    setStatus(status, filled(*this));
    // Each node on the route is examined, not just the last. A shape with one parent still counts
    // as instanced when a group above it has two.
    for (NodeImpl* n : routeOf(*this))
        if (dag::parentsOf(n).size() > 1) return true;
    return false;
}

unsigned ZDagPath::instanceNumber(ZStatus* status) const {
    setStatus(status, filled(*this));
    const dag::Path route = routeOf(*this);
    if (route.empty()) return 0;
    // The number is the route's place in pathsTo(), the same order getAllPathsTo() uses, so it can
    // serve as an index into that array.
    const std::vector<dag::Path> all = dag::pathsTo(route.back());
    auto it = std::find(all.begin(), all.end(), route);
    // A route that isn't among the node's current paths gives 0, as do the world and an empty
    // path.
    return it == all.end() ? 0 : static_cast<unsigned>(it - all.begin());
}

bool ZDagPath::operator==(const ZDagPath& other) const {
    // Compares the whole chain of nodes, so two paths to the same shape through different parents
    // are not equal.
    return m_nodes == other.m_nodes;
}
