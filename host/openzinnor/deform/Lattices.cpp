/*
 * Defines a lattice shape node and a lattice deformer node, and the functions that register,
 * build, edit, connect and reset them. A shape's stored divisions and points are gathered by
 * readLattice into its lattice output; that output and two world matrices reach the deformer,
 * which prepares one deformation per compute and applies it to copies of its input elements. Each
 * result leaves at the index it came in on, towards the shape connected there. The types must be
 * registered before createLatticeSet can look up the deformer type, and addGeometry then splices
 * that deformer in front of a shape. What addGeometry records is what restoreGeometry needs to
 * take the splice back once the deformer's connection is gone.
 */
#include "deform/Lattices.h"

#include "base/ApiAccess.h"
#include "base/Diagnostics.h"
#include "dag/Dag.h"
#include "dag/HostTypes.h"
#include "dag/Shapes.h"
#include "dg/Data.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zinnor::deform {

namespace {

// With `output` set the attribute is neither writable nor storable, because its value comes from
// compute and can be rebuilt from the inputs. Other attributes keep the constructor's flags, so a
// caller that wants an unstored input clears that flag itself, as is done for
// "deformedLatticePoints".
ZObject typedAttribute(const char* longName, const char* shortName, DataKind kind, bool output) {
    auto* a = new Attribute(AttrKind::Typed, longName, shortName);
    a->dataKind = kind;
    if (output) {
        a->setFlag(kWritable, false);
        a->setFlag(kStorable, false);
    }
    return handleOf(a);
}

// The two setters act on the attribute `m` has just created, so they have to follow create.
ZObject matrixOutput(const char* longName, const char* shortName) {
    ZFnMatrixAttribute m;
    ZObject a = m.create(longName, shortName, ZFnMatrixAttribute::kDouble);
    m.setWritable(false);
    m.setStorable(false);
    return a;
}

// Evaluates before reading, so that a connected input has first taken the value of its source.
// When the node holds no value for the attribute the default-constructed matrix is returned.
ZMatrix readMatrix(NodeImpl* n, Attribute* a) {
    n->evaluate(a, -1);
    ZMatrix m;
    if (const unsigned char* p = n->valuePtr(a, -1, false))
        std::memcpy(m.matrix, p, sizeof m.matrix);
    return m;
}

// Stores a count only when it differs from the present one. Writing 2 over 2 returns before
// propagateChange, so nothing downstream is dirtied for an unchanged division.
void writeCount(NodeImpl* n, Attribute* a, unsigned value) {
    unsigned char* p = n->valuePtr(a, -1, true);
    if (!p || readNumber(p, a->numericType) == value) return;
    writeNumber(p, a->numericType, value);
    propagateChange(n, a, -1);
}

// --- the lattice shape -----------------------------------------------------------

class LatticeShapeNode : public ZPxNode {
  public:
    static void* creator() { return new LatticeShapeNode; }
    static ZStatus initialize() {
        ZFnNumericAttribute n;
        sDivisions = n.create("sDivisions", "sd", ZFnNumericData::kLong, 2);
        tDivisions = n.create("tDivisions", "td", ZFnNumericData::kLong, 2);
        uDivisions = n.create("uDivisions", "ud", ZFnNumericData::kLong, 2);
        ZObject x = n.create("xValue", "xv", ZFnNumericData::kDouble, 0);
        ZObject y = n.create("yValue", "yv", ZFnNumericData::kDouble, 0);
        ZObject z = n.create("zValue", "zv", ZFnNumericData::kDouble, 0);
        controlPoints = n.create("controlPoints", "pt", x, y, z);
        // Applies to "controlPoints", the attribute `n` created last; another create in between
        // would turn the wrong attribute into an array.
        n.setArray(true);
        latticeOutput = typedAttribute("latticeOutput", "lo", DataKind::Lattice, true);
        worldMatrix = matrixOutput("worldMatrix", "wm");
        for (const ZObject& a :
             {sDivisions, tDivisions, uDivisions, controlPoints, latticeOutput, worldMatrix})
            addAttribute(a);
        // "worldMatrix" is left out because neither divisions nor points alter it. It depends on
        // the transforms above the shape, and registerLatticeTypes hooks it up for that.
        for (const ZObject& a : {sDivisions, tDivisions, uDivisions, controlPoints})
            attributeAffects(a, latticeOutput);
        addDagAttributes();
        return ZS::kSuccess;
    }
    // Every new lattice holds its grid points, so that each one can be read.
    void postConstructor() override { writeLattice(ApiAccess::hostNode(*this), LatticeGeometry()); }

    // Answers for two outputs, and each branch stores its value before marking the plug clean.
    // Divisions that readLattice refuses end the call with a warning and without markClean, so the
    // output does not pass for computed.
    ZStatus compute(const ZPlug& plug, ZDataBlock&) override {
        NodeImpl* self = ApiAccess::hostNode(*this);
        if (plug == worldMatrix) {
            Attribute* a = self->findAttribute("worldMatrix");
            const ZMatrix m = dag::worldMatrix(self);
            std::memcpy(self->valuePtr(a, -1, true), m.matrix, sizeof m.matrix);
            self->markClean(a, -1);
            return ZS::kSuccess;
        }
        if (!(plug == latticeOutput)) return ZS::kUnknownParameter;
        // A new object is filled on each compute instead of editing the stored one, so a holder of
        // the earlier lattice value does not see it change.
        Ref<LatticeData> data(new LatticeData);
        ZStatus s = readLattice(self, data->lattice);
        if (!s) {
            diagnostics().warn("lattice '" + self->name + "': " + s.errorString().str());
            return s;
        }
        Attribute* a = self->findAttribute("latticeOutput");
        storeData(self->valuePtr(a, -1, true), data.get());
        self->markClean(a, -1);
        return ZS::kSuccess;
    }
    static inline ZObject sDivisions, tDivisions, uDivisions, controlPoints, latticeOutput,
        worldMatrix;
};

// --- the deformer --------------------------------------------------------------

/// The geometry value of a shape's kind: where its points are.
std::vector<ZPoint>* pointsOf(DataObject* d) {
    // A null `d` is allowed, since dynamic_cast of null gives null. Only meshes expose their
    // points for editing in place; curves and surfaces also give null here, and callers handle
    // them through cvs() and setCVs().
    if (auto* m = dynamic_cast<MeshData*>(d)) return m->empty ? nullptr : &m->geometry.points;
    return nullptr;
}

// Pulls lattice, matrices and envelope once per compute, then treats each geometry element on its
// own, so one element that cannot be deformed does not stop the others. shapeFed is also used by
// geometryBounds, which keeps the fitted box in the same space as the deformation.
class LatticeDeformerNode : public ZPxNode {
  public:
    static void* creator() { return new LatticeDeformerNode; }
    static ZStatus initialize() {
        deformedLatticePoints =
            typedAttribute("deformedLatticePoints", "dlp", DataKind::Lattice, false);
        ZFnAttribute(deformedLatticePoints).setStorable(false);
        ZFnMatrixAttribute m;
        deformedLatticeMatrix =
            m.create("deformedLatticeMatrix", "dlm", ZFnMatrixAttribute::kDouble);
        m.setStorable(false);
        baseLatticeMatrix = m.create("baseLatticeMatrix", "blm", ZFnMatrixAttribute::kDouble);
        m.setStorable(false);
        envelope = ZFnNumericAttribute().create("envelope", "en", ZFnNumericData::kFloat, 1.0);
        // The kind is None because elements of this one array may hold meshes, curves or surfaces;
        // deformValue tells them apart at run time.
        input = typedAttribute("input", "ip", DataKind::None, false);
        ZFnAttribute(input).setArray(true);
        outputGeometry = typedAttribute("outputGeometry", "og", DataKind::None, true);
        ZFnAttribute(outputGeometry).setArray(true);
        for (const ZObject& a : {deformedLatticePoints, deformedLatticeMatrix, baseLatticeMatrix,
                                 envelope, input, outputGeometry})
            addAttribute(a);
        // Every input affects the whole output array, so a change to one geometry element or to
        // the lattice dirties "outputGeometry" through the same relation.
        for (const ZObject& a :
             {deformedLatticePoints, deformedLatticeMatrix, baseLatticeMatrix, envelope, input})
            attributeAffects(a, outputGeometry);
        return ZS::kSuccess;
    }

    ZStatus compute(const ZPlug& plug, ZDataBlock&) override {
        if (!(plug == outputGeometry)) return ZS::kUnknownParameter;
        NodeImpl* self = ApiAccess::hostNode(*this);
        Attribute* out = self->findAttribute("outputGeometry");
        Attribute* in = self->findAttribute("input");
        // Negative when the array as a whole is asked for, which is what the choice of indices
        // below tests.
        const int requested = ApiAccess::elementIndex(plug);

        // The deformation, once for every element asked for.
        LatticeDeformation deformation;
        // Stays false when there is no lattice data, or when the envelope is zero or not finite.
        // The loop then hands each input value on as the same object, with no clone.
        bool deforms = false;
        Attribute* dlp = self->findAttribute("deformedLatticePoints");
        self->evaluate(dlp, -1);
        const unsigned char* lp = self->valuePtr(dlp, -1, false);
        // The lattice value is optional: a null pointer or data of another kind skips the whole
        // preparation, and the deformer becomes a pass-through.
        if (auto* lattice = lp ? dynamic_cast<LatticeData*>(storedData(lp)) : nullptr) {
            Attribute* en = self->findAttribute("envelope");
            self->evaluate(en, -1);
            const double envelopeValue = readNumber(self->valuePtr(en, -1, true), en->numericType);
            ZStatus s = deformation.prepare(
                lattice->lattice, readMatrix(self, self->findAttribute("deformedLatticeMatrix")),
                readMatrix(self, self->findAttribute("baseLatticeMatrix")), envelopeValue);
            // Returns before any output element is written or marked clean, unlike a failure on a
            // single geometry in the loop below.
            if (!s) {
                diagnostics().warn("lattice deformer '" + self->name + "': " +
                                   s.errorString().str() + "; the geometry is left as it was");
                return s;
            }
            deforms = std::isfinite(envelopeValue) && envelopeValue != 0.0;
        }

        // The elements asked for: one, or every element the input has or a
        // connection brings.
        std::vector<int> indices;
        if (requested >= 0) {
            indices.push_back(requested);
        } else {
            // Evaluated before the slot is read, so that elements brought by evaluation are
            // already in it when its indices are collected.
            self->evaluateArray(in);
            if (const Slot* slot = self->slotFor(in))
                for (const Element& e : slot->elements)
                    indices.push_back(static_cast<int>(e.index));
            for (const Connection* c : self->incoming)
                if (c->dstAttr == in) indices.push_back(c->dstIndex);
            // An index with both a stored element and a connection was added twice. Sorting must
            // come first because unique only drops neighbours: stored 0, 2 and connected 2, 1
            // become 0, 1, 2, 2 and then 0, 1, 2.
            std::sort(indices.begin(), indices.end());
            indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        }
        for (int i : indices) {
            self->evaluate(in, i);
            const unsigned char* ip = self->valuePtr(in, i, false);
            DataObject* given = ip ? storedData(ip) : nullptr;
            // The result starts as the undeformed input and is replaced only after a successful
            // deformation, so a failing element still passes its geometry on.
            Ref<DataObject> made(given);
            if (given && deforms) {
                // The input value may be shared with the node it came from, or with the value
                // addGeometry recorded, so the points are moved in a clone. Editing `given` would
                // deform the source too, and deform it again on the next compute.
                Ref<DataObject> moved = given->clone();
                ZStatus s = deformValue(moved.get(), shapeFed(self, out, i), deformation);
                if (s)
                    made = moved;
                else
                    diagnostics().warn("lattice deformer '" + self->name + "': " +
                                       s.errorString().str() + "; that geometry is not deformed");
            }
            if (unsigned char* op = self->valuePtr(out, i, true)) storeData(op, made.get());
            self->markClean(out, i);
        }
        // For a whole-array request this marks the array plug itself, which the loop over single
        // elements has not touched.
        self->markClean(out, requested);
        return ZS::kSuccess;
    }

    /// The shape element `i` of the output feeds (null when it feeds none).
    static NodeImpl* shapeFed(NodeImpl* self, Attribute* out, int i) {
        // Returns the first match in the connection list. If one output element feeds several
        // nodes, the geometry is deformed in the space of that first one.
        for (const Connection* c : self->outgoing)
            if (c->srcAttr == out && c->srcIndex == i) return c->dst;
        return nullptr;
    }

    /// Deforms a geometry value of its own in place, in the space of `shape`.
    static ZStatus deformValue(DataObject* d, NodeImpl* shape, const LatticeDeformation& how) {
        // Geometry points are in the shape's own space while the lattices are given by world
        // matrices, so deformPoints needs this matrix to relate the two. Moving the shape through
        // the lattice therefore changes its deformation.
        const ZMatrix toWorld = shape ? dag::worldMatrix(shape) : ZMatrix();
        if (std::vector<ZPoint>* points = pointsOf(d)) return deformPoints(how, toWorld, *points);
        if (auto* c = dynamic_cast<NurbsCurveData*>(d); c && c->curve) {
            // The control vertices are deformed in a copy and set back only on success. A mesh is
            // deformed directly in its point array instead; compute drops the whole clone if that
            // fails.
            std::vector<ZPoint> cvs = c->curve->cvs();
            ZStatus s = deformPoints(how, toWorld, cvs);
            return s ? c->curve->setCVs(cvs) : s;
        }
        if (auto* f = dynamic_cast<NurbsSurfaceData*>(d); f && f->surface) {
            std::vector<ZPoint> cvs = f->surface->cvs();
            ZStatus s = deformPoints(how, toWorld, cvs);
            return s ? f->surface->setCVs(cvs) : s;
        }
        return ZS::kSuccess;  // nothing to move (an empty value)
    }

    static inline ZObject deformedLatticePoints, deformedLatticeMatrix, baseLatticeMatrix, envelope,
        input, outputGeometry;
};

/// Where a shape of this kind takes its geometry.
const char* shapeInputName(const NodeImpl* shape) {
    // The null result doubles as the test for "cannot be deformed" in deformableShapeOf, so a kind
    // added here is accepted by addGeometry as well. deformValue and geometryBounds must then know
    // its data too.
    switch (shape->type->apiType) {
        case ZFn::kMesh:
            return "inMesh";
        case ZFn::kNurbsCurve:
        case ZFn::kNurbsSurface:
            return "create";
        default:
            return nullptr;
    }
}

/// The source connected to `matrixInput` of the deformer: the lattice shape it comes from.
NodeImpl* matrixSource(NodeImpl* deformer, const char* matrixInput) {
    if (!deformer || !isLatticeDeformer(deformer)) return nullptr;
    Attribute* a = deformer->findAttribute(matrixInput);
    // The lattice is found through the live connection and not remembered anywhere, so
    // reconnecting the matrix input changes the answer. A source that is not a lattice shape is
    // passed over.
    for (const Connection* c : deformer->incoming)
        if (c->dstAttr == a && isLatticeShape(c->src)) return c->src;
    return nullptr;
}

/// Reads `[n]` at `pos`; false when the text there is not one.
bool bracketIndex(const std::string& text, size_t& pos, long long& value) {
    // `pos` moves only on success, to just after the bracket, so calls can be chained. With "[12]"
    // starting at 5, the closing bracket is at 8, the digits are "12" and `pos` becomes 9.
    if (pos >= text.size() || text[pos] != '[') return false;
    const size_t close = text.find(']', pos);
    if (close == std::string::npos || close == pos + 1) return false;
    const std::string digits = text.substr(pos + 1, close - pos - 1);
    // Signs, ranges and blanks are refused, and nine digits at most keep the value at or below
    // 999999999, so later narrowing to unsigned loses nothing.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
        return false;
    value = std::atoll(digits.c_str());
    pos = close + 1;
    return true;
}

}  // namespace

void registerLatticeTypes(Registry& r) {
    NodeType* lattice = r.registerHostType("lattice", hostTypes::kLattice,
                                           LatticeShapeNode::creator, LatticeShapeNode::initialize,
                                           ZFn::kLattice, true, {ZFn::kDeformableGeometry});
    NodeType* deformer = r.registerHostType(
        "latticeDeformer", hostTypes::kLatticeDeformer, LatticeDeformerNode::creator,
        LatticeDeformerNode::initialize, ZFn::kLatticeDeformer, false);
    if (!lattice || !deformer) {
        diagnostics().warn(
            "the host's lattice types could not be registered (a name or id is taken)");
        return;
    }
    // The world matrix follows the transforms above the shape (the DAG dirties
    // it when they change) and is computed like any output.
    Attribute* wm = lattice->findAttribute("worldMatrix");
    wm->computed = true;
    lattice->computedAttrs.push_back(wm);
}

bool isLatticeShape(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kLattice;
}

NodeImpl* latticeShapeOf(NodeImpl* n) {
    if (isLatticeShape(n)) return n;
    if (!dag::isTransform(n)) return nullptr;
    // Only direct children are searched, and those no longer alive are skipped so that a destroyed
    // lattice is not handed back.
    for (NodeImpl* c : dag::childrenOf(n))
        if (c->alive() && isLatticeShape(c)) return c;
    return nullptr;
}

// Starts from the regular grid for the stored divisions and lays the stored elements over it,
// which is how an element never set still gets a position. `out` is usable only when the status is
// success.
ZStatus readLattice(NodeImpl* shape, LatticeGeometry& out) {
    if (!isLatticeShape(shape)) return ZStatus(ZS::kInvalidParameter, "not a lattice");
    auto count = [shape](const char* name) {
        // The range is tested before the cast because converting a double outside the range of
        // unsigned is undefined. A negative, huge or NaN value becomes 0 and is left to
        // setDivisions to judge.
        const double v = dag::numberValue(shape, name, 2);
        return v >= 0 && v <= 1e9 ? static_cast<unsigned>(v) : 0u;
    };
    const unsigned s = count("sDivisions"), t = count("tDivisions"), u = count("uDivisions");
    ZStatus status = out.setDivisions(s, t, u);
    if (!status) return status;
    Attribute* pt = shape->findAttribute("controlPoints");
    const Slot* slot = shape->slotFor(pt);
    // No stored elements at all is a valid lattice: the grid laid out above is already the answer.
    if (!slot) return ZS::kSuccess;
    std::vector<ZPoint>& points = out.points();
    for (const Element& e : slot->elements) {
        if (e.index >= points.size()) continue;  // beyond the divisions: not a point of this grid
        const unsigned char* p = e.data.data();
        points[e.index] = ZPoint(readNumber(p + pt->leaves[0].offset, ZFnNumericData::kDouble),
                                 readNumber(p + pt->leaves[1].offset, ZFnNumericData::kDouble),
                                 readNumber(p + pt->leaves[2].offset, ZFnNumericData::kDouble));
    }
    return ZS::kSuccess;
}

namespace {
// Creates the element if needed but does not propagate the change. Callers do that afterwards, so
// writing a whole grid dirties what follows once and not once per point.
void storePoint(NodeImpl* shape, Attribute* pt, size_t index, const ZPoint& p) {
    unsigned char* q = shape->valuePtr(pt, static_cast<int>(index), true);
    if (!q) return;
    writeNumber(q + pt->leaves[0].offset, ZFnNumericData::kDouble, p.x);
    writeNumber(q + pt->leaves[1].offset, ZFnNumericData::kDouble, p.y);
    writeNumber(q + pt->leaves[2].offset, ZFnNumericData::kDouble, p.z);
}
}  // namespace

void writeLattice(NodeImpl* shape, const LatticeGeometry& lattice) {
    if (!isLatticeShape(shape)) return;
    writeCount(shape, shape->findAttribute("sDivisions"), lattice.s());
    writeCount(shape, shape->findAttribute("tDivisions"), lattice.t());
    writeCount(shape, shape->findAttribute("uDivisions"), lattice.u());
    Attribute* pt = shape->findAttribute("controlPoints");
    // Drops elements left from a larger grid. Going from 3 x 3 x 3 to 2 x 2 x 2 removes elements 8
    // to 26; if they stayed, they would come back as old positions when the divisions grew again.
    shape->truncateElements(pt, static_cast<uint32_t>(lattice.size()));
    for (size_t i = 0; i < lattice.size(); ++i) storePoint(shape, pt, i, lattice.points()[i]);
    propagateChange(shape, pt, -1);
}

// `index` is the flat element index and is not checked against the divisions. A point stored
// beyond them is ignored by readLattice, so callers should take the index from the lattice's own
// index().
void writeLatticePoint(NodeImpl* shape, size_t index, const ZPoint& p) {
    if (!isLatticeShape(shape)) return;
    Attribute* pt = shape->findAttribute("controlPoints");
    storePoint(shape, pt, index, p);
    propagateChange(shape, pt, static_cast<int>(index));
}

bool latticePointPath(const Graph& graph, const std::string& text, std::string& rewritten,
                      std::string& error) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos) return false;
    size_t pos = dot + 1;
    // The attribute name counts only when a bracket follows it directly, so "pt" does not match
    // the start of a longer name. The size test comes first to keep text[pos + n] inside the
    // string.
    for (const char* name : {"controlPoints", "pt"}) {
        const size_t n = std::strlen(name);
        if (text.compare(pos, n, name) == 0 && pos + n < text.size() && text[pos + n] == '[') {
            pos += n;
            break;
        }
    }
    long long s, t, u;
    // Fewer than three brackets is not this form, so a plain element path such as "pt[5]" returns
    // false and is left unchanged.
    if (!bracketIndex(text, pos, s) || !bracketIndex(text, pos, t) || !bracketIndex(text, pos, u))
        return false;
    NodeImpl* shape = latticeShapeOf(graph.find(text.substr(0, dot)));
    if (!shape) return false;
    LatticeGeometry lattice;
    ZStatus status = readLattice(shape, lattice);
    if (!status) {
        error = "'" + shape->name + "': " + status.errorString().str();
        return true;
    }
    // Each index is checked by itself because a bad one can still give a valid flat index. In a 2
    // x 2 x 2 lattice [0][0][3] would give element 3, which is really point [0][1][1].
    if (s >= lattice.s() || t >= lattice.t() || u >= lattice.u()) {
        error = "lattice '" + shape->name + "' has no point [" + std::to_string(s) + "][" +
                std::to_string(t) + "][" + std::to_string(u) + "] (it has " +
                std::to_string(lattice.s()) + " x " + std::to_string(lattice.t()) + " x " +
                std::to_string(lattice.u()) + ")";
        return true;
    }
    const size_t index =
        lattice.index(static_cast<unsigned>(s), static_cast<unsigned>(t), static_cast<unsigned>(u));
    // Whatever follows the third bracket is kept. In a 2 x 3 x 4 lattice, [1][2][3] followed by
    // ".xv" becomes (1·3 + 2)·4 + 3, so "controlPoints[23].xv" on the shape, even if the text
    // named its transform.
    rewritten = shape->name + ".controlPoints[" + std::to_string(index) + "]" + text.substr(pos);
    return true;
}

// --- the deformer -------------------------------------------------------------------

bool isLatticeDeformer(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kLatticeDeformer;
}

ZStatus createLatticeSet(const Registry& registry, Graph& graph, unsigned s, unsigned t, unsigned u,
                         const std::string& name, LatticeSet& out) {
    LatticeGeometry grid;
    // The divisions are tried on a loose grid before any node exists, so a refused size needs no
    // undoing.
    ZStatus status = grid.setDivisions(s, t, u);
    if (!status) return status;
    NodeType* type = registry.nodeType("latticeDeformer");
    if (!type) return ZStatus(ZS::kFailure, "the host has no lattice deformer type");
    LatticeSet made;
    Ref<NodeImpl> deformer;
    status = graph.create(type, name.empty() ? "latticeDeformer1" : name, deformer);
    if (!status) return status;
    made.deformer = deformer.get();
    // Destroys whatever `made` holds at the moment of failure and skips members still null, so the
    // same step serves a failed shape and a failed connection.
    auto undoAll = [&graph, &made]() {
        for (NodeImpl* n : made.nodes())
            if (n) graph.destroy(n);
    };
    status = dag::createShape(registry, graph, "lattice", name.empty() ? "" : name + "Lattice",
                              "lattice", made.latticeTransform, made.lattice);
    if (status)
        status = dag::createShape(registry, graph, "lattice", name.empty() ? "" : name + "Base",
                                  "latticeBase", made.baseTransform, made.base);
    if (!status) {
        undoAll();
        return status;
    }
    writeLattice(made.lattice, grid);
    writeLattice(made.base, grid);
    auto plug = [](NodeImpl* n, const char* attr) {
        return PlugRef{n, n->findAttribute(attr), -1};
    };
    // Only the base lattice's matrix is connected, not its points. The deformer never reads them,
    // so editing the base's points leaves the deformation as it is, while moving its transform
    // changes it.
    const std::pair<PlugRef, PlugRef> links[] = {
        {plug(made.lattice, "latticeOutput"), plug(made.deformer, "deformedLatticePoints")},
        {plug(made.lattice, "worldMatrix"), plug(made.deformer, "deformedLatticeMatrix")},
        {plug(made.base, "worldMatrix"), plug(made.deformer, "baseLatticeMatrix")},
    };
    for (const auto& [src, dst] : links) {
        status = graph.connect(src, dst);
        if (!status) {
            undoAll();
            return status;
        }
    }
    out = made;
    return ZS::kSuccess;
}

NodeImpl* deformedLatticeOf(NodeImpl* deformer) {
    return matrixSource(deformer, "deformedLatticeMatrix");
}

NodeImpl* baseLatticeOf(NodeImpl* deformer) {
    return matrixSource(deformer, "baseLatticeMatrix");
}

NodeImpl* deformableShapeOf(NodeImpl* object) {
    if (!object || !object->alive()) return nullptr;
    if (shapeInputName(object)) return object;
    if (!dag::isTransform(object)) return nullptr;
    // The first deformable child wins. When a transform holds several such shapes, the others are
    // reached only by passing the shape itself.
    for (NodeImpl* c : dag::childrenOf(object))
        if (c->alive() && shapeInputName(c)) return c;
    return nullptr;
}

std::vector<NodeImpl*> deformedShapes(NodeImpl* deformer) {
    std::vector<std::pair<int, NodeImpl*>> fed;
    if (!isLatticeDeformer(deformer)) return {};
    Attribute* out = deformer->findAttribute("outputGeometry");
    for (const Connection* c : deformer->outgoing)
        if (c->srcAttr == out) fed.emplace_back(c->srcIndex, c->dst);
    // The connection list need not follow the element indices, so the shapes are sorted by output
    // element before the indices are dropped.
    std::sort(fed.begin(), fed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NodeImpl*> shapes;
    shapes.reserve(fed.size());
    for (auto& [i, n] : fed) shapes.push_back(n);
    return shapes;
}

ZStatus addGeometry(Graph& graph, NodeImpl* deformer, NodeImpl* object, GeometryLink* link) {
    if (!isLatticeDeformer(deformer))
        return ZStatus(ZS::kInvalidParameter, "not a lattice deformer");
    if (!object || !object->alive()) return ZStatus(ZS::kInvalidParameter, "not a node");
    // Tested before looking for a deformable shape, so a transform holding both a lattice and a
    // mesh is refused as well.
    if (latticeShapeOf(object))
        return ZStatus(
            ZS::kInvalidParameter,
            "'" + object->name + "' is a lattice; lattices are not deformed by lattices");
    NodeImpl* shape = deformableShapeOf(object);
    if (!shape)
        return ZStatus(ZS::kInvalidParameter, "'" + object->name +
                                                  "' is not a mesh, curve or surface, nor a "
                                                  "transform of one");
    // Besides refusing duplicates, this prevents a loop: the shape's present source would be the
    // deformer's own output, and moving that connection below would feed it into the deformer's
    // input.
    for (NodeImpl* s : deformedShapes(deformer))
        if (s == shape)
            return ZStatus(ZS::kInvalidParameter,
                           "'" + deformer->name + "' already deforms '" + shape->name + "'");
    Attribute* shapeIn = shape->findAttribute(shapeInputName(shape));
    Attribute* in = deformer->findAttribute("input");
    Attribute* out = deformer->findAttribute("outputGeometry");
    // The next index neither array uses.
    int index = 0;
    // Both stored elements and connections count, as either may exist without the other. Inputs 0
    // and 1 with an output connected at 3 give index 4; gaps are not reused, so an output never
    // meets an unrelated input.
    for (Attribute* a : {in, out}) {
        if (const Slot* slot = deformer->slotFor(a))
            for (const Element& e : slot->elements)
                index = std::max(index, static_cast<int>(e.index) + 1);
        for (const Connection* c : a == in ? deformer->incoming : deformer->outgoing)
            if ((a == in ? c->dstAttr : c->srcAttr) == a)
                index = std::max(index, (a == in ? c->dstIndex : c->srcIndex) + 1);
    }
    GeometryLink made;
    made.shape = Ref<NodeImpl>(shape);
    made.shapeInput = shapeIn;
    made.element = index;
    const PlugRef inPlug{deformer, in, index};
    const PlugRef outPlug{deformer, out, index};
    const PlugRef shapePlug{shape, shapeIn, -1};
    ZStatus status;
    if (Connection* c = graph.incomingTo(shapePlug)) {
        // The endpoints are copied before disconnect, since `c` may no longer be valid afterwards.
        // The same copy serves the undo here and restoreGeometry later.
        made.formerSource = PlugRef{c->src, c->srcAttr, c->srcIndex};
        status = graph.disconnect(made.formerSource, shapePlug);
        if (status) status = graph.connect(made.formerSource, inPlug);
        if (!status) {
            graph.connect(made.formerSource, shapePlug, true);
            return status;
        }
    } else {
        // The shape's own geometry: a copy of the value (shared until changed).
        shape->evaluate(shapeIn, -1);
        const unsigned char* p = shape->valuePtr(shapeIn, -1, false);
        // Kept in the link as well as stored in the deformer, so the shape's own geometry can be
        // given back after its input has been overwritten by deformed values.
        made.ownValue = Ref<DataObject>(p ? storedData(p) : nullptr);
        unsigned char* q = deformer->valuePtr(in, index, true);
        if (q) storeData(q, made.ownValue.get());
        propagateChange(deformer, in, index);
    }
    // Made last in both cases, when the shape's input has been freed and the deformer's input is
    // already fed.
    status = graph.connect(outPlug, shapePlug);
    if (!status) {
        // Undoes whichever branch ran: the former connection goes back to the shape, or the copied
        // element is removed so that its index does not stay taken.
        if (made.formerSource.valid()) {
            graph.disconnect(made.formerSource, inPlug);
            graph.connect(made.formerSource, shapePlug, true);
        } else {
            deformer->removeElement(in, static_cast<uint32_t>(index));
        }
        return status;
    }
    if (link) *link = made;
    return ZS::kSuccess;
}

void restoreGeometry(Graph& graph, const GeometryLink& link) {
    NodeImpl* shape = link.shape.get();
    if (!shape || !shape->alive() || !link.shapeInput) return;
    const PlugRef shapePlug{shape, link.shapeInput, -1};
    if (graph.incomingTo(shapePlug)) return;  // fed by something else meanwhile
    if (link.formerSource.valid()) {
        // If the former source has been destroyed, nothing is connected and the shape's input is
        // left as it stands. The recorded own value is used only when there was no former source.
        if (link.formerSource.node->alive()) graph.connect(link.formerSource, shapePlug);
        return;
    }
    if (unsigned char* p = shape->valuePtr(link.shapeInput, -1, true)) {
        storeData(p, link.ownValue.get());
        propagateChange(shape, link.shapeInput, -1);
    }
}

namespace {

/// The world-space bounding box of the geometry a deformer deforms.
bool geometryBounds(NodeImpl* deformer, ZPoint& lo, ZPoint& hi) {
    // Measures the deformer's inputs, not its outputs, so the box does not depend on the present
    // deformation. For curves and surfaces it encloses the control vertices, which can lie outside
    // the visible geometry.
    Attribute* in = deformer->findAttribute("input");
    Attribute* out = deformer->findAttribute("outputGeometry");
    bool any = false;
    const double inf = std::numeric_limits<double>::infinity();
    // An inside-out box, so the first finite point sets both corners. If none is found the corners
    // stay infinite, and the false result tells the caller not to use them.
    lo = ZPoint(inf, inf, inf);
    hi = ZPoint(-inf, -inf, -inf);
    const Slot* slot = deformer->slotFor(in);
    deformer->evaluateArray(in);
    if (!slot) return false;
    for (const Element& e : slot->elements) {
        const int i = static_cast<int>(e.index);
        const unsigned char* p = deformer->valuePtr(in, i, false);
        DataObject* d = p ? storedData(p) : nullptr;
        std::vector<ZPoint> points;
        if (std::vector<ZPoint>* pts = pointsOf(d)) points = *pts;
        if (auto* c = dynamic_cast<NurbsCurveData*>(d); c && c->curve) points = c->curve->cvs();
        if (auto* f = dynamic_cast<NurbsSurfaceData*>(d); f && f->surface)
            points = f->surface->cvs();
        NodeImpl* shape = LatticeDeformerNode::shapeFed(deformer, out, i);
        const ZMatrix m = shape ? dag::worldMatrix(shape) : ZMatrix();
        for (const ZPoint& q : points) {
            const ZPoint w = ZPoint(q.x, q.y, q.z) * m;
            // One infinite coordinate would stretch the box without limit, and NaN does not
            // compare in a useful way, so such points are left out.
            if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) continue;
            lo = ZPoint(std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z));
            hi = ZPoint(std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z));
            any = true;
        }
    }
    return any;
}

// Starts from default transform values, so anything besides translation and scale, such as an
// earlier rotation, is replaced by its default and not kept.
void placeTransform(NodeImpl* transform, const ZVector& translate, const ZVector& scale) {
    dag::TransformValues v;
    v.translate = translate;
    v.scale = scale;
    dag::setTransformValues(transform, v);
}

}  // namespace

// The base is placed first and the lattice then copies its transform; in the other order the
// lattice would keep the old placement after a fit.
ZStatus resetLattice(NodeImpl* deformer, bool fit) {
    NodeImpl* lattice = deformedLatticeOf(deformer);
    NodeImpl* base = baseLatticeOf(deformer);
    if (!lattice || !base)
        return ZStatus(ZS::kFailure, "'" + (deformer ? deformer->name : std::string("?")) +
                                         "' has no lattice and base lattice");
    NodeImpl* baseTransform = dag::transformOf(base);
    NodeImpl* latticeTransform = dag::transformOf(lattice);
    ZPoint lo, hi;
    // When nothing can be measured the fit is skipped without an error, and the rest of the reset
    // still takes place.
    if (fit && baseTransform && geometryBounds(deformer, lo, hi)) {
        ZVector size(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
        // A flat box gets a depth of a hundredth of its largest side (or 1 for a point).
        const double largest = std::max({size.x, size.y, size.z});
        // Keeps every side above zero, since a zero scale would give a matrix with no inverse. A
        // box of 10 x 4 x 0 has a least side of 0.1 and becomes 10 x 4 x 0.1; a single point
        // becomes 1 x 1 x 1.
        const double least = largest > 0 ? largest * 0.01 : 1.0;
        size = ZVector(std::max(size.x, least), std::max(size.y, least), std::max(size.z, least));
        // The size can serve directly as scale because the regular grid is one unit wide and
        // centred on the origin. For a side from 1 to 5, centre 3 and scale 4 take −0.5 to 1 and
        // 0.5 to 5.
        placeTransform(baseTransform,
                       ZVector((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2), size);
    }
    LatticeGeometry grid;
    // Read for its divisions: resetGrid then replaces the edited points with regular ones, and
    // writing back keeps the lattice's resolution.
    ZStatus s = readLattice(lattice, grid);
    if (!s) return s;
    grid.resetGrid();
    writeLattice(lattice, grid);
    // Copies the base's values whether or not a fit was made, so a plain reset also brings a moved
    // lattice back. When both shapes share one transform there is nothing to copy.
    if (baseTransform && latticeTransform && latticeTransform != baseTransform)
        dag::setTransformValues(latticeTransform, dag::transformValues(baseTransform));
    return ZS::kSuccess;
}

}  // namespace zinnor::deform
