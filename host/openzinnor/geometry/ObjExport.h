// OBJ text of meshes, curves and surfaces, written to a stream (the
// caller decides where the text goes and how a file is replaced).
//
// Numbers are written as the shortest decimal text that reads back as the
// same double (at most 17 significant digits; a value that came from a float
// therefore reads back exactly as that float too). Indices are 1-based.
// Geometry that cannot be written faithfully (non-finite coordinates, a mesh
// that fails validation) is refused before anything is written.
#pragma once

#include "geometry/Lattice.h"
#include "geometry/Mesh.h"
#include "geometry/NurbsCurve.h"
#include "geometry/NurbsSurface.h"

#include <Foundation/ZStatus.h>

#include <iosfwd>
#include <string>

namespace zinnor {

/// `o NAME` first when a name is given (white space and control characters in
/// it become '_'), then one `v x y z` line per vertex in vertex order and one
/// `f a b c ...` line per polygon in polygon order.
ZStatus writeObj(std::ostream& out, const MeshGeometry& mesh, const std::string& name = {});

/// The curve sampled as NurbsCurve::sample does: its `v` lines, then one
/// `l 1 2 ... n` polyline through them.
ZStatus writeObj(std::ostream& out, const NurbsCurve& curve, int segmentsPerSpan = 8,
                 const std::string& name = {});

/// The surface tessellated as `tessellate` does, boundary rows and columns
/// included: `v` lines in grid order and one quad `f` line per grid cell.
ZStatus writeObj(std::ostream& out, const NurbsSurface& surface,
                 const TessellationOptions& options = {}, const std::string& name = {});

/// Several objects in one OBJ text, each written as the calls above write it,
/// with vertex indices that go on counting from one object to the next (OBJ
/// indices are global to the file). A refused object writes nothing and the
/// count stays where it was.
class ObjText {
  public:
    explicit ObjText(std::ostream& out) : m_out(out) {}
    ZStatus add(const MeshGeometry& mesh, const std::string& name = {});
    ZStatus add(const NurbsCurve& curve, int segmentsPerSpan = 8, const std::string& name = {});
    ZStatus add(const NurbsSurface& surface, const TessellationOptions& options = {},
                const std::string& name = {});
    /// A lattice's points, given in world space (`points`, in the lattice's
    /// order, u innermost), as `v` lines, then the grid's lines as `l a b`
    /// segments: along u, then t, then s.
    ZStatus add(const LatticeGeometry& lattice, const std::vector<ZPoint>& points,
                const std::string& name = {});
    /// Vertices written so far.
    size_t vertices() const { return m_vertices; }

  private:
    std::ostream& m_out;
    size_t m_vertices = 0;
};

}  // namespace zinnor
