// ZPxLocatorNode: the base of plug-in locators, and how the views call their draw.
#include <OpenZinnor/ZPxLocatorNode.h>

#include "api/DagSupport.h"
#include "api/LocatorDraw.h"
#include "base/ApiAccess.h"
#include "base/Diagnostics.h"
#include "view/Locators.h"
#include "view/View.h"

// Provides locator defaults that draw nothing and report no bounds, and the bridge from a view to
// a plug-in's draw. The bridge finds the plug-in object behind the shape, stores the world matrix
// for the route being drawn, and then calls draw with handles for the view and path.
ZPxLocatorNode::ZPxLocatorNode() = default;
ZPxLocatorNode::~ZPxLocatorNode() = default;

void ZPxLocatorNode::draw(Z3dView&, const ZDagPath&, Z3dView::DisplayStyle,
                          Z3dView::DisplayStatus) {}

bool ZPxLocatorNode::boundsKnown() const {
    return false;
}

ZStatus ZPxLocatorNode::boundingBox(ZPoint&, ZPoint&) const {
    return ZStatus(ZS::kNotImplemented, "the locator has no bounding box");
}

namespace zinnor::api {

void drawPluginLocator(view::View& v, NodeImpl* shape, const dag::Path& route, bool selected) {
    auto* locator = dynamic_cast<ZPxLocatorNode*>(shape->user);
    if (!locator) return;
    // Must come before draw, so that a plug-in reading the world matrix there gets the one for
    // this route.
    view::storeWorldMatrix(shape, route);
    Z3dView handle = ApiAccess::view(&v);
    const ZDagPath path = pathOf(route);
    try {
        locator->draw(handle, path, Z3dView::kWireFrame,
                      selected ? Z3dView::kLead : Z3dView::kDormant);
    } catch (...) {
        // The exception ends here as a warning, so the caller can go on drawing.
        diagnostics().warn("the draw of locator '" + shape->name + "' threw an exception");
    }
}

}  // namespace zinnor::api
