// ZItMeshVertex: the vertices of a mesh, over a component walk.
#include "api/ComponentWalk.h"
#include "api/Support.h"

#include <OpenZinnor/ZItMeshVertex.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Visits the vertices of a mesh one at a time by forwarding to a heap-allocated ComponentWalk that
// the iterator owns and deletes. The constructors open the walk on a mesh object, or on a path
// with a component; when opening fails, a default-constructed walk takes its place and the status
// tells why. Reads and edits act on the vertex where the walk stands, so next and reset decide
// what position, setPosition and translateBy touch.
ZStatus iterationDone() {
    return ZStatus(ZS::kFailure, "the iteration is done");
}
}  // namespace

ZItMeshVertex::ZItMeshVertex(const ZObject& mesh, ZStatus* status) : m_walk(new ComponentWalk) {
    ZStatus s = m_walk->openObject(mesh, DataKind::Mesh, ZFn::kMeshVertComponent);
    if (!s) *m_walk = ComponentWalk();
    setStatus(status, s);
}

ZItMeshVertex::ZItMeshVertex(const ZDagPath& path, const ZObject& component, ZStatus* status)
    : m_walk(new ComponentWalk) {
    ZStatus s = m_walk->open(path, component, DataKind::Mesh, ZFn::kMeshVertComponent);
    if (!s) *m_walk = ComponentWalk();
    setStatus(status, s);
}

ZItMeshVertex::~ZItMeshVertex() {
    delete m_walk;
}

bool ZItMeshVertex::isDone() const {
    return m_walk->done();
}

ZStatus ZItMeshVertex::next() {
    if (m_walk->done()) return iterationDone();
    m_walk->next();
    return ZS::kSuccess;
}

ZStatus ZItMeshVertex::reset() {
    m_walk->reset();
    return ZS::kSuccess;
}

int ZItMeshVertex::index() const {
    // Past the end there is no current entry to read, so the count is returned: a finished walk
    // over 8 vertices answers 8.
    return m_walk->done() ? count() : m_walk->current()[0];
}

int ZItMeshVertex::count() const {
    return static_cast<int>(m_walk->size());
}

ZObject ZItMeshVertex::vertex(ZStatus* status) const {
    setStatus(status, m_walk->done() ? iterationDone() : ZStatus(ZS::kSuccess));
    return m_walk->currentComponent();
}

ZPoint ZItMeshVertex::position(ZSpace::Space space, ZStatus* status) const {
    ZPoint p;
    ZStatus s = m_walk->position(space, p);
    setStatus(status, s);
    if (!s) return ZPoint(0, 0, 0);
    // w is set to 1 whatever the walk left there, so the result is a plain point.
    p.w = 1.0;
    return p;
}

ZStatus ZItMeshVertex::setPosition(const ZPoint& point, ZSpace::Space space) {
    return m_walk->setPosition(point, space);
}

ZStatus ZItMeshVertex::translateBy(const ZVector& offset, ZSpace::Space space) {
    return m_walk->translateBy(offset, space);
}

ZStatus ZItMeshVertex::updateSurface() {
    return m_walk->update("updateSurface");
}
