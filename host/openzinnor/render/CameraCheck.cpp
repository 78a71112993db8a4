/*
 * Rejects cameras and rays whose doubles would not survive as the floats a ray tracer takes. Both
 * exported checks share two bounds: what a float can hold, and a tighter one for where a ray may
 * begin. The camera check stops at the first test that fails and names the camera in its message.
 */
#include "render/CameraCheck.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace zinnor::render {

namespace {

bool fitsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

/// How far from the origin a ray may start: the ray tracer refuses rays from
/// farther (and floats there are 10^11 apart).
constexpr double kFarthestOrigin = 1e18;

bool withinReach(double v) {
    return std::isfinite(v) && std::fabs(v) <= kFarthestOrigin;
}

std::string text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

/// The first entry of `m` that is not finite or no float holds, as text; empty if none.
std::string badEntry(const ZMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!fitsFloat(m[r][c])) return text(m[r][c]);
    return "";
}

}  // namespace

ZStatus checkCamera(const Camera& cam, const std::string& name) {
    // An empty string means no bad entry, as a bad one prints as a number, inf or nan. Both
    // matrices are tested because a scale of 1e-50 passes while its inverse, 1e50, does not.
    std::string bad = badEntry(cam.cameraToWorld);
    if (bad.empty()) bad = badEntry(cam.worldToCamera);
    if (!bad.empty())
        return ZStatus(ZS::kFailure, "camera '" + name +
                                         "' cannot be rendered from: its world matrix holds " +
                                         bad +
                                         " (its position, rotation or scale, or a parent's, "
                                         "is not finite or too large)");
    // Row 3 holds the position. Entries past float range have failed above, so this catches ones
    // such as 1e20, which a float holds but a ray may not start from.
    for (int k = 0; k < 3; ++k)
        if (!withinReach(cam.cameraToWorld[3][k]))
            return ZStatus(ZS::kFailure, "camera '" + name +
                                             "' cannot be rendered from: it is placed " +
                                             text(cam.cameraToWorld[3][k]) +
                                             " from the origin, farther than rays reach (" +
                                             text(kFarthestOrigin) + ")");
    const double lens[] = {cam.tanX, cam.tanY, cam.orthoHalfWidth, cam.orthoHalfHeight};
    // An orthographic camera gets the tighter bound, since its half sizes shift where rays start.
    for (double v : lens)
        if (!fitsFloat(v) || (cam.ortho && !withinReach(v)))
            return ZStatus(ZS::kFailure, "camera '" + name +
                                             "' cannot be rendered from: its field of view is "
                                             "not finite or too large");
    return ZS::kSuccess;
}

bool finiteRay(const ZVector& origin, const ZVector& dir) {
    if (!withinReach(origin.x) || !withinReach(origin.y) || !withinReach(origin.z)) return false;
    if (!fitsFloat(dir.x) || !fitsFloat(dir.y) || !fitsFloat(dir.z)) return false;
    // Tested after narrowing: a component of 1e-50 is not zero as a double but becomes 0 as a
    // float. The range tests above keep the casts defined.
    return static_cast<float>(dir.x) != 0 || static_cast<float>(dir.y) != 0 ||
           static_cast<float>(dir.z) != 0;
}

}  // namespace zinnor::render
