// ZFnTypedAttribute: attributes that hold data objects.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZTypeId.h>

/// Creates typed attributes: attributes whose value is a data object (a mesh, a
/// curve, a string, a value of a plug-in data type) held by reference and shared
/// copy-on-write between the plugs that hold it.
///
/// As with every attribute function set, `create` makes the function set refer
/// to the new attribute, which belongs to nothing until it is added to a type
/// (ZPxNode::addAttribute in `initialize`) or to one node
/// (ZFnDependencyNode::addAttribute).
class ZAPI ZFnTypedAttribute : public ZFnAttribute {
  public:
    /// A function set that refers to no attribute.
    ZFnTypedAttribute();
    /// A function set on a typed attribute. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not a typed attribute" for
    /// anything else (the function set then refers to none).
    explicit ZFnTypedAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnTypedAttribute() override;

    // --- attributes of plug-in data types ----------------------------------------

    /// Creates an attribute holding values of the plug-in data type `typeId`
    /// (registered with ZFnPlugin::registerData; the type need not be registered
    /// yet when the attribute is made), and returns it; the function set refers
    /// to it. A new node's value is `defaultData` (shared, not copied), or no
    /// value when it is null. Values are stored with ZPlug::setValue(ZPxData*)
    /// or setValue(ZObject), read with getValue(ZObject&) and ZFnPluginData,
    /// written to scene files through the type's writeText / writeBytes and read
    /// back through its readText / readBytes.
    ///
    /// On failure returns null, the function set refers to none, and `status`
    /// (when not null) receives kInvalidParameter "an attribute needs a long
    /// name", "type id 0 names no data type", or "the default is not a value of
    /// data type 0x80003" (a default of another kind or type).
    ///
    /// Example, a dynamic attribute of a custom type on one node:
    /// \code
    ///     ZFnTypedAttribute typed;
    ///     ZObject attr = typed.create("blindDoubleData", "BDD", BlindDoubleData::id);
    ///     ZFnDependencyNode(node).addAttribute(attr, ZFnDependencyNode::kDynamicAttr);
    /// \endcode
    ZObject create(const ZString& longName, const ZString& shortName, const ZTypeId& typeId,
                   const ZObject& defaultData = ZObject::kNullObj, ZStatus* status = nullptr);
};
