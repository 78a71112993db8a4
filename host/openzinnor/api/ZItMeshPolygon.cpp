// ZItMeshPolygon: the faces of a mesh and where they are.
#include "api/MeshElementWalk.h"
#include "api/Support.h"

#include <OpenZinnor/ZItMeshPolygon.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Walks the faces of a mesh and gives the index, component and center of each, leaving the work to
// a MeshElementWalk that the iterator owns. The constructor opens the walk from a path and a
// component, next and reset move it, and the other calls read from it.
ZStatus iterationDone() {
    return ZStatus(ZS::kFailure, "the iteration is done");
}
}  // namespace

ZItMeshPolygon::ZItMeshPolygon(const ZDagPath& path, const ZObject& component, ZStatus* status)
    : m_walk(new MeshElementWalk) {
    ZStatus s = m_walk->open(path, component, ZFn::kMeshPolygonComponent);
    // Starts again from a new walk after a failed open, so m_walk is not null and the methods
    // below can use it without a test.
    if (!s) *m_walk = MeshElementWalk();
    setStatus(status, s);
}

ZItMeshPolygon::~ZItMeshPolygon() {
    delete m_walk;
}

bool ZItMeshPolygon::isDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return m_walk->done();
}

ZStatus ZItMeshPolygon::next() {
    // Tested here so that the walk is not stepped past its end.
    if (m_walk->done()) return iterationDone();
    m_walk->next();
    return ZS::kSuccess;
}

ZStatus ZItMeshPolygon::reset() {
    m_walk->reset();
    return ZS::kSuccess;
}

int ZItMeshPolygon::count(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return static_cast<int>(m_walk->size());
}

int ZItMeshPolygon::index(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return m_walk->index();
}

ZObject ZItMeshPolygon::polygon(ZStatus* status) const {
    setStatus(status, m_walk->done() ? iterationDone() : ZStatus(ZS::kSuccess));
    return m_walk->currentComponent();
}

ZPoint ZItMeshPolygon::center(ZSpace::Space space, ZStatus* status) const {
    ZPoint p(0, 0, 0);
    ZStatus s = m_walk->center(space, p);
    setStatus(status, s);
    // After a failure the origin is returned, even if center() has written to p, so the status is
    // what tells a failure from a face centered there.
    return s ? p : ZPoint(0, 0, 0);
}
