#include "render/Network.h"

#include "dg/Data.h"
#include "render/Renderer.h"

#include <algorithm>
#include <cstring>

namespace zinnor::render {

namespace {

Attribute* input(NodeImpl* n, const char* name, const Graph& graph) {
    Attribute* a = n->findAttribute(name);
    if (!a || a->isArray()) return nullptr;
    if (graph.incomingTo(PlugRef{n, a, -1})) return nullptr;  // a connection supplies it
    return a;
}

void writeLeaves(NodeImpl* n, Attribute* a, const float* values, size_t count) {
    unsigned char* p = n->valuePtr(a, -1, true);
    if (!p) return;
    const size_t k = std::min(count, a->leaves.size());
    for (size_t i = 0; i < k; ++i) {
        const Leaf& leaf = a->leaves[i];
        if (leaf.attribute->kind == AttrKind::Numeric || leaf.attribute->kind == AttrKind::Unit) {
            ZFnNumericData::Type t = leaf.attribute->kind == AttrKind::Unit
                                         ? ZFnNumericData::kDouble
                                         : leaf.attribute->numericType;
            if (t == ZFnNumericData::kFloat)
                std::memcpy(p + leaf.offset, &values[i], sizeof(float));
            else
                writeNumber(p + leaf.offset, t, values[i]);
        }
    }
}

void writeMatrix(NodeImpl* n, Attribute* a, const ZFloatMatrix& m) {
    if (a->kind != AttrKind::Matrix) return;
    unsigned char* p = n->valuePtr(a, -1, true);
    if (!p) return;
    if (a->matrixType == 0) {
        std::memcpy(p, m.matrix, sizeof(m.matrix));
    } else {
        ZMatrix d(m);
        std::memcpy(p, d.matrix, sizeof(d.matrix));
    }
}

}  // namespace

bool readFloats(NodeImpl* n, Attribute* a, float* out, size_t count) {
    const unsigned char* p = n->valuePtr(a, -1, false);
    if (!p) return false;
    const size_t k = std::min(count, a->leaves.size());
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
    if (Attribute* t = c->src->findAttribute("outTransparency"); t && t->leaves.size() == 3)
        net->transparency = t;
    std::vector<NodeImpl*> order{c->src};
    for (size_t i = 0; i < order.size(); ++i)
        for (Connection* in : order[i]->incoming)
            if (std::find(order.begin(), order.end(), in->src) == order.end())
                order.push_back(in->src);
    for (NodeImpl* n : order) {
        NodeInputs ni;
        ni.node = n;
        ni.normalCamera = input(n, "normalCamera", graph);
        ni.pointCamera = input(n, "pointCamera", graph);
        ni.rayDirection = input(n, "rayDirection", graph);
        ni.uvCoord = input(n, "uvCoord", graph);
        ni.filterSize = input(n, "filterSize", graph);
        ni.pointWorld = input(n, "pointWorld", graph);
        ni.pointObj = input(n, "pointObj", graph);
        ni.matrixObjectToWorld = input(n, "matrixObjectToWorld", graph);
        ni.matrixWorldToEye = input(n, "matrixWorldToEye", graph);
        ni.farPointCamera = input(n, "farPointCamera", graph);
        ni.farPointObj = input(n, "farPointObj", graph);
        ni.farPointWorld = input(n, "farPointWorld", graph);
        if (Attribute* l = n->findAttribute("lightDataArray"); l && l->isArray() && l->lightData) {
            ni.lightDataArray = l;
            // The renderer's lights replace what was stored; connected elements stay.
            Slot* storage = n->slotFor(l);
            std::vector<int> connected;
            for (Connection* in : n->incoming)
                if (in->dstAttr->storageRoot == l && in->dstIndex >= 0)
                    connected.push_back(in->dstIndex);
            if (storage) {
                std::vector<uint32_t> drop;
                for (const Element& e : storage->elements)
                    if (std::find(connected.begin(), connected.end(), static_cast<int>(e.index)) ==
                        connected.end())
                        drop.push_back(e.index);
                for (uint32_t i : drop) n->removeElement(l, i);
            }
            ni.lightIndices = connected;  // replaced below once the light count is known
        }
        net->nodes.push_back(std::move(ni));
    }
    return net;
}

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
    }
}

void setInputs(NodeInputs& ni, const Sample& s, const std::vector<LightValue>& lights,
               bool volume) {
    NodeImpl* n = ni.node;
    const float uv[2] = {s.u, s.v};
    const float fs[3] = {s.filter, s.filter, 0.0f};
    if (ni.normalCamera) writeLeaves(n, ni.normalCamera, &s.normalCamera.x, 3);
    if (ni.pointCamera) writeLeaves(n, ni.pointCamera, &s.pointCamera.x, 3);
    if (ni.rayDirection) writeLeaves(n, ni.rayDirection, &s.rayDirection.x, 3);
    if (ni.uvCoord) writeLeaves(n, ni.uvCoord, uv, 2);
    if (ni.filterSize) writeLeaves(n, ni.filterSize, fs, 3);
    if (ni.pointWorld) writeLeaves(n, ni.pointWorld, &s.pointWorld.x, 3);
    if (ni.pointObj) writeLeaves(n, ni.pointObj, &s.pointObj.x, 3);
    if (ni.matrixObjectToWorld && s.objectToWorld)
        writeMatrix(n, ni.matrixObjectToWorld, *s.objectToWorld);
    if (ni.matrixWorldToEye && s.worldToEye) writeMatrix(n, ni.matrixWorldToEye, *s.worldToEye);
    if (volume) {
        if (ni.farPointCamera) writeLeaves(n, ni.farPointCamera, &s.farCamera.x, 3);
        if (ni.farPointObj) writeLeaves(n, ni.farPointObj, &s.farObj.x, 3);
        if (ni.farPointWorld) writeLeaves(n, ni.farPointWorld, &s.farWorld.x, 3);
    }
    if (ni.lightDataArray) {
        for (size_t k = 0; k < ni.lightIndices.size() && k < lights.size(); ++k) {
            unsigned char* p = n->valuePtr(ni.lightDataArray, ni.lightIndices[k], true);
            if (!p) continue;
            const LightValue& l = lights[k];
            const float values[10] = {l.dir[0],       l.dir[1],       l.dir[2],  l.intensity[0],
                                      l.intensity[1], l.intensity[2], l.ambient, l.diffuse,
                                      l.specular,     l.shadow};
            const auto& leaves = ni.lightDataArray->leaves;
            for (size_t i = 0; i < leaves.size() && i < 10; ++i)
                writeNumber(p + leaves[i].offset, leaves[i].attribute->numericType, values[i]);
        }
    }
    // Every output is dirtied: some nodes declare no dependency on their sample inputs.
    n->markAllDirty();
}

void shadeNetwork(Network& net, const Sample& s, const std::vector<LightValue>& lights, bool volume,
                  float color[3], float transparency[3], RenderStats& stats) {
    for (NodeInputs& ni : net.nodes) setInputs(ni, s, lights, volume);
    net.root->evaluate(net.output, -1);
    if (!readFloats(net.root, net.output, color, 3)) color[0] = color[1] = color[2] = 0.0f;
    transparency[0] = transparency[1] = transparency[2] = 0.0f;
    if (net.transparency) {
        net.root->evaluate(net.transparency, -1);
        readFloats(net.root, net.transparency, transparency, 3);
    }
    ++stats.shadingSamples;
}

}  // namespace zinnor::render
