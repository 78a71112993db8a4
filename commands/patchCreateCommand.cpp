// patchCreateCommand: "surfaceCreate", a bicubic 33 x 33 NURBS patch with a radial cosine ripple.
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

const char* const kCommandName = "surfaceCreate";

class SurfaceCreateCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new SurfaceCreateCommand; }
};

ZStatus SurfaceCreateCommand::doIt(const ZArgList&) {
    // One knot vector for both directions: three 0s at the start, two 31s at
    // the end. The grid steps by 10/33 from -5, so it stops short of +5; both
    // asymmetries are intended.
    ZDoubleArray knots;
    knots.append(0.0);
    knots.append(0.0);
    for (int i = 0; i <= 30; ++i) knots.append(static_cast<double>(i));
    knots.append(31.0);
    knots.append(31.0);

    ZPointArray cvs;
    for (int i = 0; i <= 32; ++i)
        for (int j = 0; j <= 32; ++j) {
            const double z = i * 0.30303030303030304 - 5.0;
            const double x = j * 0.30303030303030304 - 5.0;
            const double y = 4.0 * std::cos(std::sqrt(z * z + x * x));
            cvs.append(ZPoint(x, y, z, 1.0));
        }

    ZStatus status;
    ZFnNurbsSurface surface;
    surface.create(cvs, knots, knots, 3, 3, ZFnNurbsSurface::kOpen, ZFnNurbsSurface::kOpen, true,
                   ZObject::kNullObj, &status);
    if (!status) std::cerr << "surfaceCreate failed: status " << status << std::endl;
    return status;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, SurfaceCreateCommand::creator),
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
