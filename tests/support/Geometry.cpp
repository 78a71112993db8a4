/*
 * Copies the geometry of a named node out of the host's graph into plain structs that a test can
 * compare. Each reader turns the name into a handle, attaches the function set for its kind,
 * checks the status and then converts the API arrays to standard vectors. The results are copies,
 * so they do not follow later changes of the scene.
 */
#include "support/Geometry.h"

#include "HostState.h"
#include "base/ApiAccess.h"

#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsSurface.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ztest {

namespace {

ZObject handle(const std::string& name) {
    zinnor::NodeImpl* n = zinnor::hostState().graph.find(name);
    EXPECT_NE(n, nullptr) << "no node " << name;
    // A missing name is recorded as a failure but does not stop the test, so the caller goes on
    // with a default ZObject.
    return n ? zinnor::handleOf(n) : ZObject();
}

std::vector<ZPoint> points(const ZPointArray& a) {
    return std::vector<ZPoint>(a.begin(), a.end());
}

std::vector<double> numbers(const ZDoubleArray& a) {
    return std::vector<double>(a.begin(), a.end());
}

}  // namespace

CurveInfo curveOf(const std::string& node) {
    CurveInfo out;
    ZStatus s;
    ZFnNurbsCurve fn(handle(node), &s);
    EXPECT_TRUE(s) << node << ": " << s.errorString().str();
    // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used where a value is
    // returned, so a failure ends here with the empty defaults.
    if (!s) return out;
    ZPointArray cvs;
    ZDoubleArray knots;
    fn.getCVs(cvs);
    fn.getKnots(knots);
    out.cvs = points(cvs);
    out.knots = numbers(knots);
    out.degree = fn.degree();
    out.form = fn.form();
    out.rational = fn.isRational();
    return out;
}

SurfaceInfo surfaceOf(const std::string& node) {
    SurfaceInfo out;
    ZStatus s;
    ZFnNurbsSurface fn(handle(node), &s);
    EXPECT_TRUE(s) << node << ": " << s.errorString().str();
    if (!s) return out;
    ZPointArray cvs;
    ZDoubleArray ku, kv;
    fn.getCVs(cvs);
    fn.getKnotsInU(ku);
    fn.getKnotsInV(kv);
    // With numV = 4, CV (2, 1) is element 2 * 4 + 1 = 9.
    out.cvs = points(cvs);
    out.knotsU = numbers(ku);
    out.knotsV = numbers(kv);
    out.numU = fn.numCVsInU();
    out.numV = fn.numCVsInV();
    out.degreeU = fn.degreeU();
    out.degreeV = fn.degreeV();
    out.formU = fn.formInU();
    out.formV = fn.formInV();
    out.rational = fn.isRational();
    return out;
}

MeshInfo meshOf(const std::string& node) {
    MeshInfo out;
    ZStatus s;
    ZFnMesh fn(handle(node), &s);
    EXPECT_TRUE(s) << node << ": " << s.errorString().str();
    if (!s) return out;
    ZPointArray pts;
    ZIntArray counts, connects;
    fn.getPoints(pts);
    fn.getVertices(counts, connects);
    out.points = points(pts);
    // The counts cut connects into faces: counts of 4 and 3 give entries 0 to 3 to the first face
    // and 4 to 6 to the second.
    out.counts.assign(counts.begin(), counts.end());
    out.connects.assign(connects.begin(), connects.end());
    return out;
}

// Each axis is tested by itself: with a tolerance of 0.5, points 0.5 apart on all three axes agree
// although their distance is about 0.87. The weight w is ignored.
bool near(const ZPoint& a, const ZPoint& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

}  // namespace ztest
