// coilRebuildCommand: "helix2", the CVs of the first selected curve moved onto a helix, undoably.
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

const char* const kCommandName = "helix2";

// doIt records which curve to change, redoIt saves its CVs and moves them, and undoIt puts the
// saved ones back. Redo and undo work from the stored path, so a later change of selection does
// not affect them.
class Helix2Command : public ZPxCommand {
  public:
    ~Helix2Command() override;
    ZStatus doIt(const ZArgList& args) override;
    ZStatus undoIt() override;
    ZStatus redoIt() override;
    bool isUndoable() const override { return true; }

    static void* creator() { return new Helix2Command; }

  private:
    ZDagPath curvePath;
    ZObject curveComponent;
    ZPointArray savedCVs;  ///< the CVs before the last redo: what undo puts back
    // Radius and pitch are fixed at these defaults, as doIt takes no arguments. The pitch is the
    // rise per CV, not per full turn.
    double radius = 4.0;
    double pitch = 0.5;
};

Helix2Command::~Helix2Command() {
    savedCVs.clear();
}

ZStatus Helix2Command::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZStatus status;
    // The filter lets only NURBS curves through, so other selected objects are passed over and a
    // selection without curves ends in the isDone failure below.
    ZItSelectionList iter(list, ZFn::kNurbsCurve, &status);
    if (!status) {
        std::cerr << "doIt: could not create selection list iterator\n";
        return status;
    }
    if (iter.isDone()) {
        std::cerr << "doIt: no curve has been selected\n";
        return ZS::kFailure;
    }
    // Only the first curve is used.
    iter.getDagPath(curvePath, curveComponent);
    return redoIt();
}

// Saves the present CVs on every call, before changing anything, so that each redo has its own
// state to undo to.
ZStatus Helix2Command::redoIt() {
    ZFnNurbsCurve curve(curvePath);
    const int n = curve.numCVs();
    ZStatus status = curve.getCVs(savedCVs, ZSpace::kObject);
    if (!status) {
        std::cerr << "redoIt: could not get cvs status: " << status << std::endl;
        return ZS::kFailure;
    }

    // Works on a copy so that savedCVs keeps the old positions. It also gives the new array the
    // same length as the curve's CV list.
    ZPointArray cvs(savedCVs);
    // Both limits apply, so the index stays inside the array even if the two counts differ. The
    // angle is i radians: CV 0 goes to (4, 0, 0) and CV 1 to about (2.16, 0.5, 3.37), making a
    // turn roughly every 6.28 CVs.
    for (int i = 0; i < n && static_cast<unsigned>(i) < cvs.length(); ++i)
        cvs[static_cast<unsigned>(i)] =
            ZPoint(radius * std::cos(i), pitch * i, radius * std::sin(i), 1.0);

    status = curve.setCVs(cvs, ZSpace::kObject);
    if (!status) {
        std::cerr << "redoIt: could not setCVs status: " << status << std::endl;
        savedCVs.clear();
        return status;
    }
    // By now the CVs have been replaced; if this step fails, savedCVs still holds the old ones.
    status = curve.updateCurve();
    if (!status) {
        std::cerr << "redoIt: updateCurve() failed status: " << status << std::endl;
        return status;
    }
    return ZS::kSuccess;
}

// Needs the CVs saved by redoIt and writes them back in object space, the same space they were
// read in.
ZStatus Helix2Command::undoIt() {
    ZFnNurbsCurve curve(curvePath);
    ZStatus status = curve.setCVs(savedCVs, ZSpace::kObject);
    if (!status) {
        // No blank before "bad": the message is written so.
        std::cerr << "undoIt: array length is " << savedCVs.length() << "bad status: " << status
                  << std::endl;
        return status;
    }
    status = curve.updateCurve();
    if (!status) {
        std::cerr << "undoIt: updateCurve() failed status: " << status << std::endl;
        return status;
    }
    // Emptied only after both steps succeed, so a failed undo keeps the saved CVs. The next redoIt
    // fills the array again.
    savedCVs.clear();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, Helix2Command::creator),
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
