// ZFnLattice: the divisions and points of a lattice.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZFnDagNode.h>
#include <OpenZinnor/ZObject.h>

#include <vector>

/// Function set on a lattice: a grid of S × T × U control points (the
/// "divisions" count points along each axis, at least 2, at most 1000, and
/// 2 000 000 points in all). Point (s, t, u) has s < S, t < T, u < U; a
/// lattice with new divisions has its points on the regular grid over
/// [−0.5, 0.5]³ (point (s, t, u) at (s/(S−1) − ½, t/(T−1) − ½, u/(U−1) − ½)).
///
/// It attaches to two things:
/// - the lattice geometry inside a lattice data object (ZFnLatticeData::lattice):
///   `point` gives a writable reference to the point in the value itself;
/// - a "lattice" shape (or a transform with one directly under it): its own
///   divisions and points, kept in the shape's own space, where its transform
///   places the grid. Changes are immediate and not on the undo queue (setAttr
///   of "controlPoints" is the undoable form). On a shape `point` gives a copy
///   held by the function set, read when asked for; `setPoint` stores a point.
///   As a DAG node function set (name, attributes, plugs) it answers for the shape.
///
/// Status codes: kInvalidParameter "not a lattice" at construction (the
/// function set then refers to none), "the function set has no lattice" from
/// a function set that refers to none, "no point (s, t, u) in a lattice of
/// S x T x U" for indices outside the grid, and the divisions' own message
/// for divisions a lattice cannot have.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnLattice : public ZFnDagNode {
  public:
    ZFnLattice();
    /// On lattice geometry, a lattice shape, or a transform above one.
    explicit ZFnLattice(const ZObject& lattice, ZStatus* status = nullptr);
    explicit ZFnLattice(const ZDagPath& path, ZStatus* status = nullptr);
    ~ZFnLattice() override;

    /// The points along each axis.
    ZStatus getDivisions(unsigned& s, unsigned& t, unsigned& u) const;
    /// New divisions; every point goes back to the regular grid. Fails,
    /// changing nothing, for divisions a lattice cannot have.
    ZStatus setDivisions(unsigned s, unsigned t, unsigned u);
    /// Point (s, t, u). For indices outside the grid (or a function set on
    /// nothing) the reference is to a scratch point of the function set and
    /// `status` says why.
    ZPoint& point(unsigned s, unsigned t, unsigned u, ZStatus* status = nullptr);
    /// Stores point (s, t, u) (its w is ignored).
    ZStatus setPoint(unsigned s, unsigned t, unsigned u, const ZPoint& point);
    /// Every point back on the regular grid.
    ZStatus reset();

  private:
    ZObject m_data;              ///< the lattice data, when on geometry
    std::vector<ZPoint> m_copy;  ///< points read from a shape
    ZPoint m_scratch;
};
