// ZPxSelectionContext: the host's click-and-drag selection inside a tool context.
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxSelectionContext.h>
#include <OpenZinnor/ZSelectionList.h>

#include "base/ApiAccess.h"
#include "view/Marquee.h"
#include "view/View.h"

#include <cstdlib>

namespace {

// Turns a press, drag and release into a click or box selection. The press decides whether this
// gesture selects, fixes the list adjustment and opens overlay drawing; the drag draws the
// marquee; the release closes the drawing, picks from the screen and passes the picks to the
// selection command. The members set by the press steer the other two handlers, so it must come
// first.
zinnor::view::View* viewOf(const Z3dView& v) {
    return static_cast<zinnor::view::View*>(zinnor::ApiAccess::viewImpl(v));
}

}  // namespace

ZPxSelectionContext::ZPxSelectionContext() = default;
ZPxSelectionContext::~ZPxSelectionContext() = default;

ZStatus ZPxSelectionContext::doPress(ZEvent& event) {
    ZSelectionList active;
    ZGlobal::getActiveSelectionList(active);
    const bool shift = event.isModifierShift(), control = event.isModifierControl();
    // With something selected and no modifier held, the gesture is left to the tool itself, and
    // drag and release return at once.
    m_selecting = active.isEmpty() || shift || control;
    m_drawing = false;
    if (!m_selecting) return ZS::kSuccess;
    // Both keys are tested first, since either single test would also match them: shift with
    // control adds, shift alone toggles, control alone removes.
    m_adjustment = shift && control ? ZGlobal::kAddToList
                   : shift          ? ZGlobal::kXORWithList
                   : control        ? ZGlobal::kRemoveFromList
                                    : ZGlobal::kReplaceList;
    event.getPosition(m_startX, m_startY);
    // A release without a drag then starts from a zero distance.
    m_lastX = m_startX;
    m_lastY = m_startY;
    ZStatus status;
    m_view = ZGlobal::active3dView(&status);
    if (!status) return status;
    status = m_view.beginGL();
    if (status) status = m_view.beginOverlayDrawing();
    m_drawing = status == ZS::kSuccess;
    return status;
}

ZStatus ZPxSelectionContext::doDrag(ZEvent& event) {
    if (!m_selecting) return ZS::kSuccess;
    event.getPosition(m_lastX, m_lastY);
    zinnor::view::View* v = viewOf(m_view);
    // Selecting can go on without a marquee, for example when overlay drawing did not start; the
    // release still picks.
    if (!m_drawing || !v) return ZS::kSuccess;
    zinnor::view::drawMarquee(*v, m_startX, m_startY, m_lastX, m_lastY);
    return ZS::kSuccess;
}

ZStatus ZPxSelectionContext::doRelease(ZEvent& event) {
    if (!m_selecting) return ZS::kSuccess;
    event.getPosition(m_lastX, m_lastY);
    if (m_drawing) {
        // The overlay is cleared while its drawing is still open, and the two begin calls are
        // closed in reverse order.
        m_view.clearOverlayPlane();
        m_view.endOverlayDrawing();
        m_view.endGL();
        m_drawing = false;
    }
    // The pick replaces the selection for a moment; the visible change is
    // the selection command's, which can be undone.
    ZSelectionList incoming, picked;
    ZGlobal::getActiveSelectionList(incoming);
    ZStatus status;
    // Movement below 2 on both axes counts as a click: from (10, 10) to (11, 11) picks a point,
    // while reaching (12, 10) picks a box.
    if (std::abs(m_startX - m_lastX) >= 2 || std::abs(m_startY - m_lastY) >= 2)
        status = ZGlobal::selectFromScreen(m_startX, m_startY, m_lastX, m_lastY);
    else
        status = ZGlobal::selectFromScreen(m_startX, m_startY);
    ZGlobal::getActiveSelectionList(picked);
    // Restored before the status is tested, so a failed pick also leaves the user's selection as
    // it was.
    ZGlobal::setActiveSelectionList(incoming);
    if (!status) return status;
    return ZGlobal::selectCommand(picked, static_cast<ZGlobal::ListAdjustment>(m_adjustment));
}

ZStatus ZPxSelectionContext::doHold(ZEvent&) {
    return ZS::kSuccess;
}

ZPxToolCommand* ZPxSelectionContext::newToolCommand() {
    return ZPxContext::newToolCommand();
}

ZString ZPxSelectionContext::className() const {
    return "ZPxSelectionContext";
}

bool ZPxSelectionContext::isSelecting() const {
    return m_selecting;
}
