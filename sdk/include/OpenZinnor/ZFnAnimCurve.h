// ZFnAnimCurve: animation curves that drive an attribute from the current time.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZObject.h>

/// Graph modifiers and key change records are not offered by this host; the
/// calls that take one accept only null.
class ZDGModifier;
class ZAnimCurveChange;

/// A function set for animation curves: "animCurve" nodes whose output drives
/// one attribute of another node from the current time.
///
/// An animation curve holds keys (a time and a value each) in time order, at
/// most one per time. Its value at a time is linear between the keys around
/// it, the first key's value at and before the first key, the last key's value
/// at and after the last, and 0 while it has no keys. The host keeps the
/// curve's "input" connected from the time node ("time1.outTime"), so the
/// driven attribute takes the curve's value at the current time whenever it
/// is read (`getAttr`, ZPlug::getValue, a transform's matrix): setting the time
/// with `currentTime` or ZGlobal::viewFrame is all it takes.
///
/// Times are converted to film frames (24 per second) when keys are stored.
/// Values are in the attribute's internal unit (radians for angles).
///
/// Ownership: the curve is a node of the scene (named after what it drives,
/// "box_translateX"); deleting it leaves the attribute at its last value and
/// free to be set again. Creating a curve is not on the undo queue.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, a key at frames 1 and 24 on a transform's "translateX":
/// \code
///     ZFnDagNode node(path);
///     ZObject attribute = node.attribute("translateX", &status);
///     ZFnAnimCurve curve;
///     curve.create(path.transform(), attribute, nullptr, &status);
///     if (!status) return status;  // "'box.translateX' is already driven by ..."
///     curve.addKeyframe(ZTime(1.0, ZTime::kFilm), 0.0);
///     curve.addKeyframe(ZTime(24.0, ZTime::kFilm), 5.0);
/// \endcode
class ZAPI ZFnAnimCurve {
  public:
    /// A function set on nothing, ready to `create`.
    ZFnAnimCurve();
    /// On an existing animation curve node. Fails with kInvalidParameter "not an
    /// animation curve" for anything else (the set is then on nothing).
    explicit ZFnAnimCurve(const ZObject& animCurve, ZStatus* status = nullptr);
    ~ZFnAnimCurve();

    /// Attaches to an animation curve node, as the constructor does.
    ZStatus setObject(const ZObject& animCurve);
    /// The animation curve the set is on (null when none).
    ZObject object() const { return m_object; }

    /// Makes a new animation curve without keys and connects it to drive
    /// `attribute` of `node`; the function set is then on the new curve, which
    /// is returned. `modifier` must be null.
    ///
    /// Fails, changing nothing (no node is left behind), with
    /// kInvalidParameter for: a node that is null, deleted or not a node ("not
    /// a node"); an attribute that is null or not an attribute ("not an
    /// attribute"), or not one of the node's ("'box' has no attribute
    /// 'foo'"); an attribute that is not a single number or unit value (a
    /// compound, a typed attribute, an array: "'box.translate' is not a single
    /// number"); an attribute already driven by a connection ("'box.translateX'
    /// is already driven by 'box_translateX.output'"), or one that cannot be
    /// connected to (not writable, not connectable); a non-null modifier. The
    /// host's fault injection ("createNode") makes the node creation fail.
    ZObject create(const ZObject& node, const ZObject& attribute, ZDGModifier* modifier = nullptr,
                   ZStatus* status = nullptr);

    /// Adds a key at `time` with `value`, or replaces the value of the key
    /// already at that time, and dirties what the curve drives. `change` must
    /// be null. Fails with kInvalidParameter when the set is on nothing, for a
    /// time or value that is not finite, a time beyond ±1e9 frames, or a
    /// non-null change record; the host's fault injection ("addKeyframe")
    /// can make it fail.
    ZStatus addKeyframe(const ZTime& time, double value, ZAnimCurveChange* change = nullptr);

    /// The number of keys (0 when the set is on nothing, with kInvalidParameter).
    unsigned numKeys(ZStatus* status = nullptr) const;
    /// The time of key `index` (in film frames); kInvalidParameter "no key N"
    /// past the last.
    ZTime time(unsigned index, ZStatus* status = nullptr) const;
    /// The value of key `index`; kInvalidParameter "no key N" past the last.
    double value(unsigned index, ZStatus* status = nullptr) const;
    /// The curve's value at `time`, as it drives its attribute (see the class
    /// notes). Fails with kInvalidParameter when the set is on nothing.
    ZStatus evaluate(const ZTime& time, double& value) const;

  private:
    ZObject m_object;
};
