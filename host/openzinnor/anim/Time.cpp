// The time node and the current time it follows.
#include "anim/Time.h"

#include "dg/Graph.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZPxNode.h>

#include <cmath>
#include <cstring>

namespace zinnor::anim {

namespace {

double g_currentFrame = 0.0;

// Far beyond any animation; keeps frame arithmetic exact in doubles.
constexpr double kMostFrames = 1e9;

class TimeNode : public ZPxNode {
  public:
    static void* creator() { return new TimeNode; }
    static ZStatus initialize() {
        ZFnUnitAttribute u;
        ZStatus s;
        outTime = u.create("outTime", "o", ZFnUnitAttribute::kTime, 0.0, &s);
        if (!s) return s;
        u.setWritable(false);  // it follows the current time; connect from it
        u.setStorable(false);
        return addAttribute(outTime);
    }
    /// A time node made later starts at the current time.
    void postConstructor() override { write(ApiAccess::hostNode(*this), g_currentFrame, false); }

    /// Stores `frames` in the node's "outTime"; dirties what follows when asked.
    static void write(NodeImpl* n, double frames, bool propagate) {
        if (!n) return;
        Attribute* a = n->findAttribute("outTime");
        unsigned char* p = a ? n->valuePtr(a, -1, true) : nullptr;
        if (!p) return;
        double old;
        std::memcpy(&old, p, sizeof old);
        if (old == frames) return;
        std::memcpy(p, &frames, sizeof frames);
        if (propagate) propagateChange(n, a, -1);
    }
    static inline ZObject outTime;
};

}  // namespace

void registerTimeNodeType(Registry& registry) {
    registry.registerHostType("time", hostTypes::kTime, TimeNode::creator, TimeNode::initialize,
                              ZFn::kTime, false);
}

void createTimeNode(const Registry& registry, Graph& graph) {
    if (graph.find(kTimeNodeName)) return;
    NodeType* type = registry.nodeType("time");
    if (!type) return;
    Ref<NodeImpl> node;
    graph.create(type, kTimeNodeName, node);
}

double currentTime() {
    return g_currentFrame;
}

ZStatus setCurrentTime(Graph& graph, double frames) {
    if (!std::isfinite(frames) || std::fabs(frames) > kMostFrames)
        return ZStatus(ZS::kInvalidParameter,
                       "the time must be a finite number of frames within ±1e9");
    g_currentFrame = frames;
    for (auto& n : graph.nodes())
        if (n->type->id == hostTypes::kTime) TimeNode::write(n.get(), frames, true);
    return ZS::kSuccess;
}

void resetCurrentTime() {
    g_currentFrame = 0.0;
}

ZStatus evaluateConnected(Graph& graph) {
    ZStatus first;
    // Nodes can be made by a compute; walk a snapshot.
    std::vector<Ref<NodeImpl>> nodes(graph.nodes().begin(), graph.nodes().end());
    for (auto& n : nodes) {
        if (!n->alive()) continue;
        for (size_t i = 0; i < n->incoming.size(); ++i) {
            const Connection* c = n->incoming[i];
            ZStatus s = n->evaluate(c->dstAttr, c->dstIndex);
            if (!s && s != ZS::kUnknownParameter && first) first = s;
        }
    }
    return first;
}

}  // namespace zinnor::anim
