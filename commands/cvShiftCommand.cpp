// cvShiftCommand: "moveCurveCVs", the selected curve CVs moved to the world origin.
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItCurveCV.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "moveCurveCVs";

class MoveCurveCVsCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new MoveCurveCVsCommand; }
};

ZStatus MoveCurveCVsCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZStatus status;
    ZItSelectionList iter(list, ZFn::kCurveCVComponent, &status);
    if (!status) {
        std::cerr << "Error creating selection list iterator\n";
        return status;
    }
    // The origin as a point (w = 1): with w = 0 it would be a direction, and
    // a rational curve would get a weight of 0.
    const ZPoint target(0.0, 0.0, 0.0, 1.0);
    for (; !iter.isDone(); iter.next()) {
        ZDagPath path;
        ZObject component;
        iter.getDagPath(path, component);
        ZItCurveCV cvs(path, component, &status);
        if (!status) {
            std::cerr << "Function set error\n";
            continue;
        }
        for (; !cvs.isDone(); cvs.next()) cvs.setPosition(target, ZSpace::kWorld);
        cvs.updateCurve();
    }
    return status;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, MoveCurveCVsCommand::creator),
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
