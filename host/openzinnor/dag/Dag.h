// The DAG: the tree of transforms and shapes, and the matrices along it.
#pragma once

#include "dg/Graph.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <vector>

namespace zinnor::dag {

bool isDag(const NodeImpl* n);
bool isTransform(const NodeImpl* n);
NodeImpl* parentOf(const NodeImpl* n);
const std::vector<NodeImpl*>& childrenOf(const NodeImpl* n);
/// DAG nodes under the world, in creation order.
std::vector<NodeImpl*> roots(const Graph& graph);
/// Makes `child` a child of `parent` (null: the world). Fails for a cycle or a non-DAG node.
ZStatus setParent(NodeImpl* child, NodeImpl* parent);
/// Keeps the tree in step when nodes leave the scene or come back.
void nodeRemoved(NodeImpl* n);
void nodeRestored(NodeImpl* n);
/// Every DAG node below `n` (children first in creation order, depth first).
void descendants(NodeImpl* n, std::vector<NodeImpl*>& out);

/// The local matrix of a transform (scale, then rotation in its order, then
/// translation; row vectors); identity for shapes.
ZMatrix localMatrix(NodeImpl* n);
/// The product of the local matrices from `n` up to the world.
ZMatrix worldMatrix(NodeImpl* n);
/// The transform above a shape (the shape itself if it is a transform).
NodeImpl* transformOf(NodeImpl* n);
/// Whether the node and every transform above it are visible.
bool isVisible(NodeImpl* n);
/// Sets a transform's translation and rotation (radians, xyz order).
void setTransform(NodeImpl* transform, const ZVector& translate, const ZVector& rotate);

}  // namespace zinnor::dag
