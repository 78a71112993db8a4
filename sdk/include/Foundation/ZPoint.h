// ZPoint: a double-precision homogeneous point.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZVector.h>

#include <iosfwd>

class ZMatrix;
class ZFloatPoint;

/// A position (x, y, z, w), w = 1 unless set. p′ = p · M with four components,
/// no division by w.
class ZAPI ZPoint {
  public:
    ZPoint() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    ZPoint(double xx, double yy, double zz = 0.0, double ww = 1.0) : x(xx), y(yy), z(zz), w(ww) {}
    explicit ZPoint(const ZVector& v) : x(v.x), y(v.y), z(v.z), w(1.0) {}
    explicit ZPoint(const ZFloatPoint& p);
    explicit ZPoint(const double values[3]) : x(values[0]), y(values[1]), z(values[2]), w(1.0) {}

    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    ZVector operator-(const ZPoint& p) const { return ZVector(x - p.x, y - p.y, z - p.z); }
    ZPoint operator+(const ZVector& v) const { return ZPoint(x + v.x, y + v.y, z + v.z, w); }
    ZPoint operator-(const ZVector& v) const { return ZPoint(x - v.x, y - v.y, z - v.z, w); }
    ZPoint& operator+=(const ZVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    ZPoint& operator-=(const ZVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    ZPoint operator*(double s) const { return ZPoint(x * s, y * s, z * s, w); }
    /// Componentwise sum of two points (used for weighted averages).
    ZPoint operator+(const ZPoint& p) const { return ZPoint(x + p.x, y + p.y, z + p.z, w + p.w); }
    ZPoint operator*(const ZMatrix& m) const;
    ZPoint& operator*=(const ZMatrix& m);

    bool operator==(const ZPoint& p) const { return x == p.x && y == p.y && z == p.z && w == p.w; }
    bool operator!=(const ZPoint& p) const { return !(*this == p); }
    bool isEquivalent(const ZPoint& p, double tolerance = 1.0e-10) const;
    double distanceTo(const ZPoint& p) const { return (*this - p).length(); }
    ZPoint& cartesianize();

    static const ZPoint origin;

    double x, y, z, w;
};

ZAPI std::ostream& operator<<(std::ostream& out, const ZPoint& p);
