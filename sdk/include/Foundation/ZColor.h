// ZColor: a single-precision RGBA colour.
#pragma once

#include <Foundation/ZApi.h>

/// A colour of four floats; alpha defaults to 1. Values are never clamped.
class ZAPI ZColor {
  public:
    ZColor() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    ZColor(float rr, float gg, float bb, float aa = 1.0f) : r(rr), g(gg), b(bb), a(aa) {}

    float& operator[](unsigned i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    float operator[](unsigned i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    ZColor operator+(const ZColor& c) const { return ZColor(r + c.r, g + c.g, b + c.b, a + c.a); }
    ZColor operator*(float s) const { return ZColor(r * s, g * s, b * s, a * s); }
    bool operator==(const ZColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ZColor& c) const { return !(*this == c); }

    float r, g, b, a;
};
