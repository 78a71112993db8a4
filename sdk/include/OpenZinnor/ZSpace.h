// ZSpace: the coordinate spaces that positions and directions are given in.
#pragma once

/// Space codes, for the calls that take or give a position, a direction or a
/// transformation (ZFnTransform, ZFnCamera, ZTransformationMatrix, the
/// geometry function sets). The numeric values are part of the API and never
/// change; any other number is refused where a space is taken.
///
/// Matrices are applied to row vectors, p' = p · M, and the world matrix of a
/// path is the product of the local matrices from the leaf up (see ZDagPath).
///
/// Geometry that belongs to a shape in the scene (ZFnMesh, ZFnNurbsCurve,
/// ZFnNurbsSurface on a shape or a transform above one) has its stored
/// coordinates in kObject and kTransform (a shape carries no matrix of its
/// own) and the world matrix applied in kWorld. Geometry held in a data object
/// (a value of a typed attribute) belongs to no shape and has only its own
/// space: every code gives the stored coordinates.
namespace ZSpace {
enum Space : int {
    /// No space: refused by the calls that need one.
    kInvalid = 0,
    /// The space of a transform's own values: its translation, rotation and
    /// scale as stored, relative to its parent.
    kTransform = 1,
    /// The node's own space, before any of its transform's values apply; for a
    /// shape, the space its geometry is stored in.
    kObject = 2,
    /// World space: the local matrices of the whole path applied.
    kWorld = 4
};
}  // namespace ZSpace
