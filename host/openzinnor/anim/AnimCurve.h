// Animation curves and motion paths: the host's node types that drive an
// attribute from the current time.
#pragma once

#include <Foundation/ZStatus.h>

#include <vector>

namespace zinnor {

class NodeImpl;
class Registry;

namespace hostTypes {
constexpr unsigned kAnimCurve = 0x100023;
constexpr unsigned kMotionPath = 0x100024;
}  // namespace hostTypes

namespace anim {

/// One key of an animation curve: a time in film frames and a value.
struct Key {
    double time;
    double value;
};

/// Registers the host's node types:
/// - "animCurve": an input "input" (a time, connected from the time node) and
///   an output "output", the keys' value at that time: linear between keys,
///   held at the first and last key's value outside them, 0 with no keys.
///   The keys are the elements of the array "keyTimeValue" (children
///   "keyTime", in film frames, and "keyValue"), in any order, so that they
///   are saved and set like any value; of two at one time the one of the
///   higher index counts;
/// - "motionPath": inputs "time", "startTime", "endTime" (times) and
///   "geometryPath" (a NURBS curve in world space), outputs "uValue" and the
///   compound "allCoordinates" ("xCoordinate", "yCoordinate", "zCoordinate"):
///   the curve's point at u = uMin + (uMax - uMin) · clamp((t - start) /
///   (end - start), 0, 1).
void registerAnimTypes(Registry& registry);

/// Whether the node is an animation curve.
bool isAnimCurve(const NodeImpl* node);
/// The keys of an animation curve in time order (null for another node).
const std::vector<Key>* keysOf(const NodeImpl* node);
/// Adds a key, or replaces the value of the key already at that time, and
/// dirties what the curve drives. Refuses a time or value that is not finite,
/// or a time beyond ±1e9 frames.
ZStatus addKey(NodeImpl* node, double frame, double value);
/// The value of `keys` (in time order) at `frame`: see registerAnimTypes.
double evaluateKeys(const std::vector<Key>& keys, double frame);

}  // namespace anim
}  // namespace zinnor
