// spiralKeysCommand: "spiralAnimCurve", 120 keys moving each selected transform along a flat
// spiral.
#include <Foundation/ZStatus.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnAnimCurve.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

// Animates each selected transform along a spiral in the XZ plane by creating one curve on
// translateX and one on translateZ and giving both the same key times. translateY is left alone,
// which keeps the path flat. The command takes its input from the active selection, ignores its
// arguments, and reports problems on the standard error stream while it goes on with the next
// item.
const char* const kCommandName = "spiralAnimCurve";

class SpiralAnimCurveCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new SpiralAnimCurveCommand; }
};

// With no transform selected the loop body does not run and the status from building the iterator,
// a success, is returned.
ZStatus SpiralAnimCurveCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZStatus status;
    ZItSelectionList iter(list, ZFn::kTransform, &status);
    if (!status) {
        std::cerr << "Failure in plugin setup";  // no newline: the message is written so
        return ZS::kFailure;
    }

    // `status` holds the last step that records one: path reads, function
    // sets, attribute look-ups and curve creations, not the keys.
    for (; !iter.isDone(); iter.next()) {
        ZDagPath path;
        ZObject component;
        status = iter.getDagPath(path, component);
        // A selection of components yields a non-null component object and is skipped, since the
        // keys move a transform as a whole.
        if (!status || !component.isNull()) continue;  // only whole objects

        ZFnDagNode node(path, &status);
        if (!status) {
            std::cerr << "Failure to create function set\n";
            continue;
        }
        // A failed look-up is only reported; the status of the curve creation that follows decides
        // whether this transform is skipped.
        ZObject attrX = node.attribute("translateX", &status);
        if (!status) std::cerr << "Failure to find attribute\n";
        ZFnAnimCurve curveX;
        curveX.create(path.transform(), attrX, nullptr, &status);
        if (!status) {
            std::cerr << "Failure creating ZFnAnimCurve function set (translateX)\n";
            continue;
        }
        // Keys are set once both curves exist, so a failure up to here leaves the transform
        // without new keys.
        ZObject attrZ = node.attribute("translateZ", &status);
        if (!status) std::cerr << "Failure to find attribute\n";
        ZFnAnimCurve curveZ;
        curveZ.create(path.transform(), attrZ, nullptr, &status);
        if (!status) {
            std::cerr << "Failure creating ZFnAnimCurve function set (translateZ)\n";
            continue;
        }

        // Angle, in radians, and radius both grow in step with the key number, which gives evenly
        // spaced turns. Key 1 has angle 0.05 and radius 0.075; key 60 has angle 3 and radius 4.5,
        // so x is about 0.64 and z about -4.46; key 120 has angle 6 and radius 9, a little short
        // of one full turn (about 6.28).
        for (int i = 1; i <= 120; ++i) {
            const ZTime time(i, ZTime::kFilm);
            const double angle = 0.05 * i;
            const double radius = 0.075 * i;
            if (!curveX.addKeyframe(time, radius * std::sin(angle))) {
                std::cerr << "Error setting the keyframe\n";
                // Skips the Z key at this time too, so a Z key is not added where the X key
                // failed; the remaining times are still tried.
                continue;
            }
            if (!curveZ.addKeyframe(time, radius * std::cos(angle)))
                std::cerr << "Error setting the keyframe\n";
        }
    }
    return status;
}

// Passed unchanged to both initialize and uninitialize, so a renamed command needs changing only
// in kCommandName.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, SpiralAnimCurveCommand::creator),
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
