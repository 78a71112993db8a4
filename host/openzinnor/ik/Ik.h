// Inverse kinematics: joints, effectors and IK handles, the chain a handle
// drives, the solver instances, and the driver that solves the handles whose
// goal or chain changed.
#pragma once

#include "dg/Graph.h"

#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <string>
#include <vector>

class ZPxIkSolver;

namespace zinnor {

class PluginRecord;
class Registry;

namespace hostTypes {
constexpr unsigned kJoint = 0x100032;
constexpr unsigned kIkEffector = 0x100033;
constexpr unsigned kIkHandle = 0x100034;
}  // namespace hostTypes

namespace ik {

/// Registers "joint", "ikEffector" and "ikHandle": kinds of transform (each
/// has a transform's attributes and answers kTransform).
///
/// A joint and an effector have an output "message" that links them to the
/// handles that use them. An IK handle has "startJoint" and "endEffector"
/// (message inputs, connected from the start joint's and the effector's
/// "message"), "ikSolver" (the name of the solver that solves it) and
/// "maxIterations" (0: the solver's own count; more: the count the host sets
/// on the solver for this handle). Its rotate pivot in world space is the goal.
void registerIkTypes(Registry& registry);

bool isJoint(const NodeImpl* n);
bool isEffector(const NodeImpl* n);
bool isHandle(const NodeImpl* n);

/// The chain a handle drives: its start joint, the effector (a child of the
/// end joint) and the joints from the start down to the end joint.
struct Chain {
    NodeImpl* handle = nullptr;
    NodeImpl* start = nullptr;
    NodeImpl* effector = nullptr;
    std::vector<NodeImpl*> joints;  ///< start first, end joint last
    std::string solver;
    int maxIterations = 0;
};

/// Resolves a handle's chain. Fails with kFailure and a message naming the
/// handle when it has no start joint or effector, or the effector does not
/// lie below the start joint.
ZStatus chainOf(NodeImpl* handle, Chain& out);

/// World-space rotate pivots: where a joint, effector or handle is.
ZPoint pivotOf(NodeImpl* transform);

/// A chain's joint angles: each joint's turn about its parent's Z axis
/// ("rotateZ", radians), start joint first.
std::vector<double> jointAngles(const Chain& chain);
/// Sets them (each changed one is stored and dirties what follows; a change
/// is recorded for undo while a solve is being recorded). Fails with
/// kInvalidParameter, changing nothing, for the wrong count or an angle that
/// is not finite.
ZStatus setJointAngles(const Chain& chain, const std::vector<double>& angles);

/// Makes `start`..`end` a chain for a new handle: an effector "effectorN"
/// under the end joint, at its origin, and a handle ("ikHandleN", or `name`)
/// under the world placed at the end joint, linked to both and naming
/// `solver`. Fails, making nothing, when either is not a joint, the end joint
/// is not below the start joint, or the chain has no length.
ZStatus createHandle(const Registry& registry, Graph& graph, NodeImpl* start, NodeImpl* end,
                     const std::string& solver, const std::string& name, NodeImpl*& handle,
                     NodeImpl*& effector);

/// Makes a joint under `parent` (a joint or other transform; null: the world)
/// whose world position is `position`. Names "jointN", or `name` made unique.
ZStatus createJoint(const Registry& registry, Graph& graph, NodeImpl* parent,
                    const ZPoint& position, const std::string& name, NodeImpl*& joint);

/// The instance of a registered solver, made by its creator on first use
/// (null, with `error`, when no such solver is registered or its creator
/// fails). The host owns it.
ZPxIkSolver* solverInstance(const Registry& registry, const std::string& name, std::string& error);
/// Deletes the instances whose code lives in `plugin` (it is unloading).
void releaseSolvers(const PluginRecord* plugin);
/// Deletes every instance and forgets every handle's last solve (a new scene).
void reset();

/// A change of one joint's rotation made by a solve.
struct JointChange {
    Ref<NodeImpl> joint;
    ZVector before, after;
};

/// What a run of the driver did.
struct SolveReport {
    std::vector<JointChange> changes;   ///< in the order made
    std::vector<std::string> solved;    ///< the handles solved
    std::vector<std::string> problems;  ///< handles that could not be solved, and why
};

/// Solves handles. With `only` empty: every handle whose goal or chain moved
/// since it was last solved (or that was never solved); with `force` too,
/// every one. With `only` given: those handles. Each is solved by its
/// solver's preSolve, solve and postSolve, with one handle in the group.
/// A handle that cannot be solved (no chain, a chain of no length, a goal at
/// its start joint, a solver not registered, a solver that fails) is left as
/// it is and named in `problems`, once until its state changes.
void solveHandles(const Registry& registry, Graph& graph, const std::vector<NodeImpl*>& only,
                  bool force, SolveReport& report);

}  // namespace ik
}  // namespace zinnor
