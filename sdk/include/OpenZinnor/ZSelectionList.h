// ZSelectionList: a list of selected nodes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>

#include <vector>

/// An ordered list of nodes, such as the active selection
/// (ZGlobal::getActiveSelectionList). A node is in a list at most once. The
/// list holds handles to its nodes; a node deleted from the scene stays in a
/// list but is skipped by ZItSelectionList.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZSelectionList {
  public:
    /// An empty list.
    ZSelectionList();
    ZSelectionList(const ZSelectionList& other);
    ZSelectionList& operator=(const ZSelectionList& other);
    ~ZSelectionList();

    /// Appends the node named `name` (a node's unique name). Fails with
    /// kInvalidParameter "no object named 'x'", leaving the list as it was. A
    /// node already in the list is not added again (kSuccess).
    ZStatus add(const ZString& name);
    /// Appends `node`. Fails with kInvalidParameter "not a node" for anything
    /// else; a node already in the list is not added again (kSuccess).
    ZStatus add(const ZObject& node);
    /// The number of items.
    unsigned length(ZStatus* status = nullptr) const;
    /// The node of item `index`. Fails with kInvalidParameter "no item N" past
    /// the end, leaving `node` as it was.
    ZStatus getDependNode(unsigned index, ZObject& node) const;
    /// Empties the list.
    ZStatus clear();

  private:
    std::vector<ZObject> m_items;
};
