/*
 * Collects the nodes upstream of a shading group's slot, finds once where each node keeps its
 * sample inputs, and then drives one evaluation per sample. networkFor builds the list,
 * planLightIndices chooses the array elements the lights go to, and shadeNetwork writes a sample
 * into the nodes before it pulls the root's outputs. The cached pointers are tied to a layout
 * version, which is compared before they are used so that a changed layout makes them be looked up
 * again. Samples are stored in the nodes themselves, so one network can serve only one sample at a
 * time.
 */
#include "render/Network.h"

#include "dg/Data.h"
#include "render/Renderer.h"

#include <algorithm>
#include <cstring>

namespace zinnor::render {

namespace {

/// Whether a connection feeds `a` (or an attribute above or below it) on `n`.
bool fed(const NodeImpl* n, const Attribute* a) {
    // A link to a parent or to a single component counts as much as one to `a` itself: the
    // renderer writes the attribute as a whole and would overwrite the connected part.
    for (const Connection* c : n->incoming) {
        const Attribute* d = c->dstAttr;
        if (d == a || a->isDescendantOf(d) || d->isDescendantOf(a)) return true;
    }
    return false;
}

// Null stands both for an attribute that is absent and for one that must not be written.
// resolved() and matrixAt() pass the null on, so the later writes skip such inputs without a test
// of their own.
Attribute* input(NodeImpl* n, const char* name) {
    Attribute* a = n->findAttribute(name);
    if (!a || a->isArray()) return nullptr;
    if (fed(n, a)) return nullptr;  // a connection supplies it
    return a;
}

/// The storage of a number input outside arrays, and its float plan.
ResolvedValue resolved(NodeImpl* n, Attribute* a) {
    ResolvedValue r;
    if (!a) return r;
    r.data = n->valuePtr(a, -1, true);
    if (r.data) r.plan = FloatPlan(a);
    return r;
}

void write(const ResolvedValue& r, const float* values, size_t count) {
    if (r.data) r.plan.write(r.data, values, count);
}

// The kind is tested because the lookup goes by name alone; a non-matrix attribute under that name
// must not receive the bytes of a matrix.
unsigned char* matrixAt(NodeImpl* n, Attribute* a) {
    return (a && a->kind == AttrKind::Matrix) ? n->valuePtr(a, -1, true) : nullptr;
}

// The bytes copied must match the element type in storage, so the matrix goes through ZMatrix
// first unless matrixType is 0.
void writeMatrix(unsigned char* p, const Attribute* a, const ZFloatMatrix& m) {
    if (!p) return;
    if (a->matrixType == 0) {
        std::memcpy(p, m.matrix, sizeof(m.matrix));
    } else {
        ZMatrix d(m);
        std::memcpy(p, d.matrix, sizeof(d.matrix));
    }
}

/// Reads `count` floats through a resolved output (the last one repeated when
/// the attribute has fewer); false when the node holds no value for it.
bool read(const ResolvedValue& r, float* out, size_t count) {
    if (!r.data) return false;
    const size_t k = r.plan.read(r.data, out, count);
    // A one-leaf output becomes grey: with 0.5 stored and count 3, k is 1 and `out` ends as 0.5,
    // 0.5, 0.5. With no leaves at all it is filled with zeros.
    for (size_t i = k; i < count; ++i) out[i] = k ? out[k - 1] : 0.0f;
    return true;
}

// The version is taken last, as in resolveInputs, so storage made during the lookups does not pass
// for a later change.
void resolveOutputs(Network& net) {
    net.outputAt = resolved(net.root, net.output);
    net.transparencyAt = resolved(net.root, net.transparency);
    net.version = net.root->layoutVersion();
}

}  // namespace

void resolveInputs(NodeInputs& ni) {
    NodeImpl* n = ni.node;
    // Which inputs a connection feeds may have changed too.
    ni.normalCamera = input(n, "normalCamera");
    ni.pointCamera = input(n, "pointCamera");
    ni.rayDirection = input(n, "rayDirection");
    ni.uvCoord = input(n, "uvCoord");
    ni.filterSize = input(n, "filterSize");
    ni.pointWorld = input(n, "pointWorld");
    ni.pointObj = input(n, "pointObj");
    ni.matrixObjectToWorld = input(n, "matrixObjectToWorld");
    ni.matrixWorldToEye = input(n, "matrixWorldToEye");
    ni.farPointCamera = input(n, "farPointCamera");
    ni.farPointObj = input(n, "farPointObj");
    ni.farPointWorld = input(n, "farPointWorld");
    ni.normalCameraAt = resolved(n, ni.normalCamera);
    ni.pointCameraAt = resolved(n, ni.pointCamera);
    ni.rayDirectionAt = resolved(n, ni.rayDirection);
    ni.uvCoordAt = resolved(n, ni.uvCoord);
    ni.filterSizeAt = resolved(n, ni.filterSize);
    ni.pointWorldAt = resolved(n, ni.pointWorld);
    ni.pointObjAt = resolved(n, ni.pointObj);
    ni.farPointCameraAt = resolved(n, ni.farPointCamera);
    ni.farPointObjAt = resolved(n, ni.farPointObj);
    ni.farPointWorldAt = resolved(n, ni.farPointWorld);
    ni.matrixObjectToWorldAt = matrixAt(n, ni.matrixObjectToWorld);
    ni.matrixWorldToEyeAt = matrixAt(n, ni.matrixWorldToEye);
    // lightAt stays parallel to lightIndices, since setInputs writes light k through entry k. A
    // null pointer is therefore kept in its place rather than left out.
    ni.lightAt.clear();
    if (ni.lightDataArray) {
        for (int i : ni.lightIndices) ni.lightAt.push_back(n->valuePtr(ni.lightDataArray, i, true));
        ni.lightPlan = FloatPlan(ni.lightDataArray);
    }
    ni.version = n->layoutVersion();  // after any element was made
}

bool readFloats(NodeImpl* n, Attribute* a, float* out, size_t count) {
    const unsigned char* p = n->valuePtr(a, -1, false);
    if (!p) return false;
    const size_t k = std::min(count, a->leaves.size());
    // Unit leaves are read as doubles whatever their numericType says; other leaves are read by
    // their own type.
    for (size_t i = 0; i < k; ++i) {
        const Leaf& leaf = a->leaves[i];
        out[i] = static_cast<float>(readNumber(
            p + leaf.offset, leaf.attribute->kind == AttrKind::Unit ? ZFnNumericData::kDouble
                                                                    : leaf.attribute->numericType));
    }
    for (size_t i = k; i < count; ++i) out[i] = k ? out[k - 1] : 0.0f;
    return true;
}

std::unique_ptr<Network> networkFor(const Graph& graph, NodeImpl* group, const char* slot) {
    Attribute* a = group->findAttribute(slot);
    if (!a) return nullptr;
    Connection* c = graph.incomingTo(PlugRef{group, a, -1});
    if (!c) return nullptr;
    auto net = std::make_unique<Network>();
    net->root = c->src;
    net->output = c->srcAttr;
    // Transparency is mixed per colour channel, so only a three-leaf attribute is taken. Otherwise
    // the pointer stays null and shadeNetwork reports the surface as opaque.
    if (Attribute* t = c->src->findAttribute("outTransparency"); t && t->leaves.size() == 3)
        net->transparency = t;
    // Breadth-first walk with one vector as both queue and visited list: the loop rereads size()
    // as it grows, and the find keeps shared nodes single and makes cycles end.
    std::vector<NodeImpl*> order{c->src};
    for (size_t i = 0; i < order.size(); ++i)
        for (Connection* in : order[i]->incoming)
            if (std::find(order.begin(), order.end(), in->src) == order.end())
                order.push_back(in->src);
    for (NodeImpl* n : order) {
        NodeInputs ni;
        ni.node = n;
        if (Attribute* l = n->findAttribute("lightDataArray"); l && l->isArray() && l->lightData) {
            ni.lightDataArray = l;
            // The renderer's lights replace what was stored; connected elements stay.
            Slot* storage = n->slotFor(l);
            std::vector<int> connected;
            for (Connection* in : n->incoming)
                if (in->dstAttr->storageRoot == l && in->dstIndex >= 0)
                    connected.push_back(in->dstIndex);
            if (storage) {
                // Indices are gathered first and removed afterwards, because removing an element
                // while walking storage->elements would disturb the loop.
                std::vector<uint32_t> drop;
                for (const Element& e : storage->elements)
                    if (std::find(connected.begin(), connected.end(), static_cast<int>(e.index)) ==
                        connected.end())
                        drop.push_back(e.index);
                for (uint32_t i : drop) n->removeElement(l, i);
            }
            ni.lightIndices = connected;  // replaced below once the light count is known
        }
        resolveInputs(ni);
        net->nodes.push_back(std::move(ni));
    }
    resolveOutputs(*net);
    return net;
}

// On entry lightIndices holds the connected indices left by networkFor, so this runs once per
// network; a second call would take the lights' own places for connected ones. With index 1
// connected and count 3, the lights go to 0, 2 and 3.
void planLightIndices(Network& net, unsigned count) {
    for (NodeInputs& ni : net.nodes) {
        if (!ni.lightDataArray) continue;
        std::vector<int> connected = ni.lightIndices;
        ni.lightIndices.clear();
        for (int i = 0; ni.lightIndices.size() < count; ++i)
            if (std::find(connected.begin(), connected.end(), i) == connected.end())
                ni.lightIndices.push_back(i);
        for (int i : ni.lightIndices)
            ni.node->valuePtr(ni.lightDataArray, i, true);  // make them now, not per sample
        // The pointers are collected again only now that the set of elements is settled.
        resolveInputs(ni);
    }
    resolveOutputs(net);
}

void setInputs(NodeInputs& ni, const Sample& s, const std::vector<LightValue>& lights,
               bool volume) {
    NodeImpl* n = ni.node;
    if (ni.version != n->layoutVersion()) resolveInputs(ni);
    const float uv[2] = {s.u, s.v};
    const float fs[3] = {s.filter, s.filter, 0.0f};
    write(ni.normalCameraAt, &s.normalCamera.x, 3);
    write(ni.pointCameraAt, &s.pointCamera.x, 3);
    write(ni.rayDirectionAt, &s.rayDirection.x, 3);
    write(ni.uvCoordAt, uv, 2);
    write(ni.filterSizeAt, fs, 3);
    write(ni.pointWorldAt, &s.pointWorld.x, 3);
    write(ni.pointObjAt, &s.pointObj.x, 3);
    // A null matrix leaves the node with the value it already had.
    if (s.objectToWorld)
        writeMatrix(ni.matrixObjectToWorldAt, ni.matrixObjectToWorld, *s.objectToWorld);
    if (s.worldToEye) writeMatrix(ni.matrixWorldToEyeAt, ni.matrixWorldToEye, *s.worldToEye);
    if (volume) {
        write(ni.farPointCameraAt, &s.farCamera.x, 3);
        write(ni.farPointObjAt, &s.farObj.x, 3);
        write(ni.farPointWorldAt, &s.farWorld.x, 3);
    }
    const size_t lightCount = std::min(ni.lightAt.size(), lights.size());
    for (size_t k = 0; k < lightCount; ++k) {
        unsigned char* p = ni.lightAt[k];
        if (!p) continue;
        const LightValue& l = lights[k];
        // The order of these ten values must match the order of the light array's leaves, because
        // the plan writes them by position.
        const float values[10] = {l.dir[0],       l.dir[1],       l.dir[2],  l.intensity[0],
                                  l.intensity[1], l.intensity[2], l.ambient, l.diffuse,
                                  l.specular,     l.shadow};
        ni.lightPlan.write(p, values, 10);
    }
    // Every output is dirtied: some nodes declare no dependency on their sample inputs.
    n->markAllDirty();
}

void shadeNetwork(Network& net, const Sample& s, const std::vector<LightValue>& lights, bool volume,
                  float color[3], float transparency[3], RenderStats& stats) {
    for (NodeInputs& ni : net.nodes) setInputs(ni, s, lights, volume);
    // The inputs of the whole network are set before this pull, since evaluating the root may draw
    // on any node upstream.
    net.root->evaluate(net.output, -1);
    // Evaluation can change the root's layout, so the pointers are checked after it and before the
    // read.
    if (net.version != net.root->layoutVersion()) resolveOutputs(net);
    if (!read(net.outputAt, color, 3)) color[0] = color[1] = color[2] = 0.0f;
    transparency[0] = transparency[1] = transparency[2] = 0.0f;
    if (net.transparency) {
        net.root->evaluate(net.transparency, -1);
        if (net.version != net.root->layoutVersion()) resolveOutputs(net);
        // When there is no value, read() returns before touching its output, and the zeros set
        // above stand.
        read(net.transparencyAt, transparency, 3);
    }
    ++stats.shadingSamples;
}

}  // namespace zinnor::render
