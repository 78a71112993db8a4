// ZFnIkEffector: the end of an IK chain.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZFnTransform.h>

/// Function set on an "ikEffector": a kind of transform (everything
/// ZFnTransform does applies) that hangs from the end joint of a chain, at the
/// point the chain's solver moves toward the handle's goal. `ikHandle` makes
/// one for each handle, at the end joint's origin.
///
/// Status codes: kInvalidParameter "not an IK effector" at construction (the
/// function set then refers to none).
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnIkEffector : public ZFnTransform {
  public:
    ZFnIkEffector();
    explicit ZFnIkEffector(const ZObject& effector, ZStatus* status = nullptr);
    explicit ZFnIkEffector(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnIkEffector() override;
};
