// nudgeCommand: "translate", every CV or vertex of the selected curves, surfaces and meshes moved
// by a vector.
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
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

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "translate";

class TranslateCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new TranslateCommand; }
};

ZStatus TranslateCommand::doIt(const ZArgList& args) {
    // (1, 0, 0) unless exactly three arguments give the vector; three that are
    // not all numbers are refused before anything moves.
    ZVector vector(1.0, 0.0, 0.0);
    if (args.length() == 3) {
        unsigned index = 0;
        ZStatus status;
        vector = args.asVector(index, 3, &status);
        if (!status) {
            displayError(status.errorString());
            return status;
        }
    }

    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZStatus status;
    ZItSelectionList iter(list, ZFn::kInvalid, &status);
    if (!status) {
        std::cerr << "Error creating selection list iterator\n";
        return ZS::kSuccess;
    }
    // Each item is tried as a curve, a surface and a mesh in turn; an iterator
    // that cannot be made for it is skipped. Moves are in object space.
    for (; !iter.isDone(); iter.next()) {
        ZDagPath path;
        ZObject component;
        iter.getDagPath(path, component);

        ZItCurveCV cvs(path, component, &status);
        if (status) {
            for (; !cvs.isDone(); cvs.next())
                if (!cvs.translateBy(vector, ZSpace::kObject)) std::cerr << "Error setting CV\n";
            cvs.updateCurve();
        }
        ZItSurfaceCV surfaceCVs(path, component, true, &status);
        if (status) {
            for (; !surfaceCVs.isDone(); surfaceCVs.nextRow())
                for (; !surfaceCVs.isRowDone(); surfaceCVs.next())
                    if (!surfaceCVs.translateBy(vector, ZSpace::kObject))
                        std::cerr << "Error setting CV\n";
            surfaceCVs.updateSurface();
        }
        ZItMeshVertex vertices(path, component, &status);
        if (status) {
            for (; !vertices.isDone(); vertices.next())
                if (!vertices.translateBy(vector, ZSpace::kObject))
                    std::cerr << "Error setting Vertex\n";
            vertices.updateSurface();
        }
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, TranslateCommand::creator),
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
