// ZFnNurbsSurface: attaching to a surface shape and the queries of its layout.
#include "api/DagSupport.h"
#include "api/Support.h"
#include "dag/Shapes.h"

#include <OpenZinnor/ZFnNurbsSurface.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Attaches a function set to a NURBS surface shape, by object or by DAG path, and answers
// questions about the surface's layout. Both constructors end in attachToKind and then setObject,
// and report a single error when the kind does not match. The queries share surfaceOf, which looks
// the geometry up afresh on each call, sets the status and hands back a pointer or null.
ZStatus notSurface() {
    return ZStatus(ZS::kInvalidParameter, "not a NURBS surface");
}

/// The shape's surface, or null with the status to give.
const NurbsSurface* surfaceOf(const ZObject& node, ZStatus* status) {
    NodeImpl* n = nodeFromObject(node);
    if (!n) {
        // The status is set on both ways out, so the queries need not touch it again.
        setStatus(status, noNode());
        return nullptr;
    }
    const NurbsSurface* s = nurbsSurfaceGeometry(n);
    setStatus(status, s ? ZStatus(ZS::kSuccess)
                        : ZStatus(ZS::kFailure, "'" + n->name + "' holds no surface"));
    return s;
}

}  // namespace

ZFnNurbsSurface::ZFnNurbsSurface() = default;

ZFnNurbsSurface::ZFnNurbsSurface(const ZObject& surface, ZStatus* status) {
    NodeImpl* n = nodeFromObject(surface);
    // An object names a node and not one of its paths, so the node's first path is used. What is
    // not a DAG node leaves the path empty for attachToKind to judge.
    ZDagPath path = dag::isDag(n) ? firstPathOf(n) : ZDagPath();
    setStatus(status, attachToKind(path, ZFn::kNurbsSurface) ? setObject(path) : notSurface());
}

ZFnNurbsSurface::ZFnNurbsSurface(const ZDagPath& given, ZStatus* status) {
    // A local copy goes to attachToKind, so the caller's path stays as it was given.
    ZDagPath path = given;
    setStatus(status, attachToKind(path, ZFn::kNurbsSurface) ? setObject(path) : notSurface());
}

ZFnNurbsSurface::~ZFnNurbsSurface() = default;

// The 0 given on failure is an ordinary int, so a caller that must tell it from a real count has
// to look at the status. The same holds for the other queries here.
int ZFnNurbsSurface::numCVsInU(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? s->numCVsU() : 0;
}
int ZFnNurbsSurface::numCVsInV(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? s->numCVsV() : 0;
}
int ZFnNurbsSurface::numKnotsInU(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? static_cast<int>(s->knotsU().size()) : 0;
}
int ZFnNurbsSurface::numKnotsInV(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? static_cast<int>(s->knotsV().size()) : 0;
}
int ZFnNurbsSurface::numSpansInU(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? s->numSpansU() : 0;
}
int ZFnNurbsSurface::numSpansInV(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? s->numSpansV() : 0;
}
int ZFnNurbsSurface::degreeU(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? s->degreeU() : 0;
}
int ZFnNurbsSurface::degreeV(ZStatus* status) const {
    const NurbsSurface* s = surfaceOf(m_node, status);
    return s ? s->degreeV() : 0;
}
