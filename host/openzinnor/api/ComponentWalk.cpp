/*
 * Walks the points of a mesh, NURBS curve or NURBS surface and moves them in object or world
 * space. Opening resolves the geometry, lists the elements as index pairs and groups surface CVs
 * into rows; reads then go through geometry() and moves through edit(). The first move on a shape
 * clones its geometry and commits the clone as the shape's own value, and later moves change that
 * clone in place while it is still current and unshared. Much of the code decides when that
 * shortcut holds and when dirtying can be skipped. A data object has no shape or world matrix, so
 * it is edited directly and world space equals object space.
 */
#include "api/ComponentWalk.h"

#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "api/TypedData.h"
#include "base/Diagnostics.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"
#include "select/Components.h"

#include <cmath>
#include <unordered_map>

namespace zinnor::api {

namespace {

ZStatus iterationDone() {
    return ZStatus(ZS::kFailure, "the iteration is done");
}

// Elements are kept as indices, not pointers, so geometry that shrinks during a walk shows up as
// an index out of range, reported with this status.
ZStatus gone() {
    return ZStatus(ZS::kFailure, "the element no longer exists: the geometry has changed");
}

ZFn::Type shapeKind(DataKind kind) {
    switch (kind) {
        case DataKind::NurbsCurve:
            return ZFn::kNurbsCurve;
        case DataKind::NurbsSurface:
            return ZFn::kNurbsSurface;
        default:
            return ZFn::kMesh;
    }
}

const char* notKind(DataKind kind) {
    switch (kind) {
        case DataKind::NurbsCurve:
            return "not a NURBS curve";
        case DataKind::NurbsSurface:
            return "not a NURBS surface";
        default:
            return "not a mesh";
    }
}

// Covers edges and faces too, since a caller's component may be of a kind that is not walked: "the
// component holds mesh edges, not mesh vertices".
const char* componentNoun(ZFn::Type kind) {
    switch (kind) {
        case ZFn::kCurveCVComponent:
            return "curve CVs";
        case ZFn::kSurfaceCVComponent:
            return "surface CVs";
        case ZFn::kMeshVertComponent:
            return "mesh vertices";
        case ZFn::kMeshEdgeComponent:
            return "mesh edges";
        case ZFn::kMeshPolygonComponent:
            return "mesh faces";
        default:
            return "components";
    }
}

// Tests the coordinates alone; the weight is not looked at.
bool finite(const ZPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// --- the points of each kind of geometry -----------------------------------------

bool readPoint(const DataObject* d, const ComponentImpl::Element& e, ZPoint& out) {
    // A negative index wraps to a huge value here, so the sign is tested on e[0] itself before i
    // is used.
    const auto i = static_cast<size_t>(e[0]);
    switch (d->kind) {
        case DataKind::Mesh: {
            const auto& points = static_cast<const MeshData*>(d)->geometry.points;
            if (e[0] < 0 || i >= points.size()) return false;
            out = ZPoint(points[i].x, points[i].y, points[i].z);
            return true;
        }
        case DataKind::NurbsCurve: {
            const auto& c = static_cast<const NurbsCurveData*>(d)->curve;
            if (!c || e[0] < 0 || e[0] >= c->numCVs()) return false;
            out = c->cv(e[0]);
            return true;
        }
        case DataKind::NurbsSurface: {
            const auto& s = static_cast<const NurbsSurfaceData*>(d)->surface;
            if (!s || e[0] < 0 || e[0] >= s->numCVsU() || e[1] < 0 || e[1] >= s->numCVsV())
                return false;
            out = s->cv(e[0], e[1]);
            return true;
        }
        default:
            return false;
    }
}

/// Stores an object-space point with its weight; the geometry's own checks apply.
ZStatus writePoint(DataObject& d, const ComponentImpl::Element& e, const ZPoint& p) {
    // Checks the final object-space point, because a finite world position or offset can still
    // overflow in the matrix product or the sum made by the caller.
    if (!finite(p)) return ZStatus(ZS::kInvalidParameter, "the position is not finite");
    switch (d.kind) {
        case DataKind::Mesh: {
            auto& points = static_cast<MeshData&>(d).geometry.points;
            if (e[0] < 0 || static_cast<size_t>(e[0]) >= points.size()) return gone();
            points[static_cast<size_t>(e[0])] = ZPoint(p.x, p.y, p.z);
            return ZS::kSuccess;
        }
        case DataKind::NurbsCurve: {
            auto& c = static_cast<NurbsCurveData&>(d).curve;
            if (!c || e[0] < 0 || e[0] >= c->numCVs()) return gone();
            return c->setCV(e[0], p);
        }
        case DataKind::NurbsSurface: {
            auto& s = static_cast<NurbsSurfaceData&>(d).surface;
            if (!s || e[0] < 0 || e[0] >= s->numCVsU() || e[1] < 0 || e[1] >= s->numCVsV())
                return gone();
            return s->setCV(e[0], e[1], p);
        }
        default:
            return gone();
    }
}

/// Every element of the geometry in index order (u outer for surfaces).
std::vector<ComponentImpl::Element> allElements(const DataObject* d) {
    std::vector<ComponentImpl::Element> out;
    int n = 0, m = 0;
    switch (d->kind) {
        case DataKind::Mesh:
            n = static_cast<const MeshData*>(d)->geometry.numVertices();
            break;
        case DataKind::NurbsCurve:
            n = static_cast<const NurbsCurveData*>(d)->curve->numCVs();
            break;
        case DataKind::NurbsSurface: {
            const auto& s = static_cast<const NurbsSurfaceData*>(d)->surface;
            n = s->numCVsU();
            m = s->numCVsV();
            break;
        }
        default:
            break;
    }
    // m stays 0 for geometry with one index, which counts as a single column here and gets -1 as
    // its second index below. The curve or surface pointer is used untested above, so callers need
    // geometry that holdsGeometry accepts.
    out.reserve(static_cast<size_t>(n) * static_cast<size_t>(m > 0 ? m : 1));
    for (int i = 0; i < n; ++i) {
        if (m == 0) {
            out.push_back({i, -1});
            continue;
        }
        // A surface of 2 by 3 CVs gives {0,0}, {0,1}, {0,2}, {1,0}, {1,1}, {1,2}.
        for (int j = 0; j < m; ++j) out.push_back({i, j});
    }
    return out;
}

bool holdsGeometry(const DataObject* d) {
    switch (d->kind) {
        case DataKind::Mesh:
            return !static_cast<const MeshData*>(d)->empty;
        case DataKind::NurbsCurve:
            return static_cast<bool>(static_cast<const NurbsCurveData*>(d)->curve);
        case DataKind::NurbsSurface:
            return static_cast<bool>(static_cast<const NurbsSurfaceData*>(d)->surface);
        default:
            return false;
    }
}

}  // namespace

// Binds the walk to a shape. The attributes and m_shape must be set before geometry() is called,
// since it reads them to evaluate the output.
ZStatus ComponentWalk::attach(NodeImpl* shape, const dag::Path& route, DataKind dataKind) {
    const ShapeSlots* slots = shapeSlots(dataKind);
    m_input = slots ? shape->findAttribute(slots->input) : nullptr;
    m_output = slots ? shape->findAttribute(slots->output) : nullptr;
    if (!m_input || !m_output) return ZStatus(ZS::kInvalidParameter, notKind(dataKind));
    m_shape = shape;
    // Both matrices are taken once, so moving a transform above the shape during the walk does not
    // change the conversion. Without a route, as from openObject, the shape's own world matrix is
    // used.
    m_world = route.empty() ? dag::worldMatrix(shape) : dag::worldMatrix(route);
    m_worldInverse = m_world.inverse();
    const DataObject* g = geometry();
    if (!g || g->kind != dataKind || !holdsGeometry(g))
        return ZStatus(ZS::kFailure, "'" + shape->name + "' holds no geometry");
    return ZS::kSuccess;
}

ZStatus ComponentWalk::open(const ZDagPath& path, const ZObject& component, DataKind dataKind,
                            ZFn::Type componentKind, bool rowsAlongV) {
    m_kind = dataKind;
    m_componentKind = componentKind;
    if (!endOf(path)) return emptyPath();
    if (!dag::isLive(routeOf(path)))
        return ZStatus(ZS::kInvalidParameter, "the path's nodes are no longer in the scene");
    // attachToKind works on a copy, as the caller's path is const and may name the transform above
    // the shape.
    ZDagPath attached = path;
    if (!attachToKind(attached, shapeKind(dataKind)))
        return ZStatus(ZS::kInvalidParameter, notKind(dataKind));
    const dag::Path route = routeOf(attached);
    ZStatus s = attach(route.back(), route, dataKind);
    if (!s) return s;

    if (component.isNull()) {
        m_elements = allElements(geometry());
    } else {
        auto* c = objectAs<ComponentImpl>(component);
        if (!c) return ZStatus(ZS::kInvalidParameter, "not a component");
        if (c->kind != componentKind)
            return ZStatus(ZS::kInvalidParameter, std::string("the component holds ") +
                                                      componentNoun(c->kind) + ", not " +
                                                      componentNoun(componentKind));
        std::string why;
        // Elements given by the caller are matched against the shape before they are taken over;
        // on refusal, `why` carries the reason into the status.
        if (!componentFits(m_shape.get(), *c, why)) return ZStatus(ZS::kInvalidParameter, why);
        m_elements = c->elements;
    }
    layOutRows(rowsAlongV);
    // Set last, so a first open that fails at any step leaves isOpen() false.
    m_open = true;
    return ZS::kSuccess;
}

ZStatus ComponentWalk::openObject(const ZObject& object, DataKind dataKind,
                                  ZFn::Type componentKind) {
    m_kind = dataKind;
    m_componentKind = componentKind;
    Geometry g;
    ZStatus s = resolveGeometry(object, dataKind, g);
    if (!s) return s;
    // An object that leads to a shape is walked like a path. Otherwise m_shape stays null and
    // m_data is set, which the other methods use to choose in-place edits and skip the world
    // matrix.
    if (g.shape) {
        s = attach(g.shape, {}, dataKind);
        if (!s) return s;
    } else {
        m_data = g.data;
    }
    m_elements = allElements(geometry());
    layOutRows(true);
    m_open = true;
    return ZS::kSuccess;
}

// Reorders the elements so that each surface row is contiguous and records where it starts. For
// {0,0}, {1,0}, {0,1}, {1,1} with rowsAlongV, the order becomes {0,0}, {0,1}, {1,0}, {1,1} with
// starts 0 and 2; keyed by the second index, the order stays and the starts are again 0 and 2.
// Other kinds form one row, or none when empty.
void ComponentWalk::layOutRows(bool rowsAlongV) {
    m_rowStarts.clear();
    if (m_componentKind != ZFn::kSurfaceCVComponent) {
        if (!m_elements.empty()) m_rowStarts.push_back(0);
        return;
    }
    // Rows in the order their first element comes, each with its elements in order.
    std::unordered_map<int, size_t> rowOf;
    std::vector<std::vector<Element>> rows;
    for (const Element& e : m_elements) {
        const int key = rowsAlongV ? e[0] : e[1];
        // Offers the next free row number; emplace keeps the earlier number when the key is known,
        // and `fresh` tells the two cases apart.
        auto [it, fresh] = rowOf.emplace(key, rows.size());
        if (fresh) rows.emplace_back();
        rows[it->second].push_back(e);
    }
    m_elements.clear();
    for (std::vector<Element>& row : rows) {
        // The size before the row is appended is the position of its first element.
        m_rowStarts.push_back(m_elements.size());
        m_elements.insert(m_elements.end(), row.begin(), row.end());
    }
}

// Compares the stored pointer, not the contents: a value set by anyone else replaces the pointer.
// An incoming connection also rules the copy out, since the input then takes its value from the
// source.
bool ComponentWalk::ownCopyIsCurrent() const {
    if (!m_own || !m_shape || !m_shape->alive()) return false;
    const unsigned char* p = m_shape->valuePtr(m_input, -1, false);
    return p && storedData(p) == m_own.get() &&
           !hostState().graph.incomingTo(PlugRef{m_shape.get(), m_input, -1});
}

// Clean outputs pull their inputs, so while every output of the shape that the
// input affects is dirty, everything downstream of them is dirty too.
bool ComponentWalk::dependentsDirty() const {
    // False is the cautious answer, costing one more propagation, while a wrong true would leave
    // stale values downstream. Every doubtful case therefore returns false.
    const NodeImpl* shape = m_shape.get();
    // Whatever reads the input itself, or depends on it through the DAG, is
    // left to the full propagation.
    for (const Connection* c : shape->outgoing)
        if (c->srcAttr == m_input || m_input->isDescendantOf(c->srcAttr) ||
            c->srcAttr->isDescendantOf(m_input))
            return false;
    if (shape->extension) {
        std::vector<std::pair<NodeImpl*, Attribute*>> more;
        shape->extension->dependents(*shape, m_input, more);
        if (!more.empty()) return false;
    }
    for (Attribute* t : shape->type->closure(m_input).targets) {
        if (t == m_input) continue;
        // Arrays keep a dirty flag per element besides the one for the whole attribute, so a
        // single element that is clean is enough to require propagation.
        if (!shape->isDirty(t, -1)) return false;
        const Attribute* root = t->storageRoot;
        if (root && root->isArray())
            if (const Slot* slot = shape->slotFor(t))
                for (const zinnor::Element& e : slot->elements)
                    if (!e.dirty[static_cast<size_t>(t->subIndex)]) return false;
    }
    return true;
}

// Tries the data object, then the walk's own copy, then the evaluated output. Reading the own copy
// leaves the output dirty, so in a run of reads and moves dependentsDirty() can stay true and
// spare the propagation.
const DataObject* ComponentWalk::geometry() const {
    if (m_data) return m_data.get();
    if (!m_shape || !m_shape->alive()) return nullptr;
    if (ownCopyIsCurrent()) return m_own.get();
    m_shape->evaluate(m_output, -1);
    const unsigned char* p = m_shape->valuePtr(m_output, -1, false);
    return p ? storedData(p) : nullptr;
}

template <class Edit>
ZStatus ComponentWalk::edit(Edit edit) {
    if (m_data) return edit(*m_data);
    if (!m_shape || !m_shape->alive())
        return ZStatus(ZS::kFailure, "the shape is no longer in the scene");
    // The walk's own copy, while nobody but the shape and the walk hold it.
    // What depends on it needs dirtying only when some of it has been
    // evaluated since the last move (a walk's moves mostly come in a row).
    if (ownCopyIsCurrent() && m_own->refCount() == 2) {
        ZStatus s = edit(*m_own);
        if (s && !dependentsDirty()) propagateChange(m_shape.get(), m_input, -1);
        return s;
    }
    const DataObject* from = geometry();
    if (!from || !holdsGeometry(from))
        return ZStatus(ZS::kFailure, "'" + m_shape->name + "' holds no geometry");
    // The edit runs on the clone before anything is committed, so a refused edit leaves the shape
    // as it was.
    Ref<DataObject> copy = from->clone();
    // The clone may bring a world matrix along from the output. It is dropped because the stored
    // value is in object space and the walk applies m_world itself.
    if (copy->kind == DataKind::NurbsCurve)
        static_cast<NurbsCurveData*>(copy.get())->worldMatrix.reset();
    if (copy->kind == DataKind::NurbsSurface)
        static_cast<NurbsSurfaceData*>(copy.get())->worldMatrix.reset();
    ZStatus s = edit(*copy);
    if (!s) return s;
    s = commitShapeGeometry(m_shape.get(), m_kind, copy.get());
    // Kept only after a successful commit. Once the local reference is released, the walk and the
    // shape are the holders and the next move can work in place.
    if (s) m_own = copy;
    return s;
}

ZStatus ComponentWalk::position(ZSpace::Space space, ZPoint& out) const {
    if (done()) return iterationDone();
    ZStatus s = checkSpace(space);
    if (!s) return s;
    const DataObject* g = geometry();
    ZPoint p;
    if (!g || !readPoint(g, current(), p)) return gone();
    // The weight is set aside so the matrix acts on a plain point, then put back: a CV at (1, 2,
    // 3) of weight 0.5 under a translation of 10 in x reads as (11, 2, 3), weight 0.5.
    const double weight = p.w;
    out = ZPoint(p.x, p.y, p.z);
    if (space == ZSpace::kWorld && !m_data) out = out * m_world;
    out.w = weight;
    return ZS::kSuccess;
}

ZStatus ComponentWalk::setPosition(const ZPoint& point, ZSpace::Space space) {
    if (done()) return iterationDone();
    ZStatus s = checkSpace(space);
    if (!s) return s;
    // Asked before anything changes, so a forced failure leaves the geometry untouched.
    if (faults().shouldFail("setPosition"))
        return ZStatus(ZS::kFailure, Faults::message("setPosition"));
    ZPoint target(point.x, point.y, point.z);
    if (!finite(target)) return ZStatus(ZS::kInvalidParameter, "the position is not finite");
    if (space == ZSpace::kWorld && !m_data) target = target * m_worldInverse;
    const Element e = current();
    return edit([&](DataObject& d) {
        ZPoint was;
        if (!readPoint(&d, e, was)) return gone();
        // The weight comes from the geometry being edited, not from the caller's point, whose w is
        // ignored.
        target.w = was.w;
        return writePoint(d, e, target);
    });
}

ZStatus ComponentWalk::translateBy(const ZVector& offset, ZSpace::Space space) {
    if (done()) return iterationDone();
    ZStatus s = checkSpace(space);
    if (!s) return s;
    if (faults().shouldFail("translateBy"))
        return ZStatus(ZS::kFailure, Faults::message("translateBy"));
    ZVector by = offset;
    // A vector is turned and scaled by the matrix but not translated: under a world scale of 2, a
    // world offset of (2, 0, 0) becomes (1, 0, 0) in object space.
    if (space == ZSpace::kWorld && !m_data) by = by * m_worldInverse;
    const Element e = current();
    return edit([&](DataObject& d) {
        ZPoint p;
        // Reads the point from the geometry being edited, so repeated offsets to one element add
        // up.
        if (!readPoint(&d, e, p)) return gone();
        return writePoint(d, e, ZPoint(p.x + by.x, p.y + by.y, p.z + by.z, p.w));
    });
}

// The operation name selects the forced failure and the counter; a forced failure is not counted.
// Evaluating cleans the output, so the next move has to propagate again. With no live shape there
// is nothing to evaluate and the call succeeds.
ZStatus ComponentWalk::update(const char* operation) {
    if (faults().shouldFail(operation)) return ZStatus(ZS::kFailure, Faults::message(operation));
    diagnostics().count(operation);
    if (m_shape && m_shape->alive()) return m_shape->evaluate(m_output, -1);
    return ZS::kSuccess;
}

// Past the end this gives a null object. Otherwise each call makes a new component with a copy of
// the element, so stepping on does not alter one handed out earlier.
ZObject ComponentWalk::currentComponent() const {
    if (done()) return ZObject();
    Ref<ComponentImpl> c(new ComponentImpl(m_componentKind));
    c->elements.push_back(current());
    return handleOf(c.get());
}

}  // namespace zinnor::api
