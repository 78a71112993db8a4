// ZMatrix: a double-precision 4×4 matrix.
#pragma once

#include <Foundation/ZApi.h>

#include <iosfwd>

class ZFloatMatrix;

/// A 4×4 double matrix, element M[row][column], identity when default-constructed.
/// Row vectors (p′ = p · M); translation in the last row; `A * B` applies A first.
class ZAPI ZMatrix {
  public:
    ZMatrix();
    explicit ZMatrix(const double values[4][4]);
    explicit ZMatrix(const ZFloatMatrix& m);

    double* operator[](unsigned row) { return matrix[row]; }
    const double* operator[](unsigned row) const { return matrix[row]; }
    double& operator()(unsigned row, unsigned col) { return matrix[row][col]; }
    double operator()(unsigned row, unsigned col) const { return matrix[row][col]; }

    ZMatrix operator*(const ZMatrix& right) const;
    ZMatrix& operator*=(const ZMatrix& right);
    ZMatrix operator+(const ZMatrix& right) const;
    ZMatrix operator-(const ZMatrix& right) const;
    ZMatrix operator*(double s) const;
    bool operator==(const ZMatrix& m) const;
    bool operator!=(const ZMatrix& m) const { return !(*this == m); }
    bool isEquivalent(const ZMatrix& m, double tolerance = 1.0e-10) const;

    ZMatrix transpose() const;
    /// The inverse; a singular matrix gives the identity.
    ZMatrix inverse() const;
    double det4x4() const;
    double det3x3() const;
    ZMatrix& setToIdentity();
    bool isIdentity(double tolerance = 1.0e-10) const;
    void get(double dest[4][4]) const;

    static const ZMatrix identity;

    double matrix[4][4];
};

ZAPI std::ostream& operator<<(std::ostream& out, const ZMatrix& m);
