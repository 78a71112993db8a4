// ZVector: a double-precision 3D vector.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

#include <cmath>
#include <iosfwd>

class ZPoint;
class ZMatrix;
class ZFloatVector;

/// A direction of three doubles; arithmetic in the order written.
class ZAPI ZVector {
  public:
    ZVector() : x(0.0), y(0.0), z(0.0) {}
    ZVector(double xx, double yy, double zz = 0.0) : x(xx), y(yy), z(zz) {}
    explicit ZVector(const double values[3]) : x(values[0]), y(values[1]), z(values[2]) {}
    explicit ZVector(const ZPoint& p);
    explicit ZVector(const ZFloatVector& v);

    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator()(unsigned i) { return (*this)[i]; }
    double operator()(unsigned i) const { return (*this)[i]; }

    ZVector& operator+=(const ZVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    ZVector& operator-=(const ZVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    ZVector& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    ZVector& operator/=(double s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    ZVector operator+(const ZVector& v) const { return ZVector(x + v.x, y + v.y, z + v.z); }
    ZVector operator-(const ZVector& v) const { return ZVector(x - v.x, y - v.y, z - v.z); }
    ZVector operator-() const { return ZVector(-x, -y, -z); }
    ZVector operator*(double s) const { return ZVector(x * s, y * s, z * s); }
    ZVector operator/(double s) const { return ZVector(x / s, y / s, z / s); }
    /// Dot product.
    double operator*(const ZVector& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product.
    ZVector operator^(const ZVector& v) const {
        return ZVector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    /// Transformed as a direction (upper 3×3 of `m`, row vector on the left).
    ZVector operator*(const ZMatrix& m) const;
    ZVector& operator*=(const ZMatrix& m);

    bool operator==(const ZVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ZVector& v) const { return !(*this == v); }
    bool isEquivalent(const ZVector& v, double tolerance = 1.0e-10) const;
    bool isParallel(const ZVector& v, double tolerance = 1.0e-10) const;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    /// This vector divided by its length; a zero vector is returned unchanged.
    ZVector normal() const {
        ZVector v(*this);
        v.normalize();
        return v;
    }
    /// Divides by the length in place; a zero vector is left unchanged.
    ZStatus normalize() {
        const double len = length();
        if (len > 0.0) {
            x /= len;
            y /= len;
            z /= len;
        }
        return ZS::kSuccess;
    }
    /// Angle to `v` in radians: atan2(|a × b|, a · b), 0 for parallel vectors.
    double angle(const ZVector& v) const;

    static const ZVector zero;
    static const ZVector one;
    static const ZVector xAxis;
    static const ZVector yAxis;
    static const ZVector zAxis;
    static const ZVector xNegAxis;
    static const ZVector yNegAxis;
    static const ZVector zNegAxis;

    double x, y, z;
};

inline ZVector operator*(double s, const ZVector& v) {
    return ZVector(s * v.x, s * v.y, s * v.z);
}
ZAPI std::ostream& operator<<(std::ostream& out, const ZVector& v);
