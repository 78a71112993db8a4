// ZFloatVector: a single-precision 3D vector, the shading nodes' working type.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

#include <cmath>
#include <iosfwd>

class ZFloatPoint;
class ZFloatMatrix;
class ZVector;

/// A direction or colour of three floats.
///
/// All arithmetic is single precision and follows the order written: the dot
/// product is x·x′ + y·y′ + z·z′, each product rounded before the sum. The host
/// never contracts these into fused multiply-adds, so results are reproducible
/// to the last bit. Colours use x, y, z (or [0], [1], [2]) as red, green, blue.
class ZAPI ZFloatVector {
  public:
    ZFloatVector() : x(0.0f), y(0.0f), z(0.0f) {}
    ZFloatVector(float xx, float yy, float zz = 0.0f) : x(xx), y(yy), z(zz) {}
    explicit ZFloatVector(const float values[3]) : x(values[0]), y(values[1]), z(values[2]) {}
    explicit ZFloatVector(const ZFloatPoint& p);
    explicit ZFloatVector(const ZVector& v);

    /// Component by index 0, 1, 2 (an index above 2 gives z).
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator()(unsigned i) { return (*this)[i]; }
    float operator()(unsigned i) const { return (*this)[i]; }

    ZFloatVector& operator+=(const ZFloatVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    ZFloatVector& operator-=(const ZFloatVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    ZFloatVector& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    ZFloatVector& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    ZFloatVector operator+(const ZFloatVector& v) const {
        return ZFloatVector(x + v.x, y + v.y, z + v.z);
    }
    ZFloatVector operator-(const ZFloatVector& v) const {
        return ZFloatVector(x - v.x, y - v.y, z - v.z);
    }
    ZFloatVector operator-() const { return ZFloatVector(-x, -y, -z); }
    ZFloatVector operator*(float s) const { return ZFloatVector(x * s, y * s, z * s); }
    ZFloatVector operator/(float s) const { return ZFloatVector(x / s, y / s, z / s); }
    /// Dot product.
    float operator*(const ZFloatVector& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product.
    ZFloatVector operator^(const ZFloatVector& v) const {
        return ZFloatVector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    /// The vector transformed as a direction: a row vector times the upper 3×3 of `m`.
    ZFloatVector operator*(const ZFloatMatrix& m) const;
    ZFloatVector& operator*=(const ZFloatMatrix& m);

    bool operator==(const ZFloatVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ZFloatVector& v) const { return !(*this == v); }
    bool isEquivalent(const ZFloatVector& v, float tolerance = 1.0e-5f) const;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    /// This vector divided by its length; a zero vector is returned unchanged.
    ZFloatVector normal() const {
        ZFloatVector v(*this);
        v.normalize();
        return v;
    }
    /// Divides by the length in place; a zero vector is left unchanged (and success is returned).
    ZStatus normalize() {
        const float len = length();
        if (len > 0.0f) {
            x /= len;
            y /= len;
            z /= len;
        }
        return ZS::kSuccess;
    }
    /// Angle to `v` in radians: atan2(|a × b|, a · b), 0 for parallel vectors.
    float angle(const ZFloatVector& v) const;

    static const ZFloatVector zero;
    static const ZFloatVector one;
    static const ZFloatVector xAxis;
    static const ZFloatVector yAxis;
    static const ZFloatVector zAxis;

    float x, y, z;
};

inline ZFloatVector operator*(float s, const ZFloatVector& v) {
    return ZFloatVector(s * v.x, s * v.y, s * v.z);
}
ZAPI std::ostream& operator<<(std::ostream& out, const ZFloatVector& v);
