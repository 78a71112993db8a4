// ZFloatPoint: a single-precision homogeneous point.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZFloatVector.h>

#include <iosfwd>

class ZFloatMatrix;
class ZPoint;

/// A position (x, y, z, w), w = 1 unless set. Transforming by a matrix uses the
/// row-vector convention p′ = p · M with all four components and no division by w.
class ZAPI ZFloatPoint {
  public:
    ZFloatPoint() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    ZFloatPoint(float xx, float yy, float zz = 0.0f, float ww = 1.0f)
        : x(xx), y(yy), z(zz), w(ww) {}
    explicit ZFloatPoint(const ZFloatVector& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}
    explicit ZFloatPoint(const ZPoint& p);

    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    ZFloatVector operator-(const ZFloatPoint& p) const {
        return ZFloatVector(x - p.x, y - p.y, z - p.z);
    }
    ZFloatPoint operator+(const ZFloatVector& v) const {
        return ZFloatPoint(x + v.x, y + v.y, z + v.z, w);
    }
    ZFloatPoint operator-(const ZFloatVector& v) const {
        return ZFloatPoint(x - v.x, y - v.y, z - v.z, w);
    }
    ZFloatPoint& operator+=(const ZFloatVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    ZFloatPoint& operator-=(const ZFloatVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    ZFloatPoint operator*(float s) const { return ZFloatPoint(x * s, y * s, z * s, w); }
    /// The point transformed: (x, y, z, w) · M, no division by w.
    ZFloatPoint operator*(const ZFloatMatrix& m) const;
    ZFloatPoint& operator*=(const ZFloatMatrix& m);

    bool operator==(const ZFloatPoint& p) const {
        return x == p.x && y == p.y && z == p.z && w == p.w;
    }
    bool operator!=(const ZFloatPoint& p) const { return !(*this == p); }
    bool isEquivalent(const ZFloatPoint& p, float tolerance = 1.0e-5f) const;
    float distanceTo(const ZFloatPoint& p) const { return (*this - p).length(); }
    /// Divides x, y, z by w (when w is not zero) and sets w = 1.
    ZFloatPoint& cartesianize();

    static const ZFloatPoint origin;

    float x, y, z, w;
};

ZAPI std::ostream& operator<<(std::ostream& out, const ZFloatPoint& p);
