// Lattices: a grid of control points, the data value typed attributes hold,
// and the trivariate deformation of points by a lattice moved away from its
// base.
#pragma once

#include "dg/Data.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zinnor {

/// A lattice of S × T × U control points ("divisions" count points per axis,
/// at least 2 each). Points are stored with u innermost: point (s, t, u) is at
/// (s·T + t)·U + u. A new lattice is the regular grid over the unit cube
/// centred on the origin, [−0.5, 0.5]³, which is also the space a lattice
/// shape keeps its points in (its transform places and sizes it).
class LatticeGeometry {
  public:
    /// The most points along one axis, and in all.
    static constexpr unsigned kMostPerAxis = 1000;
    static constexpr size_t kMostPoints = 2000000;

    LatticeGeometry() { resetGrid(); }

    /// Whether (s, t, u) are divisions a lattice may have; `why` says what is wrong.
    static bool validDivisions(unsigned s, unsigned t, unsigned u, std::string& why);

    /// Changes the divisions and resets every point to the regular grid.
    /// Fails with kInvalidParameter (changing nothing) for divisions below 2,
    /// above kMostPerAxis, or of more than kMostPoints points in all.
    ZStatus setDivisions(unsigned s, unsigned t, unsigned u);
    void getDivisions(unsigned& s, unsigned& t, unsigned& u) const {
        s = m_s;
        t = m_t;
        u = m_u;
    }
    unsigned s() const { return m_s; }
    unsigned t() const { return m_t; }
    unsigned u() const { return m_u; }
    size_t size() const { return m_points.size(); }

    size_t index(unsigned s, unsigned t, unsigned u) const {
        return (static_cast<size_t>(s) * m_t + t) * m_u + u;
    }
    ZPoint& point(unsigned s, unsigned t, unsigned u) { return m_points[index(s, t, u)]; }
    const ZPoint& point(unsigned s, unsigned t, unsigned u) const {
        return m_points[index(s, t, u)];
    }
    std::vector<ZPoint>& points() { return m_points; }
    const std::vector<ZPoint>& points() const { return m_points; }

    /// The regular grid position of (s, t, u) in [−0.5, 0.5]³.
    ZPoint gridPoint(unsigned s, unsigned t, unsigned u) const;
    /// Every point back on the regular grid.
    void resetGrid();

  private:
    unsigned m_s = 2, m_t = 2, m_u = 2;
    std::vector<ZPoint> m_points;
};

/// A lattice value (what "latticeOutput" and the lattice wobble node pass on).
class LatticeData : public DataObject {
  public:
    LatticeData() : DataObject(DataKind::Lattice) {}
    Ref<DataObject> clone() const override {
        auto* d = new LatticeData;
        d->lattice = lattice;
        return Ref<DataObject>(d);
    }
    LatticeGeometry lattice;
};

/// How a lattice deforms points: a base frame (the base lattice's world
/// matrix) defines which points are inside and where each sits in the grid;
/// the displacement of grid point g is where the deformed lattice puts it in
/// world space (its point times the deformed lattice's world matrix) less
/// where the base frame puts the regular grid point. A point inside the base
/// lattice moves by the trilinear blend of the displacements of the eight
/// grid points of its cell, scaled by the envelope; a point outside stays.
/// At rest (the deformed lattice on the regular grid, with the base's matrix)
/// every point stays where it is.
class LatticeDeformation {
  public:
    /// Fails with kInvalidParameter when the base matrix cannot be inverted or
    /// a displacement is not finite.
    ZStatus prepare(const LatticeGeometry& deformed, const ZMatrix& deformedToWorld,
                    const ZMatrix& baseToWorld, double envelope);
    /// A world-space point, deformed.
    ZPoint apply(const ZPoint& world) const;

  private:
    unsigned m_s = 2, m_t = 2, m_u = 2;
    ZMatrix m_worldToBase;
    std::vector<double> m_displacement;  ///< xyz per grid point, in the lattice's order
};

/// Deforms points given in an object's own space (`toWorld` takes them to
/// world space) in place; each point's w (a CV's weight) is kept. Fails, changing nothing, when
/// `toWorld` cannot be inverted.
ZStatus deformPoints(const LatticeDeformation& deformation, const ZMatrix& toWorld,
                     std::vector<ZPoint>& points);

}  // namespace zinnor
