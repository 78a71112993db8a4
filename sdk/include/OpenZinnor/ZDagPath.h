// ZDagPath: one route from the world down to a node of the scene hierarchy.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZObject.h>

#include <vector>

class ZDagPathArray;

/// A path names one node of the DAG (the scene hierarchy of transforms and
/// shapes) by the route that leads to it from the world: the world, then each
/// node below it down to the node. A node that is instanced (a shape under two
/// transforms, or a transform under two groups) has one path per route, and
/// each path has its own full name and its own world matrix; a node that is not
/// instanced has exactly one.
///
/// The world is the root of the DAG. Its path is valid, has length 0, names
/// the node "world" of type "world" (kWorld) and has the full path name "".
/// Every other path starts at a node directly under the world.
///
/// A path is a small value: it holds handles to its nodes (so they stay valid
/// while it exists) and is not updated when the scene changes. Calls that walk
/// the scene (`childCount`, `push`, `extendToShape`) look at the scene as it is
/// then; a path whose nodes have since been deleted or moved still answers its
/// name and matrices from the nodes it holds.
///
/// Matrices: row vectors, p' = p · M. A transform's local matrix is scale,
/// then rotation in its rotation order, then translation (with its pivots, see
/// ZTransformationMatrix); a shape's local matrix is the identity. The
/// inclusive matrix of a path is the product of the local matrices from the
/// leaf up: it takes points of the path's node into world space.
///
/// Kinds: `apiType` and `hasFn` answer for the node at the end of the path,
/// as ZObject does; a transform also answers the kinds of the shapes directly
/// under it, so a path to the transform above a camera answers
/// hasFn(ZFn::kCamera), and ZFnCamera built on it attaches to the camera shape.
///
/// Status codes: kInvalidParameter "the path is empty" for calls on a path
/// that was never filled; others as listed with each call.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, the world position of every instance of a shape:
/// \code
///     ZDagPathArray paths;
///     ZDagPath::getAllPathsTo(shape, paths);
///     for (const ZDagPath& p : paths) {
///         const ZPoint where = ZPoint::origin * p.inclusiveMatrix();
///         std::cout << p.fullPathName() << " " << where << "\n";  // "|box|boxShape (1, 0, 0, 1)"
///     }
/// \endcode
class ZAPI ZDagPath {
  public:
    /// An empty path (not valid).
    ZDagPath();
    ZDagPath(const ZDagPath& other);
    ZDagPath& operator=(const ZDagPath& other);
    ~ZDagPath();

    /// The path of instance 0 of `node` (its first route; the world's path for
    /// the world). Fails with kInvalidParameter "not a DAG node" (a dependency
    /// node, a deleted node, a null handle), leaving `path` unchanged.
    static ZStatus getAPathTo(const ZObject& node, ZDagPath& path);
    /// Every path to `node`, in instance order (`path` i is instance i), in
    /// place of what `paths` held. Fails as getAPathTo does (`paths` unchanged).
    static ZStatus getAllPathsTo(const ZObject& node, ZDagPathArray& paths);

    /// Whether the path has been filled (the world's path included).
    bool isValid(ZStatus* status = nullptr) const;
    /// The number of nodes below the world on the path: 0 for the world, 1 for
    /// a node directly under it.
    unsigned length(ZStatus* status = nullptr) const;
    /// The node at the end of the path (the world for the world's path). Null
    /// with kInvalidParameter "the path is empty".
    ZObject node(ZStatus* status = nullptr) const;
    /// The transform the path ends at, or the transform directly above the
    /// shape it ends at. Null with kInvalidParameter (status code 3) when there
    /// is none: "the world has no transform" for the world's path, "'x' has no
    /// transform above it" for a shape directly under the world, "the path is
    /// empty".
    ZObject transform(ZStatus* status = nullptr) const;
    /// The kind code of the node at the end (kInvalid for an empty path).
    ZFn::Type apiType(ZStatus* status = nullptr) const;
    /// Whether the node at the end is of kind `type`, counting, for a transform,
    /// the kinds of the shapes directly under it (see the class notes). False for
    /// an empty path.
    bool hasFn(ZFn::Type type, ZStatus* status = nullptr) const;

    /// "|group1|box|boxShape": a '|' and the name of each node below the world,
    /// from the top; "" for the world's path and an empty one.
    ZString fullPathName(ZStatus* status = nullptr) const;
    /// The shortest text that names this path: the node's name when the node
    /// and every node above it have a single route, the full path name
    /// otherwise; "world" for the world, "" for an empty path.
    ZString partialPathName(ZStatus* status = nullptr) const;

    /// The product of the local matrices from the end of the path up to the
    /// world: node space to world space. The identity for the world and for an
    /// empty path (with kInvalidParameter for the latter).
    ZMatrix inclusiveMatrix(ZStatus* status = nullptr) const;
    /// The same without the end node's own matrix: the space the node's
    /// transform values are given in.
    ZMatrix exclusiveMatrix(ZStatus* status = nullptr) const;
    /// The inverse of inclusiveMatrix: world space to node space.
    ZMatrix inclusiveMatrixInverse(ZStatus* status = nullptr) const;

    /// The number of children the end node has in the scene now.
    unsigned childCount(ZStatus* status = nullptr) const;
    /// Child `index` of the end node, in the order children were put there.
    /// Null with kInvalidParameter "no child N" past the end.
    ZObject child(unsigned index, ZStatus* status = nullptr) const;
    /// Extends the path by `child`, which must be a child of the end node now.
    /// Fails with kInvalidParameter "'x' is not a child of 'y'", changing nothing.
    ZStatus push(const ZObject& child);
    /// Takes the last `count` nodes off (the world stays). Fails with
    /// kInvalidParameter "the path is shorter than N", changing nothing.
    ZStatus pop(unsigned count = 1);
    /// A path that ends at a transform with exactly one shape directly under it
    /// is extended to that shape; a path that ends at a shape is left as it is.
    /// Fails with kInvalidParameter "'x' has no shape under it" or "'x' has N
    /// shapes under it", changing nothing.
    ZStatus extendToShape();
    /// The number of shapes (DAG nodes that are not transforms) directly under
    /// the end node.
    unsigned numberOfShapesDirectlyBelow(ZStatus* status = nullptr) const;

    /// Whether the end node or any node above it has more than one route.
    bool isInstanced(ZStatus* status = nullptr) const;
    /// This path's place among the paths to its end node (0 for a node that is
    /// not instanced).
    unsigned instanceNumber(ZStatus* status = nullptr) const;

    /// The same nodes by the same route.
    bool operator==(const ZDagPath& other) const;
    bool operator!=(const ZDagPath& other) const { return !(*this == other); }

  private:
    friend struct zinnor::ApiAccess;
    /// The world first, then each node down the route; empty when not filled.
    std::vector<ZObject> m_nodes;
};
