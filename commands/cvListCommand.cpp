// cvListCommand: "cvExpand", the selection as strings, surface CV selections one entry per CV.
#include <Foundation/ZStatus.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZItSurfaceCV.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

namespace {

const char* const kCommandName = "cvExpand";

class CvExpandCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new CvExpandCommand; }
};

ZStatus CvExpandCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZSelectionList result;
    for (ZItSelectionList iter(list, ZFn::kInvalid); !iter.isDone(); iter.next()) {
        ZDagPath path;
        ZObject component;
        if (!iter.getDagPath(path, component)) {
            // A node outside the scene hierarchy goes in as itself.
            ZObject node;
            iter.getDependNode(node);
            result.add(node, false);
            continue;
        }
        if (path.hasFn(ZFn::kNurbsSurfaceGeom) && !component.isNull()) {
            ZStatus status;
            ZItSurfaceCV cvs(path, component, true, &status);
            // CVs the iterator cannot walk stay as they were selected.
            if (status) {
                for (; !cvs.isDone(); cvs.nextRow())
                    for (; !cvs.isRowDone(); cvs.next()) result.add(path, cvs.cv(), false);
                continue;
            }
        }
        result.add(path, component, false);
    }
    ZStringArray strings;
    result.getSelectionStrings(strings);
    setResult(strings);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Unknown",
    .version = "Unknown",
    .first = frame::command(kCommandName, CvExpandCommand::creator),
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
