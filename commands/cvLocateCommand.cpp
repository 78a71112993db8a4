// cvLocateCommand: "cvPos", the position of one selected or named CV or vertex as the result.
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItCurveCV.h>
#include <OpenZinnor/ZItMeshVertex.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZItSurfaceCV.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>
#include <OpenZinnor/ZSpace.h>

#include "frame/frame.h"

namespace {

// Reports the coordinates of a single point and refuses anything that names more or less than one.
// doIt reads the space flags and an optional name, resolves the name or the active selection to a
// path and component, and chooses an iterator by component type. firstOf takes the position from
// that iterator into the command's stored point and tells whether another element follows. redoIt
// turns the stored point into the result, both at the end of doIt and on a later redo.
const char* const kCommandName = "cvPos";

class CvPosCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;
    ZStatus undoIt() override;
    ZStatus redoIt() override;
    // Undo and redo apply to commands that answer true here, which is why undoIt exists although
    // nothing in the scene changes.
    bool isUndoable() const override { return true; }

    static void* creator() { return new CvPosCommand; }

  private:
    // Filled by doIt and read by redoIt. A redo therefore repeats the numbers found the first
    // time, even if the selection or the geometry has changed since.
    ZPoint point{0.0, 0.0, 0.0, 1.0};
};

/// The first element's position of an iterator, and whether a second follows.
template <class Iterator>
ZStatus firstOf(Iterator& it, ZSpace::Space space, ZPoint& point, bool& more) {
    ZStatus status;
    point = it.position(space, &status);
    if (!status) return status;
    it.next();  // on to the next element, in this row or the next one
    more = !it.isDone();
    return ZS::kSuccess;
}

ZStatus CvPosCommand::doIt(const ZArgList& args) {
    ZSpace::Space space = ZSpace::kWorld;
    ZString name;
    bool named = false;
    // Flags may stand before or after the name, and the last space flag counts: "-l -w" ends in
    // world space. Any word that is not one of the four flags is taken as the name, a misspelt
    // flag included.
    for (unsigned i = 0; i < args.length(); ++i) {
        ZString text;
        args.get(i, text);
        if (text == "-l" || text == "-local") {
            space = ZSpace::kObject;
        } else if (text == "-w" || text == "-world") {
            space = ZSpace::kWorld;
        } else {
            name = text;  // the last one wins
            named = true;
        }
    }

    ZDagPath path;
    ZObject component;
    // The selection matters only when no name was given.
    if (!named) {
        ZSelectionList list;
        ZGlobal::getActiveSelectionList(list);
        ZItSelectionList iter(list, ZFn::kComponent);
        if (iter.isDone()) {
            displayError("No components selected");
            return ZS::kFailure;
        }
        iter.getDagPath(path, component);
        // This counts selection entries, not elements. One entry that covers several CVs passes
        // here and is caught further down through "more".
        iter.next();
        if (!iter.isDone()) {
            displayError("More than one component is selected");
            return ZS::kFailure;
        }
    } else {
        ZSelectionList list;
        if (!list.add(name)) {
            displayError(name + ": no such component");
            return ZS::kFailure;
        }
        list.getDagPath(0, path, component);
    }
    // A name or entry for a whole object has a path but no component, so it must stop here, before
    // the type of the component is asked for.
    if (component.isNull()) {
        displayError("not a component");
        return ZS::kFailure;
    }

    ZStatus status;
    bool more = false;
    // The three iterator types share position, next and isDone, which is all firstOf needs. If a
    // constructor fails, firstOf is skipped and the constructor's status is reported after the
    // switch.
    switch (component.apiType()) {
        case ZFn::kCurveCVComponent: {
            ZItCurveCV it(path, component, &status);
            if (status) status = firstOf(it, space, point, more);
            break;
        }
        case ZFn::kSurfaceCVComponent: {
            ZItSurfaceCV it(path, component, true, &status);
            if (status) status = firstOf(it, space, point, more);
            break;
        }
        case ZFn::kMeshVertComponent: {
            ZItMeshVertex it(path, component, &status);
            if (status) status = firstOf(it, space, point, more);
            break;
        }
        default: {
            // A kind without a position (edges, faces) is refused, not answered
            // with the origin.
            ZString message("Selected unsupported type: (");
            message += static_cast<int>(component.apiType());
            message += "): ";
            message += component.apiTypeStr();
            displayError(message);
            return ZS::kFailure;
        }
    }
    if (!status) {
        displayError(status.errorString());
        return status;
    }
    // The point is already stored by now, but no result has been set, so a refused command returns
    // no coordinates.
    if (more) {
        displayError("More than one component is selected");
        return ZS::kFailure;
    }
    return redoIt();
}

ZStatus CvPosCommand::redoIt() {
    // Values are appended one by one, so old ones must go first; otherwise a redo could add three
    // numbers to the three already there.
    clearResult();
    appendToResult(point.x);
    appendToResult(point.y);
    appendToResult(point.z);
    return ZS::kSuccess;
}

// Nothing to take back: the command only reports.
ZStatus CvPosCommand::undoIt() {
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, CvPosCommand::creator),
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
