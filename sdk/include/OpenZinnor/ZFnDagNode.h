// ZFnDagNode: nodes of the scene hierarchy, their parents, children and paths.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZObject.h>

class ZDagPathArray;

/// Function set on a DAG node: a transform, a shape (mesh, NURBS curve or
/// surface, camera, light, locator, plug-in locator) or the world. Everything
/// ZFnDependencyNode does applies (name, type, plugs).
///
/// A DAG function set refers to a node and to one path to it. Made from a path
/// it keeps that path; made from a node it takes the node's first path
/// (instance 0). The matrices and path names answer for that path.
///
/// Ownership: the function set owns nothing; the scene owns its nodes.
/// Changes made here (`addChild`, `removeChild`, `create`) are immediate and not
/// on the undo queue (the `parent`, `group`, `instance` and `createNode`
/// commands are the undoable forms).
///
/// Status codes: kInvalidParameter "not a DAG node" when made on anything else
/// (a dependency node, a deleted node, a null handle or path) — the function
/// set then refers to none — and "the function set has no node" from the calls
/// of a function set that refers to none.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, a report of a node and its transform:
/// \code
///     ZStatus status;
///     ZFnDagNode fn(path, &status);
///     if (!status) return status;
///     std::cout << fn.name() << ": " << fn.typeName() << "\n";     // "perspShape: camera"
///     std::cout << "  dagPath: " << path.fullPathName() << "\n";  // "|persp|perspShape"
/// \endcode
class ZAPI ZFnDagNode : public ZFnDependencyNode {
  public:
    /// A function set that refers to no node.
    ZFnDagNode();
    /// A function set on a DAG node, by its first path. `status`: kSuccess, or
    /// kInvalidParameter "not a DAG node".
    explicit ZFnDagNode(const ZObject& node, ZStatus* status = nullptr);
    /// A function set on the node at the end of `path`, for that path.
    /// `status`: kSuccess, or kInvalidParameter "not a DAG node" (an empty path,
    /// a deleted node).
    explicit ZFnDagNode(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnDagNode() override;

    /// Refers to the node at the end of `path`, for that path; fails as the
    /// constructor does and then refers to none.
    ZStatus setObject(const ZDagPath& path);
    /// Refers to a DAG node by its first path; fails with kInvalidParameter
    /// "not a DAG node" and then refers to none.
    ZStatus setObject(const ZObject& node);

    /// Creates a DAG node of the registered type `typeName` under `parent` (a
    /// transform; null: the world), named `name` made unique (an empty name:
    /// the type's default). A shape type with a null parent gets a new
    /// transform of its own under the world, as creation commands do: names
    /// "nurbsSurface1" and "nurbsSurfaceShape1", or `name` and `name`+"Shape".
    /// The function set then refers to the new node (the shape), and the handle
    /// returned is that of the node directly under the world or `parent` (the
    /// new transform when one was made). On failure returns null, makes nothing
    /// and `status` receives kInvalidParameter "unknown node type 'x'", "'x' is
    /// not a DAG node type", "'x' is a shape; only transforms have children",
    /// "the world is made by the host, not created", or the failures of
    /// ZFnDependencyNode::create.
    ZObject create(const ZString& typeName, const ZString& name = ZString(),
                   const ZObject& parent = ZObject::kNullObj, ZStatus* status = nullptr);

    /// The number of parents (routes one level up): 0 under the world, more
    /// than 1 for an instanced node.
    unsigned parentCount(ZStatus* status = nullptr) const;
    /// Parent `index` in instance order; null with kInvalidParameter "no parent
    /// N" (the world has none; nodes under the world answer none too).
    ZObject parent(unsigned index, ZStatus* status = nullptr) const;
    /// The number of children, in the order they were put there.
    unsigned childCount(ZStatus* status = nullptr) const;
    /// Child `index`; null with kInvalidParameter "no child N".
    ZObject child(unsigned index, ZStatus* status = nullptr) const;
    /// Whether `node` is a parent of this node.
    bool isChildOf(const ZObject& node, ZStatus* status = nullptr) const;
    /// Whether `node` is a child of this node.
    bool isParentOf(const ZObject& node, ZStatus* status = nullptr) const;

    /// Makes `child` a child of this node (a transform). With `keepExistingParents`
    /// false the child leaves its first parent (it moves); with true it keeps its
    /// parents and gains a route (an instance), which needs the child to be under
    /// a transform already. Fails, changing nothing, with kInvalidParameter for a
    /// shape as parent, a child that is not a DAG node, a cycle ("'x' cannot be
    /// put under itself or a node below it"), or a parent the child already has.
    ZStatus addChild(const ZObject& child, bool keepExistingParents = false);
    /// Takes `child` from under this node, to the world when it has no other
    /// parent. Fails with kInvalidParameter "'x' is not a child of 'y'".
    ZStatus removeChild(const ZObject& child);

    /// The path the function set answers for.
    ZStatus getPath(ZDagPath& path) const;
    /// The same, returned.
    ZDagPath dagPath(ZStatus* status = nullptr) const;
    /// Every path to the node, in instance order.
    ZStatus getAllPaths(ZDagPathArray& paths) const;
    /// The full path name of the function set's path.
    ZString fullPathName(ZStatus* status = nullptr) const;
    /// The partial path name of the function set's path (see ZDagPath).
    ZString partialPathName(ZStatus* status = nullptr) const;
    /// Whether the node or a node above it has more than one route.
    bool isInstanced(ZStatus* status = nullptr) const;
    /// The number of paths to the node.
    unsigned instanceCount(ZStatus* status = nullptr) const;

    /// The node's local matrix: a transform's translation, rotation, scale and
    /// pivots (see ZTransformationMatrix); the identity for other nodes.
    ZMatrix transformationMatrix(ZStatus* status = nullptr) const;

  protected:
    /// The path the function set answers for (empty when it refers to none).
    ZDagPath m_path;
};
