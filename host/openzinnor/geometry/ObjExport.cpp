/*
 * Turns meshes, sampled curves, tessellated surfaces and lattices into OBJ text on a caller's
 * stream. Each export first checks its geometry, then builds lines in a Writer, which passes them
 * to the stream in pieces and reports stream failure at the end. Surfaces are reduced to a quad
 * mesh and take the mesh path. The writeObj functions number vertices from 1, while ObjText passes
 * its running vertex count as an offset and advances it only after an object succeeds.
 */
#include "geometry/ObjExport.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace zinnor {

namespace {

// The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so 32
// always suffice and the result's error code needs no check. to_chars also ignores the locale, so
// the decimal separator stays a point.
void appendNumber(std::string& line, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, r.ptr);
}

ZStatus checkFinite(const std::vector<ZPoint>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        const ZPoint& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return ZStatus(ZS::kInvalidParameter,
                           "vertex " + std::to_string(i) + " is not finite; OBJ cannot hold it");
    }
    return ZS::kSuccess;
}

std::string header(const std::string& name) {
    if (name.empty()) return {};
    std::string clean = name;
    for (char& c : clean)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) c = '_';
    return "o " + clean + "\n";
}

// Text gathered in pieces of about a megabyte, so that a large mesh needs no
// copy of its whole text in memory.
class Writer {
  public:
    explicit Writer(std::ostream& out) : m_out(out) {}
    // Flushing happens only here, before the caller appends, so a piece can pass 1048576 bytes by
    // whatever is added until the next call. Long loops must therefore call this repeatedly to
    // keep the buffer small.
    std::string& text() {
        if (m_text.size() > (1u << 20)) flush();
        return m_text;
    }
    // Must be the last call on every successful path: there is no flushing destructor, so text
    // still buffered would be lost. A failure in an earlier piece also shows here, because the
    // stream keeps its error state.
    ZStatus finish() {
        flush();
        m_out.flush();
        if (!m_out) return ZStatus(ZS::kFailure, "the OBJ text could not be written");
        return ZS::kSuccess;
    }

  private:
    void flush() {
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        m_text.clear();
    }
    std::ostream& m_out;
    std::string m_text;
};

void writeVertices(Writer& w, const std::vector<ZPoint>& points) {
    for (const ZPoint& p : points) {
        std::string& text = w.text();
        text += "v ";
        appendNumber(text, p.x);
        text += ' ';
        appendNumber(text, p.y);
        text += ' ';
        appendNumber(text, p.z);
        text += '\n';
    }
}

ZStatus writeMesh(std::ostream& out, const MeshGeometry& mesh, const std::string& name,
                  size_t offset) {
    std::string error;
    // Validation has to come before the face loop, which reads faceConnects without bounds checks
    // and casts each index to an unsigned type.
    if (!mesh.validate(error)) return ZStatus(ZS::kInvalidParameter, "bad mesh: " + error);
    ZStatus s = checkFinite(mesh.points);
    if (!s) return s;
    Writer w(out);
    w.text() += header(name);
    writeVertices(w, mesh.points);
    size_t at = 0;
    for (int count : mesh.faceCounts) {
        std::string& text = w.text();
        text += 'f';
        for (int k = 0; k < count; ++k) {
            text += ' ';
            // `at` runs on through the flat faceConnects across all faces. With an offset of 8,
            // mesh index 0 is written as 9.
            text += std::to_string(static_cast<size_t>(mesh.faceConnects[at++]) + 1 + offset);
        }
        text += '\n';
    }
    return w.finish();
}

ZStatus writeCurve(std::ostream& out, const NurbsCurve& curve, int segmentsPerSpan,
                   const std::string& name, size_t offset, size_t& written) {
    std::vector<ZPoint> points;
    ZStatus s = curve.sample(segmentsPerSpan, points);
    if (!s) return s;
    s = checkFinite(points);
    if (!s) return s;
    Writer w(out);
    w.text() += header(name);
    writeVertices(w, points);
    w.text() += 'l';
    // With an offset of 4 and three points the line is "l 5 6 7". Fetching the buffer for each
    // index lets a very long polyline be flushed midway.
    for (size_t i = 1; i <= points.size(); ++i) {
        std::string& text = w.text();
        text += ' ';
        text += std::to_string(i + offset);
    }
    w.text() += '\n';
    written = points.size();
    return w.finish();
}

// Takes only positions and quads from the tessellation, since the writer emits no normals or uvs.
ZStatus surfaceMesh(const NurbsSurface& surface, const TessellationOptions& options,
                    MeshGeometry& mesh) {
    SurfaceTessellation t;
    ZStatus s = tessellate(surface, options, t);
    if (!s) return s;
    mesh.points = std::move(t.positions);
    t.quads(mesh.faceCounts, mesh.faceConnects);
    return ZS::kSuccess;
}

}  // namespace

ZStatus writeObj(std::ostream& out, const MeshGeometry& mesh, const std::string& name) {
    return writeMesh(out, mesh, name, 0);
}

ZStatus writeObj(std::ostream& out, const NurbsCurve& curve, int segmentsPerSpan,
                 const std::string& name) {
    size_t written = 0;
    return writeCurve(out, curve, segmentsPerSpan, name, 0, written);
}

ZStatus writeObj(std::ostream& out, const NurbsSurface& surface, const TessellationOptions& options,
                 const std::string& name) {
    MeshGeometry mesh;
    ZStatus s = surfaceMesh(surface, options, mesh);
    return s ? writeMesh(out, mesh, name, 0) : s;
}

ZStatus ObjText::add(const MeshGeometry& mesh, const std::string& name) {
    ZStatus s = writeMesh(m_out, mesh, name, m_vertices);
    // Advancing after the write makes the old count this object's offset: after an 8-point mesh,
    // the next object starts at vertex 9.
    if (s) m_vertices += mesh.points.size();
    return s;
}

ZStatus ObjText::add(const NurbsCurve& curve, int segmentsPerSpan, const std::string& name) {
    size_t written = 0;
    ZStatus s = writeCurve(m_out, curve, segmentsPerSpan, name, m_vertices, written);
    if (s) m_vertices += written;
    return s;
}

ZStatus ObjText::add(const NurbsSurface& surface, const TessellationOptions& options,
                     const std::string& name) {
    MeshGeometry mesh;
    ZStatus s = surfaceMesh(surface, options, mesh);
    // The mesh overload advances m_vertices itself, so counting here as well would shift every
    // later index.
    return s ? add(mesh, name) : s;
}

ZStatus ObjText::add(const LatticeGeometry& lattice, const std::vector<ZPoint>& points,
                     const std::string& name) {
    if (points.size() != lattice.size())
        return ZStatus(ZS::kInvalidParameter, "the lattice's points do not match its divisions");
    ZStatus s = checkFinite(points);
    if (!s) return s;
    Writer w(m_out);
    w.text() += header(name);
    writeVertices(w, points);
    // OBJ index of the lattice's first point; with 8 vertices already written it is 9, and
    // segment(0, 1) gives "l 9 10".
    const size_t base = m_vertices + 1;
    auto segment = [&](size_t a, size_t b) {
        std::string& text = w.text();
        text += "l ";
        text += std::to_string(base + a);
        text += ' ';
        text += std::to_string(base + b);
        text += '\n';
    };
    const unsigned ns = lattice.s(), nt = lattice.t(), nu = lattice.u();
    // Each of the three passes joins neighbours along one axis. Testing k + 1 < nu rather than k <
    // nu - 1 avoids unsigned wraparound at zero, and an axis with one division yields no segments.
    // A 2 by 2 by 2 lattice gives 4 lines per pass, 12 in all.
    for (unsigned i = 0; i < ns; ++i)
        for (unsigned j = 0; j < nt; ++j)
            for (unsigned k = 0; k + 1 < nu; ++k)
                segment(lattice.index(i, j, k), lattice.index(i, j, k + 1));
    for (unsigned i = 0; i < ns; ++i)
        for (unsigned k = 0; k < nu; ++k)
            for (unsigned j = 0; j + 1 < nt; ++j)
                segment(lattice.index(i, j, k), lattice.index(i, j + 1, k));
    for (unsigned j = 0; j < nt; ++j)
        for (unsigned k = 0; k < nu; ++k)
            for (unsigned i = 0; i + 1 < ns; ++i)
                segment(lattice.index(i, j, k), lattice.index(i + 1, j, k));
    s = w.finish();
    if (s) m_vertices += points.size();
    return s;
}

}  // namespace zinnor
