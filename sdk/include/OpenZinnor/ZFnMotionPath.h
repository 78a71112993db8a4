// ZFnMotionPath: making an object follow a curve over a range of time.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>

class ZDGModifier;

/// A function set for motion paths: "motionPath" nodes that drive the
/// translation of a transform along a NURBS curve.
///
/// Between the start and end times the object moves along the curve's world
/// position at the parameter
///
///     u(t) = uMin + (uMax - uMin) · clamp((t - start) / (end - start), 0, 1)
///
/// where [uMin, uMax] is the curve's knot domain (ZFnNurbsCurve::getKnotDomain)
/// and t the current time: at the start time it is at the curve's start, at
/// the end time at its end, and it stays there before and after. The motion
/// path's "allCoordinates" drive the transform's "translateX", "translateY"
/// and "translateZ"; its "uValue" gives u. The curve is followed as it moves
/// or changes: its world-space geometry is connected into the motion path.
/// The translation is set to the world point itself, whatever lies above the
/// transform.
///
/// Ownership: the motion path is a node of the scene ("motionPath1");
/// deleting it frees the translation. Creating one is not on the undo queue.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, the first selected object along the second, over 48 frames:
/// \code
///     ZFnMotionPath path;
///     path.create(curvePath, objectPath, ZTime(0.0, ZTime::kFilm), ZTime(48.0, ZTime::kFilm),
///                 nullptr, &status);
/// \endcode
class ZAPI ZFnMotionPath {
  public:
    /// A function set on nothing, ready to `create`.
    ZFnMotionPath();
    /// On an existing motion path node. Fails with kInvalidParameter "not a
    /// motion path" for anything else.
    explicit ZFnMotionPath(const ZObject& motionPath, ZStatus* status = nullptr);
    ~ZFnMotionPath();

    ZStatus setObject(const ZObject& motionPath);
    /// The motion path the set is on (null when none).
    ZObject object() const { return m_object; }

    /// Makes a motion path that moves the transform of `objectToAnimate` (the
    /// transform it ends at, or the one above the shape it ends at) along the
    /// curve `pathCurve` names (a curve shape, or a transform with one directly
    /// under it) from `start` to `end`; the set is then on the new node, which
    /// is returned. `modifier` must be null.
    ///
    /// Fails, changing nothing, with kInvalidParameter for: an empty path or
    /// one whose nodes have left the scene; a path curve that is not a NURBS
    /// curve ("the path curve is not a NURBS curve"); an object path without a
    /// transform; a transform that the curve moves with (a curve under the
    /// transform it would drive, "'box' cannot follow a curve below it"); an
    /// end time not after the start ("the end time must come after the start
    /// time"); a translation already driven ("'box.translateX' is already
    /// driven by ..."); a non-null modifier. Fault injection: "createNode".
    ZObject create(const ZDagPath& pathCurve, const ZDagPath& objectToAnimate, const ZTime& start,
                   const ZTime& end, ZDGModifier* modifier = nullptr, ZStatus* status = nullptr);

    /// The start and end times (film frames); kInvalidParameter when the set
    /// is on nothing.
    ZTime startTime(ZStatus* status = nullptr) const;
    ZTime endTime(ZStatus* status = nullptr) const;

  private:
    ZObject m_object;
};
