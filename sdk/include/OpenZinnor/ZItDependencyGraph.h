// ZItDependencyGraph: a walk through the graph along connections from a node.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZObjectArray.h>

namespace zinnor {
struct GraphWalk;
}

/// Walks the nodes connected to a root node, upstream (through the
/// connections that feed each node, to their sources) or downstream (through
/// the connections each node feeds, to their destinations), depth first or
/// breadth first, each node once (so cycles end).
///
/// A shape's membership in a shading group counts as a connection from the
/// shape's "instObjGroups[0]" to the group's "dagSetMembers" (see ZPlug):
/// upstream of a group lie its member shapes.
///
/// The filter: with a kind other than kInvalid, only nodes of that kind
/// (ZObject::hasFn) are yielded. With pruning on the filter (the default) the
/// walk does not go on through a node that does not pass it; with pruning off
/// it goes through every node and yields only those that pass. The root is
/// yielded first when it passes the filter.
///
/// Neighbours are taken in the order their connections were made, members
/// of a group in the order the shapes were made. The path of a node is the
/// chain by which the walk reached it: the root first, the node last.
///
/// The walk is taken when the iterator is made (and again at `reset`): later
/// changes of the graph do not change it, and the nodes it found stay valid.
///
/// Status codes at construction: kInvalidParameter "the root is not a node",
/// "unknown filter code N"; the iterator is then done at once.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, the file textures feeding a shading group:
/// \code
///     ZItDependencyGraph it(group, ZFn::kFileTexture, ZItDependencyGraph::kUpstream,
///                           ZItDependencyGraph::kBreadthFirst, ZItDependencyGraph::kNodeLevel,
///                           &status);
///     it.disablePruningOnFilter();
///     for (; !it.isDone(); it.next()) { ZObject texture = it.thisNode(); ... }
/// \endcode
class ZAPI ZItDependencyGraph {
  public:
    enum Direction { kDownstream = 0, kUpstream = 1 };
    enum Traversal { kDepthFirst = 0, kBreadthFirst = 1 };
    /// Node level: each node once. Plug level is not offered by this host and
    /// walks as node level.
    enum Level { kNodeLevel = 0, kPlugLevel = 1 };

    ZItDependencyGraph(const ZObject& root, ZFn::Type filter = ZFn::kInvalid,
                       Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                       Level level = kNodeLevel, ZStatus* status = nullptr);
    ~ZItDependencyGraph();

    /// Starts again at the root.
    ZStatus reset();
    /// Pruning on the filter (see above); changing it restarts the walk.
    void disablePruningOnFilter();
    void enablePruningOnFilter();
    bool isPruningOnFilter() const;

    bool isDone(ZStatus* status = nullptr) const;
    /// The next node that passes the filter.
    ZStatus next();
    /// The current node; null with kFailure "the walk is done" after the last.
    ZObject thisNode(ZStatus* status = nullptr) const;
    ZObject rootNode() const;
    /// Replaces `path`'s contents with the current node's path, root first.
    /// Fails with kFailure "the walk is done" (the path then empty) after the
    /// last node, or when the host's fault injection makes "getNodePath" fail.
    ZStatus getNodePath(ZObjectArray& path) const;

  private:
    ZItDependencyGraph(const ZItDependencyGraph&) = delete;
    ZItDependencyGraph& operator=(const ZItDependencyGraph&) = delete;
    zinnor::GraphWalk* m_walk;  ///< owned
};
