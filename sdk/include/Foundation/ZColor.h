// ZColor: a single-precision RGBA colour.
#pragma once

#include <Foundation/ZApi.h>

/// A colour of four floats, red, green, blue and alpha; alpha defaults to 1.
/// Values are never clamped, so a colour may exceed 1 or go below 0. A plain
/// value of four public floats; it can be used on any thread. (Shading nodes
/// carry colours as ZFloatVector; ZColor is for colours with alpha.)
///
/// Example:
/// \code
///     ZColor orange(1.0f, 0.5f, 0.0f);   // alpha 1
///     ZColor half = orange * 0.5f;       // (0.5, 0.25, 0, 0.5): alpha scales too
/// \endcode
class ZAPI ZColor {
  public:
    /// Black, alpha 1.
    ZColor() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    /// (rr, gg, bb, aa).
    ZColor(float rr, float gg, float bb, float aa = 1.0f) : r(rr), g(gg), b(bb), a(aa) {}

    /// Component by index: 0 red, 1 green, 2 blue, 3 alpha (an index above 3
    /// gives alpha).
    float& operator[](unsigned i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    float operator[](unsigned i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    /// Component-wise sum, alpha included.
    ZColor operator+(const ZColor& c) const { return ZColor(r + c.r, g + c.g, b + c.b, a + c.a); }
    /// Every component times `s`, alpha included.
    ZColor operator*(float s) const { return ZColor(r * s, g * s, b * s, a * s); }
    /// Exact equality of all four components.
    bool operator==(const ZColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ZColor& c) const { return !(*this == c); }

    /// The components.
    float r, g, b, a;
};
