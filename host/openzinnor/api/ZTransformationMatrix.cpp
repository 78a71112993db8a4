// ZTransformationMatrix: composing and taking apart transformations.
#include "api/DagSupport.h"
#include "api/Support.h"

#include <OpenZinnor/ZTransformationMatrix.h>

#include <cmath>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Keeps a transformation as separate translation, rotation, scale and two pivots, and converts
// between these and a matrix. The parts are stored as given and multiplied together on demand in
// compose, so a setter changes one part without touching the others. Going the other way, a matrix
// is taken apart once, in the constructor, and rotations given as a matrix or an axis become Euler
// angles. The space arguments are checked for validity but do not alter the values.
ZMatrix translationMatrix(const ZVector& t) {
    ZMatrix m;
    m[3][0] = t.x, m[3][1] = t.y, m[3][2] = t.z;
    return m;
}

// Points are row vectors, so the leftmost matrix acts first: scale about sp, then rotate about rp,
// then translate. Neighbouring translations are merged into one. With s.x = 2, sp.x = 1, t.x = 1,
// no rotation and a zero rp, x = 3 goes to (3 - 1) * 2 = 4, then 5, then 6.
ZMatrix compose(const ZVector& t, const ZEulerRotation& r, const ZVector& s, const ZVector& rp,
                const ZVector& sp) {
    ZMatrix sm;
    sm[0][0] = s.x, sm[1][1] = s.y, sm[2][2] = s.z;
    return translationMatrix(-sp) * sm * translationMatrix(sp - rp) * r.asMatrix() *
           translationMatrix(rp + t);
}

bool validOrder(ZEulerRotation::RotationOrder order) {
    // The comparison relies on the valid orders being consecutive enum values from kXYZ to kZYX.
    // It catches values cast from an int.
    return order >= ZEulerRotation::kXYZ && order <= ZEulerRotation::kZYX;
}

ZStatus badOrder(ZEulerRotation::RotationOrder order) {
    return ZStatus(ZS::kInvalidParameter,
                   "unknown rotation order " + std::to_string(static_cast<int>(order)));
}

}  // namespace

// The scale must start at one; a zero scale would flatten everything.
ZTransformationMatrix::ZTransformationMatrix() : m_scale(1, 1, 1) {}

// The last row holds the translation, and the length of each of the other rows is the scale on
// that axis. Pivots cannot be read back from a matrix, so none are set here.
ZTransformationMatrix::ZTransformationMatrix(const ZMatrix& m)
    : m_translation(m[3][0], m[3][1], m[3][2]) {
    ZMatrix rotation;
    double s[3];
    for (unsigned i = 0; i < 3; ++i) {
        const ZVector row(m[i][0], m[i][1], m[i][2]);
        s[i] = row.length();
    }
    // A mirror (negative determinant) is taken as a negative x scale.
    if (m.det3x3() < 0) s[0] = -s[0];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            rotation[i][j] = s[i] != 0.0 ? m[i][j] / s[i] : (i == j ? 1.0 : 0.0);
    m_scale = ZVector(s[0], s[1], s[2]);
    m_rotation = ZEulerRotation::decompose(rotation, ZEulerRotation::kXYZ);
    // A zero angle comes back as +0, never -0 (what the extraction's asin(-0) gives).
    m_rotation.x += 0.0;
    m_rotation.y += 0.0;
    m_rotation.z += 0.0;
}

ZMatrix ZTransformationMatrix::asMatrix() const {
    return compose(m_translation, m_rotation, m_scale, m_rotatePivot, m_scalePivot);
}

ZMatrix ZTransformationMatrix::asMatrix(double percent) const {
    // The factor is a fraction, not a number out of a hundred: 0.5 gives half of each angle.
    // Angles are scaled one by one in the same order, which is not the same as turning evenly
    // about a single axis.
    const ZEulerRotation r(m_rotation.x * percent, m_rotation.y * percent, m_rotation.z * percent,
                           m_rotation.order);
    const ZVector one(1, 1, 1);
    // Scale is blended from one, not from zero, so that 0 gives the identity: a scale of 3 at 0.5
    // is 1 + 2 * 0.5 = 2.
    return compose(m_translation * percent, r, one + (m_scale - one) * percent,
                   m_rotatePivot * percent, m_scalePivot * percent);
}

ZVector ZTransformationMatrix::translation(ZSpace::Space space, ZStatus* status) const {
    setStatus(status, isSpace(space) ? ZStatus(ZS::kSuccess) : badSpace(space));
    // The translation is returned for an invalid space too, so the status is the sole sign of that
    // error.
    return m_translation;
}

ZStatus ZTransformationMatrix::setTranslation(const ZVector& translation, ZSpace::Space space) {
    if (!isSpace(space)) return badSpace(space);
    m_translation = translation;
    return ZS::kSuccess;
}

ZStatus ZTransformationMatrix::addTranslation(const ZVector& offset, ZSpace::Space space) {
    if (!isSpace(space)) return badSpace(space);
    m_translation += offset;
    return ZS::kSuccess;
}

ZStatus ZTransformationMatrix::getRotation(double angles[3], ZEulerRotation::RotationOrder& order,
                                           ZSpace::Space space) const {
    // Checked first, so the caller's angles and order are not overwritten on failure.
    if (!isSpace(space)) return badSpace(space);
    angles[0] = m_rotation.x;
    angles[1] = m_rotation.y;
    angles[2] = m_rotation.z;
    order = m_rotation.order;
    return ZS::kSuccess;
}

ZStatus ZTransformationMatrix::setRotation(const double angles[3],
                                           ZEulerRotation::RotationOrder order,
                                           ZSpace::Space space) {
    if (!isSpace(space)) return badSpace(space);
    if (!validOrder(order)) return badOrder(order);
    // The angles are taken as they are for the new order, so the same three numbers under another
    // order are another rotation. Use reorderRotation to keep the orientation.
    m_rotation = ZEulerRotation(angles[0], angles[1], angles[2], order);
    return ZS::kSuccess;
}

ZEulerRotation ZTransformationMatrix::eulerRotation() const {
    return m_rotation;
}

ZStatus ZTransformationMatrix::rotateTo(const ZEulerRotation& rotation) {
    if (!validOrder(rotation.order)) return badOrder(rotation.order);
    m_rotation = rotation;
    return ZS::kSuccess;
}

ZStatus ZTransformationMatrix::reorderRotation(ZEulerRotation::RotationOrder order) {
    if (!validOrder(order)) return badOrder(order);
    // Going through the matrix keeps the orientation and finds new angles that produce it in the
    // new order.
    m_rotation = ZEulerRotation::decompose(m_rotation.asMatrix(), order);
    return ZS::kSuccess;
}

ZStatus ZTransformationMatrix::setToRotationAxis(const ZVector& axis, double angle) {
    const double length = axis.length();
    if (length == 0.0) {
        // A zero axis has no direction, so the rotation is reset before the angle is looked at. An
        // angle of zero is then a success, as no turn was asked for; any other angle fails, with
        // the reset still in force.
        m_rotation = ZEulerRotation(0, 0, 0, m_rotation.order);
        if (angle == 0.0) return ZS::kSuccess;
        return ZStatus(ZS::kInvalidParameter, "the axis is zero");
    }
    // The formula below holds for an axis of length one. Axis (0, 0, 2) becomes (0, 0, 1); with a
    // quarter turn c is 0 and s is 1, so the first row is (0, 1, 0) and x turns towards y.
    const ZVector k = axis / length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Rodrigues' formula, transposed for row vectors (p' = p · M).
    double m[4][4] = {{c + t * k.x * k.x, t * k.x * k.y + s * k.z, t * k.x * k.z - s * k.y, 0},
                      {t * k.x * k.y - s * k.z, c + t * k.y * k.y, t * k.y * k.z + s * k.x, 0},
                      {t * k.x * k.z + s * k.y, t * k.y * k.z - s * k.x, c + t * k.z * k.z, 0},
                      {0, 0, 0, 1}};
    // The present rotation order is kept, so the caller's choice survives a rotation given by
    // axis.
    m_rotation = ZEulerRotation::decompose(ZMatrix(m), m_rotation.order);
    return ZS::kSuccess;
}

ZStatus ZTransformationMatrix::getScale(double scale[3], ZSpace::Space space) const {
    if (!isSpace(space)) return badSpace(space);
    scale[0] = m_scale.x;
    scale[1] = m_scale.y;
    scale[2] = m_scale.z;
    return ZS::kSuccess;
}

ZStatus ZTransformationMatrix::setScale(const double scale[3], ZSpace::Space space) {
    if (!isSpace(space)) return badSpace(space);
    m_scale = ZVector(scale[0], scale[1], scale[2]);
    return ZS::kSuccess;
}

ZPoint ZTransformationMatrix::rotatePivot(ZSpace::Space space, ZStatus* status) const {
    setStatus(status, isSpace(space) ? ZStatus(ZS::kSuccess) : badSpace(space));
    return ZPoint(m_rotatePivot);
}

ZStatus ZTransformationMatrix::setRotatePivot(const ZPoint& pivot, ZSpace::Space space) {
    if (!isSpace(space)) return badSpace(space);
    // The translation is not adjusted to make up for the new pivot, so with a rotation present the
    // composed matrix can change. The same goes for setScalePivot when there is a scale.
    m_rotatePivot = ZVector(pivot.x, pivot.y, pivot.z);
    return ZS::kSuccess;
}

ZPoint ZTransformationMatrix::scalePivot(ZSpace::Space space, ZStatus* status) const {
    setStatus(status, isSpace(space) ? ZStatus(ZS::kSuccess) : badSpace(space));
    return ZPoint(m_scalePivot);
}

ZStatus ZTransformationMatrix::setScalePivot(const ZPoint& pivot, ZSpace::Space space) {
    if (!isSpace(space)) return badSpace(space);
    m_scalePivot = ZVector(pivot.x, pivot.y, pivot.z);
    return ZS::kSuccess;
}

bool ZTransformationMatrix::isEquivalent(const ZTransformationMatrix& other,
                                         double tolerance) const {
    // The composed matrices are compared, not the parts, so two objects with different rotation
    // orders or pivots are equivalent when they move points alike within the tolerance.
    return asMatrix().isEquivalent(other.asMatrix(), tolerance);
}
