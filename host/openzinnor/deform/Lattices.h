// Lattice shapes and the lattice deformer: their node types, reading and
// writing a lattice shape's points, and the deformer's set-up (creation,
// the geometry it deforms, fitting the lattice around that geometry).
#pragma once

#include "dg/Graph.h"
#include "geometry/Lattice.h"

#include <Foundation/ZStatus.h>

#include <string>
#include <vector>

namespace zinnor {

class Registry;

namespace hostTypes {
constexpr unsigned kLattice = 0x100030;
constexpr unsigned kLatticeDeformer = 0x100031;
}  // namespace hostTypes

namespace deform {

/// Registers "lattice" and "latticeDeformer".
///
/// A "lattice" shape keeps its divisions ("sDivisions", "tDivisions",
/// "uDivisions", 2 each by default) and its points ("controlPoints", short
/// name "pt": an array of three doubles, element (s·T + t)·U + u; an element
/// not set is the regular grid point) in its own space, where the regular
/// grid spans [−0.5, 0.5]³. Its outputs are "latticeOutput" (lattice data:
/// the divisions and every point) and "worldMatrix" (the world matrix of its
/// first route, which follows the transforms above it).
///
/// A "latticeDeformer" moves geometry with a lattice: "deformedLatticePoints"
/// (lattice data) and "deformedLatticeMatrix" (a world matrix) give the
/// deformed lattice, "baseLatticeMatrix" the base lattice's world matrix,
/// "envelope" (1) scales the displacement, "input" (an array of geometry
/// values: meshes, NURBS curves and surfaces) is what it deforms, and
/// "outputGeometry" (computed, same indices) feeds the shapes.
void registerLatticeTypes(Registry& registry);

bool isLatticeShape(const NodeImpl* n);
/// The lattice shape `n` names: itself, or the first lattice directly under a
/// transform. Null for anything else.
NodeImpl* latticeShapeOf(NodeImpl* n);

/// A lattice shape's divisions and points (its own values, not what
/// "latticeOutput" last computed). Fails with kInvalidParameter when its
/// division attributes hold divisions a lattice cannot have.
ZStatus readLattice(NodeImpl* shape, LatticeGeometry& out);
/// Stores divisions and points as the shape's own, dirtying what follows.
void writeLattice(NodeImpl* shape, const LatticeGeometry& lattice);
/// One point: stores element (s, t, u) of "controlPoints".
void writeLatticePoint(NodeImpl* shape, size_t index, const ZPoint& p);

/// `node.pt[s][t][u]` (or `node.controlPoints[s][t][u]`, with anything after
/// it) for a lattice shape or its transform, written as the element path the
/// graph resolves: `shape.controlPoints[(s·T + t)·U + u]...`. False when the
/// text is not of that form (it is then left to the ordinary resolution);
/// true with `error` set when it is but the indices lie outside the lattice.
bool latticePointPath(const Graph& graph, const std::string& text, std::string& rewritten,
                      std::string& error);

// --- the deformer -----------------------------------------------------------------

bool isLatticeDeformer(const NodeImpl* n);

/// What a deformer is made of.
struct LatticeSet {
    NodeImpl* deformer = nullptr;
    NodeImpl* latticeTransform = nullptr;
    NodeImpl* lattice = nullptr;  ///< the deformed lattice's shape
    NodeImpl* baseTransform = nullptr;
    NodeImpl* base = nullptr;
    /// Every node made, deformer first.
    std::vector<NodeImpl*> nodes() const {
        return {deformer, latticeTransform, lattice, baseTransform, base};
    }
};

/// Makes a deformer with a lattice of s × t × u points and a base lattice of
/// the same divisions, both the unit cube at the origin, wired together:
/// lattice."latticeOutput" → deformer."deformedLatticePoints", the two
/// "worldMatrix" outputs → "deformedLatticeMatrix" and "baseLatticeMatrix".
/// Names: `name` (or "latticeDeformer1") for the deformer, `name`+"Lattice"
/// and `name`+"Base" (or "lattice1" and "latticeBase1") for the transforms,
/// all made unique. Fails (making nothing) for divisions a lattice cannot have.
ZStatus createLatticeSet(const Registry& registry, Graph& graph, unsigned s, unsigned t, unsigned u,
                         const std::string& name, LatticeSet& out);

/// The deformer's lattices, found through its matrix inputs (null when not connected).
NodeImpl* deformedLatticeOf(NodeImpl* deformer);
NodeImpl* baseLatticeOf(NodeImpl* deformer);

/// How adding a geometry changed the graph, so that it can be taken back:
/// the connection that fed the shape's input before, if any.
struct GeometryLink {
    Ref<NodeImpl> shape;
    Attribute* shapeInput = nullptr;
    PlugRef formerSource;      ///< invalid when the shape held its own geometry
    Ref<DataObject> ownValue;  ///< the shape's own geometry before (a connected
                               ///< input keeps the last value it received)
    int element = -1;          ///< the deformer's "input" / "outputGeometry" index
};

/// Gives a shape back what fed it before the deformer was put in front of it
/// (once the deformer's connection to it is gone): its former connection, or
/// its own geometry.
void restoreGeometry(Graph& graph, const GeometryLink& link);

/// The shape `object` names for deformation: a mesh, NURBS curve or NURBS
/// surface shape, or one directly under a transform; null otherwise.
NodeImpl* deformableShapeOf(NodeImpl* object);

/// Puts the deformer between a shape and what it shows: what fed the shape's
/// input (a connection, moved to the deformer's next "input" element, or the
/// shape's own geometry, copied there) now reaches the shape through the
/// deformer. Fails, changing nothing, for something that is not a mesh,
/// curve or surface (nor a transform of one), a lattice, or a shape the
/// deformer already deforms.
ZStatus addGeometry(Graph& graph, NodeImpl* deformer, NodeImpl* object, GeometryLink* link);
/// The shapes the deformer feeds, in element order.
std::vector<NodeImpl*> deformedShapes(NodeImpl* deformer);

/// Puts the deformed lattice back on its base: every point on the regular
/// grid and the lattice's transform placed as the base's. With `fit`, first
/// places the base lattice around the world-space bounding box of the
/// geometry the deformer deforms (a flat box is given some depth; with no
/// geometry the base stays where it is). Fails when the deformer has no
/// lattices.
ZStatus resetLattice(NodeImpl* deformer, bool fit);

}  // namespace deform
}  // namespace zinnor
