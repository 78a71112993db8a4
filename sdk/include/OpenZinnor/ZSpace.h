// ZSpace: the coordinate spaces of positions and directions.
#pragma once

/// The spaces in which function sets read and write positions. The codes are
/// part of the API and never change.
///
/// Geometry that belongs to a shape in the scene has all three: object space is
/// the shape's own, as stored; transform space is the same as object space for
/// a shape (a shape carries no matrix of its own); world space has the
/// matrices of every transform above the shape applied (row vectors, p · W).
/// Geometry held in a data object (a value of a typed attribute, made by a
/// data function set) belongs to no shape and has only its own space: every
/// code gives the stored coordinates.
namespace ZSpace {
enum Space : int {
    /// No space; calls that take a space refuse it.
    kInvalid = 0,
    /// The space of the transform the geometry lies under (for a shape: its
    /// object space).
    kTransform = 1,
    /// The geometry's own space, as stored.
    kObject = 2,
    /// The world: object space through the transforms above the shape.
    kWorld = 4
};
}  // namespace ZSpace
