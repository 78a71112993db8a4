// ZFloatMatrix: a single-precision 4×4 matrix.
#pragma once

#include <Foundation/ZApi.h>

#include <iosfwd>

class ZMatrix;

/// A 4×4 float matrix, element M[row][column], identity when default-constructed.
///
/// Vectors are rows: p′ = p · M. The translation is the last row (M[3][0..2]).
/// `A * B` is the transformation that applies A first, then B: a leaf's local
/// matrix times the local matrices above it, in order up to the root, is its
/// world matrix. All arithmetic is single precision, in the order written,
/// never contracted. A plain value (sixteen public floats); it can be used on
/// any thread.
///
/// Printed on a stream (operator<< below) as the four rows,
/// "[(m00, m01, m02, m03), (m10, m11, m12, m13), (m20, ...), (m30, ...)]", each
/// number in the stream's format: the identity prints
/// "[(1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1)]".
class ZAPI ZFloatMatrix {
  public:
    /// The identity.
    ZFloatMatrix();
    /// The matrix with element [row][column] = values[row][column].
    explicit ZFloatMatrix(const float values[4][4]);
    /// A double matrix rounded to floats.
    explicit ZFloatMatrix(const ZMatrix& m);

    /// Row `row` (0 to 3, not checked): `m[3][0]` is the x translation.
    float* operator[](unsigned row) { return matrix[row]; }
    const float* operator[](unsigned row) const { return matrix[row]; }
    /// Element [row][col] (not checked).
    float& operator()(unsigned row, unsigned col) { return matrix[row][col]; }
    float operator()(unsigned row, unsigned col) const { return matrix[row][col]; }

    /// The product this · right: the transformation that applies this matrix
    /// first, then `right`. Each element is summed over k = 0..3 from the left.
    ZFloatMatrix operator*(const ZFloatMatrix& right) const;
    /// this = this · right.
    ZFloatMatrix& operator*=(const ZFloatMatrix& right);
    /// Element-wise sum.
    ZFloatMatrix operator+(const ZFloatMatrix& right) const;
    /// Element-wise difference.
    ZFloatMatrix operator-(const ZFloatMatrix& right) const;
    /// Every element times `s`.
    ZFloatMatrix operator*(float s) const;
    /// Exact equality of all sixteen elements.
    bool operator==(const ZFloatMatrix& m) const;
    bool operator!=(const ZFloatMatrix& m) const { return !(*this == m); }
    /// Whether every element differs from `m`'s by at most `tolerance`.
    bool isEquivalent(const ZFloatMatrix& m, float tolerance = 1.0e-5f) const;

    /// The transpose.
    ZFloatMatrix transpose() const;
    /// The inverse, computed in float with partial pivoting on a copy scaled
    /// by powers of two (so units and per-axis scales do not matter). A matrix
    /// that is singular, nearly so, or holds a non-finite element gives the
    /// identity; nothing reports it, so test det4x4() first when the input may
    /// be singular.
    ZFloatMatrix inverse() const;
    /// The determinant of the whole matrix (expanded along row 0).
    float det4x4() const;
    /// The determinant of the upper-left 3×3 (the linear part).
    float det3x3() const;
    /// Makes this the identity; returns this matrix.
    ZFloatMatrix& setToIdentity();
    /// Whether every element is exactly the identity's.
    bool isIdentity() const;
    /// Copies the elements to `dest`, [row][column].
    void get(float dest[4][4]) const;

    /// The identity.
    static const ZFloatMatrix identity;

    /// The elements, [row][column].
    float matrix[4][4];
};

/// Writes the rows, "[(m00, m01, m02, m03), (m10, ...), (m20, ...), (m30, ...)]":
/// the numbers in the stream's format (precision, flags and locale); the
/// stream's field width applies to the text as a whole.
ZAPI std::ostream& operator<<(std::ostream& out, const ZFloatMatrix& m);
