// ZFnDependencyNode: create, name and inspect dependency nodes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZTypeId.h>

class ZPlugArray;
class ZPxNode;

/// Function set on a dependency node (every node, DAG nodes included): its
/// name, its type, its attributes and plugs, and the dynamic attributes added to
/// it alone.
///
/// The function set refers to one node at a time (given to the constructor or
/// `setObject`, or made by `create`) and holds a handle to it; it owns nothing.
/// The scene owns its nodes. When the node is deleted the calls fail with
/// kInvalidParameter "the function set has no node", as they do on a function
/// set that refers to none.
///
/// Names: node names are unique in the scene. A valid name starts with a letter
/// or '_' and goes on with letters, digits and '_'. When a valid name is taken
/// the host makes it unique by dropping its trailing digits and appending the
/// first free number ("checker" gives "checker1", then "checker2").
///
/// Nothing here goes on the undo queue: `create`, `setName`, `addAttribute`
/// and `removeAttribute` are immediate (the `createNode`, `rename` commands are
/// the undoable forms).
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, inside a command's doIt:
/// \code
///     ZFnDependencyNode fn;
///     ZStatus status;
///     ZObject node = fn.create("CheckerNode", "checker", &status);  // "checker", or "checker1"...
///     if (!status) return status;
///     ZPlug bias = fn.findPlug("uBias", &status);
///     if (status) status = bias.setValue(0.25);
///     setResult(fn.name());
///     return status;
/// \endcode
class ZAPI ZFnDependencyNode {
  public:
    /// Attribute classes for attributeClass and addAttribute.
    enum AttributeClass {
        /// No class: the attribute is not on the node.
        kInvalidAttr = 0,
        /// An attribute of the node's type, on every node of it.
        kNormalAttr = 1,
        /// An attribute added to this node alone (addAttribute).
        kDynamicAttr = 2,
        /// The same as kDynamicAttr.
        kLocalDynamicAttr = 2
    };

    /// A function set that refers to no node.
    ZFnDependencyNode();
    /// A function set on `node`. When `status` is not null it receives kSuccess,
    /// or kInvalidParameter "not a node" for a null handle, another object or a
    /// deleted node (the function set then refers to none).
    explicit ZFnDependencyNode(const ZObject& node, ZStatus* status = nullptr);
    virtual ~ZFnDependencyNode();

    /// Makes the function set refer to `node`. Fails with kInvalidParameter "not
    /// a node" as the constructor does, and then refers to none.
    ZStatus setObject(const ZObject& node);
    /// The node the function set refers to; null when none.
    ZObject object() const { return m_node; }

    /// Creates a node of the registered type `typeName` (a plug-in's or one of
    /// the host's: "transform", "mesh", "camera", "pointLight", ...), named
    /// `name` made unique, or, with an empty name, the type name with its first
    /// letter in lower case followed by a number ("CheckerNode" gives
    /// "checkerNode1"). The host runs the type's creator, gives the node its
    /// default values (computed outputs dirty), calls ZPxNode::postConstructor
    /// and owns the node; the function set then refers to it, and the handle to
    /// it is returned.
    ///
    /// On failure returns null, the function set keeps the node it referred to,
    /// and `status` (when not null) receives:
    /// - kInvalidParameter "unknown node type 'x'" (also for a deregistered type);
    /// - kInvalidParameter "'n' is not a valid node name";
    /// - kFailure "the creator of type 'T' returned nothing" (null or an exception);
    /// - kFailure "injected failure of createNode" (the host's fault injection).
    ZObject create(const ZString& typeName, const ZString& name = ZString(),
                   ZStatus* status = nullptr);
    /// The same by type id; an unknown id fails with kInvalidParameter "unknown
    /// node type id 0x81006".
    ZObject create(const ZTypeId& typeId, const ZString& name = ZString(),
                   ZStatus* status = nullptr);

    /// The node's current name; "" with kInvalidParameter "the function set has
    /// no node" when there is no (live) node.
    ZString name(ZStatus* status = nullptr) const;
    /// Renames the node to `name`, made unique, and returns the name it got.
    /// Renaming to its own name changes nothing. On failure the node keeps its
    /// name, which is returned, and `status` receives kInvalidParameter "'n' is
    /// not a valid node name", kFailure "node 'n' is locked", or
    /// kInvalidParameter "the function set has no node" (then "" is returned).
    ZString setName(const ZString& name, ZStatus* status = nullptr);
    /// The id the node's type was registered with; id 0 with kInvalidParameter
    /// "the function set has no node".
    ZTypeId typeId(ZStatus* status = nullptr) const;
    /// The name the node's type was registered with ("CheckerNode",
    /// "transform"); "" with kInvalidParameter "the function set has no node".
    ZString typeName(ZStatus* status = nullptr) const;
    /// The plug-in's instance behind a node of a plug-in type, owned by the host
    /// (do not delete it; it lives as long as the node, see ZPxNode). Null for the
    /// host's own types (kSuccess), and null with kInvalidParameter "the function
    /// set has no node".
    ZPxNode* userNode(ZStatus* status = nullptr) const;

    /// The plug named by `name`, relative to the node: a long or short name of
    /// any of its attributes (children included), or a path of them with element
    /// indices: "lightDataArray[2].lightDirection", "ltd[2].ld". On failure
    /// returns a null plug and `status` receives kInvalidParameter with "the
    /// function set has no node", "node 'n' has no attribute 'x'", "'a' of node
    /// 'n' has no child 'x'", "'a' of node 'n' is not an array", "bad element
    /// index in 'path'" or "bad element index 'i' in 'path'".
    ZPlug findPlug(const ZString& name, ZStatus* status = nullptr) const;
    /// The plug of `attribute` on this node (no element index). Fails with
    /// kInvalidParameter "the attribute is not on this node" (a null plug),
    /// also when there is no node.
    ZPlug findPlug(const ZObject& attribute, ZStatus* status = nullptr) const;
    /// The attribute with this long or short name (the type's first, long names
    /// before short ones, then the dynamic ones). Fails with kInvalidParameter
    /// "no attribute 'x'" (null), also when there is no node.
    ZObject attribute(const ZString& name, ZStatus* status = nullptr) const;
    /// Whether the node has an attribute with this long or short name. False with
    /// kInvalidParameter "the function set has no node".
    bool hasAttribute(const ZString& name, ZStatus* status = nullptr) const;
    /// Number of attributes: the type's, children included, in the order they
    /// were added, then every attribute of the dynamic ones. 0 with
    /// kInvalidParameter "the function set has no node".
    unsigned attributeCount(ZStatus* status = nullptr) const;
    /// The attribute at `index` in that order. Fails with kInvalidParameter "no
    /// attribute N" past the end or "the function set has no node" (null).
    ZObject attribute(unsigned index, ZStatus* status = nullptr) const;
    /// kNormalAttr for an attribute of the node's type, kDynamicAttr for one
    /// added to this node. kInvalidAttr with kInvalidParameter "the attribute is
    /// not on this node" otherwise (and when there is no node).
    AttributeClass attributeClass(const ZObject& attribute, ZStatus* status = nullptr) const;

    /// Adds a dynamic attribute to this node only; `type` must be kDynamicAttr.
    /// The attribute (made with a `create` of an attribute function set, with
    /// its children) must be a top-level attribute that belongs to no type and
    /// to no other node; any kind a type can have works, arrays and typed data
    /// included. The node gets storage for it with its default values and holds
    /// it until it is removed or the node is destroyed for good (a deleted node
    /// that undo can bring back keeps it, with its values and connections).
    /// From then on it is one of the node's attributes everywhere: plugs,
    /// findPlug and attribute by name, connections, dirty propagation, the
    /// data block of the node's compute, and the attribute commands. It and its
    /// children come after the type's attributes in `attribute(index)` order,
    /// the compound before its children. Fails, adding nothing, with:
    /// - kInvalidParameter "the function set has no node";
    /// - kInvalidParameter "only dynamic attributes can be added to a node";
    /// - kInvalidParameter "addAttribute: null attribute" (a null handle or
    ///   another object);
    /// - kFailure "attribute 'x' is a child; add its parent";
    /// - kFailure "attribute 'x' belongs to node type 'T'";
    /// - kFailure "attribute 'x' is already on node 'n'" (added twice);
    /// - kFailure "attribute 'x' is a dynamic attribute of node 'm'" (it is on
    ///   another node: make a new attribute for each node);
    /// - kFailure "node 'n' already has an attribute named 'x'" when any long or
    ///   short name of the attribute or of its children is taken on the node or
    ///   by another attribute of the same tree.
    ZStatus addAttribute(const ZObject& attribute, AttributeClass type = kDynamicAttr);
    /// Removes a dynamic attribute (a top-level one, with its children) from this
    /// node, with its value and every connection into or out of it (the other
    /// ends keep the values they last received); `type` is not looked at. The
    /// attribute can be added again afterwards, to this node or another. Fails with
    /// kFailure "attribute 'x' is not a dynamic attribute of node 'n'" (a type's
    /// attribute, or a child) or kInvalidParameter "the function set has no
    /// node".
    ZStatus removeAttribute(const ZObject& attribute, AttributeClass type = kDynamicAttr);

    /// Whether the node is locked against deletion and renaming. Nothing in this
    /// version of the host locks a node, so this is false; false with
    /// kInvalidParameter "the function set has no node".
    bool isLocked(ZStatus* status = nullptr) const;

    // --- connections ----------------------------------------------------------

    /// Replaces the contents of `plugs` with every plug of the node at which a
    /// connection starts or ends, each once, at the level the connection is
    /// made (an array element, a child of a compound), in the node's attribute
    /// order (the type's, then dynamic ones) and by element index within an
    /// array. A plug that is both a destination and a source is listed once.
    /// Fails with kInvalidParameter "the function set has no node" (`plugs`
    /// emptied).
    ZStatus getConnections(ZPlugArray& plugs) const;

  protected:
    /// The node the function set refers to (null when none).
    ZObject m_node;
};
