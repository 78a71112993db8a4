#include "geometry/ObjExport.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace zinnor {

namespace {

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

void writeVertices(std::string& text, const std::vector<ZPoint>& points) {
    for (const ZPoint& p : points) {
        text += "v ";
        appendNumber(text, p.x);
        text += ' ';
        appendNumber(text, p.y);
        text += ' ';
        appendNumber(text, p.z);
        text += '\n';
    }
}

ZStatus finish(std::ostream& out, const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) return ZStatus(ZS::kFailure, "the OBJ text could not be written");
    return ZS::kSuccess;
}

}  // namespace

ZStatus writeObj(std::ostream& out, const MeshGeometry& mesh, const std::string& name) {
    std::string error;
    if (!mesh.validate(error)) return ZStatus(ZS::kInvalidParameter, "bad mesh: " + error);
    ZStatus s = checkFinite(mesh.points);
    if (!s) return s;
    std::string text = header(name);
    writeVertices(text, mesh.points);
    size_t at = 0;
    for (int count : mesh.faceCounts) {
        text += 'f';
        for (int k = 0; k < count; ++k) {
            text += ' ';
            text += std::to_string(mesh.faceConnects[at++] + 1);
        }
        text += '\n';
    }
    return finish(out, text);
}

ZStatus writeObj(std::ostream& out, const NurbsCurve& curve, int segmentsPerSpan,
                 const std::string& name) {
    std::vector<ZPoint> points;
    ZStatus s = curve.sample(segmentsPerSpan, points);
    if (!s) return s;
    s = checkFinite(points);
    if (!s) return s;
    std::string text = header(name);
    writeVertices(text, points);
    text += 'l';
    for (size_t i = 1; i <= points.size(); ++i) {
        text += ' ';
        text += std::to_string(i);
    }
    text += '\n';
    return finish(out, text);
}

ZStatus writeObj(std::ostream& out, const NurbsSurface& surface, const TessellationOptions& options,
                 const std::string& name) {
    SurfaceTessellation t;
    ZStatus s = tessellate(surface, options, t);
    if (!s) return s;
    MeshGeometry mesh;
    mesh.points = std::move(t.positions);
    t.quads(mesh.faceCounts, mesh.faceConnects);
    return writeObj(out, mesh, name);
}

}  // namespace zinnor
