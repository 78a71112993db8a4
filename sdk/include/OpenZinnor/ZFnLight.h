// ZFnLight: what every light shape has: colour, intensity, shadows.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZColor.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZSpace.h>

/// Function set on a light shape of any kind ("directionalLight",
/// "pointLight", "ambientLight"), or on the transform directly above one (the
/// function set's path is then extended to the light). The values are the
/// light's attributes "color" (default white), "shadowColor" (default black),
/// "intensity" (default 1) and "useRayTraceShadows"; colours are single
/// precision and never clamped. A light shines down its -z axis.
///
/// Setters are immediate and not on the undo queue.
///
/// Status codes: kInvalidParameter "not a light" at construction (the function
/// set then refers to none), "the function set has no node", "unknown space N".
///
/// Threading: the host's thread, like every SDK call.
///
/// Example:
/// \code
///     ZFnLight light(path, &status);
///     if (status) {
///         const ZColor c = light.color();
///         std::cout << c.r << ", " << c.g << ", " << c.b << "\n";  // "1, 1, 1"
///     }
/// \endcode
class ZAPI ZFnLight : public ZFnDagNode {
  public:
    ZFnLight();
    explicit ZFnLight(const ZObject& light, ZStatus* status = nullptr);
    explicit ZFnLight(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnLight() override;

    /// The colour (alpha 1).
    ZColor color(ZStatus* status = nullptr) const;
    /// Sets the colour's red, green and blue (alpha is not stored).
    ZStatus setColor(const ZColor& color);
    /// The colour of the shadows the light casts (alpha 1).
    ZColor shadowColor(ZStatus* status = nullptr) const;
    ZStatus setShadowColor(const ZColor& color);
    float intensity(ZStatus* status = nullptr) const;
    ZStatus setIntensity(float intensity);
    bool useRayTraceShadows(ZStatus* status = nullptr) const;
    ZStatus setUseRayTraceShadows(bool on);
    /// The direction the light shines in, its -z axis: in kObject and
    /// kTransform (0, 0, -1), in kWorld through the function set's path.
    ZVector lightDirection(ZSpace::Space space = ZSpace::kWorld, ZStatus* status = nullptr) const;
};
