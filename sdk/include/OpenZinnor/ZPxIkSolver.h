// ZPxIkSolver: the base class of plug-in IK solvers.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>

/// An inverse-kinematics solver. The host creates one instance per registered
/// solver with the creator and calls `doSolve` for each IK handle that uses it.
class ZAPI ZPxIkSolver {
  public:
    ZPxIkSolver();
    virtual ~ZPxIkSolver();

    /// Solves the chain of the handle being evaluated. The base fails.
    virtual ZStatus doSolve();
    /// The solver's registered name.
    virtual ZString solverTypeName() const;

  private:
    ZPxIkSolver(const ZPxIkSolver&) = delete;
    ZPxIkSolver& operator=(const ZPxIkSolver&) = delete;
};
