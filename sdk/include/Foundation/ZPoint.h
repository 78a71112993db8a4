// ZPoint: a double-precision homogeneous point.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZVector.h>

#include <iosfwd>

class ZMatrix;
class ZFloatPoint;

/// A position (x, y, z, w) in double precision, w = 1 unless set.
///
/// Transforming by a matrix uses the row-vector convention p′ = p · M with all
/// four components and no division by w; `cartesianize` divides when asked.
/// Arithmetic is in the order written, never contracted. A plain value of four
/// public doubles; it can be used on any thread.
///
/// Points and vectors: the difference of two points is a ZVector; a point plus
/// a vector is a point. A matrix moves a point by its translation row (weighted
/// by w) but not a vector, which is how positions and directions differ:
/// \code
///     const ZPoint p = local * objectToWorld;     // rotated, scaled and moved
///     const ZVector d = direction * objectToWorld;  // rotated and scaled only
///     const ZVector offset = p - ZPoint::origin;
/// \endcode
/// For a projective matrix the result's w is not 1; call `cartesianize` to
/// divide it out.
///
/// Printed on a stream (operator<< below) as "(x, y, z, w)", each number in the
/// stream's format: `std::cout << ZPoint(1, 2.5, 0)` prints "(1, 2.5, 0, 1)".
class ZAPI ZPoint {
  public:
    /// The origin (0, 0, 0, 1).
    ZPoint() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    /// (xx, yy, zz, ww).
    ZPoint(double xx, double yy, double zz = 0.0, double ww = 1.0) : x(xx), y(yy), z(zz), w(ww) {}
    /// (v.x, v.y, v.z, 1).
    explicit ZPoint(const ZVector& v) : x(v.x), y(v.y), z(v.z), w(1.0) {}
    /// A float point, exactly, w included.
    explicit ZPoint(const ZFloatPoint& p);
    /// (values[0], values[1], values[2], 1).
    explicit ZPoint(const double values[3]) : x(values[0]), y(values[1]), z(values[2]), w(1.0) {}

    /// Component by index 0, 1, 2, 3 (an index above 3 gives w).
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    /// The vector from `p` to this point (x, y, z differences; w is ignored).
    ZVector operator-(const ZPoint& p) const { return ZVector(x - p.x, y - p.y, z - p.z); }
    /// The point moved by `v`; w is kept.
    ZPoint operator+(const ZVector& v) const { return ZPoint(x + v.x, y + v.y, z + v.z, w); }
    /// The point moved by −`v`; w is kept.
    ZPoint operator-(const ZVector& v) const { return ZPoint(x - v.x, y - v.y, z - v.z, w); }
    /// Moves the point by `v`, in place; returns this point.
    ZPoint& operator+=(const ZVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    /// Moves the point by −`v`, in place; returns this point.
    ZPoint& operator-=(const ZVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    /// x, y, z times `s`; w is kept (a scaling about the origin, for w = 1).
    ZPoint operator*(double s) const { return ZPoint(x * s, y * s, z * s, w); }
    /// Componentwise sum of two points, w included: the step of a weighted
    /// average such as `a * 0.5 + b * 0.5`, whose w (here 2, as `*` keeps w)
    /// the caller sets back to 1.
    ZPoint operator+(const ZPoint& p) const { return ZPoint(x + p.x, y + p.y, z + p.z, w + p.w); }
    /// The point transformed: (x, y, z, w) · M, all four components (the
    /// translation row weighted by w), no division by w.
    ZPoint operator*(const ZMatrix& m) const;
    /// The same, in place; returns this point.
    ZPoint& operator*=(const ZMatrix& m);

    /// Exact equality of all four components; after arithmetic, compare with
    /// isEquivalent instead.
    bool operator==(const ZPoint& p) const { return x == p.x && y == p.y && z == p.z && w == p.w; }
    bool operator!=(const ZPoint& p) const { return !(*this == p); }
    /// Whether each of the four components differs by at most `tolerance` (an
    /// absolute difference; a NaN component is never equivalent).
    bool isEquivalent(const ZPoint& p, double tolerance = 1.0e-10) const;
    /// The Euclidean distance between the x, y, z parts (w is ignored, so
    /// compare points with w = 1, or cartesianize them first).
    double distanceTo(const ZPoint& p) const { return (*this - p).length(); }
    /// Divides x, y, z by w when w is not zero, and sets w = 1 in either case;
    /// returns this point.
    ZPoint& cartesianize();

    /// Made when the host's library loads, before any plug-in, so plug-ins may
    /// use it in their own static initialisers.
    ///
    /// (0, 0, 0, 1).
    static const ZPoint origin;

    /// The components.
    double x, y, z, w;
};

/// Writes "(x, y, z, w)": the numbers in the stream's format (precision, flags
/// and locale); the stream's field width applies to the text as a whole.
ZAPI std::ostream& operator<<(std::ostream& out, const ZPoint& p);
