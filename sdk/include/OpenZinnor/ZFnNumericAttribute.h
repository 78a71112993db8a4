// ZFnNumericAttribute: numeric attributes and compounds of numeric children.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnNumericData.h>
#include <OpenZinnor/ZObject.h>

/// Creates and describes numeric attributes: a single number (boolean, 8-, 16-
/// or 32-bit integer, float, double) or a compound of two or three numeric
/// children (a colour, a point, uv coordinates).
///
/// When: `create` can be called at any time; the attribute belongs to nothing
/// until it is added, to a type inside its `initialize` (ZPxNode::addAttribute)
/// or to one node (ZFnDependencyNode::addAttribute). Names are checked for
/// clashes only then. Each `create` makes the function set refer to the new
/// attribute, so the flag setters of ZFnAttribute and the default, minimum and
/// maximum setters below apply to it; a failed `create` leaves the function set
/// referring to none.
///
/// Ownership: the returned handle refers to the new attribute, which lives as
/// long as a handle to it or the type it is added to. A compound holds its
/// children.
///
/// Storage: a compound and its children share storage, so the compound's value
/// is its children's values in order ("outColor" is "outColorR", "outColorG",
/// "outColorB"). Numbers are converted to the attribute's type when stored:
/// integers are truncated toward zero and saturate (a default of 1e10 on a
/// 16-bit attribute is stored as 32767, not-a-number as 0), booleans are 0 or 1.
///
/// Defaults: a compound's `setDefault` sets its children's defaults; a later
/// `setDefault` on a child changes that child alone. A default changed after the
/// attribute is in use applies to nodes and array elements made afterwards;
/// values already stored keep theirs. Minimum and maximum are metadata for user
/// interfaces: nothing clamps a value to them.
///
/// Example, an input colour with a default of mid grey:
/// \code
///     ZFnNumericAttribute n;
///     ZStatus status;
///     color = n.createColor("color", "c", &status);
///     if (!status) return status;
///     n.setDefault(0.5f, 0.5f, 0.5f);  // sets colorR, colorG, colorB
///     n.setKeyable(true);
/// \endcode
class ZAPI ZFnNumericAttribute : public ZFnAttribute {
  public:
    /// A function set that refers to no attribute.
    ZFnNumericAttribute();
    /// A function set on a numeric attribute or a numeric compound. When `status`
    /// is not null it receives kSuccess, or kInvalidParameter "not a numeric
    /// attribute" for anything else (a light-data compound, a matrix, a null
    /// handle); the function set then refers to none. (ZFnAttribute::setObject,
    /// also callable on this function set, accepts any attribute.)
    explicit ZFnNumericAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnNumericAttribute() override;

    /// Creates a single number with a default. `type` is one of kBoolean, kByte,
    /// kChar, kShort (16 bits), kLong (= kInt, 32 bits), kFloat, kDouble (kAddr,
    /// 64 bits, is accepted too). The default is converted to the type when it
    /// is stored; a boolean's default is 1 for any non-zero value. `shortName`
    /// may be empty.
    ///
    /// Returns the new attribute, and the function set refers to it. On failure
    /// returns null, the function set refers to none, and `status` (when not
    /// null) receives:
    /// - kInvalidParameter "an attribute needs a long name" for an empty long name;
    /// - kInvalidParameter "numeric type N is not a single number; make a compound
    ///   from children" for a compound code (k2Float, k3Double, ...), kInvalid or
    ///   a code outside the table;
    /// - kFailure "injected failure of createAttribute" when the host's fault
    ///   injection makes the call fail.
    ZObject create(const ZString& longName, const ZString& shortName, ZFnNumericData::Type type,
                   double defaultValue = 0.0, ZStatus* status = nullptr);
    /// Creates a compound of two or three existing attributes (pass `child3`
    /// null for two). Each child must be a single number or a unit attribute
    /// (ZFnUnitAttribute) with no parent yet; they become the compound's
    /// children in the order given, and the compound holds them. Its type
    /// (`unitType`) is k2/k3 of the children's common type for kShort, kLong,
    /// kFloat and kDouble (unit attributes count as kDouble); children of mixed
    /// types, or booleans, bytes and chars, give a compound of type kInvalid,
    /// which is created all the same but is not read as a vector and does not
    /// answer hasFn(kNumericAttribute). The long name is not checked.
    ///
    /// Returns the new compound, and the function set refers to it. On failure
    /// returns null, the function set refers to none, the children are left as
    /// they were, and `status` (when not null) receives kInvalidParameter with:
    /// - "compound 'name': every child must be a single numeric attribute" for a
    ///   null `child1` or `child2`, a compound or another kind of attribute;
    /// - "compound 'name': child 'c' already has a parent";
    /// - "compound 'name': a child is given twice".
    ZObject create(const ZString& longName, const ZString& shortName, const ZObject& child1,
                   const ZObject& child2, const ZObject& child3 = ZObject::kNullObj,
                   ZStatus* status = nullptr);
    /// Creates a colour: a compound of type k3Float whose three float children
    /// (default 0) are named longName + "R", "G", "B" and shortName + "r", "g",
    /// "b", marked used as colour. Returns it, and the function set refers to the
    /// compound (the children can be reached with `child`). Fails as the
    /// compound `create` does; when the children cannot be made (the host's fault
    /// injection), with "compound 'name': every child must be a single numeric
    /// attribute".
    ZObject createColor(const ZString& longName, const ZString& shortName,
                        ZStatus* status = nullptr);
    /// Creates a point: a compound of type k3Float whose three float children
    /// (default 0) are named longName + "X", "Y", "Z" and shortName + "x", "y",
    /// "z". Returns it and refers to it, as `createColor` does.
    ZObject createPoint(const ZString& longName, const ZString& shortName,
                        ZStatus* status = nullptr);

    /// The numeric type: a single number's type (kDouble for a unit attribute),
    /// a compound's k2/k3 type (kInvalid for mixed children); kInvalid when the
    /// function set refers to no attribute.
    ZFnNumericData::Type unitType() const;
    /// Number of children (0 for a single number or no attribute).
    unsigned numChildren() const;
    /// The child at `index` (0-based, in creation order); null when out of range.
    ZObject child(unsigned index) const;

    /// Sets the default. The number of values must match the attribute: one for
    /// a single number, as many as the children for a compound (each child's
    /// default is set, in order). The values are converted to the attribute's
    /// type when stored (integers are truncated toward zero and saturate,
    /// booleans become 0 or 1). Can be
    /// called at any time; see the class paragraph for attributes already in use.
    ///
    /// Fails (changing nothing unless said otherwise):
    /// - kFailure "the function set has no attribute";
    /// - kInvalidParameter "attribute 'x' takes one default value" for two or
    ///   three values on a single number;
    /// - kInvalidParameter "compound 'x' takes N default values" when the count
    ///   does not match the N children (one value on a compound included);
    /// - kInvalidParameter "compound 'x' has compound children" for a compound of
    ///   compounds (the children before the first compound child are set).
    ZStatus setDefault(bool value);
    ZStatus setDefault(int value);
    ZStatus setDefault(float value);
    ZStatus setDefault(double value);
    ZStatus setDefault(int a, int b);
    ZStatus setDefault(float a, float b);
    ZStatus setDefault(double a, double b);
    ZStatus setDefault(int a, int b, int c);
    ZStatus setDefault(float a, float b, float c);
    ZStatus setDefault(double a, double b, double c);

    /// The default of a single number, or of a compound's first child, as given
    /// (before conversion to the stored type; a boolean's as 0 or 1). Fails with kFailure "the
    /// function set has no attribute", leaving `value` unchanged.
    ZStatus getDefault(double& value) const;
    /// The defaults of a compound's children (`c` is 0 for two children). Fails,
    /// leaving the outputs unchanged, with kFailure "the function set has no
    /// attribute" or kInvalidParameter "not a compound" for a single number.
    ZStatus getDefault(double& a, double& b, double& c) const;

    /// Sets the minimum (the same value for all three components) and marks the
    /// attribute as having one. Metadata only: nothing is clamped, and it is not
    /// checked against the default or the maximum. Fails with kFailure "the
    /// function set has no attribute".
    ZStatus setMin(double value);
    /// Sets the maximum, as setMin does.
    ZStatus setMax(double value);
    /// Sets the minimum per component (for a compound of three).
    ZStatus setMin(double a, double b, double c);
    /// Sets the maximum per component.
    ZStatus setMax(double a, double b, double c);
    /// Whether a minimum (maximum) has been set; false with no attribute.
    bool hasMin() const;
    bool hasMax() const;
    /// The minimum (its first component). Fails with kFailure "no minimum" when
    /// none was set or there is no attribute, leaving `value` unchanged.
    ZStatus getMin(double& value) const;
    /// The maximum (its first component); kFailure "no maximum" as getMin.
    ZStatus getMax(double& value) const;
};
