// coilCommand: "helix", a cubic NURBS curve whose 20 CVs lie on a helix.
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

const char* const kCommandName = "helix";

// A pitch or radius beyond this is refused: the CVs would lose every digit
// that tells them apart, or overflow.
constexpr double kMostSize = 1e6;

class HelixCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new HelixCommand; }
};

ZStatus HelixCommand::doIt(const ZArgList& args) {
    double pitch = 0.5;
    double radius = 4.0;
    ZStatus status;

    // A flag consumes the next argument; a value that does not read as a number
    // is dropped and the default stays. Anything else is skipped.
    for (unsigned i = 0; i < args.length(); ++i) {
        if (args.asString(i, &status) == "-p" && status) {
            const double value = args.asDouble(i + 1, &status);
            if (status) pitch = value;
            ++i;
        } else if (args.asString(i, &status) == "-r" && status) {
            const double value = args.asDouble(i + 1, &status);
            if (status) radius = value;
            ++i;
        }
    }
    if (!(std::fabs(pitch) <= kMostSize) || !(std::fabs(radius) <= kMostSize)) {
        displayError("the pitch and the radius must be numbers within ±1000000");
        return ZS::kInvalidParameter;
    }

    ZPointArray cvs;
    for (int i = 0; i < 20; ++i)
        cvs.append(ZPoint(radius * std::cos(i), pitch * i, radius * std::sin(i), 1.0));
    ZDoubleArray knots;
    for (int i = 0; i < 22; ++i) knots.append(static_cast<double>(i));

    ZFnNurbsCurve curve;
    curve.create(cvs, knots, 3, ZFnNurbsCurve::kOpen, false, false, ZObject::kNullObj, &status);
    if (!status) std::cout << "Error creating curve.\n";
    return status;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Unknown",
    .version = "Unknown",
    .first = frame::command(kCommandName, HelixCommand::creator),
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
