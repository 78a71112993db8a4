// ZSelectionList: an ordered list of selected objects and components.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>

namespace zinnor {
class SelectionList;
}

/// A list of items, in the order they were added. An item is a DAG node by one
/// of its paths, or a dependency node that is not in the DAG; a DAG item may
/// carry a component object (curve CVs, surface CVs, mesh vertices, edges or
/// faces of the shape at the end of its path) — a null component means the
/// whole object. The active selection is such a list (ZGlobal).
///
/// Items are unique: adding an object that is already in the list leaves one
/// copy. Components of one shape added with `mergeWithExisting` join the item
/// of that shape and kind; added without, they make an item of their own
/// (unless an item with exactly those components is there already).
///
/// Names (`add` of a text): a node's name selects it (a DAG node by its first
/// path), a full path "|group1|box" or a partial one "group1|box" selects that
/// path of an instanced node. Components are named after a transform or a
/// shape: "curve1.cv[3]" (curve CVs), "surf.cv[u][v]" (surface CVs, u the outer
/// index), "box.vtx[i]", "box.e[i]", "box.f[i]" (mesh vertices, edges, faces);
/// each index is a number, a range "a:b" (both included) or "*" (all). Such an
/// item ends at the shape (below a named transform), and its elements keep the
/// order written. There are no wildcards in names. Text forms
/// (`getSelectionStrings`): a node's name, or the full path of an instanced
/// node; components as "shape.cv[i]", "shape.cv[u][v]", "shape.vtx[i]",
/// "shape.e[i]", "shape.f[i]", with runs of consecutive indices as "a:b"
/// ranges.
///
/// A list is a value: copies are independent lists of the same items, each
/// item holding handles to its nodes and component (so they stay valid while
/// it exists). Changing a list that is not the active one changes nothing in
/// the scene.
///
/// Status codes: kInvalidParameter "no item N" for an index past the end;
/// others as listed with each call.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, the names of what is selected:
/// \code
///     ZSelectionList list;
///     ZGlobal::getActiveSelectionList(list);
///     ZStringArray names;
///     list.getSelectionStrings(names);  // "box", "|group1|box1|boxShape", "surfShape.cv[0][0:3]"
/// \endcode
class ZAPI ZSelectionList {
  public:
    /// An empty list.
    ZSelectionList();
    ZSelectionList(const ZSelectionList& other);
    ZSelectionList& operator=(const ZSelectionList& other);
    ~ZSelectionList();

    /// Empties the list.
    ZStatus clear();
    bool isEmpty(ZStatus* status = nullptr) const;
    /// The number of items.
    unsigned length(ZStatus* status = nullptr) const;

    /// Appends the objects or components named by `name` (see the class notes)
    /// that are not in the list yet; components join an item of the same shape
    /// and kind. Fails with kInvalidParameter "no object named 'x'", "no object
    /// with the path 'x'", or for components a message naming the text
    /// ("'curve1.cv[25]': CV 25 of 'curveShape1' does not exist (it has CVs 0
    /// to 19)"), leaving the list unchanged.
    /// `searchChildren` is accepted for compatibility and not used.
    ZStatus add(const ZString& name, bool searchChildren = false);
    /// Appends a node: a DAG node by its first path, any other node as itself.
    /// Fails with kInvalidParameter "not a node" (a null handle, an attribute, a
    /// deleted node), leaving the list unchanged.
    ZStatus add(const ZObject& node, bool mergeWithExisting = false);
    /// Appends a path with `component` (null: the whole object). A component
    /// item ends at the shape the components belong to: a path to a transform
    /// is extended to the first shape of that kind directly under it. Fails
    /// with kInvalidParameter "the path is empty", "the world cannot be
    /// selected", "not a component" (an object that is not a component), or
    /// "'x' has no shape those components belong to", leaving the list
    /// unchanged.
    ZStatus add(const ZDagPath& path, const ZObject& component = ZObject::kNullObj,
                bool mergeWithExisting = false);
    /// Appends every item of `other` (as add with merging).
    ZStatus merge(const ZSelectionList& other);
    /// Takes item `index` out.
    ZStatus remove(unsigned index);
    /// Takes the path (or its given components) out; nothing happens when it is
    /// not in the list.
    ZStatus remove(const ZDagPath& path, const ZObject& component = ZObject::kNullObj);
    /// Takes the path (or each of its given components) out when it is in the
    /// list, puts it in when it is not.
    ZStatus toggle(const ZDagPath& path, const ZObject& component = ZObject::kNullObj);

    /// Whether the node is in the list as a whole object (by any path for a DAG node).
    bool hasItem(const ZObject& node, ZStatus* status = nullptr) const;
    /// Whether the path (with all the given components) is in the list.
    bool hasItem(const ZDagPath& path, const ZObject& component = ZObject::kNullObj,
                 ZStatus* status = nullptr) const;

    /// The node of item `index` (the node at the end of a DAG item's path).
    ZStatus getDependNode(unsigned index, ZObject& node) const;
    /// The path and component (null for a whole object) of item `index`.
    /// Fails with kInvalidParameter "item N is not a DAG node" for a dependency
    /// node, leaving both unchanged.
    ZStatus getDagPath(unsigned index, ZDagPath& path, ZObject& component) const;
    ZStatus getDagPath(unsigned index, ZDagPath& path) const;

    /// The text forms of every item, in order, in place of what `strings` held;
    /// an item whose components make several ranges gives several texts.
    ZStatus getSelectionStrings(ZStringArray& strings) const;
    /// The text forms of item `index`.
    ZStatus getSelectionStrings(unsigned index, ZStringArray& strings) const;

  private:
    friend struct zinnor::ApiAccess;
    zinnor::SelectionList* m_list;  ///< owned
};
