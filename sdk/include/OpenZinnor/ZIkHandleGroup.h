// ZIkHandleGroup: the IK handles a solver solves together.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZObjectArray.h>

/// The handles one call of ZPxIkSolver::solve is for. The host makes a group
/// for each solve, puts one handle in it and hands it to the solver with
/// setHandleGroup; the group lives until the solve is over, and the solver
/// must not keep it.
class ZAPI ZIkHandleGroup {
  public:
    ZIkHandleGroup();
    ~ZIkHandleGroup();

    /// The number of handles.
    unsigned handleCount() const;
    /// Handle `index` ("ikHandle" node), in the order they were added; null
    /// with kInvalidParameter "no handle N in the group" past the end.
    ZObject handle(unsigned index, ZStatus* status = nullptr) const;
    /// Adds a handle. Fails with kInvalidParameter "not an IK handle" for
    /// anything else.
    ZStatus add(const ZObject& handle);

  private:
    ZObjectArray m_handles;
};
