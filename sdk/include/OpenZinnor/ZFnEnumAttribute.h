// ZFnEnumAttribute: attributes that hold one of a list of named values.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>

/// Creates enumeration attributes: a 16-bit integer whose values have names
/// (the fields), such as a rotation order "xyz" 0 … "zyx" 5.
///
/// The value is stored as a short: read it with ZDataHandle::asShort or
/// ZPlug::getValue(short&). Nothing limits it to the fields' values (a node
/// that reads it decides what another value means); the command language's
/// `setAttr` takes a field name or a number, and `getAttr` gives the number.
///
/// When and ownership: as every attribute function set (see ZFnAttribute).
///
/// Example:
/// \code
///     ZFnEnumAttribute e;
///     rotateOrder = e.create("rotateOrder", "ro", 0, &status);
///     e.addField("xyz", 0);
///     e.addField("yzx", 1);
/// \endcode
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnEnumAttribute : public ZFnAttribute {
  public:
    /// A function set that refers to no attribute.
    ZFnEnumAttribute();
    /// A function set on an enum attribute. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not an enum attribute" for
    /// anything else (the function set then refers to none).
    explicit ZFnEnumAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnEnumAttribute() override;

    /// Creates an enum attribute with no fields and the default value
    /// `defaultValue`, and returns it; the function set refers to it. On
    /// failure returns null, the function set refers to none, and `status`
    /// receives kInvalidParameter "an attribute needs a long name", or kFailure
    /// "injected failure of createAttribute" (fault injection).
    ZObject create(const ZString& longName, const ZString& shortName, short defaultValue = 0,
                   ZStatus* status = nullptr);
    /// Adds the field `name` with value `value`, after the fields already
    /// there. Fails with kFailure "the function set has no attribute", or
    /// kInvalidParameter "enum 'x' already has a field named 'n'" / "... a field
    /// with value v" (a field name or value is used once), or "a field needs a
    /// name".
    ZStatus addField(const ZString& name, short value);
    /// The name of the field with `value`; empty, and kInvalidParameter "enum
    /// 'x' has no field with value v" in `status`, when there is none.
    ZString fieldName(short value, ZStatus* status = nullptr) const;
    /// The value of the field `name`; 0, and kInvalidParameter "enum 'x' has no
    /// field named 'n'" in `status`, when there is none.
    short fieldIndex(const ZString& name, ZStatus* status = nullptr) const;
    /// The smallest and largest field values (both 0, and kFailure, with no
    /// fields or no attribute).
    ZStatus getMin(short& minValue) const;
    ZStatus getMax(short& maxValue) const;
    /// Sets the default value (a change applies to nodes made afterwards).
    /// Fails with kFailure "the function set has no attribute".
    ZStatus setDefault(short value);
    /// Sets the default to the value of the field `name`; fails as fieldIndex.
    ZStatus setDefault(const ZString& name);
};
