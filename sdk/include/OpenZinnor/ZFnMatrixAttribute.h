// ZFnMatrixAttribute: 4×4 matrix attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>

/// Creates 4×4 matrix attributes, of floats or doubles; the default is the identity.
class ZAPI ZFnMatrixAttribute : public ZFnAttribute {
  public:
    enum Type { kFloat = 0, kDouble = 1 };

    ZFnMatrixAttribute();
    explicit ZFnMatrixAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnMatrixAttribute() override;

    ZObject create(const ZString& longName, const ZString& shortName, Type type = kDouble,
                   ZStatus* status = nullptr);
    Type matrixType() const;
    ZStatus setDefault(const ZFloatMatrix& value);
    ZStatus setDefault(const ZMatrix& value);
};
