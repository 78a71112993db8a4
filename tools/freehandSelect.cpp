// freehandSelect: "freehandSelectContext", a lasso that selects the components inside a drawn
// outline.
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItCurveCV.h>
#include <OpenZinnor/ZItMeshEdge.h>
#include <OpenZinnor/ZItMeshPolygon.h>
#include <OpenZinnor/ZItMeshVertex.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZItSurfaceCV.h>
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZSelectionList.h>
#include <OpenZinnor/ZSpace.h>

#include "frame/frame.h"
#include "tools/lassoOutline.h"
#include "tools/overlay.h"

#include <GL/gl.h>

namespace {

// Lets the user draw a closed outline over a 3D view and selects the components whose screen
// position falls inside it. The press starts the outline, each drag extends and redraws it, and
// the release closes it and selects in two passes: the host picks by the bounding box, then each
// picked component is tested against the outline itself. The view, the outline and the list
// adjustment are shared by these steps, so a press has to come first. The outline's memory is
// given back at the release or when the tool is switched off.
const char* const kContextCommandName = "freehandSelectContext";
const char* const kTitle = "Lasso Pick";
const char* const kHelp = "drag mouse to select points by encircling";

class FreehandSelectContext : public ZPxContext {
  public:
    FreehandSelectContext();
    ~FreehandSelectContext() override;

    ZStatus toolSetup(ZEvent& event) override;
    void toolOffCleanup() override;
    ZStatus doPress(ZEvent& event) override;
    ZStatus doRelease(ZEvent& event) override;
    ZStatus doDrag(ZEvent& event) override;
    ZStatus toolNotify(ZEvent& event) override;

  private:
    /// Adds the elements an iterator visits that lie inside the outline.
    template <class Iterator>
    void addInside(Iterator& it, const ZDagPath& path, ZSelectionList& result);

    lasso::Outline m_outline;  ///< with its bounding box
    // Set at each press from that event and used only at the release, so modifiers changed during
    // the drag do not count.
    ZGlobal::ListAdjustment m_listAdjustment = ZGlobal::kReplaceList;
    // The view of the press. Drag and release keep to it, because the outline's coordinates mean
    // something only in the view they were drawn in.
    Z3dView m_view;
};

class FreehandSelectContextCommand : public ZPxContextCommand {
  public:
    ZPxContext* makeObj() override { return new FreehandSelectContext; }
    static void* creator() { return new FreehandSelectContextCommand; }
};

FreehandSelectContext::FreehandSelectContext() {
    setTitleString(kTitle);
}

// Nothing to free by hand: the outline's own destructor releases whatever an unfinished gesture
// left.
FreehandSelectContext::~FreehandSelectContext() = default;

ZStatus FreehandSelectContext::toolSetup(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

// Switched off mid-gesture, the outline goes (the host ends the drawing).
void FreehandSelectContext::toolOffCleanup() {
    m_outline.release();
}

ZStatus FreehandSelectContext::toolNotify(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

// --- the gesture --------------------------------------------------------------------------

ZStatus FreehandSelectContext::doPress(ZEvent& event) {
    m_listAdjustment = overlay::adjustmentFor(event);
    m_view = ZGlobal::active3dView();
    m_view.beginGL();
    m_view.beginOverlayDrawing();
    short x = 0, y = 0;
    event.getPosition(x, y);
    // A failed start leaves the outline with no entries; appendLine and close then do nothing and
    // isInside answers false, so the later steps of the gesture can still run.
    if (!m_outline.start(x, y)) return ZStatus(ZS::kFailure, "no memory for the outline");
    return ZS::kSuccess;
}

ZStatus FreehandSelectContext::doDrag(ZEvent& event) {
    short x = 0, y = 0;
    event.getPosition(x, y);
    // Extends from the last stored entry to the pointer, filling in the rows between, so a fast
    // drag that skips pixels leaves no gaps.
    m_outline.appendLine(x, y);
    m_view.clearOverlayPlane();
    overlay::beginDottedPixelLines(m_view);
    // The loop joins the last entry to the first, showing the closing side that the release will
    // add to the outline.
    glBegin(GL_LINE_LOOP);
    // Fetched after appendLine, which may move the entries to a new block when it grows them.
    const lasso::Entry* entries = m_outline.entries();
    for (int i = 0; i < m_outline.count(); ++i) glVertex2i(entries[i].x, entries[i].y);
    glEnd();
    overlay::show(m_view);
    return ZS::kSuccess;
}

// Where each kind of element is (CVs and vertices where they are, edges and
// faces at their centres), and the element alone as a component.
ZPoint positionOf(const ZItCurveCV& it) {
    return it.position(ZSpace::kWorld);
}
ZPoint positionOf(const ZItSurfaceCV& it) {
    return it.position(ZSpace::kWorld);
}
ZPoint positionOf(const ZItMeshVertex& it) {
    return it.position(ZSpace::kWorld);
}
ZPoint positionOf(const ZItMeshEdge& it) {
    return it.center(ZSpace::kWorld);
}
ZPoint positionOf(const ZItMeshPolygon& it) {
    return it.center(ZSpace::kWorld);
}
ZObject elementOf(const ZItCurveCV& it) {
    return it.cv();
}
ZObject elementOf(const ZItSurfaceCV& it) {
    return it.cv();
}
ZObject elementOf(const ZItMeshVertex& it) {
    return it.vertex();
}
ZObject elementOf(const ZItMeshEdge& it) {
    return it.edge();
}
ZObject elementOf(const ZItMeshPolygon& it) {
    return it.polygon();
}

// The positionOf and elementOf overloads let one loop serve all five iterator types. A further
// kind of component needs both overloads and a case of its own in doRelease.
template <class Iterator>
void FreehandSelectContext::addInside(Iterator& it, const ZDagPath& path, ZSelectionList& result) {
    for (; !it.isDone(); it.next()) {
        ZStatus status;
        short x = 0, y = 0;
        // Brings the element into the view coordinates the outline was drawn in. The test uses x
        // and y alone, so depth plays no part in it.
        m_view.worldToView(positionOf(it), x, y, &status);
        if (!status) {
            status.perror("Could not get position");
            // One element that cannot be projected is left out; the rest are still tested.
            continue;
        }
        if (m_outline.isInside(x, y)) result.add(path, elementOf(it), false);
    }
}

ZStatus FreehandSelectContext::doRelease(ZEvent&) {
    // Ends what the press began, in reverse order, before any picking starts.
    m_view.clearOverlayPlane();
    m_view.endOverlayDrawing();
    m_view.endGL();
    // Has to come before addInside: isInside answers from the crossings built here, and false for
    // every point without them.
    m_outline.close();

    // The objects in the outline's bounding box, picked with the selection
    // replaced for a moment and the incoming selection put back.
    ZSelectionList incoming;
    ZGlobal::getActiveSelectionList(incoming);
    // Only a coarse pass. With a C-shaped outline the box also takes in what lies in the C's gap,
    // and isInside drops it below.
    ZGlobal::selectFromScreen(m_outline.minX, m_outline.minY, m_outline.maxX, m_outline.maxY,
                              ZGlobal::kReplaceList);
    ZSelectionList picked;
    ZGlobal::getActiveSelectionList(picked);
    ZGlobal::setActiveSelectionList(incoming, ZGlobal::kReplaceList);

    // Of the picked components, those whose position lies inside the outline.
    ZSelectionList result;
    for (ZItSelectionList it(picked, ZFn::kInvalid); !it.isDone(); it.next()) {
        ZDagPath path;
        ZObject component;
        it.getDagPath(path, component);
        // A null component means the item was picked as a whole object, which has no elements to
        // test.
        if (component.isNull()) continue;
        ZStatus status;
        // The component's type decides which iterator can walk it. Each case checks the iterator's
        // status first, so a component it cannot be built on adds nothing.
        switch (component.apiType()) {
            case ZFn::kCurveCVComponent: {
                ZItCurveCV cvs(path, component, &status);
                if (status) addInside(cvs, path, result);
                break;
            }
            case ZFn::kSurfaceCVComponent: {
                ZItSurfaceCV cvs(path, component, true, &status);
                if (status) addInside(cvs, path, result);
                break;
            }
            case ZFn::kMeshEdgeComponent: {
                ZItMeshEdge edges(path, component, &status);
                if (status) addInside(edges, path, result);
                break;
            }
            case ZFn::kMeshPolygonComponent: {
                ZItMeshPolygon faces(path, component, &status);
                if (status) addInside(faces, path, result);
                break;
            }
            case ZFn::kMeshVertComponent: {
                ZItMeshVertex vertices(path, component, &status);
                if (status) addInside(vertices, path, result);
                break;
            }
            default:
                break;  // other items, and whole objects, are skipped
        }
    }
    // Runs after the incoming selection is back in place, so the adjustment is applied to what the
    // user had selected and not to the box pick.
    ZGlobal::selectCommand(result, m_listAdjustment);
    // The crossings were needed up to the last isInside; the next press starts with a fresh
    // outline.
    m_outline.release();
    return ZS::kSuccess;
}

// Besides the context command, this names one procedure for loading and one for unloading.
const frame::Registration kRegistration{
    .variant = frame::Variant::Script,
    .first = frame::contextCommand(kContextCommandName, FreehandSelectContextCommand::creator),
    .loadProcedure = "freehandSelect",
    .unloadProcedure = "freehandSelectDeleteUI",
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
