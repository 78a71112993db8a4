// Z3dView: handles onto the host's 3D views.
#include <OpenZinnor/Z3dView.h>

#include "HostState.h"
#include "api/DagSupport.h"
#include "base/ApiAccess.h"
#include "view/Gl.h"
#include "view/GlContext.h"
#include "view/View.h"

namespace {

using zinnor::ApiAccess;
using zinnor::view::View;

// ApiAccess hands out the handle's view and the cast restores the host type. The methods below
// test the result for null, which is how an empty handle shows.
View* viewOf(const Z3dView& v) {
    return static_cast<View*>(ApiAccess::viewImpl(v));
}

ZStatus emptyHandle() {
    return ZStatus(ZS::kInvalidParameter, "the view handle is empty");
}

// The status argument is optional throughout this class, so a null pointer means the caller
// doesn't want one. Methods go through here instead of writing to it directly.
void setStatus(ZStatus* status, const ZStatus& value) {
    if (status) *status = value;
}

ZStatus noCamera() {
    return ZStatus(ZS::kFailure, "the view has no camera");
}

}  // namespace

Z3dView::Z3dView() = default;
Z3dView::Z3dView(const Z3dView& other) = default;
Z3dView& Z3dView::operator=(const Z3dView& other) = default;
Z3dView::~Z3dView() = default;

// Needs both a GL context and an active view. Without either, the caller gets an empty handle and
// a failure carrying the context message.
Z3dView Z3dView::active3dView(ZStatus* status) {
    zinnor::HostState& h = zinnor::hostState();
    if (!zinnor::view::GlContext::instance().available() || !h.activeView) {
        setStatus(status, ZStatus(ZS::kFailure, zinnor::view::noContextMessage()));
        return Z3dView();
    }
    setStatus(status, ZS::kSuccess);
    return ApiAccess::view(h.activeView.get());
}

bool Z3dView::isValid() const {
    return viewOf(*this) != nullptr;
}

// The caller's path is assigned only once a route is found, so an empty handle or a view without a
// camera leaves it as it was.
ZStatus Z3dView::getCamera(ZDagPath& camera) const {
    View* v = viewOf(*this);
    if (!v) return emptyHandle();
    zinnor::dag::Path route = v->cameraRoute();
    if (route.empty()) return noCamera();
    camera = zinnor::api::pathOf(route);
    return ZS::kSuccess;
}

// The view receives the name of the path's end node, and the rest of the route isn't passed on.
ZStatus Z3dView::setCamera(const ZDagPath& camera) {
    View* v = viewOf(*this);
    if (!v) return emptyHandle();
    zinnor::NodeImpl* end = zinnor::api::endOf(camera);
    // A path can still refer to a node that is no longer alive, so this is tested before the name
    // is read.
    if (!end || !end->alive()) return ZStatus(ZS::kInvalidParameter, "not a camera");
    ZStatus s = v->setCamera(end->name);
    // A refusal by the view is reported in the same words as a bad path, so callers see one error
    // for both.
    return s ? s : ZStatus(ZS::kInvalidParameter, "not a camera");
}

// An empty handle gives 0 along with a failing status. The status is what tells that 0 apart from
// a width the view reports.
int Z3dView::portWidth(ZStatus* status) const {
    View* v = viewOf(*this);
    setStatus(status, v ? ZStatus(ZS::kSuccess) : emptyHandle());
    return v ? v->reportedWidth() : 0;
}

int Z3dView::portHeight(ZStatus* status) const {
    View* v = viewOf(*this);
    setStatus(status, v ? ZStatus(ZS::kSuccess) : emptyHandle());
    return v ? v->reportedHeight() : 0;
}

// Returns true only when x and y were written. On each failure they keep the caller's values and
// the status says why.
bool Z3dView::worldToView(const ZPoint& worldPoint, short& x, short& y, ZStatus* status) const {
    View* v = viewOf(*this);
    if (!v) {
        setStatus(status, emptyHandle());
        return false;
    }
    if (v->cameraRoute().empty()) {
        setStatus(status, noCamera());
        return false;
    }
    // Projecting into locals keeps a partly written result of a failed toPixel() away from the
    // caller.
    short px = 0, py = 0;
    if (!v->projection().toPixel(worldPoint, px, py)) {
        setStatus(status, ZStatus(ZS::kFailure, "the point cannot be projected"));
        return false;
    }
    x = px;
    y = py;
    setStatus(status, ZS::kSuccess);
    return true;
}

ZStatus Z3dView::viewToWorld(short x, short y, ZPoint& worldPoint, ZVector& worldVector) const {
    View* v = viewOf(*this);
    if (!v) return emptyHandle();
    if (v->cameraRoute().empty()) return noCamera();
    // The added half aims at the middle of the pixel instead of its corner: pixel (10, 20) is
    // passed on as (10.5, 20.5).
    v->projection().toWorld(x + 0.5, y + 0.5, worldPoint, worldVector);
    return ZS::kSuccess;
}

// Both arguments are accepted and ignored; each call asks the view for the same refresh.
ZStatus Z3dView::refresh(bool, bool) {
    View* v = viewOf(*this);
    return v ? v->refresh() : emptyHandle();
}

// Nothing in this wrapper counts begin and end calls. The view's own status is handed straight
// back, here and in the overlay calls below.
ZStatus Z3dView::beginGL() {
    View* v = viewOf(*this);
    return v ? v->beginGL() : emptyHandle();
}

ZStatus Z3dView::endGL() {
    View* v = viewOf(*this);
    return v ? v->endGL() : emptyHandle();
}

ZStatus Z3dView::beginOverlayDrawing() {
    View* v = viewOf(*this);
    return v ? v->beginOverlayDrawing() : emptyHandle();
}

ZStatus Z3dView::endOverlayDrawing() {
    View* v = viewOf(*this);
    return v ? v->endOverlayDrawing() : emptyHandle();
}

ZStatus Z3dView::clearOverlayPlane() {
    View* v = viewOf(*this);
    return v ? v->clearOverlayPlane() : emptyHandle();
}

// The answer is false in every case; the status tells only whether the handle is empty.
bool Z3dView::isColorIndexMode(ZStatus* status) const {
    setStatus(status, viewOf(*this) ? ZStatus(ZS::kSuccess) : emptyHandle());
    return false;
}

ZStatus Z3dView::setDrawColor(const ZColor& color) {
    View* v = viewOf(*this);
    if (!v) return emptyHandle();
    // glColor3f acts on whichever context is current on the thread, so the host's context has to
    // be made current first.
    if (!zinnor::view::GlContext::instance().makeCurrent())
        return ZStatus(ZS::kFailure, zinnor::view::noContextMessage());
    // Three components are sent, so the alpha of the given colour plays no part.
    glColor3f(color.r, color.g, color.b);
    return ZS::kSuccess;
}

ZDeviceContext Z3dView::deviceContext(ZStatus* status) const {
    View* v = viewOf(*this);
    setStatus(status, v ? ZStatus(ZS::kSuccess) : emptyHandle());
    return v ? v->deviceContext() : nullptr;
}

ZStatus Z3dView::readColorBuffer(std::vector<unsigned char>& rgba, bool overlay) const {
    View* v = viewOf(*this);
    if (!v) return emptyHandle();
    // Reading into a local buffer leaves the caller's vector untouched when the read fails; on
    // success the bytes are moved over, not copied.
    zinnor::view::Pixels pixels;
    ZStatus s = v->read(pixels, overlay);
    if (s) rgba = std::move(pixels.rgba);
    return s;
}
