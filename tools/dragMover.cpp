// dragMover: "dragMoverContext", which moves the selection in the plane of an orthographic view by
// dragging, and its tool command "dragMoverCmd".
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnCamera.h>
#include <OpenZinnor/ZFnTransform.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItCurveCV.h>
#include <OpenZinnor/ZItMeshVertex.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZItSurfaceCV.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZPxSelectionContext.h>
#include <OpenZinnor/ZPxToolCommand.h>
#include <OpenZinnor/ZSelectionList.h>
#include <OpenZinnor/ZSpace.h>

#include "frame/frame.h"

#include <cstdlib>
#include <iostream>

namespace {

const char* const kContextCommandName = "dragMoverContext";
const char* const kToolCommandName = "dragMoverCmd";
const char* const kTitle = "dragMover";
const char* const kHelp = "drag to move selected object";

class DragMoveCommand : public ZPxToolCommand {
  public:
    DragMoveCommand();
    ~DragMoveCommand() override = default;

    ZStatus doIt(const ZArgList& args) override;
    ZStatus undoIt() override;
    ZStatus redoIt() override;
    bool isUndoable() const override { return true; }
    ZStatus finish() override;

    static void* creator() { return new DragMoveCommand; }

    ZVector delta{1.0, 0.0, 0.0};

  private:
    enum Mode { kDo = 0, kUndo = 1, kRedo = 2 };
    ZStatus action(Mode mode);

    /// What the command moves: the selection when it first acts, so that undo
    /// and redo move the same things whatever is selected by then.
    ZSelectionList m_targets;
    bool m_haveTargets = false;
};

class DragMoveContext : public ZPxSelectionContext {
  public:
    DragMoveContext();
    ~DragMoveContext() override;

    ZStatus toolSetup(ZEvent& event) override;
    ZStatus doPress(ZEvent& event) override;
    ZStatus doRelease(ZEvent& event) override;
    ZStatus doDrag(ZEvent& event) override;
    ZStatus toolNotify(ZEvent& event) override;

  private:
    int m_viewPlane = 3;
    int m_button = 0;
    Z3dView m_view;
    short m_pressX = 0, m_lastX = 0;
    short m_pressY = 0, m_lastY = 0;
    DragMoveCommand* m_cmd = nullptr;  ///< the gesture's command until it is finished or dropped
};

class DragMoveContextCommand : public ZPxContextCommand {
  public:
    ZPxContext* makeObj() override { return new DragMoveContext; }
    static void* creator() { return new DragMoveContextCommand; }
};

// --- the tool command ------------------------------------------------------------------

DragMoveCommand::DragMoveCommand() {
    setCommandString(kToolCommandName);
}

// No argument moves by (1, 0, 0); one, two or three give x, y and z in turn.
ZStatus DragMoveCommand::doIt(const ZArgList& args) {
    const unsigned n = args.length();
    for (unsigned i = 0; i < n && i < 3; ++i) {
        ZStatus status;
        args.asDouble(i, &status);
        if (!status) {
            displayError("dragMoverCmd: " + status.errorString());
            return status;
        }
    }
    delta = ZVector(1.0, 0.0, 0.0);
    if (n == 1) delta = ZVector(args.asDouble(0), 0.0, 0.0);
    if (n == 2) delta = ZVector(args.asDouble(0), args.asDouble(1), 0.0);
    if (n == 3) {
        unsigned index = 0;
        delta = args.asVector(index, 3);
    }
    return action(kDo);
}

ZStatus DragMoveCommand::undoIt() {
    return action(kUndo);
}

ZStatus DragMoveCommand::redoIt() {
    return action(kRedo);
}

ZStatus DragMoveCommand::finish() {
    ZArgList args;
    args.addArg(commandString());
    args.addArg(delta.x);
    args.addArg(delta.y);
    args.addArg(delta.z);
    return doFinalize(args);
}

ZStatus DragMoveCommand::action(Mode mode) {
    const ZVector v = mode == kUndo ? -delta : delta;
    if (!m_haveTargets) {
        ZGlobal::getActiveSelectionList(m_targets);
        m_haveTargets = true;
    }
    ZStatus status;
    ZItSelectionList it(m_targets, ZFn::kInvalid, &status);
    if (!status) {
        std::cerr << "Error creating selection list iterator" << std::endl;
        return ZS::kSuccess;
    }
    for (; !it.isDone(); it.next()) {
        ZDagPath path;
        ZObject component;
        it.getDagPath(path, component);

        // A transform moves as a whole.
        ZFnTransform transform(path, &status);
        if (status) {
            if (!transform.translateBy(v, ZSpace::kWorld))
                std::cerr << "Error doing translate on transform" << std::endl;
            continue;
        }
        // Otherwise the CVs or vertices of the item, whichever it has.
        ZItCurveCV curveCVs(path, component, &status);
        if (status) {
            for (; !curveCVs.isDone(); curveCVs.next())
                if (!curveCVs.translateBy(v, ZSpace::kWorld))
                    std::cerr << "Error setting CV" << std::endl;
            curveCVs.updateCurve();
        }
        ZItSurfaceCV surfaceCVs(path, component, true, &status);
        if (status) {
            for (; !surfaceCVs.isDone(); surfaceCVs.nextRow())
                for (; !surfaceCVs.isRowDone(); surfaceCVs.next())
                    if (!surfaceCVs.translateBy(v, ZSpace::kWorld))
                        std::cerr << "Error setting CV" << std::endl;
            surfaceCVs.updateSurface();
        }
        ZItMeshVertex vertices(path, component, &status);
        if (status) {
            for (; !vertices.isDone(); vertices.next())
                if (!vertices.translateBy(v, ZSpace::kWorld))
                    std::cerr << "Error setting Vertex" << std::endl;
            vertices.updateSurface();
        }
    }
    return ZS::kSuccess;
}

// --- the context ---------------------------------------------------------------------------

DragMoveContext::DragMoveContext() {
    setTitleString(kTitle);
}

DragMoveContext::~DragMoveContext() {
    delete m_cmd;
}

ZStatus DragMoveContext::toolSetup(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

ZStatus DragMoveContext::toolNotify(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

ZStatus DragMoveContext::doPress(ZEvent& event) {
    ZStatus status = ZPxSelectionContext::doPress(event);
    if (isSelecting()) return status;
    // A gesture left unfinished (its release never came) is dropped.
    delete m_cmd;
    m_cmd = nullptr;

    event.getPosition(m_pressX, m_pressY);
    m_lastX = m_pressX;
    m_lastY = m_pressY;
    m_view = ZGlobal::active3dView();
    ZDagPath camera;
    status = m_view.getCamera(camera);
    if (!status) {
        std::cerr << "Error: Z3dView::getCamera" << std::endl;
        return status;
    }
    // The plane moved in: the orthographic view's, told by its axes.
    ZFnCamera fn(camera);
    if (!fn.isOrtho())
        m_viewPlane = 3;
    else if (fn.upDirection(ZSpace::kWorld).isEquivalent(ZVector::zNegAxis, 0.001))
        m_viewPlane = 0;
    else if (fn.rightDirection(ZSpace::kWorld).isEquivalent(ZVector::xAxis, 0.001))
        m_viewPlane = 1;
    else
        m_viewPlane = 2;

    m_cmd = static_cast<DragMoveCommand*>(newToolCommand());
    if (m_cmd) m_cmd->delta = ZVector(0.0, 0.0, 0.0);
    return ZS::kSuccess;
}

ZStatus DragMoveContext::doDrag(ZEvent& event) {
    ZStatus status = ZPxSelectionContext::doDrag(event);
    if (isSelecting()) return status;
    if (!m_cmd) return ZS::kSuccess;  // the press found no camera

    event.getPosition(m_lastX, m_lastY);
    ZPoint start, latest;
    ZVector ray;
    m_view.viewToWorld(m_pressX, m_pressY, start, ray);
    m_view.viewToWorld(m_lastX, m_lastY, latest, ray);
    m_button = event.mouseButton();

    // Take back the last step, then move from where the gesture began.
    m_cmd->undoIt();
    const double dx = latest.x - start.x, dy = latest.y - start.y, dz = latest.z - start.z;
    const bool oneAxis = m_button == ZEvent::kMiddleMouse;
    switch (m_viewPlane) {
        case 0:
            m_cmd->delta = oneAxis ? ZVector(dx, 0, 0) : ZVector(dx, 0, dz);
            break;
        case 1:
            m_cmd->delta = oneAxis ? ZVector(dx, 0, 0) : ZVector(dx, dy, 0);
            break;
        case 2:
            m_cmd->delta = oneAxis ? ZVector(0, 0, dz) : ZVector(0, dy, dz);
            break;
        default:
            break;  // a perspective view moves nothing
    }
    status = m_cmd->redoIt();
    m_view.refresh(true);
    return status;
}

ZStatus DragMoveContext::doRelease(ZEvent& event) {
    ZStatus status = ZPxSelectionContext::doRelease(event);
    if (isSelecting()) return status;
    if (!m_cmd) return ZS::kSuccess;

    event.getPosition(m_lastX, m_lastY);
    // A move of more than a pixel is recorded for undo; otherwise the command
    // is dropped (what its drags moved stays where it is).
    if (std::abs(m_lastX - m_pressX) > 1 || std::abs(m_lastY - m_pressY) > 1) {
        status = m_cmd->finish();
        if (!status) delete m_cmd;
    } else {
        delete m_cmd;
    }
    m_cmd = nullptr;
    m_view.refresh(true);
    return status;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::contextCommand(kContextCommandName, DragMoveContextCommand::creator,
                                   kToolCommandName, DragMoveCommand::creator),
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
