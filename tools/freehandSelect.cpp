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
#include "tools/overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kContextCommandName = "freehandSelectContext";
const char* const kTitle = "Lasso Pick";
const char* const kHelp = "drag mouse to select points by encircling";

/// One scanline crossing of the outline: a pixel of the row it crosses.
struct Entry {
    short x, y;
};

/// A crossing as the inside test counts it: the entry and how many sides of
/// the outline cross its row there.
struct Crossing {
    short x, y;
    unsigned char sides;
};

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
    void appendLine(short x, short y);
    void closeAndSort();
    bool isInside(short x, short y) const;
    void releaseOutline();
    /// Adds the elements an iterator visits that lie inside the outline.
    template <class Iterator>
    void addInside(Iterator& it, const ZDagPath& path, ZSelectionList& result);

    short m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    unsigned m_outlineCapacity = 0;
    int m_outlineCount = 0;
    Entry* m_outline = nullptr;
    ZGlobal::ListAdjustment m_listAdjustment = ZGlobal::kReplaceList;
    Z3dView m_view;
    /// The crossings after the release has closed and sorted the outline.
    Crossing* m_crossings = nullptr;
    int m_crossingCount = 0;
};

class FreehandSelectContextCommand : public ZPxContextCommand {
  public:
    ZPxContext* makeObj() override { return new FreehandSelectContext; }
    static void* creator() { return new FreehandSelectContextCommand; }
};

FreehandSelectContext::FreehandSelectContext() {
    setTitleString(kTitle);
}

FreehandSelectContext::~FreehandSelectContext() {
    releaseOutline();
}

ZStatus FreehandSelectContext::toolSetup(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

// Switched off mid-gesture, the outline goes (the host ends the drawing).
void FreehandSelectContext::toolOffCleanup() {
    releaseOutline();
}

ZStatus FreehandSelectContext::toolNotify(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

void FreehandSelectContext::releaseOutline() {
    std::free(m_outline);
    m_outline = nullptr;
    m_outlineCount = 0;
    m_outlineCapacity = 0;
    std::free(m_crossings);
    m_crossings = nullptr;
    m_crossingCount = 0;
}

// --- the outline ------------------------------------------------------------------------

// One entry for each row stepped from the last entry to (x, y), the x values
// stepped in single precision and truncated; a move along a row adds nothing.
void FreehandSelectContext::appendLine(short x, short y) {
    if (m_outlineCount == 0) return;
    const Entry last = m_outline[m_outlineCount - 1];
    const int n = std::abs(y - last.y);
    if (n == 0) return;
    m_minX = std::min(m_minX, x);
    m_minY = std::min(m_minY, y);
    m_maxX = std::max(m_maxX, x);
    m_maxY = std::max(m_maxY, y);
    const float e = static_cast<float>(x - last.x) / static_cast<float>(n);
    const int s = y > last.y ? 1 : -1;
    float xa = static_cast<float>(last.x) + e;
    for (int k = 1; k <= n; ++k, xa += e) {
        if (static_cast<unsigned>(m_outlineCount) == m_outlineCapacity) {
            auto* grown = static_cast<Entry*>(
                std::realloc(m_outline, (m_outlineCapacity + 256) * sizeof(Entry)));
            if (!grown) return;  // the outline stays as long as it was
            m_outline = grown;
            m_outlineCapacity += 256;
        }
        m_outline[m_outlineCount++] = {static_cast<short>(static_cast<int>(xa)),
                                       static_cast<short>(last.y + k * s)};
    }
}

// The closed outline as crossings sorted by row, then x. Each side of the
// outline joins two entries on neighbouring rows and is counted once, on the
// lower row, at the lower entry: a row where the outline passes through
// crosses once, one where it turns back up (a bottom) twice, one where it turns
// back down (a top) not at all. Sides along a row cross nothing.
void FreehandSelectContext::closeAndSort() {
    if (m_outlineCount > 0) appendLine(m_outline[0].x, m_outline[0].y);
    const int n = m_outlineCount;
    m_crossings = static_cast<Crossing*>(std::malloc(sizeof(Crossing) * (n > 0 ? n : 1)));
    if (!m_crossings) return;
    for (int i = 0; i < n; ++i) {
        const Entry& here = m_outline[i];
        const Entry& before = m_outline[(i + n - 1) % n];
        const Entry& after = m_outline[(i + 1) % n];
        const int up = (before.y == here.y + 1 ? 1 : 0) + (after.y == here.y + 1 ? 1 : 0);
        m_crossings[i] = {here.x, here.y, static_cast<unsigned char>(up)};
    }
    m_crossingCount = n;
    std::sort(m_crossings, m_crossings + n, [](const Crossing& a, const Crossing& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
}

// Even-odd: inside when an odd number of crossings lie on the point's row at
// or to the right of it.
bool FreehandSelectContext::isInside(short x, short y) const {
    const Crossing* end = m_crossings + m_crossingCount;
    const Crossing key{x, y, 0};
    const Crossing* first = std::lower_bound(
        static_cast<const Crossing*>(m_crossings), end, key,
        [](const Crossing& a, const Crossing& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    int sides = 0;
    for (const Crossing* c = first; c != end && c->y == y; ++c) sides += c->sides;
    return sides % 2 == 1;
}

// --- the gesture --------------------------------------------------------------------------

ZStatus FreehandSelectContext::doPress(ZEvent& event) {
    m_listAdjustment = overlay::adjustmentFor(event);
    m_view = ZGlobal::active3dView();
    m_view.beginGL();
    m_view.beginOverlayDrawing();
    releaseOutline();
    short x = 0, y = 0;
    event.getPosition(x, y);
    m_outline = static_cast<Entry*>(std::malloc(1024 * sizeof(Entry)));
    if (!m_outline) return ZStatus(ZS::kFailure, "no memory for the outline");
    m_outlineCapacity = 1024;
    m_outline[0] = {x, y};
    m_outlineCount = 1;
    m_minX = m_maxX = x;
    m_minY = m_maxY = y;
    return ZS::kSuccess;
}

ZStatus FreehandSelectContext::doDrag(ZEvent& event) {
    short x = 0, y = 0;
    event.getPosition(x, y);
    appendLine(x, y);
    m_view.clearOverlayPlane();
    overlay::beginDottedPixelLines(m_view);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < m_outlineCount; ++i) glVertex2i(m_outline[i].x, m_outline[i].y);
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

template <class Iterator>
void FreehandSelectContext::addInside(Iterator& it, const ZDagPath& path, ZSelectionList& result) {
    for (; !it.isDone(); it.next()) {
        ZStatus status;
        short x = 0, y = 0;
        m_view.worldToView(positionOf(it), x, y, &status);
        if (!status) {
            status.perror("Could not get position");
            continue;
        }
        if (isInside(x, y)) result.add(path, elementOf(it), false);
    }
}

ZStatus FreehandSelectContext::doRelease(ZEvent&) {
    m_view.clearOverlayPlane();
    m_view.endOverlayDrawing();
    m_view.endGL();
    closeAndSort();

    // The objects in the outline's bounding box, picked with the selection
    // replaced for a moment and the incoming selection put back.
    ZSelectionList incoming;
    ZGlobal::getActiveSelectionList(incoming);
    ZGlobal::selectFromScreen(m_minX, m_minY, m_maxX, m_maxY, ZGlobal::kReplaceList);
    ZSelectionList picked;
    ZGlobal::getActiveSelectionList(picked);
    ZGlobal::setActiveSelectionList(incoming, ZGlobal::kReplaceList);

    // Of the picked components, those whose position lies inside the outline.
    ZSelectionList result;
    for (ZItSelectionList it(picked, ZFn::kInvalid); !it.isDone(); it.next()) {
        ZDagPath path;
        ZObject component;
        it.getDagPath(path, component);
        if (component.isNull()) continue;
        ZStatus status;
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
    ZGlobal::selectCommand(result, m_listAdjustment);
    releaseOutline();
    return ZS::kSuccess;
}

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
