// ZVector, ZPoint, ZFloatVector and ZFloatPoint: the out-of-line members.
//
// The float classes compute strictly in float and the double classes in double;
// every expression rounds in the order written (the build forbids contraction).

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatPoint.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZVector.h>

#include <cmath>
#include <ostream>
#include <sstream>

namespace {

// "(a, b, c)" with the numbers in the stream's format; the stream's field width
// applies to the text as a whole.
template <class T>
std::ostream& printTuple(std::ostream& out, const T* values, int count) {
    std::ostringstream text;
    text.flags(out.flags());
    text.precision(out.precision());
    text.imbue(out.getloc());
    text << '(';
    for (int i = 0; i < count; ++i) text << (i ? ", " : "") << values[i];
    text << ')';
    return out << text.str();
}

// The row vector (x, y, z) times the upper 3×3 of m.
template <class V, class M>
V transformDirection(const V& v, const M& m) {
    return V(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
             v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
             v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}

// The row vector (x, y, z, w) times m, no division by w.
template <class P, class M>
P transformPoint(const P& p, const M& m) {
    return P(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
             p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
             p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2],
             p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + p.w * m[3][3]);
}

template <class T>
bool near(T a, T b, T tolerance) {
    return std::abs(a - b) <= tolerance;
}

template <class P>
void cartesianizePoint(P& p) {
    if (p.w != 0) {
        p.x /= p.w;
        p.y /= p.w;
        p.z /= p.w;
    }
    p.w = 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZFloatVector

// A point's x, y and z as stored; w is not divided out.
ZFloatVector::ZFloatVector(const ZFloatPoint& p) : x(p.x), y(p.y), z(p.z) {}

ZFloatVector::ZFloatVector(const ZVector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

const ZFloatVector ZFloatVector::zero(0.0f, 0.0f, 0.0f);
const ZFloatVector ZFloatVector::one(1.0f, 1.0f, 1.0f);
const ZFloatVector ZFloatVector::xAxis(1.0f, 0.0f, 0.0f);
const ZFloatVector ZFloatVector::yAxis(0.0f, 1.0f, 0.0f);
const ZFloatVector ZFloatVector::zAxis(0.0f, 0.0f, 1.0f);

ZFloatVector ZFloatVector::operator*(const ZFloatMatrix& m) const {
    return transformDirection(*this, m);
}

ZFloatVector& ZFloatVector::operator*=(const ZFloatMatrix& m) {
    *this = transformDirection(*this, m);
    return *this;
}

bool ZFloatVector::isEquivalent(const ZFloatVector& v, float tolerance) const {
    return near(x, v.x, tolerance) && near(y, v.y, tolerance) && near(z, v.z, tolerance);
}

// atan2 is 0 when either vector is zero.
float ZFloatVector::angle(const ZFloatVector& v) const {
    return std::atan2((*this ^ v).length(), *this * v);
}

std::ostream& operator<<(std::ostream& out, const ZFloatVector& v) {
    const float values[3] = {v.x, v.y, v.z};
    return printTuple(out, values, 3);
}

// ---------------------------------------------------------------------------
// ZFloatPoint

ZFloatPoint::ZFloatPoint(const ZPoint& p)
    : x(static_cast<float>(p.x)),
      y(static_cast<float>(p.y)),
      z(static_cast<float>(p.z)),
      w(static_cast<float>(p.w)) {}

const ZFloatPoint ZFloatPoint::origin(0.0f, 0.0f, 0.0f, 1.0f);

ZFloatPoint ZFloatPoint::operator*(const ZFloatMatrix& m) const {
    return transformPoint(*this, m);
}

ZFloatPoint& ZFloatPoint::operator*=(const ZFloatMatrix& m) {
    *this = transformPoint(*this, m);
    return *this;
}

bool ZFloatPoint::isEquivalent(const ZFloatPoint& p, float tolerance) const {
    return near(x, p.x, tolerance) && near(y, p.y, tolerance) && near(z, p.z, tolerance) &&
           near(w, p.w, tolerance);
}

ZFloatPoint& ZFloatPoint::cartesianize() {
    cartesianizePoint(*this);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const ZFloatPoint& p) {
    const float values[4] = {p.x, p.y, p.z, p.w};
    return printTuple(out, values, 4);
}

// ---------------------------------------------------------------------------
// ZVector

// A point's x, y and z as stored; w is not divided out.
ZVector::ZVector(const ZPoint& p) : x(p.x), y(p.y), z(p.z) {}

ZVector::ZVector(const ZFloatVector& v) : x(v.x), y(v.y), z(v.z) {}

const ZVector ZVector::zero(0.0, 0.0, 0.0);
const ZVector ZVector::one(1.0, 1.0, 1.0);
const ZVector ZVector::xAxis(1.0, 0.0, 0.0);
const ZVector ZVector::yAxis(0.0, 1.0, 0.0);
const ZVector ZVector::zAxis(0.0, 0.0, 1.0);
const ZVector ZVector::xNegAxis(-1.0, 0.0, 0.0);
const ZVector ZVector::yNegAxis(0.0, -1.0, 0.0);
const ZVector ZVector::zNegAxis(0.0, 0.0, -1.0);

ZVector ZVector::operator*(const ZMatrix& m) const {
    return transformDirection(*this, m);
}

ZVector& ZVector::operator*=(const ZMatrix& m) {
    *this = transformDirection(*this, m);
    return *this;
}

ZVector operator*(const ZMatrix& m, const ZVector& v) {
    return ZVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                   m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

bool ZVector::isEquivalent(const ZVector& v, double tolerance) const {
    return near(x, v.x, tolerance) && near(y, v.y, tolerance) && near(z, v.z, tolerance);
}

// Same or opposite direction: the cross product of the two unit vectors (the sine
// of the angle between them) is at most `tolerance`. A zero vector has no
// direction and is parallel to every vector, as its angle to any vector is 0.
bool ZVector::isParallel(const ZVector& v, double tolerance) const {
    return (normal() ^ v.normal()).length() <= tolerance;
}

// atan2 is 0 when either vector is zero.
double ZVector::angle(const ZVector& v) const {
    return std::atan2((*this ^ v).length(), *this * v);
}

std::ostream& operator<<(std::ostream& out, const ZVector& v) {
    const double values[3] = {v.x, v.y, v.z};
    return printTuple(out, values, 3);
}

// ---------------------------------------------------------------------------
// ZPoint

ZPoint::ZPoint(const ZFloatPoint& p) : x(p.x), y(p.y), z(p.z), w(p.w) {}

const ZPoint ZPoint::origin(0.0, 0.0, 0.0, 1.0);

ZPoint ZPoint::operator*(const ZMatrix& m) const {
    return transformPoint(*this, m);
}

ZPoint& ZPoint::operator*=(const ZMatrix& m) {
    *this = transformPoint(*this, m);
    return *this;
}

bool ZPoint::isEquivalent(const ZPoint& p, double tolerance) const {
    return near(x, p.x, tolerance) && near(y, p.y, tolerance) && near(z, p.z, tolerance) &&
           near(w, p.w, tolerance);
}

ZPoint& ZPoint::cartesianize() {
    cartesianizePoint(*this);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const ZPoint& p) {
    const double values[4] = {p.x, p.y, p.z, p.w};
    return printTuple(out, values, 4);
}
