// ZFloatPoint: a single-precision homogeneous point.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZFloatVector.h>

#include <iosfwd>

class ZFloatMatrix;
class ZPoint;

/// A position (x, y, z, w) in single precision, w = 1 unless set.
///
/// Transforming by a matrix uses the row-vector convention p′ = p · M with all
/// four components and no division by w; `cartesianize` divides when asked.
/// Arithmetic is single precision in the order written, never contracted. A
/// plain value of four public floats; it can be used on any thread.
///
/// Points and vectors: the difference of two points is a ZFloatVector; a point plus
/// a vector is a point. A matrix moves a point by its translation row (weighted
/// by w) but not a vector, which is how positions and directions differ:
/// \code
///     const ZFloatPoint p = local * placement;     // rotated, scaled and moved
///     const ZFloatVector d = direction * placement;  // rotated and scaled only
///     const ZFloatVector offset = p - ZFloatPoint::origin;
/// \endcode
/// For a projective matrix the result's w is not 1; call `cartesianize` to
/// divide it out.
///
/// Printed on a stream (operator<< below) as "(x, y, z, w)", each number in the
/// stream's format: `std::cout << ZFloatPoint(1, 2, 3)` prints "(1, 2, 3, 1)".
class ZAPI ZFloatPoint {
  public:
    /// The origin (0, 0, 0, 1).
    ZFloatPoint() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    /// (xx, yy, zz, ww).
    ZFloatPoint(float xx, float yy, float zz = 0.0f, float ww = 1.0f)
        : x(xx), y(yy), z(zz), w(ww) {}
    /// (v.x, v.y, v.z, 1).
    explicit ZFloatPoint(const ZFloatVector& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}
    /// A double point rounded to floats, w included. Conversions between
    /// points, vectors and precisions are explicit.
    explicit ZFloatPoint(const ZPoint& p);

    /// Component by index 0, 1, 2, 3 (an index above 3 gives w).
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    /// The vector from `p` to this point (x, y, z differences; w is ignored).
    ZFloatVector operator-(const ZFloatPoint& p) const {
        return ZFloatVector(x - p.x, y - p.y, z - p.z);
    }
    /// The point moved by `v`; w is kept.
    ZFloatPoint operator+(const ZFloatVector& v) const {
        return ZFloatPoint(x + v.x, y + v.y, z + v.z, w);
    }
    /// The point moved by −`v`; w is kept.
    ZFloatPoint operator-(const ZFloatVector& v) const {
        return ZFloatPoint(x - v.x, y - v.y, z - v.z, w);
    }
    /// Moves the point by `v`, in place; returns this point.
    ZFloatPoint& operator+=(const ZFloatVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    /// Moves the point by −`v`, in place; returns this point.
    ZFloatPoint& operator-=(const ZFloatVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    /// x, y, z times `s`; w is kept (a scaling about the origin, for w = 1).
    ZFloatPoint operator*(float s) const { return ZFloatPoint(x * s, y * s, z * s, w); }
    /// The point transformed: (x, y, z, w) · M, all four components (the
    /// translation row weighted by w), no division by w.
    ZFloatPoint operator*(const ZFloatMatrix& m) const;
    /// The same, in place; returns this point.
    ZFloatPoint& operator*=(const ZFloatMatrix& m);

    /// Exact equality of all four components; after arithmetic, compare with
    /// isEquivalent instead.
    bool operator==(const ZFloatPoint& p) const {
        return x == p.x && y == p.y && z == p.z && w == p.w;
    }
    bool operator!=(const ZFloatPoint& p) const { return !(*this == p); }
    /// Whether each of the four components differs by at most `tolerance` (an
    /// absolute difference; a NaN component is never equivalent).
    bool isEquivalent(const ZFloatPoint& p, float tolerance = 1.0e-5f) const;
    /// The Euclidean distance between the x, y, z parts (w is ignored, so
    /// compare points with w = 1, or cartesianize them first).
    float distanceTo(const ZFloatPoint& p) const { return (*this - p).length(); }
    /// Divides x, y, z by w when w is not zero, and sets w = 1 in either case;
    /// returns this point.
    ZFloatPoint& cartesianize();

    /// Made when the host's library loads, before any plug-in, so plug-ins may
    /// use it in their own static initialisers.
    ///
    /// (0, 0, 0, 1).
    static const ZFloatPoint origin;

    /// The components.
    float x, y, z, w;
};

/// Writes "(x, y, z, w)": the numbers in the stream's format (precision, flags
/// and locale); the stream's field width applies to the text as a whole.
ZAPI std::ostream& operator<<(std::ostream& out, const ZFloatPoint& p);
