/*
 * Keeps ordered selection lists whose items pair a node, reached by one route, with an optional
 * set of components. Component values are combined into new objects, so items that share one by
 * reference do not disturb each other. `add` finds matches through a hash index of item positions;
 * the other changes to a list drop that index when they shift positions or alter components, and
 * the next `add` rebuilds it. `toggle` and `apply` are built on `add` and `remove`, while names
 * come in through `resolveSelectionName` and go out through the `texts` methods.
 */
#include "select/Selection.h"

#include "select/Components.h"

#include <algorithm>

namespace zinnor {

// --- components ---------------------------------------------------------------

bool ComponentImpl::isComponentKind(ZFn::Type type) {
    switch (type) {
        case ZFn::kCurveCVComponent:
        case ZFn::kSurfaceCVComponent:
        case ZFn::kMeshVertComponent:
        case ZFn::kMeshEdgeComponent:
        case ZFn::kMeshPolygonComponent:
            return true;
        default:
            return false;
    }
}

// Curve and surface CVs share "cv" through the default case; the number of indices written after
// it tells them apart.
const char* ComponentImpl::designator() const {
    switch (kind) {
        case ZFn::kMeshVertComponent:
            return "vtx";
        case ZFn::kMeshEdgeComponent:
            return "e";
        case ZFn::kMeshPolygonComponent:
            return "f";
        default:
            return "cv";
    }
}

bool ComponentImpl::contains(const Element& e) const {
    return std::find(elements.begin(), elements.end(), e) != elements.end();
}

// Keeps this value's order and puts the new elements behind it: {3, 1} united with {1, 5} gives
// {3, 1, 5}. Each lookup is a linear search, so the cost grows with the product of the two sizes.
Ref<ComponentImpl> ComponentImpl::unitedWith(const ComponentImpl& other) const {
    Ref<ComponentImpl> out(new ComponentImpl(kind));
    out->elements = elements;
    for (const Element& e : other.elements)
        if (!contains(e)) out->elements.push_back(e);
    return out;
}

Ref<ComponentImpl> ComponentImpl::without(const ComponentImpl& other) const {
    Ref<ComponentImpl> out(new ComponentImpl(kind));
    for (const Element& e : elements)
        if (!other.contains(e)) out->elements.push_back(e);
    // Null stands for "nothing left", which lets `remove` drop the item instead of keeping one
    // with no elements.
    if (out->elements.empty()) return {};
    return out;
}

// Elements are taken in stored order and never sorted, so curve CVs 4, 5, 6, 9 give "[4:6]" and
// "[9]", while 2, 1, 0 give three separate texts.
std::vector<std::string> ComponentImpl::texts(const std::string& shapeName) const {
    std::vector<std::string> out;
    const std::string stem = shapeName + "." + designator();
    const bool two = kind == ZFn::kSurfaceCVComponent;
    // A run: consecutive elements whose last index goes up by one (the first
    // index, for surface CVs, staying the same).
    for (size_t i = 0; i < elements.size();) {
        // `j` ends one past the run that starts at `i`. For surface CVs (1,2), (1,3), (2,4) it
        // stops at (2,4), because u changed although v went up by one.
        size_t j = i + 1;
        while (j < elements.size() &&
               elements[j][0] == (two ? elements[i][0] : elements[j - 1][0] + 1) &&
               (!two || elements[j][1] == elements[j - 1][1] + 1))
            ++j;
        const Element& first = elements[i];
        const Element& last = elements[j - 1];
        auto range = [](int a, int b) {
            return "[" + std::to_string(a) + (a == b ? "" : ":" + std::to_string(b)) + "]";
        };
        if (two)
            out.push_back(stem + "[" + std::to_string(first[0]) + "]" + range(first[1], last[1]));
        else
            out.push_back(stem + range(first[0], last[0]));
        i = j;
    }
    return out;
}

// --- items --------------------------------------------------------------------

SelectionItem SelectionItem::ofPath(const dag::Path& path, Ref<ComponentImpl> component) {
    SelectionItem item;
    item.path.assign(path.begin(), path.end());
    // An empty path leaves the node null, and `isLive` then reports false.
    item.node = path.empty() ? nullptr : path.back();
    item.component = std::move(component);
    return item;
}

SelectionItem SelectionItem::ofNode(NodeImpl* node) {
    if (dag::isDag(node)) return ofPath(dag::firstPath(node));
    SelectionItem item;
    item.node = node;
    return item;
}

dag::Path SelectionItem::route() const {
    dag::Path p;
    for (const Ref<NodeImpl>& n : path) p.push_back(n.get());
    return p;
}

// Two instances of one node share `node` but differ in `path`, so they count as different objects.
bool SelectionItem::sameObject(const SelectionItem& other) const {
    return node == other.node && path == other.path;
}

// Being alive is enough for a dependency node. A DAG node can be alive and yet have been moved, so
// its stored route is checked too.
bool SelectionItem::isLive() const {
    if (!node || !node->alive()) return false;
    return !isDag() || dag::isLive(route());
}

std::vector<std::string> SelectionItem::texts() const {
    const std::string name = isDag() ? dag::displayName(route()) : node->name;
    if (!component) return {name};
    return component->texts(name);
}

// --- lists --------------------------------------------------------------------

namespace {

// Mixes the addresses in path order, so different routes to one node normally hash apart.
// Different objects can still collide, so a match must be confirmed with `sameObject`.
size_t objectHash(const SelectionItem& item) {
    size_t h = std::hash<const void*>()(item.node.get());
    for (const Ref<NodeImpl>& n : item.path) h = h * 1000003u ^ std::hash<const void*>()(n.get());
    return h;
}

// Needs an item with a component. The order of the elements affects the hash, in line with the
// ordered comparison in `add`; the +1 turns the unused second index -1 into 0.
size_t exactHash(const SelectionItem& item) {
    size_t h = objectHash(item) * 31u + static_cast<size_t>(item.component->kind);
    for (const ComponentImpl::Element& e : item.component->elements)
        h = (h * 1000003u ^ static_cast<size_t>(e[0])) * 31u ^ static_cast<size_t>(e[1] + 1);
    return h;
}

}  // namespace

// An item without components goes into `byObject` alone, since `exact` is keyed by the component
// as well.
void SelectionList::indexItem(size_t position) {
    const SelectionItem& item = m_items[position];
    m_index.byObject[objectHash(item)].push_back(position);
    if (item.component) m_index.exact.emplace(exactHash(item), position);
}

void SelectionList::buildIndex() {
    m_index.reset();
    for (size_t i = 0; i < m_items.size(); ++i) indexItem(i);
    m_index.valid = true;
}

void SelectionList::add(const SelectionItem& item, bool merge) {
    if (!m_index.valid) buildIndex();
    // Whole objects and merged components are looked up by object; unmerged components are looked
    // up by their exact elements.
    if (!item.component || merge) {
        auto bucket = m_index.byObject.find(objectHash(item));
        if (bucket != m_index.byObject.end()) {
            // One bucket can hold several items of the same object, such as the whole object and
            // one item per component kind, besides hash collisions.
            for (size_t i : bucket->second) {
                SelectionItem& have = m_items[i];
                if (!have.sameObject(item)) continue;
                if (!item.component) {
                    if (!have.component) return;  // the object is there already
                    // A component item does not stand for the whole object, so both may be in the
                    // list together.
                    continue;
                }
                if (!have.component || have.component->kind != item.component->kind) continue;
                // Merged: the item's components change, and with them its exact key.
                auto range = m_index.exact.equal_range(exactHash(have));
                // The old entry has to go while `have` still holds the old component, because its
                // key is computed from it. The position is compared as well, since other items may
                // share the hash.
                for (auto it = range.first; it != range.second; ++it)
                    if (it->second == i) {
                        m_index.exact.erase(it);
                        break;
                    }
                // A new value is stored because copies of this item in other lists may refer to
                // the old one.
                have.component = have.component->unitedWith(*item.component);
                m_index.exact.emplace(exactHash(have), i);
                return;
            }
        }
    } else {
        // Without merging only an item with exactly these components is the same.
        auto range = m_index.exact.equal_range(exactHash(item));
        for (auto it = range.first; it != range.second; ++it) {
            const SelectionItem& have = m_items[it->second];
            // Elements are compared in order, so unmerged {1, 2} and {2, 1} are kept as two items.
            if (have.sameObject(item) && have.component->kind == item.component->kind &&
                have.component->elements == item.component->elements)
                return;
        }
    }
    m_items.push_back(item);
    // The index is extended, not rebuilt, which keeps a series of additions cheap.
    indexItem(m_items.size() - 1);
}

// Removing a whole object leaves the component items on it, and removing components leaves a
// whole-object item. The index is dropped first because positions and components may both change.
void SelectionList::remove(const SelectionItem& item) {
    m_index.reset();
    for (size_t i = 0; i < m_items.size();) {
        SelectionItem& have = m_items[i];
        bool drop = false;
        if (have.sameObject(item)) {
            if (!item.component) {
                drop = !have.component;
            } else if (have.component && have.component->kind == item.component->kind) {
                // Every item of this object and kind loses the elements, including ones added
                // without merging. A null result must lead to a drop, since a null component left
                // in the list would mean the whole object.
                have.component = have.component->without(*item.component);
                drop = !have.component;
            }
        }
        // After an erase the next item slides into position `i`, so `i` advances only when the
        // item stays.
        if (drop)
            m_items.erase(m_items.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// A single item must hold all the given elements: separate items with CV 1 and CV 2 do not answer
// for {1, 2}. A whole-object item does not answer for its components either.
bool SelectionList::has(const SelectionItem& item) const {
    for (const SelectionItem& have : m_items) {
        if (!have.sameObject(item)) continue;
        if (!item.component && !have.component) return true;
        if (item.component && have.component && have.component->kind == item.component->kind) {
            bool all = true;
            for (const ComponentImpl::Element& e : item.component->elements)
                all = all && have.component->contains(e);
            if (all) return true;
        }
    }
    return false;
}

void SelectionList::toggle(const SelectionItem& item) {
    if (!item.component) {
        if (has(item))
            remove(item);
        else
            add(item);
        return;
    }
    // Each element is switched on its own. With CVs 0 to 2 in the list, toggling 2 and 3 removes
    // 2, then adds 3, leaving 0, 1, 3.
    for (const ComponentImpl::Element& e : item.component->elements) {
        SelectionItem one = item;
        one.component = Ref<ComponentImpl>(new ComponentImpl(item.component->kind));
        one.component->elements.push_back(e);
        if (has(one))
            remove(one);
        else
            add(one);
    }
}

// `other` must be a different list, as its items are walked while this one changes. Replace also
// goes through the merging `add`, so separate component items of one object and kind come out as
// one.
void SelectionList::apply(const SelectionList& other, ListAdjustment how) {
    if (how == ListAdjustment::Replace) clear();
    for (const SelectionItem& item : other.items()) {
        switch (how) {
            case ListAdjustment::Replace:
            case ListAdjustment::Add:
                add(item);
                break;
            case ListAdjustment::Toggle:
                toggle(item);
                break;
            case ListAdjustment::Remove:
                remove(item);
                break;
        }
    }
}

void SelectionList::prune() {
    const size_t before = m_items.size();
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [](const SelectionItem& i) { return !i.isLive(); }),
                  m_items.end());
    // Positions shift only if something was erased; otherwise the index still holds and is kept.
    if (m_items.size() != before) m_index.reset();
}

// An item with several component runs gives several texts, so the result can be longer than the
// list.
std::vector<std::string> SelectionList::texts() const {
    std::vector<std::string> out;
    for (const SelectionItem& item : m_items)
        for (std::string& t : item.texts()) out.push_back(std::move(t));
    return out;
}

bool resolveSelectionName(const Graph& graph, const std::string& text,
                          std::vector<SelectionItem>& out, std::string& error) {
    // Components are tested first because their names may contain '|' too, as in "a|b.cv[0]".
    // `out` is appended to on success and left as it was on failure.
    if (isComponentName(text)) {
        SelectionItem item;
        if (!resolveComponentName(graph, text, item, error)) return false;
        out.push_back(std::move(item));
        return true;
    }
    if (text.find('|') == std::string::npos) {
        NodeImpl* n = graph.find(text);
        if (!n) {
            error = "no object named '" + text + "'";
            return false;
        }
        out.push_back(SelectionItem::ofNode(n));
        return true;
    }
    dag::Path path;
    if (!dag::findPath(graph, text, path, error)) return false;
    out.push_back(SelectionItem::ofPath(path));
    return true;
}

}  // namespace zinnor
