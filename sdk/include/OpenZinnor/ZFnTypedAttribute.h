// ZFnTypedAttribute: attributes whose value is a data object.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnData.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZTypeId.h>

/// Creates typed attributes: attributes whose value is a data object of one
/// kind (a mesh, a NURBS curve or surface, a point array, a matrix, a text,
/// or a value of a plug-in data type).
///
/// The value: a new node's value is the attribute's default data object
/// (shared by every node until one of them changes its own: copy on write),
/// or none when there is no default. Read it with ZDataHandle::data or the
/// typed readers (asMesh, asNurbsCurve, ...), store one with ZDataHandle::set
/// or ZPlug::setValue. A value of another kind is refused at every store
/// (ZDataHandle::set, ZPlug::setValue, connections of another kind), so an
/// attribute of kMesh only ever holds mesh data.
///
/// Reading an input that holds no data object (nothing connected and no
/// default, or a source that holds none) fails: ZDataBlock::inputValue gives a
/// null handle and kFailure "'x' holds no data".
///
/// When and ownership: as every attribute function set (see ZFnAttribute):
/// `create` makes the function set refer to the new attribute, which belongs to
/// nothing until it is added to a type or a node. The attribute holds a
/// reference to its default data object.
///
/// Example, a mesh output and a curve input:
/// \code
///     ZFnTypedAttribute t;
///     outMesh = t.create("outMesh", "o", ZFnData::kMesh, &status);
///     t.setWritable(false);
///     t.setStorable(false);
///     inputCurve = t.create("inputCurve", "ic", ZFnData::kNurbsCurve, &status);
/// \endcode
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnTypedAttribute : public ZFnAttribute {
  public:
    /// A function set that refers to no attribute.
    ZFnTypedAttribute();
    /// A function set on a typed attribute. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not a typed attribute" for
    /// anything else (the function set then refers to none).
    explicit ZFnTypedAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnTypedAttribute() override;

    /// Creates a typed attribute holding data of kind `type`, with no default,
    /// and returns it; the function set refers to it. On failure returns null,
    /// the function set refers to none, and `status` (when not null) receives:
    /// - kInvalidParameter "an attribute needs a long name";
    /// - kInvalidParameter "data type N is not a host data kind; give a
    ///   plug-in data type by its type id" for kInvalid, kPlugin or a code
    ///   outside the table;
    /// - kFailure "injected failure of createAttribute" (fault injection).
    ZObject create(const ZString& longName, const ZString& shortName, ZFnData::Type type,
                   ZStatus* status = nullptr);
    /// The same with a default data object (null for none), which must be of
    /// kind `type` (kInvalidParameter "'x' holds mesh data, not string data"
    /// otherwise).
    ZObject create(const ZString& longName, const ZString& shortName, ZFnData::Type type,
                   const ZObject& defaultData, ZStatus* status = nullptr);
    /// Creates a typed attribute holding values of the plug-in data type `id`
    /// (registered with ZFnPlugin::registerData, before this call: kFailure
    /// "no data type with id 0x..." otherwise), with no default.
    ZObject create(const ZString& longName, const ZString& shortName, const ZTypeId& id,
                   ZStatus* status = nullptr);
    /// The same with a default, a value of that type (or null).
    ZObject create(const ZString& longName, const ZString& shortName, const ZTypeId& id,
                   const ZObject& defaultData, ZStatus* status = nullptr);

    /// The data kind (kPlugin for a plug-in data type); kInvalid when the
    /// function set refers to no attribute.
    ZFnData::Type attrType() const;
    /// The plug-in data type's id; 0 for host kinds and with no attribute.
    ZTypeId dataTypeId() const;
    /// Replaces the default data object (null for none). Nodes made afterwards
    /// start with it; values already stored keep theirs. Fails with kFailure
    /// "the function set has no attribute", or kInvalidParameter when the data
    /// is of another kind.
    ZStatus setDefault(const ZObject& data);
    /// The default data object (null when none).
    ZObject getDefault(ZStatus* status = nullptr) const;
};
