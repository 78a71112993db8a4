// ZPxIkSolver: the base class of plug-in IK solvers.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>

/// An inverse-kinematics solver, registered with ZFnPlugin::registerIkSolver.
///
/// The host creates one instance per registered solver with the creator, owns
/// it (deleting it through the virtual destructor when its plug-in unloads at
/// the latest) and calls `doSolve` for each IK handle that uses the solver,
/// when the handle is evaluated, on the host's thread.
///
/// A solver derives from ZPxIkSolver, overrides `doSolve` and
/// `solverTypeName`, and provides a static creator (`return new MySolver;`)
/// for the registration.
///
/// This version of the host registers solvers but has no IK handles yet, so
/// `doSolve` is not called.
class ZAPI ZPxIkSolver {
  public:
    ZPxIkSolver();
    /// Called when the host deletes the solver.
    virtual ~ZPxIkSolver();

    /// Solves the chain of the handle being evaluated. The base fails with
    /// kFailure "the solver does nothing".
    virtual ZStatus doSolve();
    /// The solver's registered name. The base returns "".
    virtual ZString solverTypeName() const;

  private:
    ZPxIkSolver(const ZPxIkSolver&) = delete;
    ZPxIkSolver& operator=(const ZPxIkSolver&) = delete;
};
