// ZFloatMatrix: a single-precision 4×4 matrix.
#pragma once

#include <Foundation/ZApi.h>

#include <iosfwd>

class ZMatrix;

/// A 4×4 float matrix, element M[row][column], identity when default-constructed.
///
/// Vectors are rows: p′ = p · M. The translation is the last row (M[3][0..2]).
/// `A * B` is the transformation that applies A first, then B.
class ZAPI ZFloatMatrix {
  public:
    ZFloatMatrix();
    explicit ZFloatMatrix(const float values[4][4]);
    explicit ZFloatMatrix(const ZMatrix& m);

    float* operator[](unsigned row) { return matrix[row]; }
    const float* operator[](unsigned row) const { return matrix[row]; }
    float& operator()(unsigned row, unsigned col) { return matrix[row][col]; }
    float operator()(unsigned row, unsigned col) const { return matrix[row][col]; }

    ZFloatMatrix operator*(const ZFloatMatrix& right) const;
    ZFloatMatrix& operator*=(const ZFloatMatrix& right);
    ZFloatMatrix operator+(const ZFloatMatrix& right) const;
    ZFloatMatrix operator-(const ZFloatMatrix& right) const;
    ZFloatMatrix operator*(float s) const;
    bool operator==(const ZFloatMatrix& m) const;
    bool operator!=(const ZFloatMatrix& m) const { return !(*this == m); }
    bool isEquivalent(const ZFloatMatrix& m, float tolerance = 1.0e-5f) const;

    ZFloatMatrix transpose() const;
    /// The inverse; a singular matrix gives the identity.
    ZFloatMatrix inverse() const;
    float det4x4() const;
    float det3x3() const;
    ZFloatMatrix& setToIdentity();
    bool isIdentity() const;
    void get(float dest[4][4]) const;

    static const ZFloatMatrix identity;

    float matrix[4][4];
};

ZAPI std::ostream& operator<<(std::ostream& out, const ZFloatMatrix& m);
