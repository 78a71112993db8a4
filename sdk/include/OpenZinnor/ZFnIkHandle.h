// ZFnIkHandle: the handle that drives an IK chain toward its goal.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnTransform.h>

/// Function set on an "ikHandle": a kind of transform (everything
/// ZFnTransform does applies) whose rotate pivot in world space is the goal
/// of a chain of joints. It names its start joint, its effector (a child of
/// the chain's end joint) and the solver that solves it (ZPxIkSolver).
///
/// Status codes: kInvalidParameter "not an IK handle" at construction (the
/// function set then refers to none); the calls below fail with
/// kInvalidParameter "the function set has no node" on a function set that
/// refers to none.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, inside ZPxIkSolver::solve:
/// \code
///     ZDagPath handlePath, effectorPath, startPath;
///     ZDagPath::getAPathTo(handleGroup()->handle(0), handlePath);
///     ZFnIkHandle handle(handlePath);
///     handle.getEffector(effectorPath);
///     handle.getStartJoint(startPath);
///     const ZPoint goal = handle.rotatePivot(ZSpace::kWorld);
/// \endcode
class ZAPI ZFnIkHandle : public ZFnTransform {
  public:
    ZFnIkHandle();
    explicit ZFnIkHandle(const ZObject& handle, ZStatus* status = nullptr);
    explicit ZFnIkHandle(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnIkHandle() override;

    /// The path of the start joint (its first path). Fails with kFailure, the
    /// path left as it was, when the handle has none.
    ZStatus getStartJoint(ZDagPath& path) const;
    /// The path of the effector. Fails with kFailure when the handle has none.
    ZStatus getEffector(ZDagPath& path) const;
    /// The name of the solver that solves the handle ("" when none is named).
    ZString solverName(ZStatus* status = nullptr) const;
    /// Names the solver (immediate, not on the undo queue; the next
    /// evaluation solves the handle with it).
    ZStatus setSolver(const ZString& name);

    /// Makes a handle for the chain from `startJoint` down to `endJoint`: an
    /// effector under the end joint and a handle under the world at the end
    /// joint, named "ikHandleN" (or `name`) and solved by `solver`; the
    /// function set refers to the handle. Immediate, not on the undo queue
    /// (the `ikHandle` command is the undoable form). Fails, making nothing,
    /// with kInvalidParameter when either is not a joint, the end joint is not
    /// below the start joint, or the chain has no length.
    ZObject create(const ZDagPath& startJoint, const ZDagPath& endJoint, const ZString& solver,
                   const ZString& name = ZString(), ZStatus* status = nullptr);
};
