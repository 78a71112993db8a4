/*
 * Builds a camera's projection from its shape node and converts between world points and port
 * positions. projectionOf reads the camera attributes once and fills the matrices and half
 * extents. toPort and toPixel then go forward through the matrices, while toWorld goes back
 * through the half extents and cameraToWorld, so the two sets of values must describe the same
 * camera. pixelSize combines both directions.
 */
#include "view/Projection.h"

#include "dg/Data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zinnor::view {

namespace {

double number(NodeImpl* shape, const char* name, double fallback) {
    Attribute* a = shape->findAttribute(name);
    if (!a) return fallback;
    // The attribute is evaluated before its value is read, so that the number is current.
    shape->evaluate(a, -1);
    const unsigned char* p = shape->valuePtr(a, -1, false);
    return p ? readNumber(p, a->numericType) : fallback;
}

/// Clip coordinates of a world point.
void clip(const Projection& p, const ZPoint& world, double out[4]) {
    const double in[4] = {world.x, world.y, world.z, 1.0};
    double cam[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) cam[c] += in[r] * p.view[r][c];
    for (int c = 0; c < 4; ++c) {
        out[c] = 0;
        for (int r = 0; r < 4; ++r) out[c] += cam[r] * p.projection[r][c];
    }
}

}  // namespace

bool Projection::toPort(const ZPoint& world, double& x, double& y) const {
    double c[4];
    clip(*this, world, c);
    // Written as a negated comparison so that a NaN is refused too. For a perspective camera this
    // w is the depth in front of the eye, and for an orthographic one it is 1. The outputs are
    // left untouched on failure.
    if (!(c[3] > 0.0)) return false;
    const double px = (c[0] / c[3] + 1.0) * 0.5 * width;
    const double py = (c[1] / c[3] + 1.0) * 0.5 * height;
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    x = px;
    y = py;
    return true;
}

bool Projection::toPixel(const ZPoint& world, short& x, short& y) const {
    double px = 0, py = 0;
    if (!toPort(world, px, py)) return false;
    px = std::floor(px);
    py = std::floor(py);
    constexpr double lo = std::numeric_limits<short>::min();
    constexpr double hi = std::numeric_limits<short>::max();
    // The range is tested before the casts, because converting a double that does not fit a short
    // is undefined.
    if (px < lo || px > hi || py < lo || py > hi) return false;
    x = static_cast<short>(px);
    y = static_cast<short>(py);
    return true;
}

void Projection::toWorld(double x, double y, ZPoint& nearPoint, ZVector& direction) const {
    // The point on the near plane in camera space, from the normalised device
    // coordinates, then into the world.
    // (2x - w) is exact for pixel centres, so whole pixels of a power-of-two
    // extent come out exactly.
    const double scale = ortho ? 1.0 : nearClip;
    // The half extents are already world units for an orthographic camera, but per unit of
    // distance for a perspective one, hence the scale by the near distance. The port must not be
    // empty, since its size divides here.
    ZPoint cam((2.0 * x - width) * halfWidth / width * scale,
               (2.0 * y - height) * halfHeight / height * scale, -nearClip);
    nearPoint = cam * cameraToWorld;
    if (ortho) {
        direction = ZVector(0, 0, -1) * cameraToWorld;
    } else {
        direction = ZVector(cam.x, cam.y, cam.z) * cameraToWorld;
    }
    direction.normalize();
}

double Projection::pixelSize(const ZPoint& world) const {
    ZPoint a, b;
    ZVector d;
    double x = 0, y = 0;
    if (!toPort(world, x, y)) return 0;
    toWorld(x, y, a, d);
    toWorld(x + 1, y, b, d);
    const double nearSize = ZVector(b.x - a.x, b.y - a.y, b.z - a.z).length();
    if (ortho) return nearSize;
    // Similar triangles: the near-plane size grows with the depth of the point.
    const ZPoint cam = world * view;
    const double nearDistance = -(a * view).z;
    // With a pixel of 0.001 units on a near plane at 0.1, a point at depth 5 gets 0.001 * 5 / 0.1
    // = 0.05 units.
    return nearDistance > 0 ? nearSize * (-cam.z) / nearDistance : nearSize;
}

Projection projectionOf(const dag::Path& route, int width, int height) {
    Projection p;
    p.width = std::max(1, width);
    p.height = std::max(1, height);
    if (route.empty()) return p;
    NodeImpl* shape = route.back();
    p.cameraToWorld = dag::worldMatrix(route);
    p.view = p.cameraToWorld.inverse();
    const double aspect = static_cast<double>(p.height) / p.width;
    const double nearClip = std::max(1e-6, number(shape, "nearClipPlane", 0.1));
    // The far plane is kept beyond the near one, because the matrices below divide by the
    // difference.
    const double farClip = std::max(nearClip * (1 + 1e-6), number(shape, "farClipPlane", 10000.0));
    p.ortho = number(shape, "orthographic", 0) != 0;
    p.nearClip = nearClip;
    ZMatrix m;  // identity
    if (p.ortho) {
        const double halfW = std::max(1e-9, number(shape, "orthographicWidth", 30)) / 2;
        const double halfH = halfW * aspect;
        p.halfWidth = halfW;
        p.halfHeight = halfH;
        m[0][0] = 1 / halfW;
        m[1][1] = 1 / halfH;
        m[2][2] = -2 / (farClip - nearClip);
        m[3][2] = -(farClip + nearClip) / (farClip - nearClip);
    } else {
        const double focal = std::max(1e-6, number(shape, "focalLength", 35));
        const double aperture = std::max(1e-6, number(shape, "horizontalFilmAperture", 1.41732));
        // The factor 25.4 turns inches into millimetres: an aperture of 1.41732 is about 36 mm, so
        // a focal length of 35 gives 18 / 35, or about 0.514. On a 200 by 100 port tanY is then
        // half of that, 0.257.
        const double tanX = aperture * 25.4 / 2.0 / focal;
        const double tanY = tanX * aspect;
        p.halfWidth = tanX;
        p.halfHeight = tanY;
        m[0][0] = 1 / tanX;
        m[1][1] = 1 / tanY;
        m[2][2] = -(farClip + nearClip) / (farClip - nearClip);
        m[2][3] = -1;
        m[3][2] = -2 * farClip * nearClip / (farClip - nearClip);
        // The matrix began as identity, so this 1 must be cleared for w to be exactly the negated
        // camera z.
        m[3][3] = 0;
    }
    p.projection = m;
    return p;
}

}  // namespace zinnor::view
