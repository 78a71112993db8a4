// ZGlobal's calls on the 3D views: the active view and picking from its port.
#include <OpenZinnor/ZGlobal.h>

#include "HostState.h"
#include "view/Picking.h"

namespace {

// Picks objects from the screen through the active 3D view and applies them to the active
// selection. Both selectFromScreen overloads hand selectThroughView a lambda that picks by point
// or by rectangle. The shared function checks the adjustment and the camera, then gives the lambda
// the view's projection, the visible shapes and the select mode.
bool adjustmentOf(ZGlobal::ListAdjustment a, zinnor::ListAdjustment& out) {
    if (a < ZGlobal::kReplaceList || a > ZGlobal::kRemoveFromList) return false;
    // The cast holds only while the public and the host enum number their adjustments alike. A
    // change to one must be made in the other, and kReplaceList and kRemoveFromList must stay the
    // ends of the range.
    out = static_cast<zinnor::ListAdjustment>(static_cast<int>(a));
    return true;
}

/// Picks with `pick` through the active view and applies the result.
template <class Pick>
ZStatus selectThroughView(ZGlobal::ListAdjustment adjustment, Pick pick) {
    zinnor::ListAdjustment how{};
    if (!adjustmentOf(adjustment, how))
        return ZStatus(ZS::kInvalidParameter,
                       "unknown list adjustment " + std::to_string(static_cast<int>(adjustment)));
    zinnor::HostState& h = zinnor::hostState();
    zinnor::view::View& v = *h.activeView;
    // Tested before projection() is asked for, as there is no camera to project through.
    if (v.cameraRoute().empty()) return ZStatus(ZS::kFailure, "the view has no camera");
    // Must come before the pick, which reads the select mode that takes in the current selection
    // here.
    h.selectMode.absorb(h.selection.current());
    const zinnor::SelectionList picked =
        pick(v.projection(), zinnor::view::visibleShapes(h.graph), h.selectMode);
    // A pick that hits nothing is applied too, and with Replace that empties the selection.
    h.selection.current().apply(picked, how);
    return ZS::kSuccess;
}

}  // namespace

Z3dView ZGlobal::active3dView(ZStatus* status) {
    return Z3dView::active3dView(status);
}

ZStatus ZGlobal::selectFromScreen(short x, short y, ListAdjustment adjustment) {
    return selectThroughView(adjustment,
                             [x, y](const auto& projection, const auto& shapes, const auto& mode) {
                                 return zinnor::view::pickPoint(projection, shapes, mode, x, y);
                             });
}

ZStatus ZGlobal::selectFromScreen(short x1, short y1, short x2, short y2,
                                  ListAdjustment adjustment) {
    return selectThroughView(
        adjustment, [=](const auto& projection, const auto& shapes, const auto& mode) {
            // The corners are passed on as given; they are not sorted here.
            return zinnor::view::pickRectangle(projection, shapes, mode, x1, y1, x2, y2);
        });
}
