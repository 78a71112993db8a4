/*
 * Gives locator types a read-only array attribute of world matrices and fills the element of one
 * instance, whose index is the position of its route among all the routes to the node.
 */
#include "view/Locators.h"

#include "base/ApiAccess.h"
#include "dag/HostTypes.h"
#include "dg/Data.h"

#include <OpenZinnor/ZPxNode.h>

namespace zinnor::view {

void addLocatorAttributes() {
    addDagAttributes();
    auto* a = new Attribute(AttrKind::Typed, "worldMatrix", "wm");
    a->dataKind = DataKind::Matrix;
    a->setFlag(kArray, true);
    a->setFlag(kWritable, false);
    a->setFlag(kStorable, false);
    ZPxNode::addAttribute(handleOf(a));
}

void storeWorldMatrix(NodeImpl* locator, const dag::Path& route) {
    Attribute* a = locator->findAttribute("worldMatrix");
    if (!a || a->kind != AttrKind::Typed) return;
    const std::vector<dag::Path> routes = dag::pathsTo(locator);
    // A route that is not among the locator's current paths falls back to element 0.
    int instance = 0;
    for (size_t i = 0; i < routes.size(); ++i)
        if (routes[i] == route) instance = static_cast<int>(i);
    unsigned char* p = locator->valuePtr(a, instance, true);
    if (!p) return;
    auto* m = new MatrixData;
    m->value = dag::worldMatrix(route);
    storeData(p, m);
}

}  // namespace zinnor::view
