// Reading geometry back in tests: a curve's, surface's or mesh's numbers by
// node name (a shape or the transform above it), in object space.
#pragma once

#include <Foundation/ZPoint.h>

#include <string>
#include <vector>

namespace ztest {

struct CurveInfo {
    std::vector<ZPoint> cvs;  ///< x, y, z and the weight in w
    std::vector<double> knots;
    int degree = 0;
    int form = 0;
    bool rational = false;
};
struct SurfaceInfo {
    std::vector<ZPoint> cvs;  ///< u outer: CV (i, j) at i * numV + j
    std::vector<double> knotsU, knotsV;
    int numU = 0, numV = 0;
    int degreeU = 0, degreeV = 0;
    int formU = 0, formV = 0;
    bool rational = false;
};
struct MeshInfo {
    std::vector<ZPoint> points;
    std::vector<int> counts;    ///< corners per face
    std::vector<int> connects;  ///< 0-based vertex indices, face after face
};

/// The geometry of the named node; the test fails when it has none of that kind.
CurveInfo curveOf(const std::string& node);
SurfaceInfo surfaceOf(const std::string& node);
MeshInfo meshOf(const std::string& node);

/// Whether two points agree within `tolerance` in x, y and z.
bool near(const ZPoint& a, const ZPoint& b, double tolerance);

}  // namespace ztest
