// The DAG: the tree of transforms and shapes, the routes (paths) through it
// when nodes are instanced, and the matrices along them.
#pragma once

#include "base/Object.h"
#include "dg/Graph.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <string>
#include <vector>

namespace zinnor {

class Registry;

namespace dag {

bool isDag(const NodeImpl* n);
/// Transforms: the "transform" type and the kinds of transform (joints, IK
/// handles and effectors), which answer kTransform too.
bool isTransformType(const NodeType* t);
bool isTransform(const NodeImpl* n);
bool isWorld(const NodeImpl* n);

/// The world: the root above every DAG node. One node of type "world" that is
/// not in the scene's node list (it cannot be named, listed, deleted or saved);
/// a node with no parents is under it. Made on first use.
NodeImpl* world(const Registry& registry);

/// The parents a node has in the scene, in instance order (empty: under the world).
std::vector<NodeImpl*> parentsOf(const NodeImpl* n);
/// The first of them (the parent of instance 0), or null.
NodeImpl* parentOf(const NodeImpl* n);
/// The children a node has in the scene, in the order they were put there.
std::vector<NodeImpl*> childrenOf(const NodeImpl* n);
/// DAG nodes in the scene under the world, in creation order.
std::vector<NodeImpl*> roots(const Graph& graph);
/// Every DAG node in the scene below `n`, depth first, children in order; a
/// node reached by two routes is listed once.
void descendants(NodeImpl* n, std::vector<NodeImpl*>& out);
/// Whether `ancestor` is `n` or above it by any route, counting nodes out of
/// the scene (which may come back with undo).
bool isAncestor(const NodeImpl* ancestor, const NodeImpl* n);

/// Makes `parent` (null: the world) the parent of `child` in place of
/// `oldParent` (null: the world, or no parent yet). Fails, changing nothing,
/// for a node that is not in the DAG, a shape or the world as parent, an
/// `oldParent` that is not a parent of `child`, a cycle, or a parent the child
/// already has (which would merge two instances).
ZStatus reparent(NodeImpl* child, NodeImpl* oldParent, NodeImpl* parent);
/// reparent() in place of the first parent: moves instance 0.
ZStatus setParent(NodeImpl* child, NodeImpl* parent);
/// Adds a route: `child` becomes also a child of `parent` (instancing). The
/// child must already be under a transform. Fails as reparent() does.
ZStatus addParent(NodeImpl* child, NodeImpl* parent);

/// A node's edges upward, as undo puts them back: its parents and its place
/// among each one's children. The references keep the parents alive.
struct Links {
    Ref<NodeImpl> node;
    std::vector<Ref<NodeImpl>> parents;
    std::vector<size_t> positions;
};
Links saveLinks(NodeImpl* n);
void restoreLinks(const Links& links);

// --- routes --------------------------------------------------------------------

/// One route from the world down to a node: the nodes below the world, the top
/// one first. An empty route is the world itself.
using Path = std::vector<NodeImpl*>;

/// Every route to `n` in instance order: through each parent in turn, and
/// through each of that parent's own routes. A node under the world has one.
std::vector<Path> pathsTo(NodeImpl* n);
/// The route of instance 0.
Path firstPath(NodeImpl* n);
/// Every route in the scene below the world, depth first (each route, then
/// the routes through its children in order) or breadth first (by depth, in
/// that order within a depth). An instanced node comes once per route.
std::vector<Path> walkRoutes(const Graph& graph, bool depthFirst);
/// "|top|middle|leaf"; "" for the world.
std::string pathName(const Path& path);
/// The node's name where that names one route, its full path for an instanced node.
std::string displayName(const Path& path);
/// Finds a route by a node name (instance 0), a full path "|a|b" or a partial
/// one "a|b" ending at a node whose route ends so (the first such route).
/// Fails with a message naming the text.
bool findPath(const Graph& graph, const std::string& text, Path& out, std::string& error);
/// Whether every node of the route is in the scene and each is a child of the one before.
bool isLive(const Path& path);

/// The product of the local matrices along the route, leaf first (world space).
ZMatrix worldMatrix(const Path& path);
/// The same without the leaf's own matrix.
ZMatrix parentMatrix(const Path& path);

// --- transforms ------------------------------------------------------------------

/// The local matrix of a transform (identity for other nodes), in row vectors:
/// p' = ((p - sp) S + sp - rp) R + rp + t, with the rotation R in the
/// transform's rotation order.
ZMatrix localMatrix(NodeImpl* n);
/// The product of the local matrices from `n` up to the world (instance 0).
ZMatrix worldMatrix(NodeImpl* n);
/// The transform above a shape (the shape itself if it is a transform).
NodeImpl* transformOf(NodeImpl* n);
/// Whether the node and every transform above it (instance 0) are visible.
bool isVisible(NodeImpl* n);

/// A transform's values: translation, rotation (radians, in `order`, a rotation
/// order code 1-6), scale and the two pivots.
struct TransformValues {
    ZVector translate;
    ZVector rotate;
    int order = 1;
    ZVector scale{1, 1, 1};
    ZVector rotatePivot;
    ZVector scalePivot;
};
TransformValues transformValues(NodeImpl* transform);
/// Stores them (each changed attribute dirties what depends on it).
void setTransformValues(NodeImpl* transform, const TransformValues& values);
/// Sets a transform's translation and rotation (radians, xyz order).
void setTransform(NodeImpl* transform, const ZVector& translate, const ZVector& rotate);

// --- values of DAG nodes ---------------------------------------------------------

/// A single number of a node by attribute name (evaluated first; angles in
/// radians), or `fallback` when the node has no such attribute.
double numberValue(NodeImpl* n, const char* attribute, double fallback);
/// Stores a single number and dirties what depends on it; nothing for a missing attribute.
void setNumberValue(NodeImpl* n, const char* attribute, double value);
/// The three children of a compound of three numbers, or `fallback`.
ZVector tripleValue(NodeImpl* n, const char* attribute, const ZVector& fallback);
void setTripleValue(NodeImpl* n, const char* attribute, const ZVector& value);

}  // namespace dag
}  // namespace zinnor
