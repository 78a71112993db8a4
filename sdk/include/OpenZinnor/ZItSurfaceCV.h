// ZItSurfaceCV: walks the CVs of a NURBS surface row by row.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

namespace zinnor::api {
class ComponentWalk;
}

/// An iterator over the control vertices of one NURBS surface, in rows, reading
/// and moving them in place.
///
/// CVs are numbered (u, v), u the outer index (see ZFnNurbsSurface). With
/// `useURows` true a row is one u walked over v: (0, 0), (0, 1), ... then (1,
/// 0), ...; with false a row is one v walked over u. With a surface-CV
/// component (kind ZFn::kSurfaceCVComponent) only its CVs are visited: rows
/// come in the order their first CV comes in the component, and within a row
/// the CVs keep the component's order. Rows that would be empty do not exist.
///
/// Walking: `next` moves to the next CV; `isRowDone` is true once the current
/// row's CVs are used up, and `nextRow` moves to the first CV of the next row
/// (skipping what is left of the current one). `isDone` is true once no row is
/// left. Both loops work:
/// \code
///     for (; !it.isDone(); it.nextRow())
///         for (; !it.isRowDone(); it.next()) { ... }
///     for (it.reset(); !it.isDone(); it.next()) { ... }  // every CV once, rows in turn
/// \endcode
///
/// Construction fails, and the iterator is then done at once, as ZItCurveCV's
/// does, with "not a NURBS surface" for anything that is not a surface (a
/// curve or a mesh). Spaces, weights, moves, their failures and
/// `updateSurface` are as for ZItCurveCV (fault injection: "setPosition",
/// "translateBy", "updateSurface").
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, lifting every CV of a surface by its row number:
/// \code
///     ZItSurfaceCV it(path, ZObject::kNullObj, true, &status);
///     for (int row = 0; !it.isDone(); it.nextRow(), ++row)
///         for (; !it.isRowDone(); it.next()) it.translateBy(ZVector(0, row, 0));
///     it.updateSurface();
/// \endcode
class ZAPI ZItSurfaceCV {
  public:
    /// An iterator on the first CV of `component` (every CV when null) of the
    /// surface `path` names (a surface shape, or a transform with one directly
    /// under it). `status`, when not null, receives kSuccess or the refusal.
    ZItSurfaceCV(const ZDagPath& path, const ZObject& component = ZObject::kNullObj,
                 bool useURows = true, ZStatus* status = nullptr);
    /// An iterator on every CV of a surface shape, a transform above one or a
    /// surface data object (changed in place), in rows of one u.
    explicit ZItSurfaceCV(const ZObject& surface, ZStatus* status = nullptr);
    ~ZItSurfaceCV();
    ZItSurfaceCV(const ZItSurfaceCV&) = delete;
    ZItSurfaceCV& operator=(const ZItSurfaceCV&) = delete;

    /// Whether every row has been walked.
    bool isDone(ZStatus* status = nullptr) const;
    /// Whether the current row's CVs are used up.
    bool isRowDone(ZStatus* status = nullptr) const;
    /// Moves to the next CV. Fails with kFailure "the iteration is done" past
    /// the last CV of the last row.
    ZStatus next();
    /// Moves to the first CV of the next row. Fails with kFailure "the
    /// iteration is done" once isDone is true.
    ZStatus nextRow();
    /// Back to the first CV of the first row.
    ZStatus reset();
    /// The number of CVs the iterator visits.
    int count(ZStatus* status = nullptr) const;
    /// The current CV's indices. Fails with kFailure "the iteration is done"
    /// past the last, leaving both unchanged.
    ZStatus getIndex(int& indexU, int& indexV) const;
    /// A surface-CV component holding the current CV alone; a null handle
    /// (and kFailure) past the last.
    ZObject cv(ZStatus* status = nullptr) const;

    /// The current CV's position in `space`, its weight in w; the origin and a
    /// failure past the last or for a bad space.
    ZPoint position(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;
    /// Moves the current CV to `point` (x, y, z) given in `space`, keeping its
    /// weight. Fails as ZItCurveCV::setPosition does.
    ZStatus setPosition(const ZPoint& point, ZSpace::Space space = ZSpace::kObject);
    /// Moves the current CV by `offset` given in `space`.
    ZStatus translateBy(const ZVector& offset, ZSpace::Space space = ZSpace::kObject);
    /// Brings the surface shape's outputs up to date after moves.
    ZStatus updateSurface();

  private:
    zinnor::api::ComponentWalk* m_walk;
    unsigned m_row = 0;
};
