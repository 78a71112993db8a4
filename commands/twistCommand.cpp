// twistCommand: "surfaceTwist", selected surfaces and meshes turned about the world Y axis by
// height.
#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItMeshVertex.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZItSurfaceCV.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

const char* const kCommandName = "surfaceTwist";

class SurfaceTwistCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new SurfaceTwistCommand; }
};

/// A world-space point turned about the Y axis through the origin by half its height.
ZPoint twisted(const ZPoint& p) {
    const ZVector pivot(0.0, 0.0, 0.0);
    const double a = 0.5 * p.y;
    const double rows[4][4] = {{std::cos(a), 0.0, std::sin(a), 0.0},
                               {0.0, 1.0, 0.0, 0.0},
                               {-std::sin(a), 0.0, std::cos(a), 0.0},
                               {0.0, 0.0, 0.0, 1.0}};
    return ((p - pivot) * ZMatrix(rows)) + pivot;
}

// A CV that cannot be moved skips the rest of its row; the twist reports
// the failure once the other rows are done.
ZStatus twistSurface(const ZDagPath& path, const ZObject& component) {
    ZStatus status;
    ZItSurfaceCV it(path, component, true, &status);
    if (!status) return ZS::kFailure;
    bool moved = true;
    for (; !it.isDone(); it.nextRow())
        for (; !it.isRowDone(); it.next()) {
            if (!it.setPosition(twisted(it.position(ZSpace::kWorld)), ZSpace::kWorld)) {
                moved = false;
                break;
            }
        }
    it.updateSurface();
    return moved ? ZStatus(ZS::kSuccess) : ZStatus(ZS::kFailure, "some CVs could not be moved");
}

// A vertex that cannot be moved stops the twist of the mesh.
ZStatus twistMesh(const ZDagPath& path, const ZObject& component) {
    ZStatus status;
    ZItMeshVertex it(path, component, &status);
    if (!status) return ZS::kFailure;
    bool moved = true;
    for (; !it.isDone(); it.next())
        if (!it.setPosition(twisted(it.position(ZSpace::kWorld)), ZSpace::kWorld)) {
            moved = false;
            break;
        }
    it.updateSurface();
    return moved ? ZStatus(ZS::kSuccess)
                 : ZStatus(ZS::kFailure, "some vertices could not be moved");
}

ZStatus SurfaceTwistCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZItSelectionList iter(list, ZFn::kInvalid);
    if (iter.isDone()) {
        std::cerr << "Nothing selected\n";
        return ZS::kFailure;
    }
    // Items twisted before one that is neither kind stay twisted.
    ZStatus result;
    for (; !iter.isDone(); iter.next()) {
        ZDagPath path;
        ZObject component;
        iter.getDagPath(path, component);
        ZStatus status;
        if (path.hasFn(ZFn::kNurbsSurface)) {
            status = twistSurface(path, component);
        } else if (path.hasFn(ZFn::kMesh)) {
            status = twistMesh(path, component);
        } else {
            std::cerr << "Selected object is not a NURBS surface or a polygon\n";
            return ZS::kFailure;
        }
        if (result) result = status;
    }
    return result;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, SurfaceTwistCommand::creator),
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
