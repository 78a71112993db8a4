// ZFnNumericAttribute: numeric attributes and compounds of numeric children.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnNumericData.h>
#include <OpenZinnor/ZObject.h>

/// Creates and describes numeric attributes: a single number (boolean, 16- or
/// 32-bit integer, float, double) or a compound of two or three numeric children
/// (a colour, a point, uv coordinates).
///
/// Defaults: a compound's `setDefault` sets its children's defaults; a later
/// `setDefault` on a child changes that child alone. Minimum and maximum are
/// metadata for user interfaces: nothing clamps a value to them.
class ZAPI ZFnNumericAttribute : public ZFnAttribute {
  public:
    ZFnNumericAttribute();
    explicit ZFnNumericAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnNumericAttribute() override;

    /// A single number with a default. Types: kBoolean, kShort, kLong (kInt),
    /// kFloat, kDouble (and kByte, kChar). Fails for an empty long name.
    ZObject create(const ZString& longName, const ZString& shortName, ZFnNumericData::Type type,
                   double defaultValue = 0.0, ZStatus* status = nullptr);
    /// A compound of two or three existing numeric attributes (pass `child3` null
    /// for two). The children become its children; its type is k2/k3 of theirs.
    /// Fails when a child is not a numeric attribute or already has a parent.
    ZObject create(const ZString& longName, const ZString& shortName, const ZObject& child1,
                   const ZObject& child2, const ZObject& child3 = ZObject::kNullObj,
                   ZStatus* status = nullptr);
    /// A colour: three float children named longName + "R", "G", "B" (short + "r", "g", "b"),
    /// used as colour.
    ZObject createColor(const ZString& longName, const ZString& shortName,
                        ZStatus* status = nullptr);
    /// A point: three float children named longName + "X", "Y", "Z" (short + "x", "y", "z").
    ZObject createPoint(const ZString& longName, const ZString& shortName,
                        ZStatus* status = nullptr);

    ZFnNumericData::Type unitType() const;
    /// Number of children (0 for a single number).
    unsigned numChildren() const;
    ZObject child(unsigned index) const;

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

    /// The default of a single number (the first child's for a compound).
    ZStatus getDefault(double& value) const;
    ZStatus getDefault(double& a, double& b, double& c) const;

    ZStatus setMin(double value);
    ZStatus setMax(double value);
    ZStatus setMin(double a, double b, double c);
    ZStatus setMax(double a, double b, double c);
    bool hasMin() const;
    bool hasMax() const;
    ZStatus getMin(double& value) const;
    ZStatus getMax(double& value) const;
};
