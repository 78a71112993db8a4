/*
 * Builds regular lattice grids and moves points by the difference between a deformed lattice and
 * its base. `prepare` turns the two lattices into a world-space displacement per grid point, and
 * `apply` blends the displacements around a point, so `prepare` must have succeeded first.
 * `deformPoints` wraps `apply` for points kept in an object's own space.
 */
#include "geometry/Lattice.h"

#include <algorithm>
#include <cmath>

namespace zinnor {

namespace {

/// The inverse of `m`, or false when it has none worth the name.
bool invert(const ZMatrix& m, ZMatrix& out) {
    // The determinant test catches exactly singular and non-finite matrices. Multiplying back
    // afterwards catches those so nearly singular that the computed inverse no longer gives the
    // identity.
    const double det = m.det3x3();
    if (!std::isfinite(det) || det == 0.0) return false;
    out = m.inverse();
    return (m * out).isEquivalent(ZMatrix::identity, 1e-6);
}

/// Where a coordinate in [−0.5, 0.5] falls among `n` grid points: the cell
/// (0 … n − 2) and the fraction across it.
void cellOf(double q, unsigned n, unsigned& cell, double& f) {
    const double x = (q + 0.5) * static_cast<double>(n - 1);
    double c = std::floor(x);
    // The clamp keeps both ends of the cell on the grid. With n = 3, q = 0.5 gives x = 2, which
    // becomes cell 1 with fraction 1 rather than a cell 2 that has no far side. Needs n of at
    // least 2.
    c = std::clamp(c, 0.0, static_cast<double>(n - 2));
    cell = static_cast<unsigned>(c);
    f = x - c;
}

}  // namespace

bool LatticeGeometry::validDivisions(unsigned s, unsigned t, unsigned u, std::string& why) {
    if (s < 2 || t < 2 || u < 2) {
        why = "a lattice needs at least 2 points along each axis (got " + std::to_string(s) +
              " x " + std::to_string(t) + " x " + std::to_string(u) + ")";
        return false;
    }
    // Both limits apply: 1000 x 1000 x 2 is exactly 2,000,000 points and passes, while 1000 x 1000
    // x 3 fails on the total.
    if (s > kMostPerAxis || t > kMostPerAxis || u > kMostPerAxis ||
        static_cast<size_t>(s) * t * u > kMostPoints) {
        why = "a lattice of " + std::to_string(s) + " x " + std::to_string(t) + " x " +
              std::to_string(u) + " points is larger than the host allows (" +
              std::to_string(kMostPerAxis) + " along an axis, " + std::to_string(kMostPoints) +
              " in all)";
        return false;
    }
    return true;
}

ZStatus LatticeGeometry::setDivisions(unsigned s, unsigned t, unsigned u) {
    std::string why;
    if (!validDivisions(s, t, u, why)) return ZStatus(ZS::kInvalidParameter, why);
    m_s = s;
    m_t = t;
    m_u = u;
    resetGrid();
    return ZS::kSuccess;
}

ZPoint LatticeGeometry::gridPoint(unsigned s, unsigned t, unsigned u) const {
    return ZPoint(static_cast<double>(s) / (m_s - 1) - 0.5,
                  static_cast<double>(t) / (m_t - 1) - 0.5,
                  static_cast<double>(u) / (m_u - 1) - 0.5);
}

void LatticeGeometry::resetGrid() {
    // The new divisions must already be set, because `point` computes its index from them.
    m_points.resize(static_cast<size_t>(m_s) * m_t * m_u);
    for (unsigned s = 0; s < m_s; ++s)
        for (unsigned t = 0; t < m_t; ++t)
            for (unsigned u = 0; u < m_u; ++u) point(s, t, u) = gridPoint(s, t, u);
}

ZStatus LatticeDeformation::prepare(const LatticeGeometry& deformed, const ZMatrix& deformedToWorld,
                                    const ZMatrix& baseToWorld, double envelope) {
    if (!invert(baseToWorld, m_worldToBase))
        return ZStatus(ZS::kInvalidParameter, "the base lattice's matrix cannot be inverted");
    deformed.getDivisions(m_s, m_t, m_u);
    m_displacement.assign(deformed.size() * 3, 0.0);
    size_t k = 0;
    for (unsigned s = 0; s < m_s; ++s)
        for (unsigned t = 0; t < m_t; ++t)
            for (unsigned u = 0; u < m_u; ++u, k += 3) {
                const ZPoint& p = deformed.point(s, t, u);
                const ZPoint moved = ZPoint(p.x, p.y, p.z) * deformedToWorld;
                const ZPoint rest = deformed.gridPoint(s, t, u) * baseToWorld;
                // Both positions are in world space, so `apply` can add the blended result
                // straight to a world point.
                const double d[3] = {moved.x - rest.x, moved.y - rest.y, moved.z - rest.z};
                for (int i = 0; i < 3; ++i) {
                    if (!std::isfinite(d[i]))
                        return ZStatus(ZS::kInvalidParameter,
                                       "lattice point (" + std::to_string(s) + ", " +
                                           std::to_string(t) + ", " + std::to_string(u) +
                                           ") is not at a finite position");
                    // The envelope is multiplied in here, once per grid point, so `apply` has no
                    // need of it. The loop's k follows the u-innermost order of
                    // LatticeGeometry::index.
                    m_displacement[k + static_cast<size_t>(i)] = d[i] * envelope;
                }
            }
    return ZS::kSuccess;
}

ZPoint LatticeDeformation::apply(const ZPoint& world) const {
    const ZPoint q = world * m_worldToBase;
    // A little tolerance, so that points on the base lattice's faces count as
    // inside whatever the rounding of the matrices.
    constexpr double kInside = 0.5 + 1e-9;
    // Written as a negated test so that a NaN coordinate counts as outside and the point is
    // returned unchanged.
    if (!(std::fabs(q.x) <= kInside && std::fabs(q.y) <= kInside && std::fabs(q.z) <= kInside))
        return world;
    unsigned cs, ct, cu;
    double fs, ft, fu;
    cellOf(q.x, m_s, cs, fs);
    cellOf(q.y, m_t, ct, ft);
    cellOf(q.z, m_u, cu, fu);
    double d[3] = {0, 0, 0};
    for (unsigned a = 0; a < 2; ++a) {
        const double ws = a ? fs : 1 - fs;
        for (unsigned b = 0; b < 2; ++b) {
            const double wt = b ? ft : 1 - ft;
            for (unsigned c = 0; c < 2; ++c) {
                // The eight weights add up to 1. With fractions 0.25, 0.5 and 0.5, each corner on
                // the near s side weighs 0.75 x 0.5 x 0.5 = 0.1875 and each on the far side
                // 0.0625.
                const double w = ws * wt * (c ? fu : 1 - fu);
                const size_t k =
                    ((static_cast<size_t>(cs + a) * m_t + (ct + b)) * m_u + (cu + c)) * 3;
                d[0] += w * m_displacement[k];
                d[1] += w * m_displacement[k + 1];
                d[2] += w * m_displacement[k + 2];
            }
        }
    }
    return ZPoint(world.x + d[0], world.y + d[1], world.z + d[2], world.w);
}

ZStatus deformPoints(const LatticeDeformation& deformation, const ZMatrix& toWorld,
                     std::vector<ZPoint>& points) {
    // Inverted before the loop, so a failure leaves every point as it was.
    ZMatrix fromWorld;
    if (!invert(toWorld, fromWorld))
        return ZStatus(ZS::kInvalidParameter, "the geometry's world matrix cannot be inverted");
    // A point's w (a CV's weight) is not a coordinate: it stays as it is.
    for (ZPoint& p : points) {
        const ZPoint moved = deformation.apply(ZPoint(p.x, p.y, p.z) * toWorld) * fromWorld;
        p = ZPoint(moved.x, moved.y, moved.z, p.w);
    }
    return ZS::kSuccess;
}

}  // namespace zinnor
