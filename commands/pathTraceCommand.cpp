// pathTraceCommand: "motionTrace", the paths of the selected objects over time, left as linear
// curves.
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZObjectArray.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <iostream>
#include <vector>

namespace {

// Samples the translation of each selected node over a range of frames and builds one degree-1
// curve per node from the samples. doIt only fills in the range and leaves the work to redoIt,
// which checks the range, collects nodes and plugs, steps through time and creates the curves
// last. Nodes, plugs and points run in parallel: index n means the same node in all three. A node
// or curve that fails does not stop the others, but the command then ends in failure.
const char* const kCommandName = "motionTrace";

// More samples than this are refused: the trace would take hours and the
// curves gigabytes.
constexpr double kMostSamples = 1e6;

class MotionTraceCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;
    ZStatus redoIt() override;

    static void* creator() { return new MotionTraceCommand; }

  private:
    // Kept as members so that redoIt works from the same range. The defaults give 60 samples; the
    // selection, in contrast, is read anew on each run.
    double start = 1.0;
    double end = 60.0;
    double by = 1.0;
};

ZStatus MotionTraceCommand::doIt(const ZArgList& args) {
    // As "helix" reads its flags: each consumes the next argument, which
    // counts only when it is a number.
    struct Flag {
        const char* name;
        double* value;
    };
    // Each flag points straight at the member it sets, so a flag that is absent or has no number
    // leaves the default in place.
    const Flag flags[3] = {{"-s", &start}, {"-e", &end}, {"-b", &by}};
    ZStatus status;
    for (unsigned i = 0; i < args.length(); ++i) {
        for (const Flag& f : flags) {
            if (!(args.asString(i, &status) == f.name) || !status) continue;
            const double value = args.asDouble(i + 1, &status);
            if (status) *f.value = value;
            // Steps over the value, and the outer loop then steps to the next flag: in "-s 5 -e
            // 20" i goes from 0 to 2. Arguments that match no flag are passed over.
            ++i;
            break;
        }
    }
    return redoIt();
}

ZStatus MotionTraceCommand::redoIt() {
    // A step that is not positive would never reach the end.
    if (!(by > 0.0)) {
        ZString message("the step (-b) must be a positive number of frames, not ");
        message += by;
        displayError(message);
        return ZS::kInvalidParameter;
    }
    // Frames 1 to 60 by 0.5 make 59 / 0.5 + 1 = 119 samples. The negated test also refuses an
    // infinite count. A start after the end skips the test, as the sampling loop then never runs.
    if (start <= end && !((end - start) / by + 1.0 <= kMostSamples)) {
        displayError("that is more than 1000000 samples; give a larger step (-b)");
        return ZS::kInvalidParameter;
    }

    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZObjectArray nodes;
    bool failed = false;
    for (ZItSelectionList iter(list, ZFn::kInvalid); !iter.isDone(); iter.next()) {
        ZObject node;
        if (!iter.getDependNode(node)) {
            std::cerr << "Error getting the dependency node" << std::endl;
            failed = true;
            continue;
        }
        nodes.append(node);
    }

    // The plugs of each node's translation; a node without one records 0.
    struct Plugs {
        ZPlug x, y, z;
    };
    // Looked up once per node before the sampling, instead of again at every frame.
    std::vector<Plugs> plugs;
    for (unsigned n = 0; n < nodes.length(); ++n) {
        ZFnDependencyNode fn(nodes[n]);
        ZStatus s;
        plugs.push_back({ZPlug(nodes[n], fn.attribute("translateX", &s)),
                         ZPlug(nodes[n], fn.attribute("translateY", &s)),
                         ZPlug(nodes[n], fn.attribute("translateZ", &s))});
    }
    std::vector<ZPointArray> points(nodes.length());
    // The end is included only when a step lands on it: 1 to 10 by 4 samples 1, 5 and 9. Time has
    // to move before the plugs are read, and a frame that cannot be shown ends the command before
    // any curve exists.
    for (double t = start; t <= end; t += by) {
        ZStatus s = ZGlobal::viewFrame(ZTime(t, ZTime::kFilm));
        if (!s) {
            displayError(s.errorString());
            return s;
        }
        for (unsigned n = 0; n < nodes.length(); ++n) {
            double x = 0.0, y = 0.0, z = 0.0;
            // These are the node's own translate attributes, not world positions, so the motion of
            // a parent does not appear in the curve.
            plugs[n].x.getValue(x, ZDGContext::fsNormal);
            plugs[n].y.getValue(y, ZDGContext::fsNormal);
            plugs[n].z.getValue(z, ZDGContext::fsNormal);
            points[n].append(ZPoint(x, y, z, 1.0));
        }
        // A step can be positive and still vanish in rounding. With start and end at 1 and a step
        // of 1e-17 the count is 1 and passes the earlier test, but t would stay at 1 and the loop
        // would never end.
        if (!(t + by > t)) {
            ZString message("the step (-b) is too small to move on from frame ");
            message += t;
            displayError(message);
            return ZS::kInvalidParameter;
        }
    }

    for (unsigned n = 0; n < nodes.length(); ++n) {
        ZDoubleArray knots;
        // A degree-1 curve takes as many knots as points here. They count samples, not frames:
        // samples at frames 1, 5 and 9 get knots 0, 1 and 2.
        for (unsigned i = 0; i < points[n].length(); ++i) knots.append(static_cast<double>(i));
        ZStatus s;
        ZFnNurbsCurve curve;
        curve.create(points[n], knots, 1, ZFnNurbsCurve::kOpen, false, false, ZObject::kNullObj,
                     &s);
        if (!s) {
            std::cout << "\aError creating curve.\n";
            failed = true;
        }
    }
    // Reached after all curves have been tried, so those that succeeded remain in the scene even
    // though the command reports failure.
    if (failed) return ZStatus(ZS::kFailure, "not every selected object could be traced");
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, MotionTraceCommand::creator),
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
