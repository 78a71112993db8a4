// coilDrawTool: "coilDrawToolContext", which draws a NURBS helix by dragging, and its tool command
// "coilDrawToolCmd".
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZPxToolCommand.h>

#include "frame/frame.h"
#include "tools/overlay.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

namespace {

const char* const kContextCommandName = "coilDrawToolContext";
const char* const kToolCommandName = "coilDrawToolCmd";
const char* const kTitle = "Coil Draw Tool";
const char* const kHelp = "Click and drag to draw helix";

class HelixDrawCommand : public ZPxToolCommand {
  public:
    HelixDrawCommand();
    ~HelixDrawCommand() override = default;

    ZStatus doIt(const ZArgList& args) override;
    ZStatus undoIt() override;
    ZStatus redoIt() override;
    bool isUndoable() const override { return true; }
    ZStatus finish() override;

    static void* creator() { return new HelixDrawCommand; }

    // The values a command run without flags uses, those of the helix command.
    double radius = 4.0;
    double pitch = 0.5;
    ZDagPath curvePath;
};

class HelixDrawContext : public ZPxContext {
  public:
    HelixDrawContext();
    ~HelixDrawContext() override = default;

    ZStatus toolSetup(ZEvent& event) override;
    ZStatus doPress(ZEvent& event) override;
    ZStatus doRelease(ZEvent& event) override;
    ZStatus doDrag(ZEvent& event) override;
    ZStatus toolNotify(ZEvent& event) override;

  private:
    short m_pressX = 0, m_pressY = 0;
    short m_lastX = 0, m_lastY = 0;
    Z3dView m_view;
    // What a drag of no distance gives, for a click before any drag.
    double m_height = 0.1;
    double m_radius = 0.1;
};

class HelixDrawContextCommand : public ZPxContextCommand {
  public:
    ZPxContext* makeObj() override { return new HelixDrawContext; }
    static void* creator() { return new HelixDrawContextCommand; }
};

// --- the tool command ------------------------------------------------------------------

HelixDrawCommand::HelixDrawCommand() {
    setCommandString(kToolCommandName);
}

// A flag takes the argument after it, which sets the value only when it is a
// number; anything else is skipped.
ZStatus HelixDrawCommand::doIt(const ZArgList& args) {
    for (unsigned i = 0; i < args.length(); ++i) {
        const ZString word = args.asString(i);
        double* target = word == ZString("-p") ? &pitch : word == ZString("-r") ? &radius : nullptr;
        if (!target) continue;
        ++i;
        ZStatus status;
        const double value = args.asDouble(i, &status);
        if (status) *target = value;
    }
    return redoIt();
}

ZStatus HelixDrawCommand::redoIt() {
    ZPointArray cvs;
    for (int i = 0; i < 20; ++i)
        cvs.append(ZPoint(radius * std::cos(i), i * pitch, radius * std::sin(i), 1.0));
    ZDoubleArray knots;
    for (int k = 0; k < 22; ++k) knots.append(k);
    ZStatus status;
    ZFnNurbsCurve curve;
    const ZObject transform =
        curve.create(cvs, knots, 3, ZFnNurbsCurve::kOpen, false, false, ZObject::kNullObj, &status);
    if (!status) {
        status.perror("Error creating curve");
        return status;
    }
    return ZFnDagNode(transform).getPath(curvePath);
}

ZStatus HelixDrawCommand::undoIt() {
    ZStatus status;
    const ZObject transform = curvePath.transform(&status);
    if (!status) return status;
    return ZGlobal::removeFromModel(transform);
}

ZStatus HelixDrawCommand::finish() {
    ZArgList args;
    args.addArg(commandString());
    args.addArg("-r");
    args.addArg(radius);
    args.addArg("-p");
    args.addArg(pitch);
    return doFinalize(args);
}

// --- the context ---------------------------------------------------------------------------

HelixDrawContext::HelixDrawContext() {
    setTitleString(kTitle);
}

ZStatus HelixDrawContext::toolSetup(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

ZStatus HelixDrawContext::doPress(ZEvent& event) {
    event.getPosition(m_pressX, m_pressY);
    m_view = ZGlobal::active3dView();
    m_view.beginGL();
    m_view.beginOverlayDrawing();
    return ZS::kSuccess;
}

// The preview: a wire cylinder standing on the origin, in the view's own
// projection, as wide as the horizontal drag and as tall as the vertical one.
ZStatus HelixDrawContext::doDrag(ZEvent& event) {
    event.getPosition(m_lastX, m_lastY);
    m_view.clearOverlayPlane();
    m_radius = std::abs(m_lastX - m_pressX) * 0.05 + 0.1;
    m_height = std::abs(m_lastY - m_pressY) * 0.05 + 0.1;
    overlay::useOverlayColor();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);  // the cylinder's axis along +Y
    GLUquadricObj* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_LINE);
    gluCylinder(quadric, m_radius, m_radius, m_height, 8, 1);
    gluDeleteQuadric(quadric);
    glPopMatrix();
    overlay::show(m_view);
    return ZS::kSuccess;
}

ZStatus HelixDrawContext::doRelease(ZEvent&) {
    m_view.clearOverlayPlane();
    m_view.endOverlayDrawing();
    m_view.endGL();
    auto* command = static_cast<HelixDrawCommand*>(newToolCommand());
    if (!command) return ZS::kSuccess;
    command->pitch = m_height * 0.05;
    command->radius = m_radius;
    // A curve that could not be made is not recorded: its undo would have
    // nothing to remove.
    if (!command->redoIt()) {
        delete command;
        return ZS::kSuccess;
    }
    if (!command->finish()) delete command;
    return ZS::kSuccess;
}

ZStatus HelixDrawContext::toolNotify(ZEvent&) {
    setHelpString(kHelp);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::contextCommand(kContextCommandName, HelixDrawContextCommand::creator,
                                   kToolCommandName, HelixDrawCommand::creator),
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
