// ZItSurfaceCV: the CVs of a NURBS surface in rows, over a component walk.
#include "api/ComponentWalk.h"
#include "api/Support.h"

#include <OpenZinnor/ZItSurfaceCV.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Walks the CVs of a NURBS surface by rows, on an owned ComponentWalk that keeps the position and
// the list of row starts. m_row picks the current row and is changed by nextRow and reset, while
// next moves the walk alone and may run past the row's end. A caller going row by row repeats next
// until isRowDone, then calls nextRow, until isDone.
ZStatus iterationDone() {
    return ZStatus(ZS::kFailure, "the iteration is done");
}
}  // namespace

ZItSurfaceCV::ZItSurfaceCV(const ZDagPath& path, const ZObject& component, bool useURows,
                           ZStatus* status)
    : m_walk(new ComponentWalk) {
    ZStatus s =
        m_walk->open(path, component, DataKind::NurbsSurface, ZFn::kSurfaceCVComponent, useURows);
    if (!s) *m_walk = ComponentWalk();
    setStatus(status, s);
}

ZItSurfaceCV::ZItSurfaceCV(const ZObject& surface, ZStatus* status) : m_walk(new ComponentWalk) {
    ZStatus s = m_walk->openObject(surface, DataKind::NurbsSurface, ZFn::kSurfaceCVComponent);
    if (!s) *m_walk = ComponentWalk();
    setStatus(status, s);
}

ZItSurfaceCV::~ZItSurfaceCV() {
    delete m_walk;
}

// The current row is m_row; `next` walks on whatever row it reaches, so a
// plain loop over next() visits every CV once.
bool ZItSurfaceCV::isDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    // There are two ways to finish: the walk runs out of CVs, or nextRow steps beyond the last
    // row.
    return m_walk->done() || m_row >= m_walk->rowStarts().size();
}

bool ZItSurfaceCV::isRowDone(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    const auto& starts = m_walk->rowStarts();
    if (m_row >= starts.size()) return true;
    // A row ends where the following one starts, and the last row ends at the walk's size. With
    // starts 0, 4, 8 and 12 CVs, row 1 ends at 8 and row 2 at 12.
    const size_t end = m_row + 1 < starts.size() ? starts[m_row + 1] : m_walk->size();
    return m_walk->at() >= end;
}

ZStatus ZItSurfaceCV::next() {
    if (isDone()) return iterationDone();
    m_walk->next();
    return ZS::kSuccess;
}

ZStatus ZItSurfaceCV::nextRow() {
    const auto& starts = m_walk->rowStarts();
    if (isDone()) return iterationDone();
    ++m_row;
    // The jump goes to the new row's start from wherever the walk stands, so a row can be left
    // early. It can also go back: with starts 0, 4, 8 and the walk at 6 while m_row was 0, it
    // returns to 4.
    m_walk->moveTo(m_row < starts.size() ? starts[m_row] : m_walk->size());
    return ZS::kSuccess;
}

ZStatus ZItSurfaceCV::reset() {
    m_row = 0;
    m_walk->reset();
    return ZS::kSuccess;
}

int ZItSurfaceCV::count(ZStatus* status) const {
    setStatus(status, ZS::kSuccess);
    return static_cast<int>(m_walk->size());
}

ZStatus ZItSurfaceCV::getIndex(int& indexU, int& indexV) const {
    if (m_walk->done()) return iterationDone();
    // The entry holds U first, then V. On a finished walk both outputs keep their old values.
    indexU = m_walk->current()[0];
    indexV = m_walk->current()[1];
    return ZS::kSuccess;
}

ZObject ZItSurfaceCV::cv(ZStatus* status) const {
    setStatus(status, m_walk->done() ? iterationDone() : ZStatus(ZS::kSuccess));
    return m_walk->currentComponent();
}

ZPoint ZItSurfaceCV::position(ZSpace::Space space, ZStatus* status) const {
    ZPoint p;
    ZStatus s = m_walk->position(space, p);
    setStatus(status, s);
    return s ? p : ZPoint(0, 0, 0);
}

ZStatus ZItSurfaceCV::setPosition(const ZPoint& point, ZSpace::Space space) {
    return m_walk->setPosition(point, space);
}

ZStatus ZItSurfaceCV::translateBy(const ZVector& offset, ZSpace::Space space) {
    return m_walk->translateBy(offset, space);
}

ZStatus ZItSurfaceCV::updateSurface() {
    return m_walk->update("updateSurface");
}
