// ZFnUnitAttribute: attributes holding an angle, a distance or a time.
#pragma once

#include <Foundation/ZAngle.h>
#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>

/// Creates attributes whose value is a double with a unit kind: an angle, a
/// distance or a time.
///
/// The unit rules. Every unit attribute stores one double in the host's
/// internal unit of its kind:
/// - angles in radians;
/// - distances in the scene's units (no conversion is ever made);
/// - times in film frames (ZTime::kFilm, 24 per second, unit code 6).
///
/// Where the value is read or written:
/// - in plug-ins, the stored number: ZDataHandle::asDouble and ZPlug::getValue
///   (double&) give radians or frames; ZDataHandle::asAngle / asTime and
///   ZPlug::getValue(ZAngle&) / (ZTime&) give the value with its unit
///   (kRadians, kFilm), and the `set` and `setValue` forms that take a ZAngle
///   or a ZTime convert from any unit;
/// - in the command language, angles are degrees (`setAttr n.rotateX 90`
///   stores π/2 and `getAttr` prints 90) and times are frames;
/// - across a connection the stored number passes unchanged, so a time output
///   feeding a float or double input gives the time in frames, and an angle
///   output feeding a plain number gives radians.
///
/// Three unit attributes make a compound with ZFnNumericAttribute::create (a
/// rotation, for example); it is of type k3Double and reads with
/// ZDataHandle::asVector. As with every attribute function set, `create` makes
/// the function set refer to the new attribute, which belongs to nothing until
/// it is added to a type or a node.
///
/// Example, an angle given in degrees and a time:
/// \code
///     ZFnUnitAttribute u;
///     profile = u.create("profileParam1", "pp1", ZAngle(80.0, ZAngle::kDegrees), &status);
///     time = u.create("time", "tm", ZFnUnitAttribute::kTime, 0.0, &status);
/// \endcode
class ZAPI ZFnUnitAttribute : public ZFnAttribute {
  public:
    /// The unit kinds; the codes are part of the API.
    enum Type {
        /// No unit (what unitType answers with no attribute).
        kInvalid = 0,
        /// A distance ("doubleLinear").
        kDistance = 1,
        /// An angle, in radians ("doubleAngle").
        kAngle = 2,
        /// A time ("time").
        kTime = 3
    };

    /// A function set that refers to no attribute.
    ZFnUnitAttribute();
    /// A function set on a unit attribute. When `status` is not null it receives
    /// kSuccess, or kInvalidParameter "not a unit attribute" for anything else
    /// (the function set then refers to none).
    explicit ZFnUnitAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnUnitAttribute() override;

    /// Creates a unit attribute of kind `type` with a default (in the stored
    /// unit: radians for angles), and returns it; the function set refers to it.
    /// On failure returns null, the function set refers to none, and `status`
    /// (when not null) receives kInvalidParameter "a unit attribute needs a long
    /// name and a unit type" for an empty long name or a kind other than
    /// kDistance, kAngle and kTime, or kFailure "injected failure of
    /// createAttribute" (fault injection).
    ZObject create(const ZString& longName, const ZString& shortName, Type type,
                   double defaultValue = 0.0, ZStatus* status = nullptr);
    /// Creates an angle attribute whose default is `defaultValue` in any unit
    /// (stored in radians). Fails as the form above.
    ZObject create(const ZString& longName, const ZString& shortName, const ZAngle& defaultValue,
                   ZStatus* status = nullptr);
    /// Creates a time attribute whose default is `defaultValue` in any unit
    /// (stored in film frames). Fails as the form above.
    ZObject create(const ZString& longName, const ZString& shortName, const ZTime& defaultValue,
                   ZStatus* status = nullptr);
    /// The unit kind; kInvalid when the function set refers to no attribute.
    Type unitType() const;
    /// Sets the default. A change after the attribute is in use applies to the
    /// nodes and array elements made afterwards. Fails with kFailure "the
    /// function set has no attribute".
    ZStatus setDefault(double value);
    /// Sets the default of an angle attribute from an angle in any unit. Fails
    /// with kFailure "the function set has no attribute", or kInvalidParameter
    /// "'x' is not an angle".
    ZStatus setDefault(const ZAngle& value);
    /// Sets the default of a time attribute from a time in any unit; fails as
    /// the angle form ("'x' is not a time").
    ZStatus setDefault(const ZTime& value);
    /// Sets the minimum; metadata only, nothing is clamped. Fails with kFailure
    /// "the function set has no attribute".
    ZStatus setMin(double value);
    /// Sets the maximum; metadata only, as setMin.
    ZStatus setMax(double value);
};
