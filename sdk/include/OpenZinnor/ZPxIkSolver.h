// ZPxIkSolver: the base class of plug-in IK solvers.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>

class ZIkHandleGroup;

/// An inverse-kinematics solver, registered with ZFnPlugin::registerIkSolver.
///
/// An IK handle ("ikHandle" node, see ZFnIkHandle) names the solver that
/// solves it; its chain runs from its start joint down to the joint its
/// effector hangs from. The host solves a handle whenever the scene is
/// evaluated after the handle's goal or chain moved (when the current time
/// changes, during `play`, before a `render`) and when the `ikSolve` command
/// asks. For each handle it
///   1. sets the maximum iteration count (the handle's "maxIterations" when it
///      is 1 or more, otherwise the count the solver had when it was made),
///   2. calls `setHandleGroup` with a group holding that one handle,
///   3. calls `preSolve`, then `solve` when that succeeded, then `postSolve`
///      with the status so far,
///   4. calls `setHandleGroup(nullptr)`.
/// A failing status (or an exception) is reported as a warning naming the
/// handle; the joint angles set so far stay. Joint rotations written with
/// `setJointAngles` go on the undo queue with the command that caused the
/// solve (one undo restores every joint a command's solves turned).
///
/// Ownership: the host makes one instance per registered solver with its
/// creator, the first time a handle needs it, owns it and deletes it through
/// the virtual destructor when its plug-in unloads (or the solver is
/// registered again). A solver derives from ZPxIkSolver, overrides `solve`
/// and `typeName`, and provides a static creator (`return new MySolver;`).
///
/// Threading: every call comes on the host's thread.
class ZAPI ZPxIkSolver {
  public:
    /// Maximum iterations 10, function value tolerance 1e-6, no handle group.
    ZPxIkSolver();
    /// Called when the host deletes the solver.
    virtual ~ZPxIkSolver();

    /// Before `solve`. The base does nothing and succeeds.
    virtual ZStatus preSolve();
    /// Solves the chain of the group's handle. The base fails with kFailure
    /// "the solver does nothing".
    virtual ZStatus solve();
    /// After `solve` (or a failed `preSolve`), with the status so far. The
    /// base does nothing and succeeds.
    virtual ZStatus postSolve(const ZStatus& solveStatus);
    /// The solver's registered name. The base returns "".
    virtual ZString typeName() const;

    /// What the solver can do. The base answers: single chains only (true),
    /// positions only (true), no joint limits (false), a unique solution
    /// (false), no grouping of handles by topology (false). The host puts one
    /// handle in each group whatever the answers.
    virtual bool isSingleChainOnly() const;
    virtual bool isPositionOnly() const;
    virtual bool hasJointLimitSupport() const;
    virtual bool hasUniqueSolution() const;
    virtual bool groupHandlesByTopology() const;

    /// The tolerance an iterative solver stops at. The base stores it.
    virtual void setFuncValueTolerance(double tolerance);
    /// How many iterations `solve` may make. The base stores it (a count below
    /// 1 is stored as 1).
    virtual void setMaxIterations(int count);
    /// The group being solved (null between solves). The base stores it; the
    /// group belongs to the host and lives until the next call.
    virtual void setHandleGroup(ZIkHandleGroup* group);
    /// Moves a handle to where its effector is (a handle the solver does not
    /// move). The base sets the handle's world rotate pivot to the effector's;
    /// it does nothing for an object that is not an IK handle with a chain.
    virtual void snapHandle(const ZObject& handle);
    /// The class's name. The base returns "ZPxIkSolver".
    virtual ZString className() const;

    int maxIterations() const { return m_maxIterations; }
    double funcValueTolerance() const { return m_tolerance; }
    /// The group set by the host (null outside a solve).
    ZIkHandleGroup* handleGroup() const { return m_group; }

    /// The joint angles of the chain of the group's first handle: one per
    /// joint from the start joint to the end joint, each the joint's turn
    /// about its parent's Z axis ("rotateZ", radians). Fails with kFailure when
    /// there is no group or handle, the handle has no chain (the message says
    /// why), or the host's fault injection makes "getJointAngles" fail;
    /// `angles` is then left as it was.
    ZStatus getJointAngles(ZDoubleArray& angles) const;
    /// Gives the chain those angles: each joint whose angle changed is turned
    /// at once (so a next iteration sees the new pose), through the host, and
    /// the change goes on the undo queue with the solve. Fails, changing
    /// nothing, with kFailure as getJointAngles does, or kInvalidParameter for
    /// a count that is not the chain's or an angle that is not finite.
    ZStatus setJointAngles(const ZDoubleArray& angles);

  private:
    ZPxIkSolver(const ZPxIkSolver&) = delete;
    ZPxIkSolver& operator=(const ZPxIkSolver&) = delete;

    int m_maxIterations = 10;
    double m_tolerance = 1e-6;
    ZIkHandleGroup* m_group = nullptr;
};
