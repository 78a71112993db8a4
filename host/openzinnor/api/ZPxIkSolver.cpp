// ZPxIkSolver: the base of plug-in IK solvers.
#include <OpenZinnor/ZPxIkSolver.h>

ZPxIkSolver::ZPxIkSolver() = default;
ZPxIkSolver::~ZPxIkSolver() = default;
ZStatus ZPxIkSolver::doSolve() {
    return ZStatus(ZS::kFailure, "the solver does nothing");
}
ZString ZPxIkSolver::solverTypeName() const {
    return ZString();
}
