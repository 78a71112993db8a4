// ZDGModifier: a batch of connections and disconnections, applied and undone together.
#include "HostState.h"
#include "api/Support.h"

#include <OpenZinnor/ZDGModifier.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

/// The graph's view of a plug (invalid when it is not a plug of a live node).
PlugRef plugRef(const ZPlug& plug) {
    // The plug is looked up anew on each call. Nodes can go away between queue(), doIt() and
    // undoIt(), and nothing found earlier may be relied on.
    NodeImpl* n = nodeFromObject(plug.node());
    Attribute* a = attr(plug.attribute());
    // The attribute must belong to this very node; a live node paired with another node's
    // attribute is invalid too.
    if (!n || !n->alive() || !a || !n->owns(a)) return PlugRef{};
    return PlugRef{n, a, ApiAccess::elementIndex(plug)};
}

std::string describe(bool connect, const PlugRef& src, const PlugRef& dst) {
    return std::string(connect ? "connect " : "disconnect ") + plugName(src) + " -> " +
           plugName(dst);
}

/// Applies one operation (or its opposite); a connection into an array
/// without an index takes the element the graph chose, so that it can be undone.
ZStatus apply(bool connect, const PlugRef& src, PlugRef& dst) {
    Graph& g = hostState().graph;
    // queue() has already checked both plugs, so an invalid one here means that something changed
    // since then.
    if (!src.valid() || !dst.valid())
        return ZStatus(ZS::kFailure, "a node of the operation no longer exists");
    if (!connect) return g.disconnect(src, dst);
    // Noted before connecting, because dst.element is overwritten below once the chosen element is
    // known.
    const bool pick = dst.attr->isArray() && dst.element < 0;
    ZStatus s = g.connect(src, dst);
    // The graph's choice is read back from the connections coming into the destination node. If it
    // put the source on element 3, dst.element becomes 3 and a later disconnect names that
    // element.
    if (s && pick)
        for (const Connection* c : dst.node->incoming)
            if (c->src == src.node && c->srcAttr == src.attr && c->srcIndex == src.element &&
                c->dstAttr == dst.attr)
                dst.element = c->dstIndex;
    return s;
}

}  // namespace

ZDGModifier::ZDGModifier() = default;
ZDGModifier::~ZDGModifier() = default;

// Checks and records an operation without touching the graph. Bad plugs are refused here, so they
// never enter the batch.
ZStatus ZDGModifier::queue(bool connect, const ZPlug& source, const ZPlug& destination) {
    if (!plugRef(source).valid())
        return ZStatus(ZS::kInvalidParameter, "the source plug is not a plug of a node");
    if (!plugRef(destination).valid())
        return ZStatus(ZS::kInvalidParameter, "the destination plug is not a plug of a node");
    m_operations.push_back({connect, source, destination});
    return ZS::kSuccess;
}

ZStatus ZDGModifier::connect(const ZObject& sourceNode, const ZObject& sourceAttribute,
                             const ZObject& destinationNode, const ZObject& destinationAttribute) {
    return queue(true, ZPlug(sourceNode, sourceAttribute),
                 ZPlug(destinationNode, destinationAttribute));
}
ZStatus ZDGModifier::connect(const ZPlug& source, const ZPlug& destination) {
    return queue(true, source, destination);
}
ZStatus ZDGModifier::disconnect(const ZObject& sourceNode, const ZObject& sourceAttribute,
                                const ZObject& destinationNode,
                                const ZObject& destinationAttribute) {
    return queue(false, ZPlug(sourceNode, sourceAttribute),
                 ZPlug(destinationNode, destinationAttribute));
}
ZStatus ZDGModifier::disconnect(const ZPlug& source, const ZPlug& destination) {
    return queue(false, source, destination);
}

// Applies what was queued since the last successful call. With two operations applied and a third
// queued, only the third runs; after undoIt() the whole batch runs again.
ZStatus ZDGModifier::doIt() {
    const size_t first = m_applied;
    for (size_t i = first; i < m_operations.size(); ++i) {
        Operation& op = m_operations[i];
        const PlugRef src = plugRef(op.source);
        PlugRef dst = plugRef(op.destination);
        ZStatus s = apply(op.connect, src, dst);
        if (!s) {
            // All or nothing: take back what this call applied.
            for (size_t j = i; j-- > first;) {
                // Goes backwards from the operation before the failed one. If this call began at 2
                // and operation 4 fails, 3 is taken back and then 2, while 0 and 1 stay applied.
                Operation& done = m_operations[j];
                PlugRef ddst = plugRef(done.destination);
                // The outcome of this reversal is not examined; the caller is told about the
                // failure that started it.
                apply(!done.connect, plugRef(done.source), ddst);
            }
            // The count was raised after each success above, so it has to return to where this
            // call began.
            m_applied = first;
            return ZStatus(ZS::kFailure, "doIt: " + describe(op.connect, src, dst) + ": " +
                                             s.errorString().str());
        }
        // Stores the element the graph chose in the operation itself. undoIt() can then disconnect
        // exactly that element, and a repeated doIt() connects to it again.
        op.destination =
            ApiAccess::plug(op.destination.node(), op.destination.attribute(), dst.element);
        m_applied = i + 1;
    }
    return ZS::kSuccess;
}

// Takes back everything applied so far, across several doIt() calls if there were any, the latest
// operation first.
ZStatus ZDGModifier::undoIt() {
    ZStatus first = ZS::kSuccess;
    for (size_t j = m_applied; j-- > 0;) {
        Operation& op = m_operations[j];
        const PlugRef src = plugRef(op.source);
        PlugRef dst = plugRef(op.destination);
        ZStatus s = apply(!op.connect, src, dst);
        // A failure doesn't stop the loop, so the remaining operations are still undone. Only the
        // first failure is kept for the caller.
        if (!s && first)
            first = ZStatus(ZS::kFailure, "undoIt: " + describe(!op.connect, src, dst) + ": " +
                                              s.errorString().str());
    }
    // Reset even after a failure. The operations stay queued, so the next doIt() starts from the
    // first one.
    m_applied = 0;
    return first;
}
