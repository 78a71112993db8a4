// ZFnMatrixAttribute: 4×4 matrix attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>

/// Creates 4×4 matrix attributes, of floats or doubles; the default is the
/// identity.
///
/// A matrix attribute holds its matrix directly (read it with
/// ZDataHandle::asMatrix or asFloatMatrix, which must match the precision, or
/// with ZPlug::getValue in either). As with every attribute function set,
/// `create` makes the function set refer to the new attribute, which belongs to
/// nothing until it is added to a type or a node. Matrices follow the host's
/// convention: row vectors, p′ = p · M, translation in the last row.
///
/// Example, an input placement matrix:
/// \code
///     ZFnMatrixAttribute m;
///     placementMatrix = m.create("placementMatrix", "pm", ZFnMatrixAttribute::kFloat, &status);
///     m.setStorable(false);
/// \endcode
class ZAPI ZFnMatrixAttribute : public ZFnAttribute {
  public:
    /// The precision of the stored matrix: ZFloatMatrix or ZMatrix.
    enum Type { kFloat = 0, kDouble = 1 };

    /// A function set that refers to no attribute.
    ZFnMatrixAttribute();
    /// A function set on a matrix attribute. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not a matrix attribute" for
    /// anything else (the function set then refers to none).
    explicit ZFnMatrixAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnMatrixAttribute() override;

    /// Creates a matrix attribute of precision `type` (kFloat; any other value
    /// is taken as kDouble) with the identity as default, and returns it; the
    /// function set refers to it. On failure returns null, the function set
    /// refers to none, and `status` (when not null) receives kInvalidParameter
    /// "an attribute needs a long name" for an empty long name.
    ZObject create(const ZString& longName, const ZString& shortName, Type type = kDouble,
                   ZStatus* status = nullptr);
    /// The precision: kFloat for a float matrix attribute, kDouble otherwise
    /// (also when the function set refers to no attribute).
    Type matrixType() const;
    /// Sets the default, converted to the attribute's precision when stored. A
    /// change after the attribute is in use applies to the nodes and array
    /// elements made afterwards. Fails with kFailure "the function set has no
    /// attribute".
    ZStatus setDefault(const ZFloatMatrix& value);
    /// The same with a double matrix.
    ZStatus setDefault(const ZMatrix& value);
};
