// boxSelectTool: "boxSelectToolContext", a marquee selection tool for the 3D views.
#include <Foundation/ZStatus.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"
#include "tools/overlay.h"

#include <GL/gl.h>

#include <cstdlib>

namespace {

// Draws a rubber-band box over the active 3D view and turns it into a selection when the button
// comes up. The press fixes the start corner, the list adjustment and the view, each drag redraws
// the box from that corner to the pointer, and the release ends the drawing and picks. The steps
// share the context's members, so drag and release rely on a press having run first.
const char* const kContextCommandName = "boxSelectToolContext";
const char* const kTitle = "Box Select Tool";
const char* const kHelp = "Click with left button or drag with middle button to select";

class BoxSelectContext : public ZPxContext {
  public:
    BoxSelectContext();
    ~BoxSelectContext() override = default;

    ZStatus toolSetup(ZEvent& event) override;
    ZStatus doPress(ZEvent& event) override;
    ZStatus doRelease(ZEvent& event) override;
    ZStatus doDrag(ZEvent& event) override;
    ZStatus toolNotify(ZEvent& event) override;

  private:
    short m_startX = 0, m_startY = 0;
    short m_lastX = 0, m_lastY = 0;
    ZGlobal::ListAdjustment m_listAdjustment = ZGlobal::kReplaceList;
    // The view that was active at the press, kept so that the drawing begun on it is also ended on
    // it.
    Z3dView m_view;
};

class BoxSelectContextCommand : public ZPxContextCommand {
  public:
    ZPxContext* makeObj() override { return new BoxSelectContext; }
    static void* creator() { return new BoxSelectContextCommand; }
};

BoxSelectContext::BoxSelectContext() {
    setTitleString(kTitle);
}

ZStatus BoxSelectContext::toolSetup(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

// Any button starts a marquee; the modifiers held now choose the adjustment.
ZStatus BoxSelectContext::doPress(ZEvent& event) {
    // Kept until the release, so changing the modifiers during the drag has no effect.
    m_listAdjustment = overlay::adjustmentFor(event);
    event.getPosition(m_startX, m_startY);
    m_view = ZGlobal::active3dView();
    m_view.beginGL();
    m_view.beginOverlayDrawing();
    return ZS::kSuccess;
}

ZStatus BoxSelectContext::doDrag(ZEvent& event) {
    event.getPosition(m_lastX, m_lastY);
    // The whole box is drawn anew on each drag, so the previous one has to be wiped first.
    m_view.clearOverlayPlane();
    overlay::beginDottedPixelLines(m_view);
    glBegin(GL_LINE_LOOP);
    glVertex2i(m_startX, m_startY);
    glVertex2i(m_lastX, m_startY);
    glVertex2i(m_lastX, m_lastY);
    glVertex2i(m_startX, m_lastY);
    glEnd();
    overlay::show(m_view);
    return ZS::kSuccess;
}

ZStatus BoxSelectContext::doRelease(ZEvent& event) {
    // The press's steps are closed in reverse: overlay drawing began after beginGL, so it ends
    // before endGL.
    m_view.clearOverlayPlane();
    m_view.endOverlayDrawing();
    m_view.endGL();
    event.getPosition(m_lastX, m_lastY);

    // Pick with the selection replaced, then put the incoming selection back so
    // that the visible change is the selection command's alone.
    ZSelectionList incoming;
    ZGlobal::getActiveSelectionList(incoming);
    // Travel of 2 or more on either axis makes a box, less on both a click at the press point:
    // from (100, 100), a release at (101, 101) picks a point, one at (105, 101) a box.
    if (std::abs(m_startX - m_lastX) >= 2 || std::abs(m_startY - m_lastY) >= 2)
        ZGlobal::selectFromScreen(m_startX, m_startY, m_lastX, m_lastY, ZGlobal::kReplaceList);
    else
        ZGlobal::selectFromScreen(m_startX, m_startY, ZGlobal::kReplaceList);
    ZSelectionList picked;
    ZGlobal::getActiveSelectionList(picked);
    ZGlobal::setActiveSelectionList(incoming, ZGlobal::kReplaceList);
    ZGlobal::selectCommand(picked, m_listAdjustment);
    return ZS::kSuccess;
}

ZStatus BoxSelectContext::toolNotify(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

// Both entry points pass this one constant, so unloading names the same command as loading.
const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .first = frame::contextCommand(kContextCommandName, BoxSelectContextCommand::creator),
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
