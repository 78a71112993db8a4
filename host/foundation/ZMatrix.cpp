// ZMatrix and ZFloatMatrix: 4×4 matrices in double and single precision.
//
// Both share the algorithms below, written once over the element type T; every
// intermediate is a T, so the float matrix computes strictly in float, and each
// expression rounds in the order written (the build forbids contraction).

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZMatrix.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>

namespace {

template <class T>
void setIdentity(T m[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = (i == j) ? T(1) : T(0);
}

template <class T>
void copy(const T from[4][4], T to[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) to[i][j] = from[i][j];
}

// out = a · b, each element summed over k = 0..3 from the left. `out` may be `a` or `b`.
template <class T>
void multiply(const T a[4][4], const T b[4][4], T out[4][4]) {
    T r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    copy(r, out);
}

// Determinant of the 3×3 made of rows r0..r2 and columns c0..c2, expanded along r0.
template <class T>
T det3(const T m[4][4], int r0, int r1, int r2, int c0, int c1, int c2) {
    return m[r0][c0] * (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) -
           m[r0][c1] * (m[r1][c0] * m[r2][c2] - m[r1][c2] * m[r2][c0]) +
           m[r0][c2] * (m[r1][c0] * m[r2][c1] - m[r1][c1] * m[r2][c0]);
}

// Expanded along row 0.
template <class T>
T det4(const T m[4][4]) {
    return m[0][0] * det3(m, 1, 2, 3, 1, 2, 3) - m[0][1] * det3(m, 1, 2, 3, 0, 2, 3) +
           m[0][2] * det3(m, 1, 2, 3, 0, 1, 3) - m[0][3] * det3(m, 1, 2, 3, 0, 1, 2);
}

// Inverts `in` into `out`; false (and `out` untouched) when `in` is singular or
// not finite.
//
// The matrix is first equilibrated: each row, then each column, is scaled by a
// power of two (no rounding, short of underflow) so that its largest magnitude
// lies in [1, 2). Units and
// per-axis scales then no longer matter, and Gauss-Jordan elimination with
// partial pivoting runs on a matrix whose determinant is about 1 when it is well
// conditioned and at most 256 (four rows of length at most 4). An exactly
// singular matrix (a repeated row, a row that is a sum of others, the rows
// 1..16) leaves a determinant of rounding noise, a few tens of ε at most; a
// zero pivot or a determinant of at most 256 ε is taken as singular.
// With A′ = R·A·C, the inverse is A⁻¹ = C·A′⁻¹·R.
template <class T>
bool invert(const T in[4][4], T out[4][4]) {
    T a[4][4];
    int rowShift[4];
    int columnShift[4];
    for (int i = 0; i < 4; ++i) {
        T largest = T(0);
        for (int j = 0; j < 4; ++j) {
            if (!std::isfinite(in[i][j])) return false;
            largest = std::max(largest, std::abs(in[i][j]));
        }
        if (largest == T(0)) return false;
        int exponent;
        std::frexp(largest, &exponent);
        rowShift[i] = 1 - exponent;
        for (int j = 0; j < 4; ++j) a[i][j] = std::ldexp(in[i][j], rowShift[i]);
    }
    for (int j = 0; j < 4; ++j) {
        T largest = T(0);
        for (int i = 0; i < 4; ++i) largest = std::max(largest, std::abs(a[i][j]));
        if (largest == T(0)) return false;
        int exponent;
        std::frexp(largest, &exponent);
        columnShift[j] = 1 - exponent;
        for (int i = 0; i < 4; ++i) a[i][j] = std::ldexp(a[i][j], columnShift[j]);
    }

    T inv[4][4];
    setIdentity(inv);
    T det = T(1);
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        const T p = a[pivot][c];
        if (p == T(0)) return false;
        if (pivot != c) {
            for (int j = 0; j < 4; ++j) {
                std::swap(a[pivot][j], a[c][j]);
                std::swap(inv[pivot][j], inv[c][j]);
            }
        }
        det *= std::abs(p);
        for (int j = 0; j < 4; ++j) {
            a[c][j] /= p;
            inv[c][j] /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const T f = a[r][c];
            if (f == T(0)) continue;
            for (int j = 0; j < 4; ++j) {
                a[r][j] -= f * a[c][j];
                inv[r][j] -= f * inv[c][j];
            }
        }
    }
    if (det <= T(256) * std::numeric_limits<T>::epsilon()) return false;

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            inv[i][j] = std::ldexp(inv[i][j], columnShift[i] + rowShift[j]);
            if (!std::isfinite(inv[i][j])) return false;
        }
    copy(inv, out);
    return true;
}

template <class T>
bool equivalent(const T a[4][4], const T b[4][4], T tolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::abs(a[i][j] - b[i][j]) <= tolerance)) return false;
    return true;
}

template <class T>
bool equal(const T a[4][4], const T b[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a[i][j] != b[i][j]) return false;
    return true;
}

// "[(m00, m01, m02, m03), (m10, ...), ...]", the numbers in the stream's format;
// the stream's field width applies to the text as a whole.
template <class T>
std::ostream& print(std::ostream& out, const T m[4][4]) {
    std::ostringstream text;
    text.flags(out.flags());
    text.precision(out.precision());
    text.imbue(out.getloc());
    text << '[';
    for (int i = 0; i < 4; ++i) {
        text << (i ? ", (" : "(");
        for (int j = 0; j < 4; ++j) text << (j ? ", " : "") << m[i][j];
        text << ')';
    }
    text << ']';
    return out << text.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// ZFloatMatrix

ZFloatMatrix::ZFloatMatrix() {
    setIdentity(matrix);
}

ZFloatMatrix::ZFloatMatrix(const float values[4][4]) {
    copy(values, matrix);
}

ZFloatMatrix::ZFloatMatrix(const ZMatrix& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = static_cast<float>(m.matrix[i][j]);
}

const ZFloatMatrix ZFloatMatrix::identity;

ZFloatMatrix ZFloatMatrix::operator*(const ZFloatMatrix& right) const {
    ZFloatMatrix r;
    multiply(matrix, right.matrix, r.matrix);
    return r;
}

ZFloatMatrix& ZFloatMatrix::operator*=(const ZFloatMatrix& right) {
    multiply(matrix, right.matrix, matrix);
    return *this;
}

ZFloatMatrix ZFloatMatrix::operator+(const ZFloatMatrix& right) const {
    ZFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] + right.matrix[i][j];
    return r;
}

ZFloatMatrix ZFloatMatrix::operator-(const ZFloatMatrix& right) const {
    ZFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] - right.matrix[i][j];
    return r;
}

ZFloatMatrix ZFloatMatrix::operator*(float s) const {
    ZFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] * s;
    return r;
}

bool ZFloatMatrix::operator==(const ZFloatMatrix& m) const {
    return equal(matrix, m.matrix);
}

bool ZFloatMatrix::isEquivalent(const ZFloatMatrix& m, float tolerance) const {
    return equivalent(matrix, m.matrix, tolerance);
}

ZFloatMatrix ZFloatMatrix::transpose() const {
    ZFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

ZFloatMatrix ZFloatMatrix::inverse() const {
    ZFloatMatrix r;
    if (!invert(matrix, r.matrix)) r.setToIdentity();
    return r;
}

float ZFloatMatrix::det4x4() const {
    return det4(matrix);
}

float ZFloatMatrix::det3x3() const {
    return det3(matrix, 0, 1, 2, 0, 1, 2);
}

ZFloatMatrix& ZFloatMatrix::setToIdentity() {
    setIdentity(matrix);
    return *this;
}

bool ZFloatMatrix::isIdentity() const {
    return equal(matrix, identity.matrix);
}

void ZFloatMatrix::get(float dest[4][4]) const {
    copy(matrix, dest);
}

std::ostream& operator<<(std::ostream& out, const ZFloatMatrix& m) {
    return print(out, m.matrix);
}

// ---------------------------------------------------------------------------
// ZMatrix

ZMatrix::ZMatrix() {
    setIdentity(matrix);
}

ZMatrix::ZMatrix(const double values[4][4]) {
    copy(values, matrix);
}

ZMatrix::ZMatrix(const ZFloatMatrix& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = static_cast<double>(m.matrix[i][j]);
}

const ZMatrix ZMatrix::identity;

ZMatrix ZMatrix::operator*(const ZMatrix& right) const {
    ZMatrix r;
    multiply(matrix, right.matrix, r.matrix);
    return r;
}

ZMatrix& ZMatrix::operator*=(const ZMatrix& right) {
    multiply(matrix, right.matrix, matrix);
    return *this;
}

ZMatrix ZMatrix::operator+(const ZMatrix& right) const {
    ZMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] + right.matrix[i][j];
    return r;
}

ZMatrix ZMatrix::operator-(const ZMatrix& right) const {
    ZMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] - right.matrix[i][j];
    return r;
}

ZMatrix ZMatrix::operator*(double s) const {
    ZMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] * s;
    return r;
}

bool ZMatrix::operator==(const ZMatrix& m) const {
    return equal(matrix, m.matrix);
}

bool ZMatrix::isEquivalent(const ZMatrix& m, double tolerance) const {
    return equivalent(matrix, m.matrix, tolerance);
}

ZMatrix ZMatrix::transpose() const {
    ZMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

ZMatrix ZMatrix::inverse() const {
    ZMatrix r;
    if (!invert(matrix, r.matrix)) r.setToIdentity();
    return r;
}

double ZMatrix::det4x4() const {
    return det4(matrix);
}

double ZMatrix::det3x3() const {
    return det3(matrix, 0, 1, 2, 0, 1, 2);
}

ZMatrix& ZMatrix::setToIdentity() {
    setIdentity(matrix);
    return *this;
}

bool ZMatrix::isIdentity(double tolerance) const {
    return equivalent(matrix, identity.matrix, tolerance);
}

void ZMatrix::get(double dest[4][4]) const {
    copy(matrix, dest);
}

std::ostream& operator<<(std::ostream& out, const ZMatrix& m) {
    return print(out, m.matrix);
}
