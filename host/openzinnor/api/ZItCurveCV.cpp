// ZItCurveCV: the CVs of a NURBS curve, over a component walk.
#include "api/ComponentWalk.h"
#include "api/Support.h"

#include <OpenZinnor/ZItCurveCV.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Walks the CVs of a NURBS curve and reads or moves them, leaving the work to a ComponentWalk that
// the iterator owns. A constructor opens the walk from a path and component or from a curve
// object; next and reset then move it, and the other calls act on the CV it stands at.
ZStatus iterationDone() {
    return ZStatus(ZS::kFailure, "the iteration is done");
}
}  // namespace

ZItCurveCV::ZItCurveCV(const ZDagPath& path, const ZObject& component, ZStatus* status)
    : m_walk(new ComponentWalk) {
    ZStatus s = m_walk->open(path, component, DataKind::NurbsCurve, ZFn::kCurveCVComponent);
    // Whatever a failed open left behind is replaced by a new walk. m_walk is therefore not null
    // even after a failure, and the other methods use it without a test.
    if (!s) *m_walk = ComponentWalk();
    setStatus(status, s);
}

ZItCurveCV::ZItCurveCV(const ZObject& curve, ZStatus* status) : m_walk(new ComponentWalk) {
    ZStatus s = m_walk->openObject(curve, DataKind::NurbsCurve, ZFn::kCurveCVComponent);
    if (!s) *m_walk = ComponentWalk();
    setStatus(status, s);
}

ZItCurveCV::~ZItCurveCV() {
    delete m_walk;
}

bool ZItCurveCV::isDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return m_walk->done();
}

ZStatus ZItCurveCV::next() {
    if (m_walk->done()) return iterationDone();
    m_walk->next();
    return ZS::kSuccess;
}

ZStatus ZItCurveCV::reset() {
    m_walk->reset();
    return ZS::kSuccess;
}

int ZItCurveCV::count(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return static_cast<int>(m_walk->size());
}

int ZItCurveCV::index(ZStatus* status) const {
    if (m_walk->done()) {
        setStatus(status, iterationDone());
        // No CV has the index -1, so the end shows even to a caller that passes no status.
        return -1;
    }
    setStatus(status, ZS::kSuccess);
    // A CV of a curve has a single index, held in element 0.
    return m_walk->current()[0];
}

ZObject ZItCurveCV::cv(ZStatus* status) const {
    setStatus(status, m_walk->done() ? iterationDone() : ZStatus(ZS::kSuccess));
    return m_walk->currentComponent();
}

ZPoint ZItCurveCV::position(ZSpace::Space space, ZStatus* status) const {
    ZPoint p;
    ZStatus s = m_walk->position(space, p);
    setStatus(status, s);
    // After a failure the caller gets the origin, whatever position() may have written to p.
    return s ? p : ZPoint(0, 0, 0);
}

ZStatus ZItCurveCV::setPosition(const ZPoint& point, ZSpace::Space space) {
    return m_walk->setPosition(point, space);
}

ZStatus ZItCurveCV::translateBy(const ZVector& offset, ZSpace::Space space) {
    return m_walk->translateBy(offset, space);
}

ZStatus ZItCurveCV::updateCurve() {
    return m_walk->update("updateCurve");
}
