// pathAttachCommand: "motionPath", the first selected object following the second (a curve).
#include <Foundation/ZStatus.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnMotionPath.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

namespace {

const char* const kCommandName = "motionPath";

class MotionPathCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new MotionPathCommand; }
};

ZStatus MotionPathCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    // The first two selected items: the object, then the curve.
    ZDagPath objectPath, curvePath;
    for (ZItSelectionList iter(list, ZFn::kInvalid); !iter.isDone(); iter.next()) {
        if (!objectPath.isValid())
            iter.getDagPath(objectPath);
        else if (!curvePath.isValid())
            iter.getDagPath(curvePath);
        if (objectPath.isValid() && curvePath.isValid()) break;
    }
    // Fewer than two objects: nothing to do.
    if (!objectPath.isValid() || !curvePath.isValid()) return ZS::kSuccess;

    ZStatus status;
    ZFnMotionPath motion;
    motion.create(curvePath, objectPath, ZTime(0.0, ZTime::kFilm), ZTime(48.0, ZTime::kFilm),
                  nullptr, &status);
    if (!status) displayError(status.errorString());
    return status;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, MotionPathCommand::creator),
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
