// ZFnIkJoint: the joints of a skeleton.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZFnTransform.h>

/// Function set on a "joint": a kind of transform (everything ZFnTransform
/// does applies) that joints are chained from, each under the one before.
/// A joint's position is its rotate pivot in world space; IK solvers turn it
/// about its parent's Z axis ("rotateZ").
///
/// Status codes: kInvalidParameter "not a joint" at construction (the
/// function set then refers to none).
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnIkJoint : public ZFnTransform {
  public:
    ZFnIkJoint();
    explicit ZFnIkJoint(const ZObject& joint, ZStatus* status = nullptr);
    explicit ZFnIkJoint(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnIkJoint() override;

    /// Makes a joint under `parent` (a transform or joint; null: the world)
    /// at the world position `position`, named "jointN" (or `name`, made
    /// unique), and refers to it. Immediate, not on the undo queue (the
    /// `joint` command is the undoable form). Fails, making nothing, with
    /// kInvalidParameter for a parent that cannot have children or a position
    /// that is not finite.
    ZObject create(const ZObject& parent, const ZPoint& position, const ZString& name = ZString(),
                   ZStatus* status = nullptr);
};
