#include "render/Renderer.h"

#include "HostState.h"
#include "base/Diagnostics.h"
#include "command/Words.h"
#include "dag/Scene.h"
#include "dg/Data.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>

#include <embree3/rtcore.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace zinnor::render {

namespace {

// --- sample inputs ------------------------------------------------------------------

/// The sample inputs of one node of a shading network, found by long name; an
/// input the node does not have, or that a connection feeds, stays null.
struct NodeInputs {
    NodeImpl* node = nullptr;
    Attribute* normalCamera = nullptr;
    Attribute* pointCamera = nullptr;
    Attribute* rayDirection = nullptr;
    Attribute* uvCoord = nullptr;
    Attribute* filterSize = nullptr;
    Attribute* pointWorld = nullptr;
    Attribute* pointObj = nullptr;
    Attribute* matrixObjectToWorld = nullptr;
    Attribute* matrixWorldToEye = nullptr;
    Attribute* farPointCamera = nullptr;
    Attribute* farPointObj = nullptr;
    Attribute* farPointWorld = nullptr;
    Attribute* lightDataArray = nullptr;
    std::vector<int>
        lightIndices;  ///< where the scene's lights go (connected elements are left alone)
};

struct Network {
    NodeImpl* root = nullptr;
    Attribute* output = nullptr;        ///< the root's plug connected to the shading group
    Attribute* transparency = nullptr;  ///< the root's "outTransparency", if it has one
    std::vector<NodeInputs> nodes;
};

/// One light's record as the shaders read it (camera space).
struct LightValue {
    float dir[3];
    float intensity[3];
    float ambient, diffuse, specular;
    float shadow;
};

struct SceneLight {
    enum class Kind { Directional, Point, Ambient, Record } kind;
    float color[3] = {1, 1, 1};
    ZVector position, toLight;  ///< world space
    bool shadows = false;
    int decay = 0;
    LightValue record{};  ///< lights that come as a record (a light node in the light list)
};

struct Object {
    NodeImpl* shape = nullptr;
    ZMatrix objectToWorld;
    ZMatrix worldToObject;
    ZFloatMatrix objectToWorldF;
    std::vector<float> objectPoints;  ///< xyz per vertex, displaced
    std::vector<float> worldPoints;
    std::vector<unsigned> triangles;         ///< vertex indices, three per triangle
    std::vector<int> triangleFaceVertices;   ///< face-vertex indices, three per triangle
    std::vector<ZFloatVector> worldNormals;  ///< per face-vertex
    std::vector<float> fvU, fvV;             ///< per face-vertex
    bool hasUvs = false;
    std::vector<float> uvPerWorld;  ///< per triangle: uv length per world length
    Network* surface = nullptr;
    Network* volume = nullptr;
    bool defaultMaterial = false;
};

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

/// The network feeding a shading group slot: every node upstream of the node connected there.
std::unique_ptr<Network> networkFor(HostState& h, NodeImpl* group, const char* slot) {
    Attribute* a = group->findAttribute(slot);
    if (!a) return nullptr;
    Connection* c = h.graph.incomingTo(PlugRef{group, a, -1});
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
        ni.normalCamera = input(n, "normalCamera", h.graph);
        ni.pointCamera = input(n, "pointCamera", h.graph);
        ni.rayDirection = input(n, "rayDirection", h.graph);
        ni.uvCoord = input(n, "uvCoord", h.graph);
        ni.filterSize = input(n, "filterSize", h.graph);
        ni.pointWorld = input(n, "pointWorld", h.graph);
        ni.pointObj = input(n, "pointObj", h.graph);
        ni.matrixObjectToWorld = input(n, "matrixObjectToWorld", h.graph);
        ni.matrixWorldToEye = input(n, "matrixWorldToEye", h.graph);
        ni.farPointCamera = input(n, "farPointCamera", h.graph);
        ni.farPointObj = input(n, "farPointObj", h.graph);
        ni.farPointWorld = input(n, "farPointWorld", h.graph);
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

/// Places `count` lights at the lowest indices that no connection uses.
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

struct Sample {
    ZFloatVector pointWorld, pointObj, pointCamera, normalCamera, rayDirection;
    ZFloatVector farWorld, farObj, farCamera;
    float u = 0, v = 0, filter = 0;
    const ZFloatMatrix* objectToWorld = nullptr;
    const ZFloatMatrix* worldToEye = nullptr;
};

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

/// Evaluates a network for one sample: its colour and transparency.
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

// --- the render ---------------------------------------------------------------

class Render {
  public:
    Render(HostState& h, const RenderOptions& o, RenderStats& st)
        : m_host(h), m_options(o), m_stats(st) {}
    ~Render() {
        if (m_scene) rtcReleaseScene(m_scene);
        if (m_device) rtcReleaseDevice(m_device);
    }
    ZStatus run(Image& image);

  private:
    ZStatus setUpCamera();
    ZStatus gatherObjects();
    void gatherLights();
    ZStatus buildScene();
    void displace(Object& o, Network& net, MeshGeometry& g);
    void lightsAt(const ZVector& pw, const ZFloatVector& nc, std::vector<LightValue>& out);
    void shadeRay(const ZVector& origin, const ZVector& dir, const ZFloatVector& dirCamera,
                  float footprint, int depth, float out[4]);
    bool intersect(const ZVector& origin, const ZVector& dir, float tnear, RTCRayHit& rh);
    void surfaceSample(const Object& o, const RTCRayHit& rh, const ZVector& origin,
                       const ZVector& dir, Sample& s, float footprint);
    void warn(const std::string& text) {
        m_stats.warnings.push_back(text);
        diagnostics().warn("render: " + text);
    }

    HostState& m_host;
    const RenderOptions& m_options;
    RenderStats& m_stats;
    RTCDevice m_device = nullptr;
    RTCScene m_scene = nullptr;
    std::vector<Object> m_objects;
    std::map<std::pair<NodeImpl*, std::string>, std::unique_ptr<Network>> m_networks;
    std::vector<SceneLight> m_lights;
    std::vector<LightValue> m_lightValues;
    ZMatrix m_cameraToWorld, m_worldToCamera;
    ZFloatMatrix m_worldToEyeF;
    ZMatrix m_normalToCamera;  ///< world normals into camera space
    bool m_ortho = false;
    double m_tanX = 0.5, m_tanY = 0.5, m_orthoHalfWidth = 15, m_orthoHalfHeight = 15;
    double m_sceneScale = 1.0;
};

ZStatus Render::setUpCamera() {
    NodeImpl* n = m_host.graph.find(m_options.camera);
    if (!n) return ZStatus(ZS::kFailure, "there is no camera named '" + m_options.camera + "'");
    NodeImpl* shape = n->type->apiType == ZFn::kCamera ? n : nullptr;
    if (!shape)
        for (NodeImpl* c : dag::childrenOf(n))
            if (c->type->apiType == ZFn::kCamera) shape = c;
    if (!shape) return ZStatus(ZS::kFailure, "'" + m_options.camera + "' is not a camera");
    m_cameraToWorld = dag::worldMatrix(shape);
    m_worldToCamera = m_cameraToWorld.inverse();
    m_worldToEyeF = ZFloatMatrix(m_worldToCamera);
    m_normalToCamera = m_cameraToWorld.transpose();
    auto get = [&](const char* name, double fallback) {
        Attribute* a = shape->findAttribute(name);
        const unsigned char* p = a ? shape->valuePtr(a, -1, false) : nullptr;
        return p ? readNumber(p, a->numericType) : fallback;
    };
    const double aspect = static_cast<double>(m_options.height) / m_options.width;
    m_ortho = get("orthographic", 0) != 0;
    if (m_ortho) {
        m_orthoHalfWidth = std::max(1e-9, get("orthographicWidth", 30)) / 2;
        m_orthoHalfHeight = m_orthoHalfWidth * aspect;
    } else {
        const double fl = std::max(1e-6, get("focalLength", 35));
        const double hfa = std::max(1e-6, get("horizontalFilmAperture", 1.41732));
        m_tanX = hfa * 25.4 / 2.0 / fl;
        m_tanY = m_tanX * aspect;
    }
    return ZS::kSuccess;
}

void Render::gatherLights() {
    for (auto& ref : m_host.graph.nodes()) {
        NodeImpl* n = ref.get();
        if (!n->hasFn(ZFn::kLight) || n->type->apiType == ZFn::kTransform || !dag::isVisible(n))
            continue;
        SceneLight l;
        const ZFn::Type t = n->type->apiType;
        l.kind = t == ZFn::kDirectionalLight ? SceneLight::Kind::Directional
                 : t == ZFn::kPointLight     ? SceneLight::Kind::Point
                                             : SceneLight::Kind::Ambient;
        float color[3] = {1, 1, 1}, intensity = 1, shadows = 0, decay = 0;
        if (Attribute* a = n->findAttribute("color")) readFloats(n, a, color, 3);
        if (Attribute* a = n->findAttribute("intensity")) readFloats(n, a, &intensity, 1);
        if (Attribute* a = n->findAttribute("useRayTraceShadows")) readFloats(n, a, &shadows, 1);
        if (Attribute* a = n->findAttribute("decayRate")) readFloats(n, a, &decay, 1);
        for (int i = 0; i < 3; ++i) l.color[i] = color[i] * intensity;
        l.shadows = shadows != 0;
        l.decay = static_cast<int>(decay);
        const ZMatrix w = dag::worldMatrix(n);
        l.position = ZVector(w[3][0], w[3][1], w[3][2]);
        l.toLight = ZVector(0, 0, 1) * w;  // a light shines down its local -z
        l.toLight.normalize();
        m_lights.push_back(l);
    }
    // Light records connected into the scene's light list (light nodes of plug-ins).
    if (NodeImpl* list = m_host.graph.find("defaultLightList1")) {
        Attribute* lights = list->findAttribute("lights");
        if (lights && lights->isArray()) {
            list->markAllDirty();
            list->evaluateArray(lights);
            for (Connection* c : list->incoming) {
                if (c->dstAttr != lights || c->dstIndex < 0) continue;
                const unsigned char* p = list->valuePtr(lights, c->dstIndex, false);
                if (!p) continue;
                SceneLight l;
                l.kind = SceneLight::Kind::Record;
                float v[10];
                for (size_t i = 0; i < 10 && i < lights->leaves.size(); ++i)
                    v[i] = static_cast<float>(readNumber(p + lights->leaves[i].offset,
                                                         lights->leaves[i].attribute->numericType));
                l.record =
                    LightValue{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], v[7], v[8], v[9]};
                m_lights.push_back(l);
            }
        }
    }
    m_stats.lights = static_cast<unsigned>(m_lights.size());
    m_lightValues.resize(m_lights.size());
    if (m_lights.empty())
        warn("the scene has no lights; only ambient-free colours (incandescence) will show");
}

void Render::displace(Object& o, Network& net, MeshGeometry& g) {
    const std::vector<ZVector> normals = g.vertexNormals();
    std::vector<float> vu(g.points.size(), 0.0f), vv(g.points.size(), 0.0f);
    if (!g.uvIds.empty())
        for (size_t fv = 0; fv < g.faceConnects.size(); ++fv) {
            vu[static_cast<size_t>(g.faceConnects[fv])] = g.u[static_cast<size_t>(g.uvIds[fv])];
            vv[static_cast<size_t>(g.faceConnects[fv])] = g.v[static_cast<size_t>(g.uvIds[fv])];
        }
    std::vector<LightValue> none;
    for (size_t i = 0; i < g.points.size(); ++i) {
        const ZPoint& p = g.points[i];
        const ZPoint pw = p * o.objectToWorld;
        const ZPoint pc = pw * m_worldToCamera;
        ZVector nc = (normals[i] * o.objectToWorld) * m_worldToCamera;
        nc.normalize();
        Sample s;
        s.pointObj =
            ZFloatVector(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        s.pointWorld = ZFloatVector(static_cast<float>(pw.x), static_cast<float>(pw.y),
                                    static_cast<float>(pw.z));
        s.pointCamera = ZFloatVector(static_cast<float>(pc.x), static_cast<float>(pc.y),
                                     static_cast<float>(pc.z));
        s.normalCamera = ZFloatVector(static_cast<float>(nc.x), static_cast<float>(nc.y),
                                      static_cast<float>(nc.z));
        s.u = vu[i];
        s.v = vv[i];
        s.objectToWorld = &o.objectToWorldF;
        s.worldToEye = &m_worldToEyeF;
        for (NodeInputs& ni : net.nodes) setInputs(ni, s, none, false);
        net.root->evaluate(net.output, -1);
        float d = 0;
        readFloats(net.root, net.output, &d, 1);
        ++m_stats.shadingSamples;
        if (!std::isfinite(d)) d = 0;
        g.points[i] = p + normals[i] * d;
    }
    g.normals.clear();  // the surface moved: its normals follow the displaced faces
}

ZStatus Render::gatherObjects() {
    for (auto& ref : m_host.graph.nodes()) {
        NodeImpl* n = ref.get();
        if (n->type->apiType != ZFn::kMesh || !dag::isVisible(n)) continue;
        const MeshGeometry* geometry = meshGeometry(n);
        if (!geometry || geometry->faceCounts.empty()) continue;
        Object o;
        o.shape = n;
        o.objectToWorld = dag::worldMatrix(n);
        o.worldToObject = o.objectToWorld.inverse();
        o.objectToWorldF = ZFloatMatrix(o.objectToWorld);
        NodeImpl* group = m_host.shading.groupOf(n);
        Network* displacement = nullptr;
        if (group) {
            auto net = [&](const char* slot) -> Network* {
                auto key = std::make_pair(group, std::string(slot));
                auto it = m_networks.find(key);
                if (it == m_networks.end())
                    it = m_networks.emplace(key, networkFor(m_host, group, slot)).first;
                return it->second.get();
            };
            o.surface = net("surfaceShader");
            o.volume = net("volumeShader");
            displacement = net("displacementShader");
        } else {
            warn("'" + n->name +
                 "' has no shading group; it is rendered with the default grey material");
        }
        if (!o.surface && !o.volume) o.defaultMaterial = true;
        MeshGeometry g = *geometry;
        if (displacement) {
            planLightIndices(*displacement, 0);
            displace(o, *displacement, g);
        }
        // Vertices, in object and world space.
        o.objectPoints.reserve(g.points.size() * 3);
        o.worldPoints.reserve(g.points.size() * 3);
        double extent = 0;
        for (const ZPoint& p : g.points) {
            const ZPoint w = p * o.objectToWorld;
            for (double c : {p.x, p.y, p.z}) o.objectPoints.push_back(static_cast<float>(c));
            for (double c : {w.x, w.y, w.z}) {
                o.worldPoints.push_back(static_cast<float>(c));
                extent = std::max(extent, std::fabs(c));
            }
        }
        m_sceneScale = std::max(m_sceneScale, extent);
        // Normals into world space with the inverse transpose.
        const ZMatrix normalMatrix = o.worldToObject.transpose();
        const std::vector<ZVector> normals = g.faceVertexNormals();
        o.worldNormals.reserve(normals.size());
        for (const ZVector& nrm : normals) {
            ZVector w = nrm * normalMatrix;
            w.normalize();
            o.worldNormals.emplace_back(static_cast<float>(w.x), static_cast<float>(w.y),
                                        static_cast<float>(w.z));
        }
        o.hasUvs = !g.uvIds.empty();
        if (o.hasUvs) {
            for (int id : g.uvIds) {
                o.fvU.push_back(g.u[static_cast<size_t>(id)]);
                o.fvV.push_back(g.v[static_cast<size_t>(id)]);
            }
        }
        // Faces as fans of triangles.
        size_t at = 0;
        for (int count : g.faceCounts) {
            for (int k = 1; k + 1 < count; ++k) {
                const int fv[3] = {static_cast<int>(at), static_cast<int>(at) + k,
                                   static_cast<int>(at) + k + 1};
                for (int c : fv) {
                    o.triangles.push_back(
                        static_cast<unsigned>(g.faceConnects[static_cast<size_t>(c)]));
                    o.triangleFaceVertices.push_back(c);
                }
                // How much uv a unit of world length covers on this triangle (for filter sizes).
                float ratio = 0;
                if (o.hasUvs) {
                    auto wp = [&](int c) {
                        const size_t v =
                            static_cast<size_t>(g.faceConnects[static_cast<size_t>(c)]) * 3;
                        return ZVector(o.worldPoints[v], o.worldPoints[v + 1],
                                       o.worldPoints[v + 2]);
                    };
                    const double worldArea =
                        ((wp(fv[1]) - wp(fv[0])) ^ (wp(fv[2]) - wp(fv[0]))).length();
                    const double du1 =
                        o.fvU[static_cast<size_t>(fv[1])] - o.fvU[static_cast<size_t>(fv[0])];
                    const double dv1 =
                        o.fvV[static_cast<size_t>(fv[1])] - o.fvV[static_cast<size_t>(fv[0])];
                    const double du2 =
                        o.fvU[static_cast<size_t>(fv[2])] - o.fvU[static_cast<size_t>(fv[0])];
                    const double dv2 =
                        o.fvV[static_cast<size_t>(fv[2])] - o.fvV[static_cast<size_t>(fv[0])];
                    const double uvArea = std::fabs(du1 * dv2 - du2 * dv1);
                    if (worldArea > 0) ratio = static_cast<float>(std::sqrt(uvArea / worldArea));
                }
                o.uvPerWorld.push_back(ratio);
            }
            at += static_cast<size_t>(count);
        }
        m_stats.triangles += o.triangles.size() / 3;
        m_objects.push_back(std::move(o));
    }
    return ZS::kSuccess;
}

ZStatus Render::buildScene() {
    m_device = rtcNewDevice("threads=1");
    if (!m_device) return ZStatus(ZS::kFailure, "the ray tracing device could not be created");
    m_scene = rtcNewScene(m_device);
    for (size_t i = 0; i < m_objects.size(); ++i) {
        Object& o = m_objects[i];
        RTCGeometry geom = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const size_t nv = o.worldPoints.size() / 3, nt = o.triangles.size() / 3;
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), nv));
        auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), nt));
        if (!v || !t) {
            rtcReleaseGeometry(geom);
            return ZStatus(ZS::kFailure,
                           "out of memory for the geometry of '" + o.shape->name + "'");
        }
        std::memcpy(v, o.worldPoints.data(), o.worldPoints.size() * sizeof(float));
        std::memcpy(t, o.triangles.data(), o.triangles.size() * sizeof(unsigned));
        rtcCommitGeometry(geom);
        rtcAttachGeometryByID(m_scene, geom, static_cast<unsigned>(i));
        rtcReleaseGeometry(geom);
    }
    rtcCommitScene(m_scene);
    return ZS::kSuccess;
}

bool Render::intersect(const ZVector& origin, const ZVector& dir, float tnear, RTCRayHit& rh) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rh.ray.org_x = static_cast<float>(origin.x);
    rh.ray.org_y = static_cast<float>(origin.y);
    rh.ray.org_z = static_cast<float>(origin.z);
    rh.ray.dir_x = static_cast<float>(dir.x);
    rh.ray.dir_y = static_cast<float>(dir.y);
    rh.ray.dir_z = static_cast<float>(dir.z);
    rh.ray.tnear = tnear;
    rh.ray.tfar = std::numeric_limits<float>::infinity();
    rh.ray.mask = 0xffffffffu;
    rh.ray.flags = 0;
    rh.ray.time = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(m_scene, &context, &rh);
    return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

void Render::lightsAt(const ZVector& pw, const ZFloatVector& nc, std::vector<LightValue>& out) {
    const float eps = static_cast<float>(1e-4 * m_sceneScale);
    for (size_t i = 0; i < m_lights.size(); ++i) {
        const SceneLight& l = m_lights[i];
        LightValue& v = out[i];
        if (l.kind == SceneLight::Kind::Record) {
            v = l.record;
            continue;
        }
        if (l.kind == SceneLight::Kind::Ambient) {
            v = LightValue{{nc.x, nc.y, nc.z}, {l.color[0], l.color[1], l.color[2]}, 1, 0, 0, 0};
            continue;
        }
        ZVector toLight = l.toLight;
        double distance = std::numeric_limits<double>::infinity();
        float falloff = 1.0f;
        if (l.kind == SceneLight::Kind::Point) {
            toLight = l.position - pw;
            distance = toLight.length();
            if (distance > 0) toLight = toLight / distance;
            if (l.decay == 1) falloff = static_cast<float>(1.0 / std::max(distance, 1e-6));
            if (l.decay >= 2)
                falloff = static_cast<float>(1.0 / std::max(distance * distance, 1e-12));
        }
        bool shadowed = false;
        if (l.shadows) {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRay ray;
            ray.org_x = static_cast<float>(pw.x);
            ray.org_y = static_cast<float>(pw.y);
            ray.org_z = static_cast<float>(pw.z);
            ray.dir_x = static_cast<float>(toLight.x);
            ray.dir_y = static_cast<float>(toLight.y);
            ray.dir_z = static_cast<float>(toLight.z);
            ray.tnear = eps;
            ray.tfar = std::isfinite(distance) ? static_cast<float>(distance) - eps
                                               : std::numeric_limits<float>::infinity();
            ray.mask = 0xffffffffu;
            ray.flags = 0;
            ray.time = 0;
            rtcOccluded1(m_scene, &context, &ray);
            shadowed = ray.tfar == -std::numeric_limits<float>::infinity();
        }
        ZVector dc = toLight * m_worldToCamera;
        dc.normalize();
        const float scale = shadowed ? 0.0f : falloff;
        v = LightValue{
            {static_cast<float>(dc.x), static_cast<float>(dc.y), static_cast<float>(dc.z)},
            {l.color[0] * scale, l.color[1] * scale, l.color[2] * scale},
            0,
            1,
            1,
            shadowed ? 1.0f : 0.0f};
    }
}

void Render::surfaceSample(const Object& o, const RTCRayHit& rh, const ZVector& origin,
                           const ZVector& dir, Sample& s, float footprint) {
    const unsigned tri = rh.hit.primID;
    const float b1 = rh.hit.u, b2 = rh.hit.v, b0 = 1.0f - b1 - b2;
    const int* fv = &o.triangleFaceVertices[static_cast<size_t>(tri) * 3];
    const unsigned* vi = &o.triangles[static_cast<size_t>(tri) * 3];
    auto lerp3 = [&](const std::vector<float>& pts) {
        ZFloatVector r;
        for (int c = 0; c < 3; ++c)
            r[static_cast<unsigned>(c)] = b0 * pts[vi[0] * 3 + static_cast<unsigned>(c)] +
                                          b1 * pts[vi[1] * 3 + static_cast<unsigned>(c)] +
                                          b2 * pts[vi[2] * 3 + static_cast<unsigned>(c)];
        return r;
    };
    const ZVector pw = origin + dir * static_cast<double>(rh.ray.tfar);
    s.pointWorld =
        ZFloatVector(static_cast<float>(pw.x), static_cast<float>(pw.y), static_cast<float>(pw.z));
    s.pointObj = lerp3(o.objectPoints);
    const ZPoint pc = ZPoint(pw.x, pw.y, pw.z) * m_worldToCamera;
    s.pointCamera =
        ZFloatVector(static_cast<float>(pc.x), static_cast<float>(pc.y), static_cast<float>(pc.z));
    ZFloatVector nw = o.worldNormals[static_cast<size_t>(fv[0])] * b0 +
                      o.worldNormals[static_cast<size_t>(fv[1])] * b1 +
                      o.worldNormals[static_cast<size_t>(fv[2])] * b2;
    ZVector nc = ZVector(nw.x, nw.y, nw.z) * m_normalToCamera;
    nc.normalize();
    s.normalCamera =
        ZFloatVector(static_cast<float>(nc.x), static_cast<float>(nc.y), static_cast<float>(nc.z));
    // Shading normals face the eye (surfaces are two-sided).
    if (s.normalCamera * s.rayDirection > 0.0f) s.normalCamera = -s.normalCamera;
    if (o.hasUvs) {
        s.u = b0 * o.fvU[static_cast<size_t>(fv[0])] + b1 * o.fvU[static_cast<size_t>(fv[1])] +
              b2 * o.fvU[static_cast<size_t>(fv[2])];
        s.v = b0 * o.fvV[static_cast<size_t>(fv[0])] + b1 * o.fvV[static_cast<size_t>(fv[1])] +
              b2 * o.fvV[static_cast<size_t>(fv[2])];
    } else {
        s.u = s.v = 0.0f;
    }
    s.filter = footprint * rh.ray.tfar * o.uvPerWorld[tri];
    if (m_ortho) s.filter = footprint * o.uvPerWorld[tri];
    s.objectToWorld = &o.objectToWorldF;
    s.worldToEye = &m_worldToEyeF;
}

void Render::shadeRay(const ZVector& origin, const ZVector& dir, const ZFloatVector& dirCamera,
                      float footprint, int depth, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    RTCRayHit rh;
    const float eps = static_cast<float>(1e-5 * m_sceneScale);
    if (!intersect(origin, dir, depth == 0 ? 0.0f : eps, rh)) return;
    Object& o = m_objects[rh.hit.geomID];
    Sample s;
    s.rayDirection = dirCamera;
    surfaceSample(o, rh, origin, dir, s, footprint);
    const ZVector hitPoint = origin + dir * static_cast<double>(rh.ray.tfar);
    const ZVector pw(s.pointWorld.x, s.pointWorld.y, s.pointWorld.z);
    float color[3] = {0, 0, 0}, transparency[3] = {0, 0, 0};
    if (o.surface || o.defaultMaterial) {
        lightsAt(pw, s.normalCamera, m_lightValues);
        if (o.surface) {
            shadeNetwork(*o.surface, s, m_lightValues, false, color, transparency, m_stats);
        } else {
            // The default material: grey Lambert.
            for (const LightValue& l : m_lightValues) {
                const float nl = l.dir[0] * s.normalCamera.x + l.dir[1] * s.normalCamera.y +
                                 l.dir[2] * s.normalCamera.z;
                for (int c = 0; c < 3; ++c)
                    color[c] += l.intensity[c] *
                                (l.ambient + (l.diffuse != 0 && nl > 0 ? nl * 0.8f : 0.0f));
            }
            for (float& c : color) c *= 0.5f;
        }
    } else {
        transparency[0] = transparency[1] = transparency[2] =
            1.0f;  // a volume alone: its surface is see-through
    }
    float coverage = 1.0f - (transparency[0] + transparency[1] + transparency[2]) / 3.0f;
    float behind[4] = {0, 0, 0, 0};
    const bool seeThrough = transparency[0] > 0 || transparency[1] > 0 || transparency[2] > 0;
    if (o.volume && depth < 6) {
        // The segment inside the object: from here to where the ray leaves it.
        RTCRayHit exit;
        ZVector far = hitPoint;
        if (intersect(hitPoint, dir, eps, exit) && exit.hit.geomID == rh.hit.geomID)
            far = hitPoint + dir * static_cast<double>(exit.ray.tfar);
        const ZPoint farObj = ZPoint(far.x, far.y, far.z) * o.worldToObject;
        const ZPoint farCam = ZPoint(far.x, far.y, far.z) * m_worldToCamera;
        s.farWorld = ZFloatVector(static_cast<float>(far.x), static_cast<float>(far.y),
                                  static_cast<float>(far.z));
        s.farObj = ZFloatVector(static_cast<float>(farObj.x), static_cast<float>(farObj.y),
                                static_cast<float>(farObj.z));
        s.farCamera = ZFloatVector(static_cast<float>(farCam.x), static_cast<float>(farCam.y),
                                   static_cast<float>(farCam.z));
        float vc[3], vt[3];
        lightsAt(pw, s.normalCamera, m_lightValues);
        shadeNetwork(*o.volume, s, m_lightValues, true, vc, vt, m_stats);
        float beyond[4];
        shadeRay(far, dir, dirCamera, footprint, depth + 1, beyond);
        // What is seen through the volume, then the volume's own colour.
        for (int c = 0; c < 3; ++c) behind[c] = beyond[c] * vt[c] + vc[c] * (1.0f - vt[c]);
        const float vtAvg = (vt[0] + vt[1] + vt[2]) / 3.0f;
        behind[3] = beyond[3] * vtAvg + (1.0f - vtAvg);
    } else if (seeThrough && depth < 6) {
        shadeRay(hitPoint, dir, dirCamera, footprint, depth + 1, behind);
    }
    for (int c = 0; c < 3; ++c)
        out[c] = color[c] * (1.0f - transparency[c]) + behind[c] * transparency[c];
    if (o.volume && !o.surface) {
        for (int c = 0; c < 3; ++c) out[c] = behind[c];
        coverage = 0.0f;
    }
    out[3] = coverage + (1.0f - coverage) * behind[3];
}

ZStatus Render::run(Image& image) {
    const auto start = std::chrono::steady_clock::now();
    ZStatus status = setUpCamera();
    if (!status) return status;
    gatherLights();
    status = gatherObjects();
    if (!status) return status;
    for (auto& [key, net] : m_networks)
        if (net) planLightIndices(*net, static_cast<unsigned>(m_lights.size()));
    status = buildScene();
    if (!status) return status;

    image.resize(m_options.width, m_options.height);
    const int n = m_options.samplesPerAxis;
    const double pixelAngle =
        m_ortho ? 2.0 * m_orthoHalfWidth / m_options.width : 2.0 * m_tanX / m_options.width;
    const float footprint = static_cast<float>(pixelAngle / n);
    const ZVector eye(m_cameraToWorld[3][0], m_cameraToWorld[3][1], m_cameraToWorld[3][2]);
    auto lastReport = start;
    bool reported = false;
    for (int y = 0; y < m_options.height; ++y) {
        for (int x = 0; x < m_options.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const double sx = (x + (i + 0.5) / n) / m_options.width;
                    const double sy = (y + (j + 0.5) / n) / m_options.height;
                    ZVector dirCam, origin = eye;
                    if (m_ortho) {
                        dirCam = ZVector(0, 0, -1);
                        const ZPoint o = ZPoint((2 * sx - 1) * m_orthoHalfWidth,
                                                (1 - 2 * sy) * m_orthoHalfHeight, 0) *
                                         m_cameraToWorld;
                        origin = ZVector(o.x, o.y, o.z);
                    } else {
                        dirCam = ZVector((2 * sx - 1) * m_tanX, (1 - 2 * sy) * m_tanY, -1);
                        dirCam.normalize();
                    }
                    ZVector dir = dirCam * m_cameraToWorld;
                    dir.normalize();
                    float c[4];
                    shadeRay(
                        origin, dir,
                        ZFloatVector(static_cast<float>(dirCam.x), static_cast<float>(dirCam.y),
                                     static_cast<float>(dirCam.z)),
                        footprint, 0, c);
                    ++m_stats.primaryRays;
                    for (int k = 0; k < 4; ++k) sum[k] += c[k];
                }
            float* px = image.pixel(x, y);
            for (int k = 0; k < 4; ++k) px[k] = sum[k] / static_cast<float>(n * n);
        }
        if (m_options.progress) {
            const auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::milliseconds(500) &&
                now - lastReport > std::chrono::milliseconds(200)) {
                std::fprintf(stderr, "\rrender: %3d%% (row %d of %d)",
                             (y + 1) * 100 / m_options.height, y + 1, m_options.height);
                std::fflush(stderr);
                lastReport = now;
                reported = true;
            }
        }
    }
    if (reported) {
        std::fprintf(stderr, "\rrender: 100%% (row %d of %d)\n", m_options.height,
                     m_options.height);
        std::fflush(stderr);
    }
    m_stats.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ZS::kSuccess;
}

}  // namespace

ZStatus renderScene(HostState& host, const RenderOptions& options, Image& image,
                    RenderStats& stats) {
    if (options.width < 1 || options.height < 1)
        return ZStatus(ZS::kInvalidParameter, "the image size must be at least 1 x 1 (got " +
                                                  std::to_string(options.width) + " x " +
                                                  std::to_string(options.height) + ")");
    if (options.width > 16384 || options.height > 16384)
        return ZStatus(ZS::kInvalidParameter, "the image size is limited to 16384 x 16384");
    if (options.samplesPerAxis < 1 || options.samplesPerAxis > 16)
        return ZStatus(ZS::kInvalidParameter, "samples per axis must be from 1 to 16");
    Render render(host, options, stats);
    return render.run(image);
}

// --- the command ------------------------------------------------------------------

namespace {

lang::CommandOutcome renderCommand(HostState& h, const std::vector<lang::Word>& words) {
    Words w(words, {{"-camera", 1},
                    {"-cam", 1},
                    {"-w", 1},
                    {"-width", 1},
                    {"-h", 1},
                    {"-height", 1},
                    {"-aa", 1},
                    {"-o", 1},
                    {"-output", 1},
                    {"-quiet", 0}});
    RenderOptions options;
    if (const lang::Value* c = w.value("-camera", "-cam")) options.camera = c->asString();
    const double width = w.number("-w", "-width", options.width),
                 height = w.number("-h", "-height", options.height);
    const double aa = w.number("-aa", nullptr, options.samplesPerAxis);
    if (!w.problem.empty()) return {false, {}, w.problem};
    if (!w.positional.empty())
        return {false, {}, "unexpected argument '" + w.positional[0].asString() + "'"};
    if (!(width >= 0 && width <= 1e6 && height >= 0 && height <= 1e6 && aa >= 0 && aa <= 1e6))
        return {false, {}, "the image size and samples must be whole numbers"};
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
    options.samplesPerAxis = static_cast<int>(aa);
    options.progress = !w.has("-quiet");
    const lang::Value* out = w.value("-o", "-output");
    const std::string path = out ? out->asString() : "render.png";
    Image image;
    RenderStats stats;
    ZStatus s = renderScene(h, options, image, stats);
    if (!s) return {false, {}, s.errorString().str()};
    s = writeImage(image, path);
    if (!s) return {false, {}, s.errorString().str()};
    return {true, lang::Value::fromString(path), {}};
}

}  // namespace

void registerRenderCommand(HostState& host) {
    host.dispatcher.addBuiltin("render", [&host](auto& w) { return renderCommand(host, w); });
}

}  // namespace zinnor::render
