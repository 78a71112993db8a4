// ZEulerRotation: rotation matrices from three angles, and the angles back from
// a rotation matrix.

#include <Foundation/ZEulerRotation.h>
#include <Foundation/ZMatrix.h>

#include <algorithm>
#include <cmath>

namespace {

ZMatrix rotationX(double a) {
    ZMatrix m;
    const double c = std::cos(a), s = std::sin(a);
    m[1][1] = c, m[1][2] = s, m[2][1] = -s, m[2][2] = c;
    return m;
}
ZMatrix rotationY(double a) {
    ZMatrix m;
    const double c = std::cos(a), s = std::sin(a);
    m[0][0] = c, m[0][2] = -s, m[2][0] = s, m[2][2] = c;
    return m;
}
ZMatrix rotationZ(double a) {
    ZMatrix m;
    const double c = std::cos(a), s = std::sin(a);
    m[0][0] = c, m[0][1] = s, m[1][0] = -s, m[1][1] = c;
    return m;
}

/// The axes of an order, first applied first (0 x, 1 y, 2 z).
struct Axes {
    unsigned first, second, third;
    bool cyclic;  ///< xyz, yzx or zxy (the others turn the opposite way round)
};

bool axesOf(ZEulerRotation::RotationOrder order, Axes& out) {
    switch (order) {
        case ZEulerRotation::kXYZ:
            out = {0, 1, 2, true};
            return true;
        case ZEulerRotation::kYZX:
            out = {1, 2, 0, true};
            return true;
        case ZEulerRotation::kZXY:
            out = {2, 0, 1, true};
            return true;
        case ZEulerRotation::kXZY:
            out = {0, 2, 1, false};
            return true;
        case ZEulerRotation::kYXZ:
            out = {1, 0, 2, false};
            return true;
        case ZEulerRotation::kZYX:
            out = {2, 1, 0, false};
            return true;
        default:
            return false;
    }
}

}  // namespace

ZEulerRotation::ZEulerRotation() : x(0.0), y(0.0), z(0.0), order(kXYZ) {}

ZEulerRotation::ZEulerRotation(double x_, double y_, double z_, RotationOrder order_)
    : x(x_), y(y_), z(z_), order(order_) {}

ZMatrix ZEulerRotation::asMatrix() const {
    Axes axes;
    if (!axesOf(order, axes)) return ZMatrix();
    const ZMatrix turns[3] = {rotationX(x), rotationY(y), rotationZ(z)};
    return turns[axes.first] * turns[axes.second] * turns[axes.third];
}

ZEulerRotation ZEulerRotation::decompose(const ZMatrix& matrix, RotationOrder order) {
    Axes axes;
    if (!axesOf(order, axes)) return ZEulerRotation(0.0, 0.0, 0.0, order);
    const unsigned i = axes.first, j = axes.second, k = axes.third;
    // Read as column vectors (the transpose), the matrix is Rk · Rj · Ri; the
    // signs of the off-diagonal terms flip for the orders that are not cyclic.
    const double s = axes.cyclic ? 1.0 : -1.0;
    auto m = [&matrix](unsigned row, unsigned column) { return matrix[column][row]; };
    const double sinSecond = std::clamp(-s * m(k, i), -1.0, 1.0);
    double angles[3];
    angles[j] = std::asin(sinSecond);
    if (std::fabs(sinSecond) < 0.9999999) {
        angles[i] = std::atan2(s * m(k, j), m(k, k));
        angles[k] = std::atan2(s * m(j, i), m(i, i));
    } else {
        // Gimbal lock: the last angle is free and taken as 0.
        angles[k] = 0.0;
        angles[i] = std::atan2(m(i, j) / sinSecond, m(j, j));
    }
    return ZEulerRotation(angles[0], angles[1], angles[2], order);
}

ZEulerRotation ZEulerRotation::lookAt(const ZVector& eye, const ZVector& target,
                                      const ZVector& upHint, RotationOrder order) {
    ZVector forward = target - eye;
    if (forward.length() == 0.0) return ZEulerRotation(0.0, 0.0, 0.0, order);
    forward.normalize();
    const ZVector zAxis = -forward;  // a camera looks down its local -z
    ZVector up = upHint;
    if ((up ^ zAxis).length() < 1e-9)
        up = std::fabs(zAxis.y) > 0.5 ? ZVector(0, 0, -1) : ZVector(0, 1, 0);
    ZVector xAxis = up ^ zAxis;
    xAxis.normalize();
    const ZVector yAxis = zAxis ^ xAxis;
    ZMatrix r;
    for (unsigned c = 0; c < 3; ++c) {
        r[0][c] = xAxis[c];
        r[1][c] = yAxis[c];
        r[2][c] = zAxis[c];
    }
    return decompose(r, order);
}

// Rodrigues' formula for row vectors: M = cos·I + (1 − cos)·a aᵀ + sin·[a]ₓᵀ,
// where p · [a]ₓᵀ = a × p. The axis is normalised first.
ZMatrix ZEulerRotation::rotationAboutAxis(const ZVector& axisIn, double angle) {
    const double len = axisIn.length();
    if (!(len > 0.0) || !std::isfinite(len)) return ZMatrix();
    const ZVector a = axisIn / len;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    ZMatrix m;
    m[0][0] = c + t * a.x * a.x;
    m[0][1] = t * a.x * a.y + s * a.z;
    m[0][2] = t * a.x * a.z - s * a.y;
    m[1][0] = t * a.y * a.x - s * a.z;
    m[1][1] = c + t * a.y * a.y;
    m[1][2] = t * a.y * a.z + s * a.x;
    m[2][0] = t * a.z * a.x + s * a.y;
    m[2][1] = t * a.z * a.y - s * a.x;
    m[2][2] = c + t * a.z * a.z;
    return m;
}
