// ZMatrix: a double-precision 4×4 matrix.
#pragma once

#include <Foundation/ZApi.h>

#include <iosfwd>

class ZFloatMatrix;

/// A 4×4 double matrix, element M[row][column], identity when default-constructed.
///
/// Vectors are rows: p′ = p · M. The translation is the last row (M[3][0..2]).
/// `A * B` is the transformation that applies A first, then B: a leaf's local
/// matrix times the local matrices above it, in order up to the root, is its
/// world matrix. Arithmetic is in the order written, never contracted. A plain
/// value (sixteen public doubles); it can be used on any thread.
///
/// Printed on a stream (operator<< below) as the four rows,
/// "[(m00, m01, m02, m03), (m10, m11, m12, m13), (m20, ...), (m30, ...)]", each
/// number in the stream's format: the identity prints
/// "[(1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1)]".
class ZAPI ZMatrix {
  public:
    /// The identity.
    ZMatrix();
    /// The matrix with element [row][column] = values[row][column].
    explicit ZMatrix(const double values[4][4]);
    /// A float matrix, exactly.
    explicit ZMatrix(const ZFloatMatrix& m);

    /// Row `row` (0 to 3, not checked): `m[3][0]` is the x translation.
    double* operator[](unsigned row) { return matrix[row]; }
    const double* operator[](unsigned row) const { return matrix[row]; }
    /// Element [row][col] (not checked).
    double& operator()(unsigned row, unsigned col) { return matrix[row][col]; }
    double operator()(unsigned row, unsigned col) const { return matrix[row][col]; }

    /// The product this · right: the transformation that applies this matrix
    /// first, then `right`. Each element is summed over k = 0..3 from the left.
    ZMatrix operator*(const ZMatrix& right) const;
    /// this = this · right.
    ZMatrix& operator*=(const ZMatrix& right);
    /// Element-wise sum.
    ZMatrix operator+(const ZMatrix& right) const;
    /// Element-wise difference.
    ZMatrix operator-(const ZMatrix& right) const;
    /// Every element times `s`.
    ZMatrix operator*(double s) const;
    /// Exact equality of all sixteen elements.
    bool operator==(const ZMatrix& m) const;
    bool operator!=(const ZMatrix& m) const { return !(*this == m); }
    /// Whether every element differs from `m`'s by at most `tolerance`.
    bool isEquivalent(const ZMatrix& m, double tolerance = 1.0e-10) const;

    /// The transpose.
    ZMatrix transpose() const;
    /// The inverse, computed in double with partial pivoting on a copy scaled
    /// by powers of two (so units and per-axis scales do not matter). A matrix
    /// that is singular, nearly so, or holds a non-finite element gives the
    /// identity; nothing reports it, so test det4x4() first when the input may
    /// be singular.
    ZMatrix inverse() const;
    /// The determinant of the whole matrix (expanded along row 0).
    double det4x4() const;
    /// The determinant of the upper-left 3×3 (the linear part).
    double det3x3() const;
    /// Makes this the identity; returns this matrix.
    ZMatrix& setToIdentity();
    /// Whether every element differs from the identity's by at most `tolerance`.
    bool isIdentity(double tolerance = 1.0e-10) const;
    /// Copies the elements to `dest`, [row][column].
    void get(double dest[4][4]) const;

    /// The identity.
    static const ZMatrix identity;

    /// The elements, [row][column].
    double matrix[4][4];
};

/// Writes the rows, "[(m00, m01, m02, m03), (m10, ...), (m20, ...), (m30, ...)]":
/// the numbers in the stream's format (precision, flags and locale); the
/// stream's field width applies to the text as a whole.
ZAPI std::ostream& operator<<(std::ostream& out, const ZMatrix& m);
