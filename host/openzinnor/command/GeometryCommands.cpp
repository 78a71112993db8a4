// The geometry commands: a NURBS curve from its CVs, and OBJ files of the
// scene's geometry.
#include "HostState.h"
#include "base/AtomicFile.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "dag/Dag.h"
#include "dag/Shapes.h"
#include "geometry/GeometryData.h"
#include "geometry/ObjExport.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

/// `curve -d DEGREE -p X Y Z -p X Y Z ... [-k KNOT -k KNOT ...]`: a transform
/// "curveN" with a shape "curveShapeN" holding the curve (uniform clamped
/// knots when none are given). Returns the transform's name.
CommandOutcome curve(HostState& h, const std::vector<Word>& words) {
    // The two vectors run in parallel: isFlag[i] says whether flat[i] was written as a flag. With
    // "-p" and an array of three numbers, flat gets four entries, and only the first is a flag.
    std::vector<Value> flat;
    std::vector<bool> isFlag;
    for (const Word& w : words) {
        // An array word counts as its elements (a backquoted list of numbers).
        if (!w.isFlag && w.value.isArray()) {
            for (const Value& v : spread({w.value})) {
                flat.push_back(v);
                isFlag.push_back(false);
            }
        } else {
            flat.push_back(w.value);
            isFlag.push_back(w.isFlag);
        }
    }
    int degree = 3;
    bool degreeGiven = false;
    std::vector<ZPoint> cvs;
    std::vector<double> knots;
    // Reads the number at position i into out and returns an empty string, or returns the message
    // to show. Running past the end, meeting another flag and a value that is no number are all
    // refused, so "-p 1 2 -k 0" fails at the third coordinate.
    auto number = [&](size_t i, const char* flag, double& out) -> std::string {
        if (i >= flat.size() || isFlag[i] || !numberFrom(flat[i], out))
            return std::string("flag '") + flag + "' needs " +
                   (std::string(flag) == "-p" ? "3 numbers" : "a number");
        return {};
    };
    // The loop header has no step: each branch moves i past its flag and the values it takes, 2
    // places for -d and -k, 4 for -p. A new flag must do the same, or the loop would stall or read
    // values as flags.
    for (size_t i = 0; i < flat.size();) {
        const std::string word = flat[i].asString();
        if (!isFlag[i]) return error("unexpected argument '" + word + "'");
        std::string problem;
        if (word == "-d" || word == "-degree") {
            // Only the degree may be given once; -p and -k repeat, and their order on the command
            // line is the order of the CVs and knots.
            if (degreeGiven) return error("flag '-d' is given twice");
            double d = 0;
            problem = number(i + 1, "-d", d);
            if (problem.empty() && !(d >= 1 && d <= nurbs::kMaxDegree && d == std::floor(d)))
                problem = "the degree must be a whole number from 1 to " +
                          std::to_string(nurbs::kMaxDegree);
            degree = static_cast<int>(d);
            degreeGiven = true;
            i += 2;
        } else if (word == "-p" || word == "-point") {
            double xyz[3];
            for (int k = 0; k < 3 && problem.empty(); ++k)
                problem = number(i + 1 + static_cast<size_t>(k), "-p", xyz[k]);
            cvs.emplace_back(xyz[0], xyz[1], xyz[2]);
            i += 4;
        } else if (word == "-k" || word == "-knot") {
            double k = 0;
            problem = number(i + 1, "-k", k);
            knots.push_back(k);
            i += 2;
        } else {
            return error("unknown flag '" + word + "'");
        }
        if (!problem.empty()) return error(problem);
    }
    if (cvs.empty()) return error("usage: curve -d DEGREE -p X Y Z -p X Y Z ... [-k KNOT ...]");
    ZStatus s;
    // With no -k the curve class makes the knots itself; otherwise the given ones are passed on as
    // they are, for an open curve.
    std::optional<NurbsCurve> c =
        knots.empty() ? NurbsCurve::createClamped(cvs, degree, false, s)
                      : NurbsCurve::create(cvs, knots, degree, NurbsForm::Open, false, s);
    // Puts the commonest mistake in plain words: degree 3 with 3 CVs reports that at least 4 are
    // needed. It applies only to generated knots; with given knots the status text is shown.
    if (!c && knots.empty() && static_cast<int>(cvs.size()) < degree + 1)
        return error("a curve of degree " + std::to_string(degree) + " needs at least " +
                     std::to_string(degree + 1) + " CVs, got " + std::to_string(cvs.size()));
    if (!c) return error(s.errorString().str());
    // Nodes are made only after the curve has proved valid, so bad input leaves no empty shape in
    // the scene.
    NodeImpl* t = nullptr;
    NodeImpl* shape = nullptr;
    s = dag::createShape(h.registry, h.graph, "nurbsCurve", "", "curve", t, shape);
    if (!s) return error(s.errorString().str());
    Attribute* create = shape->findAttribute("create");
    auto* data = new NurbsCurveData;
    // c is moved away here and must not be used further down.
    data->curve = std::move(c);
    storeData(shape->valuePtr(create, -1, true), data);
    // Comes after the store, so that whatever depends on the shape finds the new curve when it
    // evaluates.
    propagateChange(shape, create, -1);
    if (!h.undo.suspended()) {
        // Shared by both functions: undo fills it with the detached nodes and redo puts them back
        // from it. keep holds references to the two nodes so that they survive while they are out
        // of the graph.
        auto saved = std::make_shared<std::vector<Graph::Detached>>();
        std::vector<Ref<NodeImpl>> keep{t, shape};
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "curve",
            [&h, saved, keep]() {
                // Drops the records of an earlier undo, which would otherwise be reattached a
                // second time after undo, redo and undo.
                saved->clear();
                // Goes backwards so that the shape leaves before its transform. saved is then
                // shape, transform, and redo walks it backwards too, so the transform is back
                // before its shape.
                for (auto it = keep.rbegin(); it != keep.rend(); ++it)
                    if ((*it)->alive()) saved->push_back(h.graph.detach(it->get()));
                return ZStatus(ZS::kSuccess);
            },
            [&h, saved]() {
                for (auto it = saved->rbegin(); it != saved->rend(); ++it) h.graph.reattach(*it);
                return ZStatus(ZS::kSuccess);
            }));
    }
    return ok(Value::fromString(t->name));
}

// --- OBJ files ---------------------------------------------------------------------

/// An output stream over a C file.
class FileBuffer : public std::streambuf {
  public:
    // Borrows the file and never closes it; in exportObj it belongs to the AtomicFile.
    explicit FileBuffer(FILE* f) : m_file(f) {}

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // A short count from fwrite goes back to the stream, which marks itself as failed.
        // exportObj relies on that when it tests the stream.
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), m_file));
    }
    // No put area is ever set, so each character written singly arrives here and goes straight to
    // the C file. Being called with eof means there is nothing to write and counts as success.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, m_file) == EOF ? traits_type::eof() : c;
    }

  private:
    FILE* m_file;
};

/// The geometry value a shape shows (its evaluated output), or null.
DataObject* shapeValue(NodeImpl* shape, const char* output) {
    Attribute* a = shape->findAttribute(output);
    if (!a) return nullptr;
    // Evaluation has to come before the value is fetched, or the pointer could lead to stale data.
    // Callers pass the result through dynamic_cast, which lets null through as null.
    shape->evaluate(a, -1);
    const unsigned char* p = shape->valuePtr(a, -1, false);
    return p ? storedData(p) : nullptr;
}

/// Writes one shape in world space; false (and `problem`) when it has nothing to write.
ZStatus writeShape(ObjText& obj, NodeImpl* shape) {
    // Chooses the output attribute by the shape's type, takes its value and places it with the
    // world matrix before handing it to obj. An unknown type falls through to the failure at the
    // end.
    const ZMatrix world = dag::worldMatrix(shape);
    const ZFn::Type kind = shape->type->apiType;
    if (kind == ZFn::kMesh) {
        const MeshGeometry* g = meshGeometry(shape);
        auto* data = dynamic_cast<MeshData*>(shapeValue(shape, "outMesh"));
        if (!g || (data && data->empty))
            return ZStatus(ZS::kFailure, "'" + shape->name + "' has no mesh");
        // The points are moved in a copy, so exporting never alters the mesh in the scene.
        MeshGeometry placed = *g;
        // The point stands on the left of the matrix, and it is rebuilt from x, y and z alone,
        // leaving out its stored w.
        for (ZPoint& p : placed.points) p = ZPoint(p.x, p.y, p.z) * world;
        return obj.add(placed, shape->name);
    }
    if (kind == ZFn::kNurbsCurve) {
        auto* data = dynamic_cast<NurbsCurveData*>(shapeValue(shape, "local"));
        ZStatus s;
        // Missing data and a failed transformation both leave c empty, so one test covers the two
        // cases.
        std::optional<NurbsCurve> c = data ? data->transformedCurve(s) : std::nullopt;
        if (!c) return ZStatus(ZS::kFailure, "'" + shape->name + "' has no curve");
        // The world matrix is applied to this local curve, not to the one stored in the shape.
        s = c->transform(world);
        return s ? obj.add(*c, 8, shape->name) : s;
    }
    if (kind == ZFn::kNurbsSurface) {
        auto* data = dynamic_cast<NurbsSurfaceData*>(shapeValue(shape, "local"));
        ZStatus s;
        std::optional<NurbsSurface> f = data ? data->transformedSurface(s) : std::nullopt;
        if (!f) return ZStatus(ZS::kFailure, "'" + shape->name + "' has no surface");
        s = f->transform(world);
        return s ? obj.add(*f, TessellationOptions{}, shape->name) : s;
    }
    if (kind == ZFn::kLattice) {
        // The lattice as it is shown: what its output carries (a wobble or
        // other node may feed the deformer instead, but the shape shows its own).
        auto* data = dynamic_cast<LatticeData*>(shapeValue(shape, "latticeOutput"));
        if (!data) return ZStatus(ZS::kFailure, "'" + shape->name + "' has no lattice");
        // As with a mesh, only a copy of the points is moved; the lattice itself is passed along
        // unchanged.
        std::vector<ZPoint> placed = data->lattice.points();
        for (ZPoint& p : placed) p = ZPoint(p.x, p.y, p.z) * world;
        return obj.add(data->lattice, placed, shape->name);
    }
    return ZStatus(ZS::kFailure, "'" + shape->name + "' is not a mesh, curve or surface");
}

// What geometryInfo accepts when it is given a node. A lattice is not included, though a plug that
// holds one can still be described.
bool isGeometry(const NodeImpl* n) {
    const ZFn::Type k = n->type->apiType;
    return k == ZFn::kMesh || k == ZFn::kNurbsCurve || k == ZFn::kNurbsSurface;
}
// exportObj takes lattices as well.
bool isExportable(const NodeImpl* n) {
    return isGeometry(n) || n->type->apiType == ZFn::kLattice;
}

/// `exportObj PATH OBJECT...`: the meshes, curves and surfaces named (or
/// directly under the transforms named), in world space, into one OBJ file,
/// replaced whole or not at all.
CommandOutcome exportObj(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    const std::vector<std::string> names = textsOf(w.positional);
    if (names.size() < 2) return error("usage: exportObj PATH OBJECT...");
    // Every name is resolved before the output is opened, so a misspelled object ends the command
    // before any file work. names[0] is the path, so the objects start at 1.
    std::vector<NodeImpl*> shapes;
    for (size_t i = 1; i < names.size(); ++i) {
        NodeImpl* n = h.graph.find(names[i]);
        if (!n) return error("no node named '" + names[i] + "'");
        // If the count has not grown after this name, it gave nothing to export and is an error.
        // Only direct children of a transform are looked at, and a shape reached through two names
        // is listed twice.
        const size_t before = shapes.size();
        if (isExportable(n)) {
            shapes.push_back(n);
        } else if (dag::isTransform(n)) {
            for (NodeImpl* c : dag::childrenOf(n))
                if (c->alive() && isExportable(c)) shapes.push_back(c);
        }
        if (shapes.size() == before)
            return error("'" + names[i] +
                         "' is not a mesh, curve, surface or lattice, nor a transform of one");
    }
    // Declared before the buffer, the stream and obj, so it is destroyed after them and the file
    // outlasts those that write to it.
    AtomicFile file(names[0], "exportObj");
    std::string message;
    if (!file.open(message)) return error(message);
    FileBuffer buffer(file.file());
    std::ostream out(&buffer);
    ObjText obj(out);
    // The first shape that cannot be written ends the export before commit.
    for (NodeImpl* s : shapes) {
        ZStatus st = writeShape(obj, s);
        if (!st) return error(st.errorString().str());
    }
    out.flush();
    // Write errors do not stop the loop above, since the stream only remembers them. They have to
    // be caught here, before commit puts the result in place.
    if (!out) return error("writing '" + names[0] + "' failed");
    if (!file.commit(message)) return error(message);
    return ok(Value::fromString(names[0]));
}

// --- what geometry a value holds ------------------------------------------------------

std::string numbers(const std::vector<double>& values) {
    // Joins the numbers with single spaces; an empty list gives an empty text.
    std::string out;
    for (double v : values) out += (out.empty() ? "" : " ") + Value::fromFloat(v).asString();
    return out;
}

/// One line about a geometry value: its kind and sizes.
std::string describe(const DataObject* d) {
    // Tries each kind of data in turn by its real type. Null has to be answered first, since it
    // would fail every cast and be reported as "not geometry".
    if (!d) return "no data";
    if (auto* m = dynamic_cast<const MeshData*>(d)) {
        if (m->empty) return "mesh: empty";
        std::string text = "mesh: " + std::to_string(m->geometry.numVertices()) + " vertices, " +
                           std::to_string(m->geometry.numPolygons()) + " faces";
        // The box below starts from the first point, so a mesh without points ends here.
        if (m->geometry.points.empty()) return text;
        // Starting from a real point and not from zero keeps the origin out of the box: x values 2
        // and 5 give 2 to 5, not 0 to 5. The coordinates are those stored in the data, with no
        // world matrix applied.
        ZPoint lo = m->geometry.points[0], hi = lo;
        for (const ZPoint& p : m->geometry.points)
            for (unsigned k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        return text + ", from " + numbers({lo.x, lo.y, lo.z}) + " to " +
               numbers({hi.x, hi.y, hi.z});
    }
    if (auto* c = dynamic_cast<const NurbsCurveData*>(d)) {
        if (!c->curve) return "nurbsCurve: empty";
        const NurbsCurve& k = *c->curve;
        return "nurbsCurve: degree " + std::to_string(k.degree()) + ", " +
               std::to_string(k.numCVs()) + " CVs, " + std::to_string(k.numSpans()) +
               " spans, knots " + numbers(k.knots());
    }
    if (auto* f = dynamic_cast<const NurbsSurfaceData*>(d)) {
        if (!f->surface) return "nurbsSurface: empty";
        const NurbsSurface& k = *f->surface;
        return "nurbsSurface: degree " + std::to_string(k.degreeU()) + " x " +
               std::to_string(k.degreeV()) + ", " + std::to_string(k.numCVsU()) + " x " +
               std::to_string(k.numCVsV()) + " CVs, u knots " + numbers(k.knotsU()) + ", v knots " +
               numbers(k.knotsV());
    }
    if (auto* l = dynamic_cast<const LatticeData*>(d)) {
        const LatticeGeometry& g = l->lattice;
        ZPoint lo = g.points()[0], hi = lo;
        for (const ZPoint& p : g.points())
            for (unsigned k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        return "lattice: " + std::to_string(g.s()) + " x " + std::to_string(g.t()) + " x " +
               std::to_string(g.u()) + " points, from " + numbers({lo.x, lo.y, lo.z}) + " to " +
               numbers({hi.x, hi.y, hi.z});
    }
    return "not geometry";
}

/// `geometryInfo NODE|PLUG`: a line about the mesh, curve or surface a shape
/// shows (a transform's first geometry shape, or a shape) or a plug holds
/// (evaluated first); for an array plug, one line per element.
CommandOutcome geometryInfo(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: geometryInfo NODE|NODE.ATTRIBUTE");
    const std::string name = w.positional[0].asString();
    PlugRef p;
    // A dot marks the name as a plug; without one it is a node, and the attribute to read is
    // chosen below.
    if (name.find('.') != std::string::npos) {
        std::string err;
        p = resolvePlug(h.graph, name, err);
        if (!p.valid()) return error(err);
    } else {
        NodeImpl* n = h.graph.find(name);
        if (!n) return error("no node named '" + name + "'");
        NodeImpl* shape = isGeometry(n) ? n : nullptr;
        // The first living geometry child wins; the !shape test makes the loop pass over the
        // others.
        if (!shape && dag::isTransform(n))
            for (NodeImpl* c : dag::childrenOf(n))
                if (!shape && c->alive() && isGeometry(c)) shape = c;
        if (!shape) return error("'" + name + "' is not a mesh, curve or surface");
        // Element -1 stands for the attribute as a whole and not for one entry of an array.
        p = PlugRef{shape,
                    shape->findAttribute(shape->type->apiType == ZFn::kMesh ? "outMesh" : "local"),
                    -1};
    }
    // storedData reads the value's bytes as a data object, so other kinds of attribute must be
    // turned away before it is called.
    if (p.attr->kind != AttrKind::Typed)
        return error("'" + plugName(p) + "' holds no geometry (" + p.attr->typeName() + ")");
    // A whole array is evaluated at once and then listed by each element's own index, which need
    // not match its position: elements 0 and 4 give "[0] ..." and "[4] ...". With no slot the
    // result is an empty array.
    if (p.attr->isArray() && p.element < 0) {
        p.node->evaluateArray(p.attr);
        std::vector<std::string> lines;
        if (Slot* slot = p.node->slotFor(p.attr))
            for (const Element& e : slot->elements)
                lines.push_back("[" + std::to_string(e.index) + "] " +
                                describe(storedData(e.data.data())));
        return ok(Value::fromStringArray(lines));
    }
    p.node->evaluate(p.attr, p.element);
    // A null pointer here gives the same "no data" that describe returns for a missing object.
    const unsigned char* at = p.node->valuePtr(p.attr, p.element, false);
    return ok(Value::fromString(at ? describe(storedData(at)) : "no data"));
}

}  // namespace

// Each function holds h by reference, so h has to outlive the dispatcher's use of them.
void registerGeometryCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "curve", [&h](auto& w) { return curve(h, w); },
        "curve -d DEGREE -p X Y Z -p X Y Z ... [-k KNOT -k KNOT ...]");
    h.dispatcher.addBuiltin(
        "exportObj", [&h](auto& w) { return exportObj(h, w); }, "exportObj PATH OBJECT...");
    h.dispatcher.addBuiltin(
        "geometryInfo", [&h](auto& w) { return geometryInfo(h, w); },
        "geometryInfo NODE|NODE.ATTRIBUTE");
}

}  // namespace zinnor
