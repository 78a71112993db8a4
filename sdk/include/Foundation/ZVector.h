// ZVector: a double-precision 3D vector.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

#include <cmath>
#include <iosfwd>

class ZPoint;
class ZMatrix;
class ZFloatVector;

/// A direction of three doubles.
///
/// Arithmetic is double precision in the order written (the dot product is
/// x·x′ + y·y′ + z·z′, summed from the left), never contracted into fused
/// multiply-adds. Division by zero and overflow follow IEEE arithmetic; nothing
/// is checked. A plain value of three public doubles; it can be used on any
/// thread.
///
/// Operators: `*` is the dot product between two vectors and scaling with a
/// number; `^` is the cross product. `^` binds more loosely than `+`, `-`, `*`
/// and the comparisons, so write `(a ^ b) * c` and `(a ^ b) == c` with the
/// parentheses. The in-place operators return this vector, so they chain.
///
/// Example, the normal and area of a triangle with corners a, b, c (ZPoint):
/// \code
///     const ZVector n = ((b - a) ^ (c - a)).normal();  // zero for a degenerate triangle
///     const double area = 0.5 * ((b - a) ^ (c - a)).length();
/// \endcode
///
/// Printed on a stream (operator<< below) as "(x, y, z)", each number in the
/// stream's format: `std::cout << ZVector(1, 2.5, 0)` prints "(1, 2.5, 0)".
class ZAPI ZVector {
  public:
    /// The zero vector.
    ZVector() : x(0.0), y(0.0), z(0.0) {}
    /// (xx, yy, zz).
    ZVector(double xx, double yy, double zz = 0.0) : x(xx), y(yy), z(zz) {}
    /// (values[0], values[1], values[2]).
    explicit ZVector(const double values[3]) : x(values[0]), y(values[1]), z(values[2]) {}
    /// A point's x, y and z as stored; w is not divided out. The conversions
    /// from points and float vectors are explicit, so that a position never
    /// becomes a direction without it being written.
    explicit ZVector(const ZPoint& p);
    /// A float vector, exactly.
    explicit ZVector(const ZFloatVector& v);

    /// Component by index 0, 1, 2 (an index above 2 gives z).
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    /// The same as operator[], for code written with call syntax (`v(0)`).
    double& operator()(unsigned i) { return (*this)[i]; }
    double operator()(unsigned i) const { return (*this)[i]; }

    /// Component-wise sum, in place; returns this vector.
    ZVector& operator+=(const ZVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    /// Component-wise difference, in place; returns this vector.
    ZVector& operator-=(const ZVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    /// Scales every component, in place; returns this vector.
    ZVector& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    /// Divides every component by `s`, in place; returns this vector.
    ZVector& operator/=(double s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    /// Component-wise sum.
    ZVector operator+(const ZVector& v) const { return ZVector(x + v.x, y + v.y, z + v.z); }
    /// Component-wise difference.
    ZVector operator-(const ZVector& v) const { return ZVector(x - v.x, y - v.y, z - v.z); }
    /// The opposite vector.
    ZVector operator-() const { return ZVector(-x, -y, -z); }
    /// Every component times `s`.
    ZVector operator*(double s) const { return ZVector(x * s, y * s, z * s); }
    /// Every component divided by `s`.
    ZVector operator/(double s) const { return ZVector(x / s, y / s, z / s); }
    /// Dot product: x·x′ + y·y′ + z·z′, summed from the left.
    double operator*(const ZVector& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product (right-handed): (y·z′ − z·y′, z·x′ − x·z′, x·y′ − y·x′).
    /// It is perpendicular to both vectors, its length is the area of the
    /// parallelogram they span, and it is zero for parallel vectors. Mind the
    /// precedence of `^` (see the class paragraph).
    ZVector operator^(const ZVector& v) const {
        return ZVector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    /// Transformed as a direction: the row vector (x, y, z) times the upper 3×3
    /// of `m`; the translation row is ignored. The result is not normalised. A
    /// surface normal is transformed by the inverse transpose of the matrix that
    /// moves the points, not by the matrix itself, when that matrix scales
    /// unevenly.
    ZVector operator*(const ZMatrix& m) const;
    /// The same, in place; returns this vector.
    ZVector& operator*=(const ZMatrix& m);

    /// Exact equality of all three components (NaN is never equal). After
    /// arithmetic, compare with isEquivalent instead: results carry rounding.
    bool operator==(const ZVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ZVector& v) const { return !(*this == v); }
    /// Whether each component differs from `v`'s by at most `tolerance` (an
    /// absolute difference, not a relative one; a NaN component is never
    /// equivalent).
    bool isEquivalent(const ZVector& v, double tolerance = 1.0e-10) const;
    /// Whether the two point the same or opposite ways: the cross product of the
    /// two unit vectors (the sine of the angle between them) is at most
    /// `tolerance`. A zero vector is parallel to every vector.
    bool isParallel(const ZVector& v, double tolerance = 1.0e-10) const;

    /// The Euclidean length, sqrt(x·x + y·y + z·z), with no scaling: components
    /// beyond about 1e154 in size overflow to an infinite length.
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    /// This vector divided by its length, as a new vector (this one is not
    /// changed); a zero vector is returned unchanged.
    ZVector normal() const {
        ZVector v(*this);
        v.normalize();
        return v;
    }
    /// Divides each component by the length in place; a zero vector (or one
    /// whose length is not a number) is left unchanged. Always returns kSuccess.
    ZStatus normalize() {
        const double len = length();
        if (len > 0.0) {
            x /= len;
            y /= len;
            z /= len;
        }
        return ZS::kSuccess;
    }
    /// Angle to `v` in radians, in [0, π]: atan2(|a × b|, a · b), 0 for parallel
    /// vectors and when either vector is zero. Accurate for small angles too,
    /// where an arc cosine of the dot product would lose precision.
    double angle(const ZVector& v) const;

    /// The constants below are made when the host's library loads, before any
    /// plug-in, so plug-ins may use them in their own static initialisers.
    ///
    /// (0, 0, 0).
    static const ZVector zero;
    /// (1, 1, 1).
    static const ZVector one;
    /// (1, 0, 0).
    static const ZVector xAxis;
    /// (0, 1, 0).
    static const ZVector yAxis;
    /// (0, 0, 1).
    static const ZVector zAxis;
    /// (−1, 0, 0).
    static const ZVector xNegAxis;
    /// (0, −1, 0).
    static const ZVector yNegAxis;
    /// (0, 0, −1).
    static const ZVector zNegAxis;

    /// The components: public, laid out as three consecutive doubles (a handle
    /// shows three stored double children as one vector, ZDataHandle::asVector).
    double x, y, z;
};

/// `s` times every component.
inline ZVector operator*(double s, const ZVector& v) {
    return ZVector(s * v.x, s * v.y, s * v.z);
}
/// The matrix on the left of a column vector: m · v, the upper 3×3 of `m`
/// times (x, y, z) as a column, translation ignored. With the host's row
/// vectors this is v · mᵀ, which for a rotation is the inverse turn: the
/// direction expressed in the frame the rotation carries the axes to.
ZAPI ZVector operator*(const ZMatrix& m, const ZVector& v);
/// Writes "(x, y, z)": the numbers in the stream's format (precision, flags and
/// locale); the stream's field width applies to the text as a whole.
ZAPI std::ostream& operator<<(std::ostream& out, const ZVector& v);
