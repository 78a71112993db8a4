// ZFnTransform over a transform node's values.
#include "api/DagSupport.h"
#include "api/Support.h"

#include <OpenZinnor/ZFnTransform.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Reads and edits a transform node's translation, rotation, scale and pivots. A setter takes a
// copy of the node's values with valuesOf, changes some of them and hands the whole set back to
// dag::setTransformValues, so an early return leaves the node untouched. World space is reached
// through the parent matrix of the attached path, and the other accepted spaces use the stored
// values directly.
ZStatus notTransform() {
    return ZStatus(ZS::kInvalidParameter, "not a transform");
}

ZVector asVector(const ZPoint& p) {
    return ZVector(p.x, p.y, p.z);
}

// Goes through ZPoint so that the matrix's translation row takes part: with a parent moved by
// (5,0,0), the vector (1,2,3) becomes (6,2,3). A plain vector product would leave that move out.
ZVector throughPoint(const ZVector& v, const ZMatrix& m) {
    return asVector(ZPoint(v) * m);
}

}  // namespace

ZFnTransform::ZFnTransform() = default;

ZFnTransform::ZFnTransform(const ZObject& transform, ZStatus* status) {
    NodeImpl* n = nodeFromObject(transform);
    if (!dag::isTransform(n)) {
        setStatus(status, notTransform());
        return;
    }
    setStatus(status, setObject(transform));
}

ZFnTransform::ZFnTransform(const ZDagPath& path, ZStatus* status) {
    NodeImpl* n = endOf(path);
    // The node behind a path may be gone by now, so its liveness is checked before its type.
    if (!n || !n->alive() || !dag::isTransform(n)) {
        setStatus(status, notTransform());
        return;
    }
    setStatus(status, setObject(path));
}

ZFnTransform::~ZFnTransform() = default;

namespace {

/// The transform and its values, or null with the status to give.
struct Values {
    NodeImpl* node = nullptr;
    dag::TransformValues v;
};

// The result is a copy. Edits to v reach the node only when passed to dag::setTransformValues.
Values valuesOf(const ZObject& handle) {
    Values out;
    out.node = nodeFromObject(handle);
    if (out.node) out.v = dag::transformValues(out.node);
    return out;
}

/// The parent's world matrix for the function set's path.
ZMatrix parentMatrixOf(const ZDagPath& path) {
    return dag::parentMatrix(routeOf(path));
}

}  // namespace

ZVector ZFnTransform::translation(ZSpace::Space space, ZStatus* status) const {
    Values t = valuesOf(m_node);
    if (!t.node || !isSpace(space)) {
        // A missing node is reported ahead of a bad space when both apply.
        setStatus(status, t.node ? badSpace(space) : noNode());
        return ZVector();
    }
    setStatus(status, ZS::kSuccess);
    // The stored translation is in the parent's frame, so the parent matrix alone takes it to
    // world; the node's own rotation and scale play no part.
    if (space == ZSpace::kWorld) return throughPoint(t.v.translate, parentMatrixOf(m_path));
    return t.v.translate;
}

ZStatus ZFnTransform::setTranslation(const ZVector& translation, ZSpace::Space space) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    if (!isSpace(space)) return badSpace(space);
    // World positions are taken back into the parent's frame before they are stored. Under a
    // parent moved by (10,0,0), a world target of (12,0,0) is stored as (2,0,0).
    t.v.translate = space == ZSpace::kWorld
                        ? throughPoint(translation, parentMatrixOf(m_path).inverse())
                        : translation;
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}

// Adds to the stored translation. A world offset is undone for the parent's rotation and scale but
// not its position: under a parent scaled by 2 and moved by 10, the offset (4,0,0) adds (2,0,0).
ZStatus ZFnTransform::translateBy(const ZVector& offset, ZSpace::Space space) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    if (!isSpace(space)) return badSpace(space);
    // A direction: the translation row of the matrix plays no part.
    t.v.translate += space == ZSpace::kWorld ? offset * parentMatrixOf(m_path).inverse() : offset;
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}

ZStatus ZFnTransform::getRotation(double angles[3], ZEulerRotation::RotationOrder& order) const {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    angles[0] = t.v.rotate.x;
    angles[1] = t.v.rotate.y;
    angles[2] = t.v.rotate.z;
    order = static_cast<ZEulerRotation::RotationOrder>(t.v.order);
    return ZS::kSuccess;
}

ZStatus ZFnTransform::getRotation(ZEulerRotation& rotation) const {
    double a[3] = {0, 0, 0};
    ZEulerRotation::RotationOrder order = ZEulerRotation::kXYZ;
    ZStatus s = getRotation(a, order);
    // Written on success only, so the caller's rotation survives a failure.
    if (s) rotation = ZEulerRotation(a[0], a[1], a[2], order);
    return s;
}

ZStatus ZFnTransform::setRotation(const double angles[3], ZEulerRotation::RotationOrder order) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    // A scratch matrix tests the angles and order, and a refusal returns before the node changes.
    // The angles stored are those given, not ones read back from the matrix.
    ZTransformationMatrix check;
    ZStatus s = check.setRotation(angles, order);
    if (!s) return s;
    t.v.rotate = ZVector(angles[0], angles[1], angles[2]);
    t.v.order = order;
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}

ZStatus ZFnTransform::setRotation(const ZEulerRotation& rotation) {
    const double a[3] = {rotation.x, rotation.y, rotation.z};
    return setRotation(a, rotation.order);
}

ZEulerRotation::RotationOrder ZFnTransform::rotationOrder(ZStatus* status) const {
    Values t = valuesOf(m_node);
    setStatus(status, t.node ? ZStatus(ZS::kSuccess) : noNode());
    return t.node ? static_cast<ZEulerRotation::RotationOrder>(t.v.order)
                  : ZEulerRotation::kInvalid;
}

// With reorder, reorderRotation works out the angles for the new order from the current rotation.
// Without it the same three angles are kept and read in the new order, which in general turns the
// object.
ZStatus ZFnTransform::setRotationOrder(ZEulerRotation::RotationOrder order, bool reorder) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    ZEulerRotation r(t.v.rotate.x, t.v.rotate.y, t.v.rotate.z,
                     static_cast<ZEulerRotation::RotationOrder>(t.v.order));
    ZTransformationMatrix m;
    // The matrix starts from the current rotation, so reorderRotation has something to convert;
    // the second step runs only if this one succeeded.
    ZStatus s = m.rotateTo(r);
    if (s)
        s = reorder ? m.reorderRotation(order) : m.rotateTo(ZEulerRotation(r.x, r.y, r.z, order));
    if (!s) return s;
    // Read back from the matrix so that both branches store angles and order as a matching pair.
    const ZEulerRotation now = m.eulerRotation();
    t.v.rotate = now.asVector();
    t.v.order = now.order;
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}

ZStatus ZFnTransform::getScale(double scale[3]) const {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    scale[0] = t.v.scale.x;
    scale[1] = t.v.scale.y;
    scale[2] = t.v.scale.z;
    return ZS::kSuccess;
}

ZStatus ZFnTransform::setScale(const double scale[3]) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    // Stored as given, with no check here for zero or negative factors.
    t.v.scale = ZVector(scale[0], scale[1], scale[2]);
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}

namespace {

// The node's own rotation as a matrix, built with the stored order. The world forms of the scale
// pivot use it.
ZMatrix rotationOf(const dag::TransformValues& v) {
    return ZEulerRotation(v.rotate.x, v.rotate.y, v.rotate.z,
                          static_cast<ZEulerRotation::RotationOrder>(v.order))
        .asMatrix();
}

}  // namespace

ZPoint ZFnTransform::rotatePivot(ZSpace::Space space, ZStatus* status) const {
    Values t = valuesOf(m_node);
    if (!t.node || !isSpace(space)) {
        setStatus(status, t.node ? badSpace(space) : noNode());
        return ZPoint();
    }
    setStatus(status, ZS::kSuccess);
    // A rotation leaves its own pivot in place, so just the translation and the parent move it.
    // Pivot (1,0,0), translation (5,0,0) and a parent at (10,0,0) give (16,0,0).
    if (space == ZSpace::kWorld)
        return ZPoint(t.v.rotatePivot + t.v.translate) * parentMatrixOf(m_path);
    return ZPoint(t.v.rotatePivot);
}

ZStatus ZFnTransform::setRotatePivot(const ZPoint& pivot, ZSpace::Space space) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    if (!isSpace(space)) return badSpace(space);
    // Undoes rotatePivot's steps in reverse: the world point (16,0,0) under a parent at (10,0,0)
    // becomes (6,0,0), and less a translation of (5,0,0) it is stored as (1,0,0). The translation
    // is not adjusted to make up for the new pivot.
    t.v.rotatePivot = space == ZSpace::kWorld
                          ? asVector(pivot * parentMatrixOf(m_path).inverse()) - t.v.translate
                          : asVector(pivot);
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}

ZPoint ZFnTransform::scalePivot(ZSpace::Space space, ZStatus* status) const {
    Values t = valuesOf(m_node);
    if (!t.node || !isSpace(space)) {
        setStatus(status, t.node ? badSpace(space) : noNode());
        return ZPoint();
    }
    setStatus(status, ZS::kSuccess);
    if (space == ZSpace::kWorld) {
        // The rotation carries the scale pivot around the rotate pivot. With scale pivot (2,0,0),
        // rotate pivot (1,0,0), a half turn about z and translation (5,0,0), the offset (1,0,0)
        // turns to (-1,0,0) and the result is (5,0,0) before the parent matrix.
        const ZVector local =
            (t.v.scalePivot - t.v.rotatePivot) * rotationOf(t.v) + t.v.rotatePivot + t.v.translate;
        return ZPoint(local) * parentMatrixOf(m_path);
    }
    return ZPoint(t.v.scalePivot);
}

ZStatus ZFnTransform::setScalePivot(const ZPoint& pivot, ZSpace::Space space) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    if (!isSpace(space)) return badSpace(space);
    if (space == ZSpace::kWorld) {
        const ZVector local = asVector(pivot * parentMatrixOf(m_path).inverse());
        // The reverse of scalePivot's world form; the transpose serves as the inverse because the
        // matrix is a pure rotation. With the numbers used there, (5,0,0) less (5,0,0) and (1,0,0)
        // is (-1,0,0), which turns back to (1,0,0) and ends as (2,0,0).
        t.v.scalePivot = (local - t.v.translate - t.v.rotatePivot) * rotationOf(t.v).transpose() +
                         t.v.rotatePivot;
    } else {
        t.v.scalePivot = asVector(pivot);
    }
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}

ZTransformationMatrix ZFnTransform::transformation(ZStatus* status) const {
    Values t = valuesOf(m_node);
    ZTransformationMatrix m;
    setStatus(status, t.node ? ZStatus(ZS::kSuccess) : noNode());
    // Without a node the caller gets a default-constructed matrix along with the error.
    if (!t.node) return m;
    const double r[3] = {t.v.rotate.x, t.v.rotate.y, t.v.rotate.z};
    const double s[3] = {t.v.scale.x, t.v.scale.y, t.v.scale.z};
    // The values are passed on in transform space, as they are stored, so the result leaves out
    // the parent.
    m.setTranslation(t.v.translate, ZSpace::kTransform);
    m.setRotation(r, static_cast<ZEulerRotation::RotationOrder>(t.v.order));
    m.setScale(s, ZSpace::kTransform);
    m.setRotatePivot(ZPoint(t.v.rotatePivot), ZSpace::kTransform);
    m.setScalePivot(ZPoint(t.v.scalePivot), ZSpace::kTransform);
    return m;
}

ZStatus ZFnTransform::set(const ZTransformationMatrix& m) {
    Values t = valuesOf(m_node);
    if (!t.node) return noNode();
    // Starts from no rotation and unit scale, the neutral values for the getters to fill in.
    double r[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    ZEulerRotation::RotationOrder order = ZEulerRotation::kXYZ;
    m.getRotation(r, order);
    m.getScale(s, ZSpace::kTransform);
    // Takes over the same values that transformation hands out, so the two are counterparts. They
    // are read in transform space, and the parent does not enter.
    t.v.translate = m.translation(ZSpace::kTransform);
    t.v.rotate = ZVector(r[0], r[1], r[2]);
    t.v.order = order;
    t.v.scale = ZVector(s[0], s[1], s[2]);
    t.v.rotatePivot = asVector(m.rotatePivot(ZSpace::kTransform));
    t.v.scalePivot = asVector(m.scalePivot(ZSpace::kTransform));
    dag::setTransformValues(t.node, t.v);
    return ZS::kSuccess;
}
