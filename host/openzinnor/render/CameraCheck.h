// What the ray tracer needs of a camera: it takes rays in floats, so a camera
// placed by numbers that are not finite or that no float holds (a position of
// 1e308) gives rays it cannot take, and must fail the render with a message.
#pragma once

#include "render/SceneGather.h"

#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <string>

namespace zinnor::render {

/// Fails unless every entry of the camera's matrices is finite and within a
/// float's range, the camera is no farther from the origin than rays may start
/// (1e18), and its lens (field of view or orthographic width) is finite.
/// `name` is the camera as the render was asked for it.
ZStatus checkCamera(const Camera& cam, const std::string& name);

/// Whether a ray reaches the ray tracer as finite floats, from no farther than
/// rays may start, with a direction that is not zero.
bool finiteRay(const ZVector& origin, const ZVector& dir);

}  // namespace zinnor::render
