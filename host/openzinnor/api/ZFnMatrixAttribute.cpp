// ZFnMatrixAttribute: float and double matrix attributes.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFnMatrixAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

// Creates matrix attributes, or binds existing ones, and sets their default value. The element
// type is kept on the attribute as matrixType, 0 for float and 1 for double, while defaults of
// both widths are stored as a ZMatrix. create() and the constructor fill m_attribute, which the
// other methods look up on each call.
ZFnMatrixAttribute::ZFnMatrixAttribute() = default;
ZFnMatrixAttribute::ZFnMatrixAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (!a || a->kind != AttrKind::Matrix) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a matrix attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnMatrixAttribute::~ZFnMatrixAttribute() = default;

ZObject ZFnMatrixAttribute::create(const ZString& longName, const ZString& shortName, Type type,
                                   ZStatus* status) {
    // A failed create() therefore leaves the set unbound.
    m_attribute = ZObject();
    if (longName.isEmpty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "an attribute needs a long name"));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Matrix, longName.str(), shortName.str());
    // Any type other than kFloat is stored as double.
    a->matrixType = type == kFloat ? 0 : 1;
    m_attribute = handleOf(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZFnMatrixAttribute::Type ZFnMatrixAttribute::matrixType() const {
    Attribute* a = attr(m_attribute);
    // An unbound set also answers kDouble, and there is no status to tell the two apart.
    return (a && a->matrixType == 0) ? kFloat : kDouble;
}

ZStatus ZFnMatrixAttribute::setDefault(const ZFloatMatrix& value) {
    return setDefault(ZMatrix(value));
}

ZStatus ZFnMatrixAttribute::setDefault(const ZMatrix& value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->matrixDefault = value;
    // Has to follow the assignment, so that the new default is the one in place when the change is
    // announced.
    defaultsChanged(a);
    return ZS::kSuccess;
}
