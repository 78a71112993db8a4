// ZPxIkSolver: the base of plug-in IK solvers, and the chain angles the host gives them.
#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "ik/Ik.h"

#include <OpenZinnor/ZIkHandleGroup.h>
#include <OpenZinnor/ZPxIkSolver.h>

#include <vector>

using namespace zinnor;
using namespace zinnor::api;

namespace {

/// The chain of the group's first handle.
ZStatus groupChain(const ZIkHandleGroup* group, ik::Chain& chain) {
    // Covers both a solver with no group set and a group that is empty, before handle(0) is asked
    // for.
    if (!group || group->handleCount() == 0)
        return ZStatus(ZS::kFailure, "the solver has no handle to solve");
    return ik::chainOf(nodeFromObject(group->handle(0)), chain);
}

}  // namespace

ZPxIkSolver::ZPxIkSolver() = default;
ZPxIkSolver::~ZPxIkSolver() = default;

ZStatus ZPxIkSolver::preSolve() {
    return ZS::kSuccess;
}
ZStatus ZPxIkSolver::solve() {
    // A solver type has to override this one; preSolve and postSolve may stay as they are because
    // they report success.
    return ZStatus(ZS::kFailure, "the solver does nothing");
}
ZStatus ZPxIkSolver::postSolve(const ZStatus&) {
    return ZS::kSuccess;
}
ZString ZPxIkSolver::typeName() const {
    return ZString();
}
bool ZPxIkSolver::isSingleChainOnly() const {
    return true;
}
bool ZPxIkSolver::isPositionOnly() const {
    return true;
}
bool ZPxIkSolver::hasJointLimitSupport() const {
    return false;
}
bool ZPxIkSolver::hasUniqueSolution() const {
    return false;
}
bool ZPxIkSolver::groupHandlesByTopology() const {
    return false;
}
void ZPxIkSolver::setFuncValueTolerance(double tolerance) {
    m_tolerance = tolerance;
}
void ZPxIkSolver::setMaxIterations(int count) {
    // Zero and negative counts become 1, so at least one iteration remains.
    m_maxIterations = count < 1 ? 1 : count;
}
void ZPxIkSolver::setHandleGroup(ZIkHandleGroup* group) {
    // The pointer is kept, not a copy of the group. The group must outlive its use here, as
    // getJointAngles and setJointAngles read the chain through it.
    m_group = group;
}
ZString ZPxIkSolver::className() const {
    return ZString("ZPxIkSolver");
}

void ZPxIkSolver::snapHandle(const ZObject& handle) {
    ik::Chain chain;
    // Without a chain there is no effector to snap to, so the handle stays where it is.
    if (!ik::chainOf(nodeFromObject(handle), chain)) return;
    const ZPoint goal = ik::pivotOf(chain.effector);
    const dag::TransformValues v = dag::transformValues(chain.handle);
    const ZMatrix parent = dag::parentMatrix(dag::firstPath(chain.handle));
    // The goal is brought from world space into the space of the handle's parent, since the
    // translate set below is relative to that parent.
    const ZPoint local = goal * parent.inverse();
    dag::TransformValues moved = v;
    // The rotate pivot is taken off so that the pivot, not the origin, lands on the goal: a local
    // x of 5 with a pivot x of 2 gives a translate x of 3. The other transform values are kept
    // from the copy.
    moved.translate = ZVector(local.x, local.y, local.z) - v.rotatePivot;
    dag::setTransformValues(chain.handle, moved);
}

ZStatus ZPxIkSolver::getJointAngles(ZDoubleArray& angles) const {
    if (faults().shouldFail("getJointAngles"))
        return ZStatus(ZS::kFailure, Faults::message("getJointAngles"));
    ik::Chain chain;
    ZStatus s = groupChain(m_group, chain);
    if (!s) return s;
    const std::vector<double> values = ik::jointAngles(chain);
    ZDoubleArray out;
    for (double a : values) out.append(a);
    // The caller's array is assigned as the last step, so a failure above leaves it untouched.
    angles = out;
    return ZS::kSuccess;
}

ZStatus ZPxIkSolver::setJointAngles(const ZDoubleArray& angles) {
    if (faults().shouldFail("setJointAngles"))
        return ZStatus(ZS::kFailure, Faults::message("setJointAngles"));
    ik::Chain chain;
    ZStatus s = groupChain(m_group, chain);
    if (!s) return s;
    std::vector<double> values;
    for (unsigned i = 0; i < angles.length(); ++i) values.push_back(angles[i]);
    // The number of angles is not compared with the chain here; the status of ik::setJointAngles
    // is handed back as it is.
    return ik::setJointAngles(chain, values);
}
