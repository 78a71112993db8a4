// Selection: lists of (path, component) items, the active one, and the names
// that pick items out of the scene.
#pragma once

#include "base/Object.h"
#include "dag/Dag.h"
#include "dg/Graph.h"

#include <OpenZinnor/ZFn.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace zinnor {

/// Components of one shape: what kind (curve CVs, surface CVs, mesh vertices,
/// edges or faces, by their ZFn codes) and which, in the order they were
/// given. Surface CVs have two indices (u, v); the others one (the second is
/// -1). A component value is not changed once it is in a list: merging makes a
/// new one.
class ComponentImpl : public ObjectImpl {
  public:
    using Element = std::array<int, 2>;
    explicit ComponentImpl(ZFn::Type type) : kind(type) {}

    ZFn::Type apiType() const override { return kind; }
    bool hasFn(ZFn::Type type) const override {
        return type == kind || type == ZFn::kComponent || type == ZFn::kBase;
    }

    /// Whether `type` is one of the component kinds.
    static bool isComponentKind(ZFn::Type type);
    /// The name form's attribute: "cv", "vtx", "e" or "f".
    const char* designator() const;
    bool contains(const Element& e) const;
    /// This value with `other`'s elements added (those not already in it).
    Ref<ComponentImpl> unitedWith(const ComponentImpl& other) const;
    /// This value without `other`'s elements; null when nothing is left.
    Ref<ComponentImpl> without(const ComponentImpl& other) const;
    /// The name forms of the elements, runs of consecutive indices as one
    /// range: "shape.cv[0:2]", "shape.cv[1][0:3]", "shape.vtx[4]".
    std::vector<std::string> texts(const std::string& shapeName) const;

    ZFn::Type kind;
    std::vector<Element> elements;
};

/// One item of a selection list: a DAG node by one of its routes, or a
/// dependency node, with the components selected on it (null: the whole
/// object). The references keep the nodes alive while the item exists.
struct SelectionItem {
    std::vector<Ref<NodeImpl>> path;  ///< empty for a dependency node
    Ref<NodeImpl> node;               ///< the node itself (the end of the path)
    Ref<ComponentImpl> component;

    static SelectionItem ofPath(const dag::Path& path, Ref<ComponentImpl> component = {});
    static SelectionItem ofNode(NodeImpl* node);

    bool isDag() const { return !path.empty(); }
    dag::Path route() const;
    /// Same node by the same route (the components are not compared).
    bool sameObject(const SelectionItem& other) const;
    /// Whether every node of the item is still in the scene, by the same route.
    bool isLive() const;
    /// The item's name forms: its node's name (the full path when the node is
    /// instanced), or one text per component range.
    std::vector<std::string> texts() const;
};

/// The list adjustments of selection changes, by their codes.
enum class ListAdjustment { Replace = 0, Toggle = 1, Add = 2, Remove = 3 };

/// An ordered list of items. An object appears once; components of one shape
/// are one item when merged, or separate items when added without merging.
class SelectionList {
  public:
    const std::vector<SelectionItem>& items() const { return m_items; }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() {
        m_items.clear();
        m_index.reset();
    }

    /// Appends `item` unless the same object (or component) is there already.
    /// With `merge`, components go into an item of the same object and kind.
    void add(const SelectionItem& item, bool merge = true);
    /// Takes `item` out: the whole object, or the given components of it.
    void remove(const SelectionItem& item);
    /// Adds what is not there and removes what is.
    void toggle(const SelectionItem& item);
    bool has(const SelectionItem& item) const;
    void removeAt(size_t index) {
        m_items.erase(m_items.begin() + static_cast<long>(index));
        m_index.reset();
    }

    /// Applies `other` to this list with the adjustment.
    void apply(const SelectionList& other, ListAdjustment how);
    /// Drops the items whose nodes have left the scene or whose route has changed.
    void prune();
    /// The name forms of every item, in order.
    std::vector<std::string> texts() const;

  private:
    /// Where `add` finds the items it compares with, so that adding n items
    /// costs O(n) and not O(n^2): item positions by object, and component
    /// items by their exact components. Built on the first `add` after any
    /// other change; a copy of the list starts without one.
    struct Index {
        Index() = default;
        Index(const Index&) {}
        Index& operator=(const Index&) {
            reset();
            return *this;
        }
        void reset() {
            valid = false;
            byObject.clear();
            exact.clear();
        }
        bool valid = false;
        std::unordered_map<size_t, std::vector<size_t>> byObject;
        std::unordered_multimap<size_t, size_t> exact;
    };
    void buildIndex();
    void indexItem(size_t position);

    std::vector<SelectionItem> m_items;
    Index m_index;
};

/// The host's active selection, with what it held after each selection command.
struct ActiveSelection {
    SelectionList list;
    std::vector<std::vector<std::string>> history;

    /// The list with departed items dropped.
    SelectionList& current() {
        list.prune();
        return list;
    }
    void record() { history.push_back(current().texts()); }
    void clear() {
        list.clear();
        history.clear();
    }
};

/// Items named by `text`: a node name (a DAG node by its first route), a full
/// path "|a|b" or a partial one "a|b", or components of a shape in the forms
/// resolveComponentName reads ("curve1.cv[0:3]", "box.vtx[2]"). No wildcards.
/// Fails with a message naming the text when nothing matches.
bool resolveSelectionName(const Graph& graph, const std::string& text,
                          std::vector<SelectionItem>& out, std::string& error);

}  // namespace zinnor
