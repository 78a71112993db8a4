// ZFnUnitAttribute: attributes holding an angle, a distance or a time.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>

/// Creates attributes whose value is a double with a unit: angles are stored in
/// radians (the command language shows and takes degrees), distances in
/// centimetres, times in the unit of the value set. Three unit attributes make a
/// compound with ZFnNumericAttribute::create (a rotation, for example).
class ZAPI ZFnUnitAttribute : public ZFnAttribute {
  public:
    enum Type { kInvalid = 0, kDistance = 1, kAngle = 2, kTime = 3 };

    ZFnUnitAttribute();
    explicit ZFnUnitAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnUnitAttribute() override;

    ZObject create(const ZString& longName, const ZString& shortName, Type type,
                   double defaultValue = 0.0, ZStatus* status = nullptr);
    Type unitType() const;
    ZStatus setDefault(double value);
    ZStatus setMin(double value);
    ZStatus setMax(double value);
};
