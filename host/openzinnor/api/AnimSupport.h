// What the animation function sets share: the plugs a curve or a motion path may
// drive, and making a node that follows the current time.
#pragma once

#include "dg/Graph.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

#include <string>

namespace zinnor {
struct HostState;
}

namespace zinnor::api {

/// The plug of `attribute` on `node` when a connection may drive it: a live
/// node, one of its attributes, a single number or unit value outside any
/// array, not driven already. Otherwise a refusal naming the plug.
ZStatus drivablePlug(const ZObject& node, const ZObject& attribute, PlugRef& out);
ZStatus drivablePlug(NodeImpl* node, const char* attribute, PlugRef& out);

/// Makes a node of the host type `type` named `name` (made unique) whose
/// time input `timeInput` is connected from the scene's time node (made when
/// the scene has none).
ZStatus makeTimeDrivenNode(HostState& h, const char* type, const std::string& name,
                           const char* timeInput, Ref<NodeImpl>& out);

}  // namespace zinnor::api
