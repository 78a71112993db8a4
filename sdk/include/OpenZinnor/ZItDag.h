// ZItDag: a walk over the scene hierarchy, depth first or breadth first.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZObject.h>

namespace zinnor {
struct DagWalk;
}

/// Visits the DAG one path at a time, starting with the world.
///
/// Order: depth first visits a path, then the paths through each of its
/// children in the order they were put there (pre-order); breadth first visits
/// the world, then every path of length 1, then of length 2, and so on, in the
/// same order within a length. The world's children are the nodes directly
/// under it, in creation order. An instanced node is visited once per path,
/// and so is everything below it.
///
/// Filter: with a kind other than kInvalid, only the paths whose end node is
/// itself of that kind are visited (its own kind and the kinds above it: a
/// kLight filter finds every light); the walk still goes through the nodes it
/// does not visit, so a camera under three groups is found. Unlike
/// ZDagPath::hasFn, a transform does not count as the kind of the shape under
/// it here: a kCamera filter visits camera shapes, not their transforms.
///
/// Snapshot: the paths are taken from the scene when the iterator is made (and
/// when `reset` is called); changes to the scene afterwards are not seen, and
/// the iterator keeps the nodes it will visit alive.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, every camera shape with its world position:
/// \code
///     ZStatus status;
///     ZItDag it(ZItDag::kDepthFirst, ZFn::kCamera, &status);
///     if (!status) return status;
///     for (; !it.isDone(); it.next()) {
///         ZDagPath path;
///         if (!it.getPath(path)) continue;
///         std::cout << path.fullPathName() << "\n";  // "|persp|perspShape"
///     }
/// \endcode
class ZAPI ZItDag {
  public:
    /// Traversal codes; the numeric values are part of the API.
    enum TraversalType { kInvalidType = 0, kDepthFirst = 1, kBreadthFirst = 2 };

    /// An iterator positioned on the first path of the walk. When `status` is
    /// not null it receives kSuccess, or kInvalidParameter "unknown traversal
    /// N" or "unknown type filter N" (a code that is not in ZFn); the iterator
    /// is then done. The host's fault injection ("ZItDag") can make it fail with
    /// kFailure.
    explicit ZItDag(TraversalType traversal = kDepthFirst, ZFn::Type filter = ZFn::kInvalid,
                    ZStatus* status = nullptr);
    ~ZItDag();

    /// Takes the paths from the scene again and goes back to the first.
    ZStatus reset();
    /// Whether every path has been visited.
    bool isDone(ZStatus* status = nullptr) const;
    /// Moves to the next path; kFailure "the walk is done" when there is none.
    ZStatus next();
    /// The current path. Fails with kFailure "the walk is done" past the end,
    /// leaving `path` unchanged; the host's fault injection ("getPath") can make
    /// it fail too.
    ZStatus getPath(ZDagPath& path) const;
    /// The node at the end of the current path; null with kFailure past the end.
    ZObject currentItem(ZStatus* status = nullptr) const;
    /// The current path's length (0 for the world).
    unsigned depth(ZStatus* status = nullptr) const;
    /// The current path's full name ("" for the world).
    ZString fullPathName(ZStatus* status = nullptr) const;

    TraversalType traversal() const { return m_traversal; }
    ZFn::Type filter() const { return m_filter; }

  private:
    ZItDag(const ZItDag&) = delete;
    ZItDag& operator=(const ZItDag&) = delete;

    TraversalType m_traversal;
    ZFn::Type m_filter;
    zinnor::DagWalk* m_walk;  ///< owned; null when construction failed
};
