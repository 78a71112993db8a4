// ZFnAttribute: the base function set of attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>

/// Reads and sets what every attribute has: names, parent, flags.
///
/// Flags not set keep the host's defaults: readable, writable, storable,
/// connectable and cached are true; keyable, hidden, array and usedAsColor are
/// false. Flag setters fail (kFailure) only when the function set has no attribute.
///
/// Attributes are made by the `create` calls of the derived function sets; the
/// function set then refers to the new attribute until `setObject` or another
/// `create`.
class ZAPI ZFnAttribute {
  public:
    ZFnAttribute();
    explicit ZFnAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    virtual ~ZFnAttribute();

    /// Attaches the function set to an attribute; fails for anything else.
    ZStatus setObject(const ZObject& attribute);
    ZObject object() const { return m_attribute; }

    ZString name() const;       ///< the long name
    ZString shortName() const;  ///< the short name
    /// The compound this attribute is a child of, or null.
    ZObject parent() const;

    bool isReadable() const;
    bool isWritable() const;
    bool isStorable() const;
    bool isKeyable() const;
    bool isHidden() const;
    bool isArray() const;
    bool isCached() const;
    bool isConnectable() const;
    bool isUsedAsColor() const;
    /// Whether the attribute was added to a single node rather than to its type.
    bool isDynamic() const;

    ZStatus setReadable(bool state);
    ZStatus setWritable(bool state);
    ZStatus setStorable(bool state);
    ZStatus setKeyable(bool state);
    ZStatus setHidden(bool state);
    ZStatus setArray(bool state);
    ZStatus setCached(bool state);
    ZStatus setConnectable(bool state);
    ZStatus setUsedAsColor(bool state);

  protected:
    ZObject m_attribute;
};
