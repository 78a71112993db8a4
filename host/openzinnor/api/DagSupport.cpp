/*
 * Converts between SDK paths, whose node list starts with the world, and internal routes, which
 * leave the world out, and answers which kinds a node has of its own. routeOf and pathOf are the
 * two directions. attachToKind builds on endOf and isOwnKind to step from a transform to a shape
 * under it.
 */
#include "api/DagSupport.h"

#include "HostState.h"
#include "base/ApiAccess.h"

#include <OpenZinnor/ZSpace.h>

#include <algorithm>

namespace zinnor::api {

NodeImpl* worldNode() {
    return dag::world(hostState().registry);
}

dag::Path routeOf(const ZDagPath& path) {
    const std::vector<ZObject>& nodes = ApiAccess::pathNodes(path);
    dag::Path out;
    // Starts at 1 to skip the world: the nodes world, a, b give the route a, b. A lone world and
    // an empty path both give an empty route, so pathOf cannot restore an empty path from it.
    for (size_t i = 1; i < nodes.size(); ++i) out.push_back(objectAs<NodeImpl>(nodes[i]));
    return out;
}

NodeImpl* endOf(const ZDagPath& path) {
    const std::vector<ZObject>& nodes = ApiAccess::pathNodes(path);
    return nodes.empty() ? nullptr : objectAs<NodeImpl>(nodes.back());
}

ZDagPath pathOf(const dag::Path& route) {
    ZDagPath path;
    std::vector<ZObject>& nodes = ApiAccess::pathNodes(path);
    nodes.reserve(route.size() + 1);
    nodes.push_back(handleOf(worldNode()));
    for (NodeImpl* n : route) nodes.push_back(handleOf(n));
    return path;
}

ZDagPath firstPathOf(NodeImpl* node) {
    return pathOf(dag::isWorld(node) ? dag::Path() : dag::firstPath(node));
}

ZStatus badSpace(int space) {
    return ZStatus(ZS::kInvalidParameter, "unknown space " + std::to_string(space));
}

bool isSpace(int space) {
    return space == ZSpace::kTransform || space == ZSpace::kObject || space == ZSpace::kWorld;
}

bool isOwnKind(const NodeImpl* node, ZFn::Type kind) {
    if (!dag::isTransform(node)) return node->hasFn(kind);
    const std::vector<ZFn::Type>& also = node->type->alsoKinds;
    return kind == ZFn::kTransform || kind == ZFn::kDagNode || kind == ZFn::kDependencyNode ||
           kind == ZFn::kNamedObject || kind == ZFn::kBase || kind == node->type->apiType ||
           std::find(also.begin(), also.end(), kind) != also.end();
}

bool attachToKind(ZDagPath& path, ZFn::Type kind) {
    NodeImpl* end = endOf(path);
    if (!end || !end->alive()) return false;
    if (isOwnKind(end, kind)) return true;
    if (!dag::isTransform(end)) return false;
    // Goes one level down and takes the first match in child order. Child transforms are passed
    // over, so a shape nested deeper is not found.
    for (NodeImpl* c : dag::childrenOf(end))
        if (!dag::isTransform(c) && isOwnKind(c, kind)) {
            ApiAccess::pathNodes(path).push_back(handleOf(c));
            return true;
        }
    return false;
}

}  // namespace zinnor::api
