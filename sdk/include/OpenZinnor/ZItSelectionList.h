// ZItSelectionList: walks the items of a selection list.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSelectionList.h>

/// An iterator over the items of a ZSelectionList, in their order, that keeps
/// its own copy of the list (changing the list afterwards changes nothing
/// here). Items whose node has been deleted are skipped.
///
/// Typical use:
/// \code
///     ZSelectionList list;
///     ZGlobal::getActiveSelectionList(list);
///     for (ZItSelectionList it(list); !it.isDone(); it.next()) {
///         ZObject node;
///         if (!it.getDependNode(node)) continue;
///         ...
///     }
/// \endcode
class ZAPI ZItSelectionList {
  public:
    /// An iterator over `list`, restricted to nodes that answer hasFn(`filter`)
    /// unless the filter is kInvalid (0, every item). `status` (when not null)
    /// receives kSuccess.
    explicit ZItSelectionList(const ZSelectionList& list, ZFn::Type filter = ZFn::kInvalid,
                              ZStatus* status = nullptr);
    ~ZItSelectionList();

    /// Whether every item has been visited.
    bool isDone(ZStatus* status = nullptr) const;
    /// Moves to the next item; fails with kFailure "the iterator is done" past the end.
    ZStatus next();
    /// Back to the first item.
    ZStatus reset();
    /// The node of the current item. Fails with kFailure "the iterator is done"
    /// past the end, or kInvalidParameter "the node no longer exists" when it
    /// was deleted since the iterator reached it; `node` is then left as it was.
    ZStatus getDependNode(ZObject& node) const;

  private:
    void skip();
    ZSelectionList m_list;
    ZFn::Type m_filter;
    unsigned m_index = 0;
};
