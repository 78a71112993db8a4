// How a view sees the world: its camera's view and projection matrices and the
// port they map onto. Drawing, projecting points into the port, the rays under
// port positions and picking all use this one projection.
#pragma once

#include "dag/Dag.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZVector.h>

namespace zinnor::view {

/// A camera seen through a port of `width` by `height` pixels. Matrices are in
/// the host's row-vector form: clip = p · view · projection. Port coordinates
/// have their origin at the lower left corner; pixel (x, y) covers
/// [x, x + 1) × [y, y + 1).
struct Projection {
    int width = 0, height = 0;
    bool ortho = false;
    ZMatrix view;        ///< world to camera space (the camera looks down its -z)
    ZMatrix projection;  ///< camera space to clip space, as OpenGL takes it
    ZMatrix cameraToWorld;
    double nearClip = 0.1;  ///< the near clipping plane's distance from the eye
    /// Half the view's extent across and up the port: in world units on any
    /// plane (orthographic), or per unit of distance from the eye (perspective).
    double halfWidth = 1, halfHeight = 1;

    /// The port position (in pixels, fractional) of a world point. False when
    /// the point cannot be projected: behind a perspective camera's eye (clip
    /// w at or below 0) or not finite.
    bool toPort(const ZPoint& world, double& x, double& y) const;
    /// The pixel holding a world point: floor of toPort. False as toPort, or
    /// when the pixel lies outside the 16-bit range of port coordinates.
    bool toPixel(const ZPoint& world, short& x, short& y) const;
    /// The world point on the near plane under port position (x, y) and the
    /// direction of the ray from the eye through it (unit length).
    void toWorld(double x, double y, ZPoint& nearPoint, ZVector& direction) const;
    /// The size in world units of one pixel at the depth of `world` (for an
    /// orthographic camera the same everywhere).
    double pixelSize(const ZPoint& world) const;
};

/// The projection of the camera shape at the end of `route` onto a port of
/// `width` × `height` (both at least 1). A perspective camera takes its
/// horizontal field of view from its film aperture and focal length, an
/// orthographic one spreads its "orthographicWidth" across the port; the
/// vertical extent follows the port's proportions, as in the renderer.
Projection projectionOf(const dag::Path& route, int width, int height);

}  // namespace zinnor::view
