// ZPxNode: the base of plug-in nodes, and the static calls that shape a type while it initialises.
#include "HostState.h"
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZPxNode.h>

using namespace zinnor;
using namespace zinnor::api;

// Gives plug-in nodes their link to the host's node, and lets a type declare its attributes. The
// instance calls read through m_node, which starts as null, so a constructor gets an empty name
// and type. The static calls work on the registry's current type instead and fail when no type is
// initialising.
ZPxNode::ZPxNode() : m_node(nullptr) {}
ZPxNode::~ZPxNode() = default;
void ZPxNode::postConstructor() {}
ZStatus ZPxNode::compute(const ZPlug&, ZDataBlock&) {
    // The default tells the caller that this node does not compute the plug asked for.
    return ZS::kUnknownParameter;
}
ZObject ZPxNode::thisObject() const {
    return handleOf(m_node);
}
ZString ZPxNode::name() const {
    return m_node ? ZString(m_node->name) : ZString();
}
ZTypeId ZPxNode::typeId() const {
    return m_node ? ZTypeId(m_node->type->id) : ZTypeId();
}
ZString ZPxNode::typeName() const {
    return m_node ? ZString(m_node->type->name) : ZString();
}

ZStatus ZPxNode::addAttribute(const ZObject& attribute) {
    NodeType* type = hostState().registry.currentType();
    if (!type)
        return ZStatus(ZS::kFailure, "addAttribute is only possible while a node type initialises");
    if (faults().shouldFail("addAttribute"))
        return ZStatus(ZS::kFailure, Faults::message("addAttribute"));
    Attribute* a = attr(attribute);
    // A handle to something else is also reported to the diagnostics with the type's name, as the
    // plug-in may ignore the returned status.
    if (!a) {
        diagnostics().error("addAttribute on type '" + type->name + "': not an attribute");
        return ZStatus(ZS::kInvalidParameter, "addAttribute: not an attribute");
    }
    return type->addAttribute(a);
}

ZStatus ZPxNode::attributeAffects(const ZObject& whenChanges, const ZObject& isAffected) {
    NodeType* type = hostState().registry.currentType();
    if (!type)
        return ZStatus(ZS::kFailure,
                       "attributeAffects is only possible while a node type initialises");
    if (faults().shouldFail("attributeAffects"))
        return ZStatus(ZS::kFailure, Faults::message("attributeAffects"));
    // The link belongs to the type, not to one node, which is why no instance is needed.
    return type->addAffects(attr(whenChanges), attr(isAffected));
}
