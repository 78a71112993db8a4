// How the selection tools pick: whole objects, or components. Component mode is
// on for every shape when chosen (`selectMode -component`), and for a shape
// whose components have been selected (it stays so until object mode).
#pragma once

#include "base/Object.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFn.h>

#include <map>
#include <vector>

namespace zinnor {

class SelectionList;

namespace view {

struct SelectMode {
    bool component = false;
    /// Shapes in component mode because components of theirs were selected,
    /// with the kinds selected.
    std::map<NodeImpl*, std::vector<ZFn::Type>> shapes;
    /// Keeps the shapes alive while they are remembered.
    std::vector<Ref<NodeImpl>> held;

    /// Remembers the shapes of the component items of `active`.
    void absorb(const SelectionList& active);
    /// The component kinds `shape` picks and shows; empty in object mode. In
    /// component mode a mesh shows its vertices, curves and surfaces their CVs,
    /// besides any kind whose components were selected on it.
    std::vector<ZFn::Type> kindsFor(NodeImpl* shape) const;
    /// Back to object mode for every shape.
    void setObjectMode();
    /// Forgets shapes (a new scene); the mode stays.
    void forgetShapes();
};

/// The component kind a shape shows by default: mesh vertices, curve or
/// surface CVs (kInvalid for shapes without components).
ZFn::Type defaultComponentKind(const NodeImpl* shape);

}  // namespace view
}  // namespace zinnor
