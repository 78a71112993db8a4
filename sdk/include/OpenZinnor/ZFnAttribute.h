// ZFnAttribute: the base function set of attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>

/// Reads and sets what every attribute has: names, parent, flags.
///
/// An attribute describes one value of a node type: its names, its kind, its
/// default and its flags. It is made by the `create` calls of the derived
/// function sets (ZFnNumericAttribute, ZFnUnitAttribute, ZFnMatrixAttribute,
/// ZFnLightDataAttribute) and belongs to no node until it is added to a type with
/// ZPxNode::addAttribute (inside the type's `initialize`) or to one node with
/// ZFnDependencyNode::addAttribute. One attribute serves every node of its type,
/// so a flag or default changed later changes it for all of them; plug-ins set
/// everything in `initialize`, before the first node exists.
///
/// A function set refers to one attribute at a time: the one given to the
/// constructor or `setObject`, or the one its latest `create` made. Calls on a
/// function set that refers to none return false, empty or null, and the setters
/// fail. The function set holds a reference to its attribute; the attribute
/// itself lives as long as any handle to it or the type it was added to.
///
/// Flags not set keep the host's defaults: readable, writable, storable,
/// connectable and cached are true; keyable, hidden, array and usedAsColor are
/// false. What the host does with them:
/// - readable: only a readable attribute can be the source of a connection;
/// - writable: only a writable attribute can be the destination of a connection
///   or be set with the `setAttr` command (ZPlug::setValue does not check it);
/// - connectable: both ends of a connection must be connectable;
/// - array: the attribute holds sparse elements by logical index (see
///   ZArrayDataHandle, ZPlug::elementByLogicalIndex);
/// - storable, keyable, hidden, cached, usedAsColor: kept for scene files and
///   user interfaces; evaluation does not depend on them.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnAttribute {
  public:
    /// A function set that refers to no attribute.
    ZFnAttribute();
    /// A function set on `attribute`, of any attribute kind. When `status` is
    /// not null it receives kSuccess, or kInvalidParameter "not an attribute" for
    /// a null handle or any other object (the function set then refers to none).
    explicit ZFnAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    virtual ~ZFnAttribute();

    /// Makes the function set refer to `attribute`, of any attribute kind (also
    /// when called on a derived function set). Fails with kInvalidParameter "not
    /// an attribute" for a null handle or any other object, and the function set
    /// then refers to none.
    ZStatus setObject(const ZObject& attribute);
    /// The attribute the function set refers to; null when none.
    ZObject object() const { return m_attribute; }

    /// The long name, as given to `create` ("outColor"); empty when there is no
    /// attribute.
    ZString name() const;
    /// The short name ("oc"); empty when none was given or there is no attribute.
    ZString shortName() const;
    /// The compound this attribute is a child of; null for a top-level attribute
    /// and when there is no attribute.
    ZObject parent() const;

    /// Whether the attribute can be the source of a connection (default true).
    bool isReadable() const;
    /// Whether it can be a connection's destination or set by `setAttr` (default true).
    bool isWritable() const;
    /// Whether its value is saved in scene files (default true).
    bool isStorable() const;
    /// Whether it is offered for keyframing (default false).
    bool isKeyable() const;
    /// Whether user interfaces hide it (default false).
    bool isHidden() const;
    /// Whether it is an array of elements (default false).
    bool isArray() const;
    /// Whether its value is to be cached between evaluations (default true); the
    /// host keeps every value either way.
    bool isCached() const;
    /// Whether it can be connected at all (default true).
    bool isConnectable() const;
    /// Whether user interfaces show it as a colour (default false; true for
    /// ZFnNumericAttribute::createColor).
    bool isUsedAsColor() const;
    /// Whether the attribute was added to a single node (ZFnDependencyNode::
    /// addAttribute) rather than to a type; false again once it is removed.
    bool isDynamic() const;

    /// The flag setters (all but setArray) set one flag; see the class paragraph
    /// for what each does. They can be called at any time and return kSuccess,
    /// or kFailure "the function set has no attribute" when the function set
    /// refers to none.
    ZStatus setReadable(bool state);
    ZStatus setWritable(bool state);
    ZStatus setStorable(bool state);
    ZStatus setKeyable(bool state);
    ZStatus setHidden(bool state);
    /// Makes the attribute an array, or a single value again. Possible only
    /// before the attribute is laid out in storage, which happens when its type's
    /// registration ends or when it is added to a node; fails with kFailure:
    /// - "the function set has no attribute";
    /// - "attribute 'x' is in use; it cannot become (or stop being) an array"
    ///   after that point (setting the state it already has succeeds);
    /// - "attribute 'x' is inside array 'p'; arrays cannot be nested" when a
    ///   compound above it is an array;
    /// - "attribute 'x' holds array 'c'; arrays cannot be nested" when an
    ///   attribute below it is an array.
    ZStatus setArray(bool state);
    ZStatus setCached(bool state);
    ZStatus setConnectable(bool state);
    ZStatus setUsedAsColor(bool state);

    // --- array outputs built whole (ZArrayDataBuilder) ------------------------

    /// Whether the attribute is an array output whose elements `compute` sets
    /// as a whole with ZArrayDataHandle::set (default false).
    bool usesArrayDataBuilder() const;
    /// Records that `compute` sets the array's elements with a
    /// ZArrayDataBuilder; user interfaces and scene files need not keep its
    /// elements. Evaluation does not depend on it. Returns kSuccess, or kFailure
    /// "the function set has no attribute".
    ZStatus setUsesArrayDataBuilder(bool state);

  protected:
    /// The attribute the function set refers to (null when none).
    ZObject m_attribute;
};
