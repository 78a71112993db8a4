// ZEulerRotation: a rotation as three angles about the x, y and z axes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZVector.h>

class ZMatrix;

/// A rotation given as three angles in radians, about the x, y and z axes,
/// applied one after the other in `order` (kXYZ: about x first, then y, then
/// z). With row vectors the matrix of kXYZ is Rx · Ry · Rz.
class ZAPI ZEulerRotation {
  public:
    /// The order the three turns are applied in; the codes are the host's
    /// rotation order codes.
    enum RotationOrder { kInvalid = 0, kXYZ = 1, kYZX = 2, kZXY = 3, kXZY = 4, kYXZ = 5, kZYX = 6 };

    /// No rotation, in kXYZ order.
    ZEulerRotation();
    ZEulerRotation(double x, double y, double z, RotationOrder order = kXYZ);

    /// The rotation matrix (row vectors, no translation); the identity for kInvalid.
    ZMatrix asMatrix() const;
    /// The three angles as a vector (x, y, z).
    ZVector asVector() const { return ZVector(x, y, z); }

    /// The angles, in `order`, of the rotation in the upper 3×3 of `matrix`,
    /// which must be a pure rotation (no scale or shear). The first and last
    /// angles are in [-π, π], the middle one in [-π/2, π/2]. At gimbal lock
    /// (the middle angle ±π/2, where the first and last axes line up; taken as
    /// reached when its sine is within 1e-7 of ±1) the last angle is 0 and the
    /// first carries the whole turn. All zero for kInvalid.
    static ZEulerRotation decompose(const ZMatrix& matrix, RotationOrder order = kXYZ);

    /// The rotation, in `order`, that turns a camera at `eye` (looking down its
    /// local -z with +y up) toward `target`, its up direction as near to `up` as
    /// the view allows; when `up` is along the line of sight, world -z serves
    /// for a view straight up or down and +y otherwise. No rotation when `eye`
    /// and `target` are the same point.
    static ZEulerRotation lookAt(const ZVector& eye, const ZVector& target, const ZVector& up,
                                 RotationOrder order = kXYZ);

    /// The matrix (row vectors, no translation) of a turn by `angle` radians
    /// about `axis`, counter-clockwise when seen from the tip of the axis
    /// toward the origin: p · M turns p. The axis need not be of unit length;
    /// a zero axis (or one that is not finite) gives the identity, whatever the
    /// angle.
    ///
    /// Example, the turn that carries +y onto +x:
    /// \code
    ///     const ZMatrix m = ZEulerRotation::rotationAboutAxis(ZVector(0, 0, -1), M_PI / 2);
    ///     const ZVector x = ZVector::yAxis * m;  // (1, 0, 0)
    /// \endcode
    static ZMatrix rotationAboutAxis(const ZVector& axis, double angle);

    double x, y, z;
    RotationOrder order;
};
