// ZItSelectionList: a walk over the items of a selection list, optionally of one kind.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSelectionList.h>

/// Visits the items of a selection list in order.
///
/// Filter: kInvalid visits every item. A node kind visits the items whose node
/// answers hasFn for it, a transform counting as the kinds of the shapes
/// directly under it (so kNurbsCurve finds a selected transform above a
/// curve). kComponent visits the items that carry components; a component kind
/// (kCurveCVComponent, kSurfaceCVComponent, kMeshVertComponent,
/// kMeshEdgeComponent, kMeshPolygonComponent) the items whose components are of
/// that kind.
///
/// Snapshot: the iterator walks a copy of the list made when it is built, so
/// changing the list, the active selection included, while walking is safe
/// and not seen.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, every selected node's name:
/// \code
///     ZSelectionList list;
///     ZGlobal::getActiveSelectionList(list);
///     for (ZItSelectionList it(list); !it.isDone(); it.next()) {
///         ZObject node;
///         if (!it.getDependNode(node)) continue;
///         std::cout << ZFnDependencyNode(node).name() << "\n";
///     }
/// \endcode
class ZAPI ZItSelectionList {
  public:
    /// What an item is.
    enum SelItemType { kUnknownItem = 0, kDagSelectionItem = 1, kDNselectionItem = 2 };

    /// An iterator on the first item of `list` that passes `filter`. When
    /// `status` is not null it receives kSuccess, or kInvalidParameter "unknown
    /// type filter N" for a code that is not in ZFn (the iterator is then done).
    explicit ZItSelectionList(const ZSelectionList& list, ZFn::Type filter = ZFn::kInvalid,
                              ZStatus* status = nullptr);
    ~ZItSelectionList();

    /// Goes back to the first item.
    ZStatus reset();
    /// Changes the filter and goes back to the first item; fails as the
    /// constructor does for an unknown code.
    ZStatus setFilter(ZFn::Type filter);
    bool isDone(ZStatus* status = nullptr) const;
    /// Moves to the next item that passes the filter.
    ZStatus next();

    /// The current item's node (the node at the end of a DAG item's path).
    /// Fails with kFailure "the walk is done" past the end, leaving `node`
    /// unchanged; the host's fault injection ("getDependNode") can make it fail.
    ZStatus getDependNode(ZObject& node) const;
    /// The current item's path and component (null for a whole object). Fails
    /// with kInvalidParameter "the item is not a DAG node" for a dependency
    /// node, or kFailure past the end, leaving both unchanged.
    ZStatus getDagPath(ZDagPath& path, ZObject& component) const;
    ZStatus getDagPath(ZDagPath& path) const;
    /// Whether the current item carries components.
    bool hasComponents(ZStatus* status = nullptr) const;
    SelItemType itemType(ZStatus* status = nullptr) const;
    /// The current item's text forms (see ZSelectionList).
    ZStatus getStrings(ZStringArray& strings) const;

  private:
    ZItSelectionList(const ZItSelectionList&) = delete;
    ZItSelectionList& operator=(const ZItSelectionList&) = delete;
    void skipFiltered();

    ZSelectionList m_list;  ///< the copy being walked
    ZFn::Type m_filter;
    unsigned m_index = 0;
};
