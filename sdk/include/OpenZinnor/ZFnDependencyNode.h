// ZFnDependencyNode: create, name and inspect dependency nodes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZTypeId.h>

class ZPxNode;

/// Function set on a dependency node (every node, DAG nodes included).
class ZAPI ZFnDependencyNode {
  public:
    /// Attribute classes for attributeClass and addAttribute.
    enum AttributeClass {
        kInvalidAttr = 0,
        kNormalAttr = 1,
        kDynamicAttr = 2,
        kLocalDynamicAttr = 2
    };

    ZFnDependencyNode();
    explicit ZFnDependencyNode(const ZObject& node, ZStatus* status = nullptr);
    virtual ~ZFnDependencyNode();

    ZStatus setObject(const ZObject& node);
    ZObject object() const { return m_node; }

    /// Creates a node of a registered type (by name or id) with a unique name
    /// made from `name` (or from the type name); the function set then refers to it.
    ZObject create(const ZString& typeName, const ZString& name = ZString(),
                   ZStatus* status = nullptr);
    ZObject create(const ZTypeId& typeId, const ZString& name = ZString(),
                   ZStatus* status = nullptr);

    ZString name(ZStatus* status = nullptr) const;
    /// Renames; the host makes the name unique and returns it.
    ZString setName(const ZString& name, ZStatus* status = nullptr);
    ZTypeId typeId(ZStatus* status = nullptr) const;
    ZString typeName(ZStatus* status = nullptr) const;
    /// The plug-in instance of a plug-in node (null for host types).
    ZPxNode* userNode(ZStatus* status = nullptr) const;

    /// The plug of the attribute with this long or short name; "a[2].b" forms work too.
    ZPlug findPlug(const ZString& name, ZStatus* status = nullptr) const;
    ZPlug findPlug(const ZObject& attribute, ZStatus* status = nullptr) const;
    ZObject attribute(const ZString& name, ZStatus* status = nullptr) const;
    bool hasAttribute(const ZString& name, ZStatus* status = nullptr) const;
    /// All attributes, the type's in their order then the dynamic ones.
    unsigned attributeCount(ZStatus* status = nullptr) const;
    ZObject attribute(unsigned index, ZStatus* status = nullptr) const;
    AttributeClass attributeClass(const ZObject& attribute, ZStatus* status = nullptr) const;

    /// Adds a dynamic attribute to this node only (class kDynamicAttr); fails when
    /// the node already has an attribute with its long or short name.
    ZStatus addAttribute(const ZObject& attribute, AttributeClass type = kDynamicAttr);
    ZStatus removeAttribute(const ZObject& attribute, AttributeClass type = kDynamicAttr);

    /// Whether the node is locked against deletion and renaming.
    bool isLocked(ZStatus* status = nullptr) const;

  protected:
    ZObject m_node;
};
