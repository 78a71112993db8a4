// ZFnLattice, ZFnLatticeData and ZFnLatticeDeformer over the lattices of deform/.
#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "deform/Lattices.h"

#include <OpenZinnor/ZFnLattice.h>
#include <OpenZinnor/ZFnLatticeData.h>
#include <OpenZinnor/ZFnLatticeDeformer.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Works on lattices in two forms: a free-standing data object, and a shape node in the DAG.
// Methods of ZFnLattice try m_data first and edit that geometry in place; failing that, they read
// the shape behind m_node into a local LatticeGeometry and write changes back explicitly.
// ZFnLatticeData makes and holds the data objects. ZFnLatticeDeformer handles the deformer node,
// and through it the affected shapes and the deformed and base lattices.
LatticeData* latticeData(const ZObject& o) {
    return dynamic_cast<LatticeData*>(ApiAccess::impl(o));
}

ZStatus notLattice() {
    return ZStatus(ZS::kInvalidParameter, "not a lattice");
}
ZStatus noLattice() {
    return ZStatus(ZS::kInvalidParameter, "the function set has no lattice");
}

ZStatus outside(unsigned s, unsigned t, unsigned u, const LatticeGeometry& g) {
    return ZStatus(ZS::kInvalidParameter,
                   "no point (" + std::to_string(s) + ", " + std::to_string(t) + ", " +
                       std::to_string(u) + ") in a lattice of " + std::to_string(g.s()) + " x " +
                       std::to_string(g.t()) + " x " + std::to_string(g.u()));
}

bool inside(unsigned s, unsigned t, unsigned u, const LatticeGeometry& g) {
    // Indices count from 0 and are unsigned, so one comparison per axis is enough. In a 2 x 5 x 2
    // lattice (1, 4, 1) is the last point and (2, 0, 0) is refused; a negative argument wraps to a
    // huge number and is refused too.
    return s < g.s() && t < g.t() && u < g.u();
}

}  // namespace

// --- ZFnLatticeData ---------------------------------------------------------------

ZFnLatticeData::ZFnLatticeData() = default;
ZFnLatticeData::ZFnLatticeData(const ZObject& data, ZStatus* status) {
    setStatus(status, setObject(data));
}
ZFnLatticeData::~ZFnLatticeData() = default;

ZStatus ZFnLatticeData::setObject(const ZObject& data) {
    if (!latticeData(data)) {
        // The earlier data is dropped on refusal, so lattice() then reports an error and does not
        // return stale data.
        m_data = ZObject();
        return ZStatus(ZS::kInvalidParameter, "not lattice data");
    }
    m_data = data;
    return ZS::kSuccess;
}

ZObject ZFnLatticeData::create(ZStatus* status) {
    // Cleared before the forced-failure check, so a failed create leaves the function set empty.
    m_data = ZObject();
    if (faults().shouldFail("createData")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createData")));
        return ZObject();
    }
    m_data = handleOf(new LatticeData);
    setStatus(status, ZS::kSuccess);
    return m_data;
}

ZObject ZFnLatticeData::lattice(ZStatus* status) const {
    if (!latticeData(m_data)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the function set has no lattice data"));
        return ZObject();
    }
    setStatus(status, ZS::kSuccess);
    // The data object itself serves as the lattice: the ZFnLattice constructor accepts it and then
    // edits the same geometry, not a copy.
    return m_data;
}

// --- ZFnLattice -------------------------------------------------------------------

ZFnLattice::ZFnLattice() = default;

ZFnLattice::ZFnLattice(const ZObject& lattice, ZStatus* status) {
    // Data is tried first because it is no node; anything else has to lead to a lattice shape.
    if (latticeData(lattice)) {
        m_data = lattice;
        setStatus(status, ZS::kSuccess);
        return;
    }
    // The shape found here, and not necessarily the object passed in, is what gets attached.
    NodeImpl* shape = deform::latticeShapeOf(nodeFromObject(lattice));
    if (!shape || !shape->alive()) {
        setStatus(status, notLattice());
        return;
    }
    setStatus(status, setObject(handleOf(shape)));
}

ZFnLattice::ZFnLattice(const ZDagPath& path, ZStatus* status) {
    // The argument is const, and setObject is to receive the path as attachToKind left it.
    ZDagPath p = path;
    if (!attachToKind(p, ZFn::kLattice)) {
        setStatus(status, notLattice());
        return;
    }
    setStatus(status, setObject(p));
}

ZFnLattice::~ZFnLattice() = default;

ZStatus ZFnLattice::getDivisions(unsigned& s, unsigned& t, unsigned& u) const {
    if (LatticeData* d = latticeData(m_data)) {
        d->lattice.getDivisions(s, t, u);
        return ZS::kSuccess;
    }
    NodeImpl* shape = nodeFromObject(m_node);
    if (!deform::isLatticeShape(shape)) return noLattice();
    LatticeGeometry g;
    ZStatus st = deform::readLattice(shape, g);
    // The outputs are written only after a successful read; on failure the caller's variables keep
    // their values.
    if (st) g.getDivisions(s, t, u);
    return st;
}

ZStatus ZFnLattice::setDivisions(unsigned s, unsigned t, unsigned u) {
    if (LatticeData* d = latticeData(m_data)) return d->lattice.setDivisions(s, t, u);
    NodeImpl* shape = nodeFromObject(m_node);
    if (!deform::isLatticeShape(shape)) return noLattice();
    // This geometry starts fresh and is not read from the shape, so the write below replaces the
    // shape's points with those setDivisions lays out. Earlier edits to points are not carried
    // over. If the divisions are refused, the shape stays as it was.
    LatticeGeometry g;
    ZStatus st = g.setDivisions(s, t, u);
    if (st) deform::writeLattice(shape, g);
    return st;
}

// What the reference is good for depends on the form. For data it is the lattice's own point, and
// assigning to it edits the lattice. For a shape it refers to a copy in this function set, and
// assigning to it leaves the shape alone, so use setPoint there. On error it refers to m_scratch,
// which every failing call shares.
ZPoint& ZFnLattice::point(unsigned s, unsigned t, unsigned u, ZStatus* status) {
    if (LatticeData* d = latticeData(m_data)) {
        if (!inside(s, t, u, d->lattice)) {
            setStatus(status, outside(s, t, u, d->lattice));
            return m_scratch;
        }
        setStatus(status, ZS::kSuccess);
        return d->lattice.point(s, t, u);
    }
    NodeImpl* shape = nodeFromObject(m_node);
    LatticeGeometry g;
    ZStatus st = deform::isLatticeShape(shape) ? deform::readLattice(shape, g) : noLattice();
    // The bounds are tested only after a good read, since g holds the shape's divisions only then.
    if (st && !inside(s, t, u, g)) st = outside(s, t, u, g);
    setStatus(status, st);
    if (!st) return m_scratch;
    // A copy of the shape's points: a reference stays valid while the divisions do.
    if (m_copy.size() != g.size()) m_copy.assign(g.size(), ZPoint());
    ZPoint& p = m_copy[g.index(s, t, u)];
    // Only the requested entry is refreshed from the shape. References to other points keep what
    // they last held, and a value assigned through an earlier reference to this point is
    // overwritten.
    p = g.point(s, t, u);
    return p;
}

ZStatus ZFnLattice::setPoint(unsigned s, unsigned t, unsigned u, const ZPoint& point) {
    if (LatticeData* d = latticeData(m_data)) {
        if (!inside(s, t, u, d->lattice)) return outside(s, t, u, d->lattice);
        // Rebuilt from x, y and z, so nothing else the given point carries enters the lattice.
        d->lattice.point(s, t, u) = ZPoint(point.x, point.y, point.z);
        return ZS::kSuccess;
    }
    NodeImpl* shape = nodeFromObject(m_node);
    if (!deform::isLatticeShape(shape)) return noLattice();
    LatticeGeometry g;
    ZStatus st = deform::readLattice(shape, g);
    if (st && !inside(s, t, u, g)) st = outside(s, t, u, g);
    // The read above serves the bounds check and the index; just this one point is written back,
    // not the whole lattice.
    if (st) deform::writeLatticePoint(shape, g.index(s, t, u), point);
    return st;
}

ZStatus ZFnLattice::reset() {
    if (LatticeData* d = latticeData(m_data)) {
        d->lattice.resetGrid();
        return ZS::kSuccess;
    }
    NodeImpl* shape = nodeFromObject(m_node);
    if (!deform::isLatticeShape(shape)) return noLattice();
    LatticeGeometry g;
    // The shape is read first so that g has its divisions; resetGrid then puts the points back,
    // and the write stores them. Skipping the read would reset a lattice of default size over the
    // shape's own.
    ZStatus st = deform::readLattice(shape, g);
    if (!st) return st;
    g.resetGrid();
    deform::writeLattice(shape, g);
    return ZS::kSuccess;
}

// --- ZFnLatticeDeformer -----------------------------------------------------------

ZFnLatticeDeformer::ZFnLatticeDeformer() = default;
ZFnLatticeDeformer::ZFnLatticeDeformer(const ZObject& deformer, ZStatus* status) {
    // The kind is checked before attaching, because the methods below test only that there is a
    // node.
    if (!deform::isLatticeDeformer(nodeFromObject(deformer))) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a lattice deformer"));
        return;
    }
    setStatus(status, setObject(deformer));
}
ZFnLatticeDeformer::~ZFnLatticeDeformer() = default;

ZObject ZFnLatticeDeformer::create(unsigned s, unsigned t, unsigned u, ZStatus* status) {
    HostState& h = hostState();
    deform::LatticeSet made;
    ZStatus st = deform::createLatticeSet(h.registry, h.graph, s, t, u, "", made);
    setStatus(status, st);
    if (!st) return ZObject();
    // Of the set just made only the deformer is kept; deformLattice and baseLattice lead from it
    // to the lattices. A failed create returns earlier and keeps the previous node.
    m_node = handleOf(made.deformer);
    return m_node;
}

ZStatus ZFnLatticeDeformer::addGeometry(const ZObject& object) {
    NodeImpl* d = nodeFromObject(m_node);
    if (!d) return ZStatus(ZS::kInvalidParameter, "the function set has no node");
    NodeImpl* n = nodeFromObject(object);
    if (!n) return ZStatus(ZS::kInvalidParameter, "not a node");
    return deform::addGeometry(hostState().graph, d, n, nullptr);
}

ZStatus ZFnLatticeDeformer::getAffectedGeometry(ZObjectArray& shapes) const {
    NodeImpl* d = nodeFromObject(m_node);
    if (!d) return ZStatus(ZS::kInvalidParameter, "the function set has no node");
    ZObjectArray out;
    for (NodeImpl* s : deform::deformedShapes(d)) out.append(handleOf(s));
    // Filled separately and then assigned, so the caller's array is replaced and not appended to,
    // and it is untouched when there is no node.
    shapes = out;
    return ZS::kSuccess;
}

ZStatus ZFnLatticeDeformer::resetLattice(bool fitToGeometry) {
    NodeImpl* d = nodeFromObject(m_node);
    if (!d) return ZStatus(ZS::kInvalidParameter, "the function set has no node");
    return deform::resetLattice(d, fitToGeometry);
}

ZObject ZFnLatticeDeformer::deformLattice(ZStatus* status) const {
    NodeImpl* l = deform::deformedLatticeOf(nodeFromObject(m_node));
    // A deformer without this lattice is a kFailure with an empty object, so the status tells why
    // nothing came back.
    setStatus(status, l ? ZStatus(ZS::kSuccess)
                        : ZStatus(ZS::kFailure, "the deformer has no deformed lattice"));
    return l ? handleOf(l) : ZObject();
}

ZObject ZFnLatticeDeformer::baseLattice(ZStatus* status) const {
    NodeImpl* l = deform::baseLatticeOf(nodeFromObject(m_node));
    setStatus(status, l ? ZStatus(ZS::kSuccess)
                        : ZStatus(ZS::kFailure, "the deformer has no base lattice"));
    return l ? handleOf(l) : ZObject();
}
