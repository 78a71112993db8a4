// ZFnTransform: a transform node's translation, rotation, scale and pivots.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZEulerRotation.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZSpace.h>
#include <OpenZinnor/ZTransformationMatrix.h>

/// Function set on a "transform" node: reads and sets the values that place
/// it, which are its attributes "translate", "rotate" (radians inside the
/// host; the command language shows degrees), "rotateOrder", "scale",
/// "rotatePivot" and "scalePivot". Its local matrix is the
/// ZTransformationMatrix of those values.
///
/// It attaches only to a transform: a path that ends at a shape (such as the
/// path of a component selection) is refused, so that code moving "the
/// object" does not move a shape's transform by mistake.
///
/// Spaces: kTransform and kObject give and take the values as stored
/// (relative to the parent). kWorld answers for the function set's path, by
/// the parent's world matrix (the path's exclusive matrix, P): the
/// translation is where the transform's origin goes, t · P; the rotate pivot
/// is the point the transform turns about, (rp + t) · P; the scale pivot the
/// point it scales about, ((sp - rp) · R + rp + t) · P. World-space values
/// given are taken back through the inverses. Rotation and scale are always
/// the stored values.
///
/// Changes are immediate: each set stores the attribute values, dirties what
/// depends on them (the "matrix" output, connections downstream) and is not
/// on the undo queue (setAttr is the undoable form).
///
/// Status codes: kInvalidParameter "not a transform" at construction (the
/// function set then refers to none), "the function set has no node" from a
/// function set that refers to none, "unknown space N" for kInvalid.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, moving the selected object by one unit up in world space:
/// \code
///     ZStatus status;
///     ZFnTransform fn(path, &status);
///     if (status) status = fn.translateBy(ZVector(0, 1, 0), ZSpace::kWorld);
/// \endcode
class ZAPI ZFnTransform : public ZFnDagNode {
  public:
    /// A function set that refers to no node.
    ZFnTransform();
    /// A function set on a transform, by its first path.
    explicit ZFnTransform(const ZObject& transform, ZStatus* status = nullptr);
    /// A function set on the transform at the end of `path`.
    explicit ZFnTransform(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnTransform() override;

    /// The translation in `space`.
    ZVector translation(ZSpace::Space space, ZStatus* status = nullptr) const;
    ZStatus setTranslation(const ZVector& translation, ZSpace::Space space);
    /// Moves the transform by `offset`, a direction in `space`.
    ZStatus translateBy(const ZVector& offset, ZSpace::Space space);

    /// The rotation angles (radians) in the transform's rotation order.
    ZStatus getRotation(double angles[3], ZEulerRotation::RotationOrder& order) const;
    ZStatus getRotation(ZEulerRotation& rotation) const;
    /// Sets the angles and the rotation order together. Fails with
    /// kInvalidParameter "unknown rotation order N", changing nothing.
    ZStatus setRotation(const double angles[3], ZEulerRotation::RotationOrder order);
    ZStatus setRotation(const ZEulerRotation& rotation);
    ZEulerRotation::RotationOrder rotationOrder(ZStatus* status = nullptr) const;
    /// Sets the rotation order; with `reorder` the angles change so that the
    /// transform keeps its orientation, without it they are kept as they are.
    ZStatus setRotationOrder(ZEulerRotation::RotationOrder order, bool reorder);

    ZStatus getScale(double scale[3]) const;
    ZStatus setScale(const double scale[3]);

    /// The rotate pivot in `space` (a point).
    ZPoint rotatePivot(ZSpace::Space space, ZStatus* status = nullptr) const;
    ZStatus setRotatePivot(const ZPoint& pivot, ZSpace::Space space);
    /// The scale pivot in `space`.
    ZPoint scalePivot(ZSpace::Space space, ZStatus* status = nullptr) const;
    ZStatus setScalePivot(const ZPoint& pivot, ZSpace::Space space);

    /// All the values at once.
    ZTransformationMatrix transformation(ZStatus* status = nullptr) const;
    /// Stores all the values of `transformation`.
    ZStatus set(const ZTransformationMatrix& transformation);
};
