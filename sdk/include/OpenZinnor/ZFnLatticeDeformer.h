// ZFnLatticeDeformer: a deformer that moves geometry with a lattice.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZObjectArray.h>

/// Function set on a "latticeDeformer" node. The deformer has two lattices,
/// each a "lattice" shape under a transform of its own: the base lattice,
/// whose transform fixes the box the geometry is deformed in, and the
/// deformed lattice, whose points (through "deformedLatticePoints") and
/// transform (through "deformedLatticeMatrix") say where that box goes.
/// Geometry inside the base lattice follows the deformed lattice by
/// trivariate (trilinear) interpolation over the lattice's cells: a point
/// moves by the blend of how far the deformed lattice moved the grid points
/// of its cell; geometry outside stays. At rest (the deformed lattice on its
/// regular grid and placed as the base) nothing moves.
///
/// The deformed geometry reaches a shape through the deformer: the shape's
/// input is fed from the deformer's "outputGeometry", and what fed it before
/// (a connection, or the shape's own geometry) feeds the deformer's "input".
///
/// Changes made here are immediate and not on the undo queue (the `lattice`
/// command is the undoable form).
///
/// Status codes: kInvalidParameter "not a lattice deformer" at construction
/// (the function set then refers to none) and "the function set has no node"
/// from one that refers to none.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnLatticeDeformer : public ZFnDependencyNode {
  public:
    ZFnLatticeDeformer();
    explicit ZFnLatticeDeformer(const ZObject& deformer, ZStatus* status = nullptr);
    ~ZFnLatticeDeformer() override;

    /// Makes a deformer with a lattice of s × t × u points and its base, both
    /// the unit cube at the origin ("latticeDeformer1", "lattice1" and
    /// "latticeBase1" with their shapes), with the deformed lattice's
    /// "latticeOutput" connected to the deformer's "deformedLatticePoints",
    /// and refers to the deformer. Fails, making nothing, with
    /// kInvalidParameter for divisions a lattice cannot have.
    ZObject create(unsigned s, unsigned t, unsigned u, ZStatus* status = nullptr);

    /// Adds geometry to deform: a mesh, NURBS curve or NURBS surface shape,
    /// or a transform with one directly under it. Fails, changing nothing,
    /// with kInvalidParameter for anything else (a lattice included) and for
    /// a shape the deformer already deforms.
    ZStatus addGeometry(const ZObject& object);
    /// The shapes it deforms, in the order added.
    ZStatus getAffectedGeometry(ZObjectArray& shapes) const;

    /// Puts the deformed lattice back on its base (points on the regular grid,
    /// its transform placed as the base's). With `fitToGeometry`, first fits
    /// the base lattice around the world-space bounding box of the geometry
    /// (a flat box is given a depth of a hundredth of its largest side; with
    /// no geometry the base stays where it is).
    ZStatus resetLattice(bool fitToGeometry = false);

    /// The deformed lattice's shape; null with kFailure when it has none.
    ZObject deformLattice(ZStatus* status = nullptr) const;
    /// The base lattice's shape; null with kFailure when it has none.
    ZObject baseLattice(ZStatus* status = nullptr) const;
};
