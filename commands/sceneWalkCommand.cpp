// sceneWalkCommand: "scanDag", a report on every node of the scene hierarchy.
#include <Foundation/ZEulerRotation.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnCamera.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZFnLight.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <OpenZinnor/ZItDag.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSpace.h>
#include <OpenZinnor/ZTransformationMatrix.h>

#include "frame/frame.h"

#include <iostream>

namespace {

// Prints a text report of the scene hierarchy to standard output, one block per node the iterator
// yields. doIt starts from a depth-first, unfiltered walk, lets parseArgs override those two
// choices from the flags, and hands the result to doScan only if the parse succeeded. doScan
// prints a heading, then for each node its name, type and path, followed by the transform data
// and, for cameras, lights and NURBS surfaces, some figures of their own. Errors about single
// nodes are reported and the walk goes on.
const char* const kCommandName = "scanDag";

/// The flags, in the order they are compared: each sets the traversal or the
/// filter, and the last of each group wins.
struct Flag {
    // Both spellings are compared whole, so a shortened form such as "-breadth" matches neither
    // and counts as unknown.
    const char* shortName;
    const char* longName;
    bool setsTraversal;
    // Holds an enumerator of one of two enums as an int; setsTraversal tells parseArgs which enum
    // to cast it back to, so the two fields must agree in every row.
    int value;
};
// A new traversal or filter flag starts with a row here. A new filter also needs a case in
// doScan's heading, which otherwise names no filter, and a branch in its loop if the node kind has
// figures of its own to print.
const Flag kFlags[] = {
    {"-b", "-breadthFirst", true, ZItDag::kBreadthFirst},
    {"-d", "-depthFirst", true, ZItDag::kDepthFirst},
    {"-c", "-cameras", false, ZFn::kCamera},
    {"-l", "-lights", false, ZFn::kLight},
    {"-n", "-nurbsSurfaces", false, ZFn::kNurbsSurface},
};

// Keeps no fields: the choices travel from parseArgs through doIt to doScan as arguments, so one
// run leaves nothing behind in the object for the next.
class DagScanCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new DagScanCommand; }

  private:
    ZStatus parseArgs(const ZArgList& args, ZItDag::TraversalType& traversal,
                      ZFn::Type& filter) const;
    ZStatus doScan(ZItDag::TraversalType traversal, ZFn::Type filter) const;
    void printTransformData(const ZDagPath& path) const;
};

ZStatus DagScanCommand::doIt(const ZArgList& args) {
    ZItDag::TraversalType traversal = ZItDag::kDepthFirst;
    // kInvalid stands for "no filter"; it stays when no filter flag is given, and doScan's heading
    // then ends without naming one.
    ZFn::Type filter = ZFn::kInvalid;
    ZStatus status = parseArgs(args, traversal, filter);
    if (!status) return status;
    return doScan(traversal, filter);
}

// Writes only the outputs that a flag names, so the caller must set both defaults first. For
// example, "-b -c -l" sets the traversal to breadth first, then the filter to cameras, then
// overwrites it with lights: filters replace each other and do not add up.
ZStatus DagScanCommand::parseArgs(const ZArgList& args, ZItDag::TraversalType& traversal,
                                  ZFn::Type& filter) const {
    ZStatus status;
    for (unsigned i = 0; i < args.length(); ++i) {
        const ZString arg = args.asString(i, &status);
        // An argument that cannot be read as a string is passed over without a message.
        if (!status) continue;
        const Flag* found = nullptr;
        for (const Flag& f : kFlags)
            if (arg == f.shortName || arg == f.longName) {
                found = &f;
                break;
            }
        // One unknown argument ends the command before anything is scanned, even if the flags
        // before it were good; "-x" gives the message "-x: unknown argument".
        if (!found) {
            ZString message = arg;
            message += ": unknown argument";
            displayError(message);
            return ZS::kFailure;
        }
        if (found->setsTraversal)
            traversal = static_cast<ZItDag::TraversalType>(found->value);
        else
            filter = static_cast<ZFn::Type>(found->value);
    }
    // The parse gives the status of the last argument read.
    return status;
}

// Only a failure to build the iterator makes the scan fail. After that, trouble with a node goes
// to perror and the result is still success.
ZStatus DagScanCommand::doScan(ZItDag::TraversalType traversal, ZFn::Type filter) const {
    ZStatus status;
    ZItDag it(traversal, filter, &status);
    if (!status) {
        status.perror("ZItDag constructor");
        return status;
    }

    // The heading: the order, then the filter.
    std::cout << std::endl;
    if (traversal == ZItDag::kBreadthFirst)
        std::cout << "Starting Breadth First scan of the Dag";
    else
        std::cout << "Starting Depth First scan of the Dag";
    switch (filter) {
        case ZFn::kCamera:
            std::cout << ": Filtering for Cameras\n";
            break;
        case ZFn::kNurbsSurface:
            std::cout << ": Filtering for Nurbs Surfaces\n";
            break;
        case ZFn::kLight:
            std::cout << ": Filtering for Lights\n";
            break;
        default:
            std::cout << std::endl;
    }

    // The step to the next node sits in the loop header, so each "continue" below drops the rest
    // of the current node's report without stalling the walk.
    for (; !it.isDone(); it.next()) {
        ZDagPath path;
        status = it.getPath(path);
        if (!status) {
            status.perror("ZItDag::getPath");
            continue;
        }
        ZFnDagNode node(path, &status);
        if (!status) {
            status.perror("ZFnDagNode constructor");
            continue;
        }
        std::cout << node.name() << ": " << node.typeName() << std::endl;
        std::cout << "  dagPath: " << path.fullPathName() << std::endl;

        // The tests run in order and the first match decides the block. Each branch builds its
        // function set before printing transform data, so when that fails the node shows just its
        // name, type and path.
        if (path.hasFn(ZFn::kCamera)) {
            ZFnCamera camera(path, &status);
            if (!status) {
                status.perror("ZFnCamera constructor");
                continue;
            }
            printTransformData(path);
            std::cout << "  eyePoint: " << camera.eyePoint(ZSpace::kWorld) << std::endl;
            std::cout << "  upDirection: " << camera.upDirection(ZSpace::kWorld) << std::endl;
            std::cout << "  viewDirection: " << camera.viewDirection(ZSpace::kWorld) << std::endl;
            std::cout << "  aspectRatio: " << camera.aspectRatio() << std::endl;
            std::cout << "  horizontalFilmAperture: " << camera.horizontalFilmAperture()
                      << std::endl;
            std::cout << "  verticalFilmAperture: " << camera.verticalFilmAperture() << std::endl;
        } else if (path.hasFn(ZFn::kLight)) {
            ZFnLight light(path, &status);
            if (!status) {
                status.perror("ZFnLight constructor");
                continue;
            }
            printTransformData(path);
            const ZColor color = light.color();
            std::cout << "  color: [" << color.r << ", " << color.g << ", " << color.b << "]\n";
            const ZColor shadow = light.shadowColor();
            std::cout << "  shadowColor: [" << shadow.r << ", " << shadow.g << ", " << shadow.b
                      << "]\n";
            std::cout << "  intensity: " << light.intensity() << std::endl;
        } else if (path.hasFn(ZFn::kNurbsSurface)) {
            ZFnNurbsSurface surface(path, &status);
            if (!status) {
                status.perror("ZFnNurbsSurface constructor");
                continue;
            }
            printTransformData(path);
            // The star is printed as text: the U and V counts appear side by side and are not
            // multiplied.
            std::cout << "  numCVs: " << surface.numCVsInU() << " * " << surface.numCVsInV()
                      << std::endl;
            std::cout << "  numKnots: " << surface.numKnotsInU() << " * " << surface.numKnotsInV()
                      << std::endl;
            std::cout << "  numSpans: " << surface.numSpansInU() << " * " << surface.numSpansInV()
                      << std::endl;
        } else {
            printTransformData(path);
        }
    }
    // Lines ended with "\n" rather than std::endl may still sit in the stream's buffer, so the
    // report is pushed out before the command returns.
    std::cout.flush();
    return ZS::kSuccess;
}

// The local transformation of the transform above the path's node.
void DagScanCommand::printTransformData(const ZDagPath& path) const {
    ZStatus status;
    const ZObject transform = path.transform(&status);
    // No transform above (the world, a shape under it): nothing to report.
    if (status == ZS::kInvalidParameter) return;
    ZFnDagNode node(transform, &status);
    if (!status) {
        status.perror("ZFnDagNode constructor");
        return;
    }
    const ZTransformationMatrix matrix(node.transformationMatrix());

    std::cout << "  translation: " << matrix.translation(ZSpace::kWorld) << std::endl;
    double rotation[3];
    // getRotation needs somewhere to put the rotation order; the report prints just the three
    // angles.
    ZEulerRotation::RotationOrder order;
    matrix.getRotation(rotation, order, ZSpace::kWorld);
    std::cout << "  rotation: [" << rotation[0] << ", " << rotation[1] << ", " << rotation[2]
              << "]\n";
    double scale[3];
    matrix.getScale(scale, ZSpace::kWorld);
    std::cout << "  scale: [" << scale[0] << ", " << scale[1] << ", " << scale[2] << "]\n";
}

// Shared by both entry points, so loading and unloading use the same command name and creator.
const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .first = frame::command(kCommandName, DagScanCommand::creator),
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
