// ZFnCamera: a camera shape's view: where it is, where it looks, its film.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZSpace.h>

/// Function set on a "camera" shape. A camera sits at its own origin and looks
/// down its -z axis with +y up; its transform places it. The film back is
/// given in inches ("horizontalFilmAperture", "verticalFilmAperture"; by
/// default 1.41732 by 0.94488, a 36 by 24 mm frame), the lens in millimetres
/// ("focalLength", 35).
///
/// It attaches to a camera shape, or to the transform directly above one (the
/// function set's path is then extended to the shape, as ZDagPath::hasFn
/// answers for the transform).
///
/// Spaces: kObject and kTransform give the camera's own values (eye at the
/// origin, view (0, 0, -1), up (0, 1, 0)); kWorld takes them through the
/// function set's path (its inclusive matrix), so each instance of a camera
/// answers for its own place. Directions are of unit length in world space
/// when the path's matrices do not scale; they are not normalised.
///
/// Setters are immediate and not on the undo queue.
///
/// Status codes: kInvalidParameter "not a camera" at construction (the function
/// set then refers to none), "the function set has no node", "unknown space N".
///
/// Threading: the host's thread, like every SDK call.
///
/// Example:
/// \code
///     ZStatus status;
///     ZFnCamera cam(path, &status);
///     if (!status) return status;
///     const ZPoint eye = cam.eyePoint(ZSpace::kWorld);            // (28, 21, 28, 1) for persp
///     const ZVector look = cam.viewDirection(ZSpace::kWorld);
///     const double aspect = cam.aspectRatio();                    // 1.5 by default
/// \endcode
class ZAPI ZFnCamera : public ZFnDagNode {
  public:
    ZFnCamera();
    explicit ZFnCamera(const ZObject& camera, ZStatus* status = nullptr);
    explicit ZFnCamera(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnCamera() override;

    /// The eye point: the camera's origin.
    ZPoint eyePoint(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;
    /// The direction the camera looks in: its -z axis.
    ZVector viewDirection(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;
    /// The camera's up direction: its +y axis.
    ZVector upDirection(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;
    /// The camera's right direction: its +x axis.
    ZVector rightDirection(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;

    /// Film width over film height.
    double aspectRatio(ZStatus* status = nullptr) const;
    /// Film width in inches.
    double horizontalFilmAperture(ZStatus* status = nullptr) const;
    ZStatus setHorizontalFilmAperture(double inches);
    /// Film height in inches.
    double verticalFilmAperture(ZStatus* status = nullptr) const;
    ZStatus setVerticalFilmAperture(double inches);
    /// Lens focal length in millimetres.
    double focalLength(ZStatus* status = nullptr) const;
    ZStatus setFocalLength(double millimetres);
    /// Whether the camera is orthographic, and its view width then.
    bool isOrtho(ZStatus* status = nullptr) const;
    ZStatus setIsOrtho(bool orthographic);
    double orthoWidth(ZStatus* status = nullptr) const;
    ZStatus setOrthoWidth(double width);
    double nearClippingPlane(ZStatus* status = nullptr) const;
    double farClippingPlane(ZStatus* status = nullptr) const;
};
