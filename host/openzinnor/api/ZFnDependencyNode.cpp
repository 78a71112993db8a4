// ZFnDependencyNode over the graph.
#include "HostState.h"
#include "api/Support.h"

#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZPxNode.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Gives access to one graph node through m_node: its name, type, plugs, attributes and lock state.
// setObject or a successful create attaches the node, and every later call resolves the handle
// again before touching it. Failures come back through the status together with an empty or
// neutral value, so a result such as 0 or false means little until the status is read. Lookups by
// type go through the host's registry, and creation and renaming through its graph.
ZStatus noNode() {
    return ZStatus(ZS::kInvalidParameter, "the function set has no node");
}

}  // namespace

ZFnDependencyNode::ZFnDependencyNode() = default;
ZFnDependencyNode::ZFnDependencyNode(const ZObject& node, ZStatus* status) {
    setStatus(status, setObject(node));
}
ZFnDependencyNode::~ZFnDependencyNode() = default;

ZStatus ZFnDependencyNode::setObject(const ZObject& node) {
    if (!nodeFromObject(node)) {
        // A refused object also drops the node held before, so later calls report a missing node
        // and do not act on the old one.
        m_node = ZObject();
        return ZStatus(ZS::kInvalidParameter, "not a node");
    }
    m_node = node;
    return ZS::kSuccess;
}

ZObject ZFnDependencyNode::create(const ZString& typeName, const ZString& name, ZStatus* status) {
    NodeType* type = hostState().registry.nodeType(typeName.str());
    if (!type) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "unknown node type '" + typeName.str() + "'"));
        return ZObject();
    }
    Ref<NodeImpl> node;
    ZStatus s = hostState().graph.create(type, name.str(), node);
    setStatus(status, s);
    if (!s) return ZObject();
    // Reached only on success; a failed create leaves the function set on its earlier node.
    m_node = handleOf(node.get());
    return m_node;
}

ZObject ZFnDependencyNode::create(const ZTypeId& typeId, const ZString& name, ZStatus* status) {
    NodeType* type = hostState().registry.nodeType(typeId.id());
    if (!type) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "unknown node type id " + hexId(typeId.id())));
        return ZObject();
    }
    // The id serves only to find the type; creation then runs through the overload by name, so
    // both share one path.
    return create(ZString(type->name), name, status);
}

ZString ZFnDependencyNode::name(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    return n ? ZString(n->name) : ZString();
}

ZString ZFnDependencyNode::setName(const ZString& name, ZStatus* status) {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) {
        setStatus(status, noNode());
        return ZString();
    }
    std::string given;
    ZStatus s = hostState().graph.rename(n, name.str(), given);
    setStatus(status, s);
    // Read back from the node, not from the argument, so after a refused rename the caller gets
    // the name the node still has. Only the status tells the two cases apart.
    return ZString(n->name);
}

ZTypeId ZFnDependencyNode::typeId(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    return n ? ZTypeId(n->type->id) : ZTypeId();
}

ZString ZFnDependencyNode::typeName(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    return n ? ZString(n->type->name) : ZString();
}

ZPxNode* ZFnDependencyNode::userNode(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    // Only node types owned by a plugin expose their user object. For a type of the host the
    // result is null although the status is kSuccess, so null alone is no error.
    return (n && n->type->owner.plugin) ? n->user : nullptr;
}

ZPlug ZFnDependencyNode::findPlug(const ZString& name, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) {
        setStatus(status, noNode());
        return ZPlug();
    }
    std::string err;
    PlugRef p = resolveAttributePath(n, name.str(), err);
    if (!p.valid()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, err));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    // The element goes into the plug along with the attribute, so a path that resolves to an array
    // element gives that element's plug and not the whole array's.
    return ApiAccess::plug(m_node, handleOf(p.attr), p.element);
}

ZPlug ZFnDependencyNode::findPlug(const ZObject& attribute, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    auto* a = objectAs<Attribute>(attribute);
    // The owns test keeps a plug from pairing this node with an attribute of some other node. A
    // missing node gets the same message.
    if (!n || !a || !n->owns(a)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the attribute is not on this node"));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    return ZPlug(m_node, attribute);
}

ZObject ZFnDependencyNode::attribute(const ZString& name, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    Attribute* a = n ? n->findAttribute(name.str()) : nullptr;
    setStatus(status, a ? ZStatus(ZS::kSuccess)
                        : ZStatus(ZS::kInvalidParameter, "no attribute '" + name.str() + "'"));
    return a ? handleOf(a) : ZObject();
}

bool ZFnDependencyNode::hasAttribute(const ZString& name, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    // An absent attribute is a plain false with kSuccess here, whereas attribute(name) reports it
    // as an error.
    return n && n->findAttribute(name.str());
}

unsigned ZFnDependencyNode::attributeCount(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    return n ? static_cast<unsigned>(n->allAttributes().size()) : 0;
}

ZObject ZFnDependencyNode::attribute(unsigned index, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) {
        setStatus(status, noNode());
        return ZObject();
    }
    // The index is a position in this list, the same one attributeCount measures, so walk from 0
    // to the count minus one and do not add or remove attributes meanwhile.
    std::vector<Attribute*> all = n->allAttributes();
    if (index >= all.size()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "no attribute " + std::to_string(index)));
        return ZObject();
    }
    setStatus(status, ZS::kSuccess);
    return handleOf(all[index]);
}

ZFnDependencyNode::AttributeClass ZFnDependencyNode::attributeClass(const ZObject& attribute,
                                                                    ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    auto* a = objectAs<Attribute>(attribute);
    if (!n || !a || !n->owns(a)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the attribute is not on this node"));
        return kInvalidAttr;
    }
    setStatus(status, ZS::kSuccess);
    // An attribute the node owns counts as normal only if it was declared by the node's very type;
    // whatever else the node owns is reported as dynamic.
    return a->ownerType == n->type ? kNormalAttr : kDynamicAttr;
}

ZStatus ZFnDependencyNode::addAttribute(const ZObject& attribute, AttributeClass type) {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) return noNode();
    // Normal attributes belong to a node type and not to a single node, so any other class is
    // refused before the attribute is looked at.
    if (type != kDynamicAttr)
        return ZStatus(ZS::kInvalidParameter, "only dynamic attributes can be added to a node");
    auto* a = objectAs<Attribute>(attribute);
    return n->addDynamic(a);
}

// The class argument is ignored; removeDynamic decides from the attribute alone.
ZStatus ZFnDependencyNode::removeAttribute(const ZObject& attribute, AttributeClass) {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) return noNode();
    return n->removeDynamic(objectAs<Attribute>(attribute));
}

bool ZFnDependencyNode::isLocked(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    return n && n->locked;
}
