// ZItCurveCV: walks the CVs of a NURBS curve, all of them or those of a component.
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

/// An iterator over the control vertices of one NURBS curve, reading and moving
/// them in place.
///
/// What it walks: the curve shape a path ends at, or the first curve shape
/// directly under the transform a path ends at, and
/// - with a null component, every CV in index order 0, 1, 2, ...;
/// - with a curve-CV component (a selection item's component, kind
///   ZFn::kCurveCVComponent), exactly its CVs, in the order the component
///   holds them (the order they were selected).
///
/// Construction fails, and the iterator is then done at once, for a path that
/// is empty or whose nodes have left the scene (kInvalidParameter "the path's
/// nodes are no longer in the scene"), for anything that is not a curve
/// (kInvalidParameter "not a NURBS curve": a mesh or a surface is refused, so a
/// caller may try the other iterators in turn), for a component of another kind
/// ("the component holds mesh vertices, not curve CVs") or one naming a CV the
/// curve does not have ("CV 25 of 'curveShape1' does not exist (it has CVs 0
/// to 19)"), and for a shape that holds no curve (kFailure).
///
/// Spaces (ZSpace): kObject and kTransform are the curve's own coordinates;
/// kWorld applies the world matrix of the path given (so each instance of an
/// instanced curve has its own world positions), taken when the iterator is
/// made. Positions carry the CV's weight in w (1 for a non-rational curve).
///
/// Moves (`setPosition`, `translateBy`) change the curve at once: the first
/// stores a copy of the curve as the shape's own geometry and dirties what
/// depends on it, and later moves change that copy while nothing else holds
/// it, so a walk that moves every CV costs one copy of the curve. A move fails
/// with kFailure when the shape's geometry comes through a connection into its
/// "create" input (a deformed or generated curve), changing nothing.
/// `updateCurve` brings the shape's outputs up to date; call it once after the
/// moves, as the host's other geometry editors do.
///
/// The host's fault injection can make `setPosition`, `translateBy` and
/// `updateCurve` fail (operations "setPosition", "translateBy",
/// "updateCurve").
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, moving the selected CVs up by one in world space:
/// \code
///     ZSelectionList list;
///     ZGlobal::getActiveSelectionList(list);
///     for (ZItSelectionList items(list, ZFn::kCurveCVComponent); !items.isDone(); items.next()) {
///         ZDagPath path;
///         ZObject component;
///         items.getDagPath(path, component);
///         ZStatus status;
///         ZItCurveCV cvs(path, component, &status);
///         if (!status) continue;
///         for (; !cvs.isDone(); cvs.next()) cvs.translateBy(ZVector(0, 1, 0), ZSpace::kWorld);
///         cvs.updateCurve();
///     }
/// \endcode
class ZAPI ZItCurveCV {
  public:
    /// An iterator on the first CV of `component` (every CV when null) of the
    /// curve `path` names. `status`, when not null, receives kSuccess or the
    /// refusal (see the class notes).
    explicit ZItCurveCV(const ZDagPath& path, const ZObject& component = ZObject::kNullObj,
                        ZStatus* status = nullptr);
    /// An iterator on every CV of a curve shape, a transform above one or a
    /// curve data object (which it changes in place; kWorld is then its own
    /// space).
    explicit ZItCurveCV(const ZObject& curve, ZStatus* status = nullptr);
    ~ZItCurveCV();
    ZItCurveCV(const ZItCurveCV&) = delete;
    ZItCurveCV& operator=(const ZItCurveCV&) = delete;

    /// Whether every CV has been visited (at once after a failed construction).
    bool isDone(ZStatus* status = nullptr) const;
    /// Moves to the next CV. Fails with kFailure "the iteration is done" past the last.
    ZStatus next();
    /// Back to the first CV.
    ZStatus reset();
    /// The number of CVs the iterator visits.
    int count(ZStatus* status = nullptr) const;
    /// The current CV's index on the curve; -1 and kFailure "the iteration is
    /// done" past the last.
    int index(ZStatus* status = nullptr) const;
    /// A curve-CV component holding the current CV alone (for a selection list);
    /// a null handle past the last.
    ZObject cv(ZStatus* status = nullptr) const;

    /// The current CV's position in `space`, its weight in w. Past the last, for
    /// a bad space, or when the CV has gone (the curve was rebuilt meanwhile):
    /// the origin, and `status` says why.
    ZPoint position(ZSpace::Space space = ZSpace::kObject, ZStatus* status = nullptr) const;
    /// Moves the current CV to `point` (x, y, z) given in `space`; its weight
    /// stays (w is not read). Fails with kInvalidParameter for a bad space or a
    /// position that is not finite, or kFailure (see the class notes), changing
    /// nothing.
    ZStatus setPosition(const ZPoint& point, ZSpace::Space space = ZSpace::kObject);
    /// Moves the current CV by `offset` given in `space` (in kWorld the offset
    /// is a direction: the translation of the world matrix does not apply).
    /// Fails as setPosition does.
    ZStatus translateBy(const ZVector& offset, ZSpace::Space space = ZSpace::kObject);
    /// Brings the curve shape's outputs up to date after moves. Fails with
    /// kFailure only by the host's fault injection.
    ZStatus updateCurve();

  private:
    zinnor::api::ComponentWalk* m_walk;
};
