// singleBoneSolver: the IK solver "singleBoneSolver", which turns a chain's
// first joint about Z so that its effector swings toward the handle.
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnIkHandle.h>
#include <OpenZinnor/ZFnTransform.h>
#include <OpenZinnor/ZIkHandleGroup.h>
#include <OpenZinnor/ZPxIkSolver.h>
#include <OpenZinnor/ZSpace.h>

#include "frame/frame.h"

namespace {

const char* const kSolverName = "singleBoneSolver";

class SingleBoneIkSolver : public ZPxIkSolver {
  public:
    SingleBoneIkSolver() { setMaxIterations(1); }
    ~SingleBoneIkSolver() override = default;
    ZStatus solve() override;
    ZString typeName() const override { return ZString(kSolverName); }

    static void* creator() { return new SingleBoneIkSolver; }

  private:
    void step();
};

/// The part of a vector in the plane the joint turns in, seen along Z.
ZVector inPlane(const ZVector& v) {
    return ZVector(v.x, v.y, 0.0);
}

void SingleBoneIkSolver::step() {
    // The first handle of the group, its effector and its start joint.
    ZObject handle = handleGroup()->handle(0);
    ZDagPath handlePath, effectorPath, startPath;
    ZDagPath::getAPathTo(handle, handlePath);
    ZFnIkHandle handleFn(handlePath);
    handleFn.getEffector(effectorPath);
    handleFn.getStartJoint(startPath);

    // The three rotate pivots, all in world space.
    const ZPoint E = ZFnTransform(effectorPath).rotatePivot(ZSpace::kWorld);
    const ZPoint H = handleFn.rotatePivot(ZSpace::kWorld);
    const ZPoint S = ZFnTransform(startPath).rotatePivot(ZSpace::kWorld);

    // The angle at the start joint between the effector and the handle,
    // measured in the plane the joint turns in: a handle above or below that
    // plane pulls the effector toward its shadow on it, and the chain settles.
    // (Measured in space, the angle of such a handle is larger than the turn
    // that lines the effector up, and repeated solves swing back and forth.)
    double a = inPlane(S - E).angle(inPlane(S - H));

    // Which way to turn: toward the side of the chain the handle is on.
    const ZVector u = inPlane(E - S).normal();
    const ZVector n = (u ^ ZVector(0.0, 0.0, 1.0)).normal();
    const ZVector b = H - E;
    if (b.x * n.x + b.y * n.y >= 0) a = -a;

    // Only the first joint turns; the other angles pass through unchanged.
    ZDoubleArray angles;
    if (getJointAngles(angles)) {
        angles.set(angles[0] + a, 0);
        setJointAngles(angles);
    }
}

ZStatus SingleBoneIkSolver::solve() {
    for (int i = 0; i < maxIterations(); ++i) step();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::ikSolver(kSolverName, SingleBoneIkSolver::creator),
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
