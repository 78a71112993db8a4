// ZFloatVector: a single-precision 3D vector, the shading nodes' working type.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

#include <cmath>
#include <iosfwd>

class ZFloatPoint;
class ZFloatMatrix;
class ZVector;

/// A direction or colour of three floats: the shading nodes' working type
/// (ZDataHandle::asFloatVector reads a three-float compound as one).
///
/// All arithmetic is single precision and follows the order written: the dot
/// product is x·x′ + y·y′ + z·z′, each product rounded before the sum. The host
/// never contracts these into fused multiply-adds, so results are reproducible
/// to the last bit. Colours use x, y, z (or [0], [1], [2]) as red, green, blue.
/// Division by zero and overflow follow IEEE arithmetic (infinities, NaN);
/// nothing is checked.
///
/// A plain value of three public floats; it can be used on any thread.
///
/// Operators: `*` is the dot product between two vectors and scaling with a
/// number; `^` is the cross product. `^` binds more loosely than `+`, `-`, `*`
/// and the comparisons, so write `(a ^ b) * c` and `(a ^ b) == c` with the
/// parentheses. The in-place operators return this vector, so they chain.
///
/// Example, a Lambert term in a shading node's compute:
/// \code
///     const ZFloatVector n = block.inputValue(normalCamera).asFloatVector().normal();
///     const ZFloatVector l = light.child(lightDirection).asFloatVector();
///     const float cosine = n * l;  // dot product
///     const ZFloatVector lit = color * (cosine > 0.0f ? cosine : 0.0f);
/// \endcode
///
/// Printed on a stream (operator<< below) as "(x, y, z)", each number in the
/// stream's format: `std::cout << ZFloatVector(1, 0.5f, 0)` prints
/// "(1, 0.5, 0)".
class ZAPI ZFloatVector {
  public:
    /// The zero vector.
    ZFloatVector() : x(0.0f), y(0.0f), z(0.0f) {}
    /// (xx, yy, zz).
    ZFloatVector(float xx, float yy, float zz = 0.0f) : x(xx), y(yy), z(zz) {}
    /// (values[0], values[1], values[2]).
    explicit ZFloatVector(const float values[3]) : x(values[0]), y(values[1]), z(values[2]) {}
    /// A point's x, y and z as stored; w is not divided out. The conversions
    /// from points and double vectors are explicit, so that a position never
    /// becomes a direction, nor a double a float, without it being written.
    explicit ZFloatVector(const ZFloatPoint& p);
    /// A double vector rounded to floats.
    explicit ZFloatVector(const ZVector& v);

    /// Component by index 0, 1, 2 (an index above 2 gives z).
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    /// The same as operator[], for code written with call syntax (`v(0)`).
    float& operator()(unsigned i) { return (*this)[i]; }
    float operator()(unsigned i) const { return (*this)[i]; }

    /// Component-wise sum, in place; returns this vector.
    ZFloatVector& operator+=(const ZFloatVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    /// Component-wise difference, in place; returns this vector.
    ZFloatVector& operator-=(const ZFloatVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    /// Scales every component, in place; returns this vector.
    ZFloatVector& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    /// Divides every component by `s`, in place (each component divided, not
    /// multiplied by 1/s); returns this vector.
    ZFloatVector& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    /// Component-wise sum.
    ZFloatVector operator+(const ZFloatVector& v) const {
        return ZFloatVector(x + v.x, y + v.y, z + v.z);
    }
    /// Component-wise difference.
    ZFloatVector operator-(const ZFloatVector& v) const {
        return ZFloatVector(x - v.x, y - v.y, z - v.z);
    }
    /// The opposite vector.
    ZFloatVector operator-() const { return ZFloatVector(-x, -y, -z); }
    /// Every component times `s` (component-wise for colours).
    ZFloatVector operator*(float s) const { return ZFloatVector(x * s, y * s, z * s); }
    /// Every component divided by `s`.
    ZFloatVector operator/(float s) const { return ZFloatVector(x / s, y / s, z / s); }
    /// Dot product: x·x′ + y·y′ + z·z′, summed from the left.
    float operator*(const ZFloatVector& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product (right-handed): (y·z′ − z·y′, z·x′ − x·z′, x·y′ − y·x′).
    /// It is perpendicular to both vectors, its length is the area of the
    /// parallelogram they span, and it is zero for parallel vectors. Mind the
    /// precedence of `^` (see the class paragraph).
    ZFloatVector operator^(const ZFloatVector& v) const {
        return ZFloatVector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    /// The vector transformed as a direction: the row vector (x, y, z) times the
    /// upper 3×3 of `m`; the translation row is ignored. Component j is
    /// x·m[0][j] + y·m[1][j] + z·m[2][j], summed from the left. The result is
    /// not normalised. A surface normal is transformed by the inverse transpose
    /// of the matrix that moves the points, not by the matrix itself, when that
    /// matrix scales unevenly.
    ZFloatVector operator*(const ZFloatMatrix& m) const;
    /// The same, in place; returns this vector.
    ZFloatVector& operator*=(const ZFloatMatrix& m);

    /// Exact equality of all three components (NaN is never equal). After
    /// arithmetic, compare with isEquivalent instead: results carry rounding.
    bool operator==(const ZFloatVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ZFloatVector& v) const { return !(*this == v); }
    /// Whether each component differs from `v`'s by at most `tolerance` (an
    /// absolute difference, not a relative one; a NaN component is never
    /// equivalent).
    bool isEquivalent(const ZFloatVector& v, float tolerance = 1.0e-5f) const;

    /// The Euclidean length, sqrt(x·x + y·y + z·z) in float, with no scaling:
    /// components beyond about 1.8e19 in size overflow to an infinite length.
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    /// This vector divided by its length, as a new vector (this one is not
    /// changed); a zero vector is returned unchanged.
    ZFloatVector normal() const {
        ZFloatVector v(*this);
        v.normalize();
        return v;
    }
    /// Divides each component by the length in place; a zero vector (or one
    /// whose length is not a number) is left unchanged. Always returns kSuccess.
    ZStatus normalize() {
        const float len = length();
        if (len > 0.0f) {
            x /= len;
            y /= len;
            z /= len;
        }
        return ZS::kSuccess;
    }
    /// Angle to `v` in radians, in [0, π]: atan2(|a × b|, a · b), 0 for parallel
    /// vectors and when either vector is zero. Accurate for small angles too,
    /// where an arc cosine of the dot product would lose precision.
    float angle(const ZFloatVector& v) const;

    /// The constants below are made when the host's library loads, before any
    /// plug-in, so plug-ins may use them in their own static initialisers.
    ///
    /// (0, 0, 0).
    static const ZFloatVector zero;
    /// (1, 1, 1).
    static const ZFloatVector one;
    /// (1, 0, 0).
    static const ZFloatVector xAxis;
    /// (0, 1, 0).
    static const ZFloatVector yAxis;
    /// (0, 0, 1).
    static const ZFloatVector zAxis;

    /// The components (red, green, blue for a colour). They are public and laid
    /// out as three consecutive floats, which is what lets a handle show three
    /// stored float children as one vector (ZDataHandle::asFloatVector).
    float x, y, z;
};

/// `s` times every component.
inline ZFloatVector operator*(float s, const ZFloatVector& v) {
    return ZFloatVector(s * v.x, s * v.y, s * v.z);
}
/// Writes "(x, y, z)": the numbers in the stream's format (precision, flags and
/// locale); the stream's field width applies to the text as a whole.
ZAPI std::ostream& operator<<(std::ostream& out, const ZFloatVector& v);
