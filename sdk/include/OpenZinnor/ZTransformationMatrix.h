// ZTransformationMatrix: a transformation as translation, rotation, scale and pivots.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZEulerRotation.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZSpace.h>

/// A transformation held as its parts, the way a transform node holds it:
/// a translation t, a rotation R (three angles in radians and a rotation
/// order), a scale S and two pivot points, the rotate pivot rp and the scale
/// pivot sp. The matrix it stands for, in row vectors, takes a point p to
///
///     p' = ((p - sp) · S + sp - rp) · R + rp + t,
///
/// so the scale happens about the scale pivot and the rotation about the
/// rotate pivot; with both pivots at the origin it is p · S · R + t. The
/// rotation order names the axis turned about first: kXYZ turns about x, then
/// y, then z (R = Rx · Ry · Rz).
///
/// Made from a matrix, the parts are found from it: the translation is the
/// last row; the scale factors are the lengths of the first three rows (a
/// mirroring matrix, with a negative determinant, gets a negative x scale);
/// the rotation is what is left, as angles in the kXYZ order (safe at gimbal
/// lock: the middle angle is clamped and the free angle set to 0; a zero angle
/// is +0, never -0); the pivots are at the origin. Shear is not kept: a matrix with shear comes
/// back without it.
///
/// Spaces: the calls take a space code (ZSpace) for symmetry with ZFnTransform;
/// a transformation matrix stands alone, so kTransform, kObject and kWorld all
/// give the same values. kInvalid is refused with kInvalidParameter.
///
/// A value type: copy it freely. Threading: any thread (it touches no host
/// state).
///
/// Example, the parts of a transform's local matrix:
/// \code
///     ZTransformationMatrix tm(fn.transformationMatrix());
///     const ZVector t = tm.translation(ZSpace::kWorld);
///     double r[3], s[3];
///     ZEulerRotation::RotationOrder order;
///     tm.getRotation(r, order, ZSpace::kWorld);  // radians
///     tm.getScale(s, ZSpace::kWorld);
/// \endcode
class ZAPI ZTransformationMatrix {
  public:
    /// The identity: no translation, no rotation (order kXYZ), scale 1.
    ZTransformationMatrix();
    /// The parts of `matrix` (see the class notes).
    explicit ZTransformationMatrix(const ZMatrix& matrix);

    /// The matrix the parts stand for.
    ZMatrix asMatrix() const;
    /// The matrix with the parts scaled toward the identity by `percent`
    /// (0: the identity, 1: asMatrix()): translation, angles, pivots linearly,
    /// scale factors from 1.
    ZMatrix asMatrix(double percent) const;

    ZVector translation(ZSpace::Space space, ZStatus* status = nullptr) const;
    ZStatus setTranslation(const ZVector& translation, ZSpace::Space space);
    /// Adds `offset` to the translation.
    ZStatus addTranslation(const ZVector& offset, ZSpace::Space space);

    /// The three angles in radians, in the rotation order given back in `order`.
    ZStatus getRotation(double angles[3], ZEulerRotation::RotationOrder& order,
                        ZSpace::Space space = ZSpace::kTransform) const;
    /// Sets the angles and the order. Fails with kInvalidParameter "unknown
    /// rotation order N" for kInvalid or a code outside 1-6, changing nothing.
    ZStatus setRotation(const double angles[3], ZEulerRotation::RotationOrder order,
                        ZSpace::Space space = ZSpace::kTransform);
    /// The rotation as a ZEulerRotation (angles and order).
    ZEulerRotation eulerRotation() const;
    ZStatus rotateTo(const ZEulerRotation& rotation);
    ZEulerRotation::RotationOrder rotationOrder() const { return m_rotation.order; }
    /// Changes the rotation order and finds the angles that give the same
    /// rotation in the new order (the matrix does not change). Fails as
    /// setRotation does for a bad order.
    ZStatus reorderRotation(ZEulerRotation::RotationOrder order);
    /// Makes the rotation a turn of `angle` radians about `axis` (right-handed:
    /// a positive angle about +z takes +x toward +y), kept as angles in the
    /// current order. The axis need not be of unit length; a zero axis gives no
    /// rotation (and kInvalidParameter "the axis is zero" unless the angle is 0).
    ZStatus setToRotationAxis(const ZVector& axis, double angle);

    ZStatus getScale(double scale[3], ZSpace::Space space) const;
    ZStatus setScale(const double scale[3], ZSpace::Space space);

    ZPoint rotatePivot(ZSpace::Space space, ZStatus* status = nullptr) const;
    ZStatus setRotatePivot(const ZPoint& pivot, ZSpace::Space space);
    ZPoint scalePivot(ZSpace::Space space, ZStatus* status = nullptr) const;
    ZStatus setScalePivot(const ZPoint& pivot, ZSpace::Space space);

    /// Whether both stand for matrices within `tolerance` of each other, entry
    /// by entry.
    bool isEquivalent(const ZTransformationMatrix& other, double tolerance = 1.0e-10) const;

  private:
    ZVector m_translation;
    ZEulerRotation m_rotation;
    ZVector m_scale;
    ZVector m_rotatePivot;
    ZVector m_scalePivot;
};
