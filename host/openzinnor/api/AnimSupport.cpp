/*
 * Checks whether a plug may be driven by a connection, and builds nodes that follow the scene's
 * time. The overload taking a name finds the attribute and passes handles to the other, which
 * holds the rules on ownership, kind, arrays and existing connections. makeTimeDrivenNode creates
 * its node before connecting it, so it has to take the node out again when the connection fails.
 */
#include "api/AnimSupport.h"

#include "HostState.h"
#include "anim/Time.h"
#include "api/Support.h"

namespace zinnor::api {

namespace {
/// "node.attribute" by the attribute's own long name, for messages.
std::string shortPlugName(const NodeImpl* n, const Attribute* a, int element) {
    // A negative element adds no index: element 2 of "keyTimeValue" on "curve1" gives
    // "curve1.keyTimeValue[2]", and -1 gives "curve1.keyTimeValue".
    return n->name + "." + a->longName + (element >= 0 ? "[" + std::to_string(element) + "]" : "");
}
}  // namespace

ZStatus drivablePlug(NodeImpl* node, const char* attribute, PlugRef& out) {
    if (!node || !node->alive()) return ZStatus(ZS::kInvalidParameter, "not a node");
    Attribute* a = node->findAttribute(attribute);
    if (!a)
        return ZStatus(ZS::kInvalidParameter,
                       "'" + node->name + "' has no attribute '" + attribute + "'");
    return drivablePlug(handleOf(node), handleOf(a), out);
}

ZStatus drivablePlug(const ZObject& node, const ZObject& attribute, PlugRef& out) {
    NodeImpl* n = nodeFromObject(node);
    if (!n) return ZStatus(ZS::kInvalidParameter, "not a node");
    Attribute* a = attr(attribute);
    if (!a) return ZStatus(ZS::kInvalidParameter, "not an attribute");
    if (!n->owns(a))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + n->name + "' has no attribute '" + a->longName + "'");
    const PlugRef plug{n, a, -1};
    const std::string name = "'" + shortPlugName(n, a, -1) + "'";
    const bool single =
        a->children.empty() && (a->kind == AttrKind::Numeric || a->kind == AttrKind::Unit);
    bool inArray = false;
    // A single number can still sit inside an array compound, as "keyValue" does in
    // "keyTimeValue", so the parents are checked too; index -1 would not say which element to
    // drive.
    for (const Attribute* p = a; p; p = p->parent) inArray = inArray || p->isArray();
    if (!single || inArray) return ZStatus(ZS::kInvalidParameter, name + " is not a single number");
    if (const Connection* c = hostState().graph.incomingTo(plug))
        return ZStatus(ZS::kInvalidParameter, name + " is already driven by '" +
                                                  shortPlugName(c->src, c->srcAttr, c->srcIndex) +
                                                  "'");
    out = plug;
    return ZS::kSuccess;
}

ZStatus makeTimeDrivenNode(HostState& h, const char* type, const std::string& name,
                           const char* timeInput, Ref<NodeImpl>& out) {
    NodeType* t = h.registry.nodeType(type);
    if (!t) return ZStatus(ZS::kFailure, std::string("the host has no '") + type + "' node type");
    // Leaves an existing node of that name alone, whatever its type, which is why "outTime" is
    // looked up before use.
    anim::createTimeNode(h.registry, h.graph);
    NodeImpl* time = h.graph.find(anim::kTimeNodeName);
    Attribute* outTime = time ? time->findAttribute("outTime") : nullptr;
    if (!outTime) return ZStatus(ZS::kFailure, "the scene has no time node");
    // Names are made of the driven node's and attribute's; a name that would
    // not be valid falls back to the type's.
    ZStatus s = h.graph.create(t, name, out);
    if (s.statusCode() == ZS::kInvalidParameter) s = h.graph.create(t, "", out);
    if (!s) return s;
    s = h.graph.connect(PlugRef{time, outTime, -1},
                        PlugRef{out.get(), out->findAttribute(timeInput), -1});
    // Destroys the unconnected node and empties the caller's reference, so nothing half-made stays
    // in the scene.
    if (!s) {
        h.graph.destroy(out.get());
        out = Ref<NodeImpl>();
    }
    return s;
}

}  // namespace zinnor::api
