// Helpers shared by the implementations of the DAG and selection SDK classes.
#pragma once

#include "dag/Dag.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>

#include <string>

namespace zinnor::api {

/// The host's world node.
NodeImpl* worldNode();
/// The nodes of a path below the world (empty for the world and for an empty path).
dag::Path routeOf(const ZDagPath& path);
/// The node at the end of a path (the world for the world's), or null for an
/// empty path; dead nodes are returned too.
NodeImpl* endOf(const ZDagPath& path);
/// A path made of the world and `route`.
ZDagPath pathOf(const dag::Path& route);
/// The path of instance 0 of a DAG node (the world's for the world).
ZDagPath firstPathOf(NodeImpl* node);

inline ZStatus emptyPath() {
    return ZStatus(ZS::kInvalidParameter, "the path is empty");
}
inline ZStatus noNode() {
    return ZStatus(ZS::kInvalidParameter, "the function set has no node");
}
ZStatus badSpace(int space);
/// Whether `space` is one of the codes 1, 2 and 4.
bool isSpace(int space);

/// Whether the node is itself of `kind` (its type's kinds, not those a
/// transform answers for the shapes under it).
bool isOwnKind(const NodeImpl* node, ZFn::Type kind);
/// For the shape function sets: `path` when it ends at a node of `kind`, or
/// extended to the first shape of that kind directly under the transform it
/// ends at. False when neither (the path is then unchanged).
bool attachToKind(ZDagPath& path, ZFn::Type kind);

}  // namespace zinnor::api
