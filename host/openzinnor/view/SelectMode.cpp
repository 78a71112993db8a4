/*
 * Works out which component kinds a shape offers for picking, from one flag for all shapes and a
 * memory of kinds selected on single shapes. absorb fills that memory from a selection, kindsFor
 * merges it with the shape's default kind, and setObjectMode clears both.
 */
#include "view/SelectMode.h"

#include "select/Selection.h"

#include <algorithm>

namespace zinnor::view {

ZFn::Type defaultComponentKind(const NodeImpl* shape) {
    switch (shape->type->apiType) {
        case ZFn::kMesh:
            return ZFn::kMeshVertComponent;
        case ZFn::kNurbsCurve:
            return ZFn::kCurveCVComponent;
        case ZFn::kNurbsSurface:
            return ZFn::kSurfaceCVComponent;
        default:
            return ZFn::kInvalid;
    }
}

void SelectMode::absorb(const SelectionList& active) {
    for (const SelectionItem& item : active.items()) {
        if (!item.component || !item.node) continue;
        std::vector<ZFn::Type>& kinds = shapes[item.node.get()];
        // An empty list means operator[] has just inserted the shape, so it is held once however
        // many of its components are selected.
        if (kinds.empty()) held.push_back(item.node);
        if (std::find(kinds.begin(), kinds.end(), item.component->kind) == kinds.end())
            kinds.push_back(item.component->kind);
    }
}

std::vector<ZFn::Type> SelectMode::kindsFor(NodeImpl* shape) const {
    std::vector<ZFn::Type> kinds;
    const ZFn::Type own = defaultComponentKind(shape);
    // Comes before the memory is consulted: a shape without a default kind offers nothing, even in
    // component mode.
    if (own == ZFn::kInvalid) return kinds;
    if (component) kinds.push_back(own);
    auto it = shapes.find(shape);
    if (it != shapes.end())
        for (ZFn::Type k : it->second)
            if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    return kinds;
}

void SelectMode::setObjectMode() {
    component = false;
    forgetShapes();
}

void SelectMode::forgetShapes() {
    // The raw pointers go before the references that keep them valid.
    shapes.clear();
    held.clear();
}

}  // namespace zinnor::view
