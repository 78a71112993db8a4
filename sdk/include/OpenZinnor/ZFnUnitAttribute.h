// ZFnUnitAttribute: attributes holding an angle, a distance or a time.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>

/// Creates attributes whose value is a double with a unit kind: an angle, a
/// distance or a time.
///
/// The value is a plain double wherever it is read or written: ZDataHandle::
/// asDouble, ZPlug::getValue and the command language's `setAttr` and
/// `getAttr` all see the stored number, with no unit conversion. Angles are
/// radians, as everywhere inside the host; the unit kind is recorded for the
/// reader (`unitType`) and in the attribute's type name ("doubleAngle",
/// "doubleLinear", "time").
///
/// Three unit attributes make a compound with ZFnNumericAttribute::create (a
/// rotation, for example); it is of type k3Double and reads with
/// ZDataHandle::asVector. As with every attribute function set, `create` makes
/// the function set refer to the new attribute, which belongs to nothing until
/// it is added to a type or a node.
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
    /// kDistance, kAngle and kTime.
    ZObject create(const ZString& longName, const ZString& shortName, Type type,
                   double defaultValue = 0.0, ZStatus* status = nullptr);
    /// The unit kind; kInvalid when the function set refers to no attribute.
    Type unitType() const;
    /// Sets the default. A change after the attribute is in use applies to the
    /// nodes and array elements made afterwards. Fails with kFailure "the
    /// function set has no attribute".
    ZStatus setDefault(double value);
    /// Sets the minimum; metadata only, nothing is clamped. Fails with kFailure
    /// "the function set has no attribute".
    ZStatus setMin(double value);
    /// Sets the maximum; metadata only, as setMin.
    ZStatus setMax(double value);
};
