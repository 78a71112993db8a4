#include "render/SceneGather.h"

#include "base/Diagnostics.h"
#include "dag/Dag.h"
#include "dag/ShadingAssignments.h"
#include "dag/Shapes.h"
#include "dg/Data.h"
#include "render/Renderer.h"

#include <Foundation/ZPoint.h>

#include <algorithm>
#include <cmath>

namespace zinnor::render {

namespace {

ZStatus gatherCamera(const Graph& graph, const RenderOptions& options, Camera& cam) {
    NodeImpl* n = graph.find(options.camera);
    if (!n) return ZStatus(ZS::kFailure, "there is no camera named '" + options.camera + "'");
    NodeImpl* shape = n->type->apiType == ZFn::kCamera ? n : nullptr;
    if (!shape)
        for (NodeImpl* c : dag::childrenOf(n))
            if (c->type->apiType == ZFn::kCamera) shape = c;
    if (!shape) return ZStatus(ZS::kFailure, "'" + options.camera + "' is not a camera");
    cam.cameraToWorld = dag::worldMatrix(shape);
    cam.worldToCamera = cam.cameraToWorld.inverse();
    cam.worldToEyeF = ZFloatMatrix(cam.worldToCamera);
    cam.normalToCamera = cam.cameraToWorld.transpose();
    auto get = [&](const char* name, double fallback) {
        Attribute* a = shape->findAttribute(name);
        const unsigned char* p = a ? shape->valuePtr(a, -1, false) : nullptr;
        return p ? readNumber(p, a->numericType) : fallback;
    };
    const double aspect = static_cast<double>(options.height) / options.width;
    cam.ortho = get("orthographic", 0) != 0;
    if (cam.ortho) {
        cam.orthoHalfWidth = std::max(1e-9, get("orthographicWidth", 30)) / 2;
        cam.orthoHalfHeight = cam.orthoHalfWidth * aspect;
    } else {
        const double fl = std::max(1e-6, get("focalLength", 35));
        const double hfa = std::max(1e-6, get("horizontalFilmAperture", 1.41732));
        cam.tanX = hfa * 25.4 / 2.0 / fl;
        cam.tanY = cam.tanX * aspect;
    }
    return ZS::kSuccess;
}

void gatherLights(const Graph& graph, std::vector<SceneLight>& out, RenderStats& stats) {
    for (auto& ref : graph.nodes()) {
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
        out.push_back(l);
    }
    // Light records connected into the scene's light list (light nodes of plug-ins).
    if (NodeImpl* list = graph.find("defaultLightList1")) {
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
                out.push_back(l);
            }
        }
    }
    stats.lights = static_cast<unsigned>(out.size());
    if (out.empty())
        warn(stats, "the scene has no lights; only ambient-free colours (incandescence) will show");
}

void displace(Object& o, Network& net, MeshGeometry& g, const Camera& cam, RenderStats& stats) {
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
        const ZPoint pc = pw * cam.worldToCamera;
        ZVector nc = (normals[i] * o.objectToWorld) * cam.worldToCamera;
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
        s.worldToEye = &cam.worldToEyeF;
        for (NodeInputs& ni : net.nodes) setInputs(ni, s, none, false);
        net.root->evaluate(net.output, -1);
        float d = 0;
        readFloats(net.root, net.output, &d, 1);
        ++stats.shadingSamples;
        if (!std::isfinite(d)) d = 0;
        g.points[i] = p + normals[i] * d;
    }
    g.normals.clear();  // the surface moved: its normals follow the displaced faces
}

ZStatus gatherObjects(const Graph& graph, const ShadingAssignments& shading, GatheredScene& scene,
                      RenderStats& stats) {
    for (auto& ref : graph.nodes()) {
        NodeImpl* n = ref.get();
        if (n->type->apiType != ZFn::kMesh || !dag::isVisible(n)) continue;
        const MeshGeometry* geometry = meshGeometry(n);
        if (!geometry || geometry->faceCounts.empty()) continue;
        Object o;
        o.shape = n;
        o.objectToWorld = dag::worldMatrix(n);
        o.worldToObject = o.objectToWorld.inverse();
        o.objectToWorldF = ZFloatMatrix(o.objectToWorld);
        NodeImpl* group = shading.groupOf(n);
        Network* displacement = nullptr;
        if (group) {
            auto net = [&](const char* slot) -> Network* {
                auto key = std::make_pair(group, std::string(slot));
                auto it = scene.networks.find(key);
                if (it == scene.networks.end())
                    it = scene.networks.emplace(key, networkFor(graph, group, slot)).first;
                return it->second.get();
            };
            o.surface = net("surfaceShader");
            o.volume = net("volumeShader");
            displacement = net("displacementShader");
        } else {
            warn(stats,
                 "'" + n->name +
                     "' has no shading group; it is rendered with the default grey material");
        }
        if (!o.surface && !o.volume) o.defaultMaterial = true;
        MeshGeometry g = *geometry;
        if (displacement) {
            planLightIndices(*displacement, 0);
            displace(o, *displacement, g, scene.camera, stats);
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
        scene.sceneScale = std::max(scene.sceneScale, extent);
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
        stats.triangles += o.triangles.size() / 3;
        scene.objects.push_back(std::move(o));
    }
    return ZS::kSuccess;
}

}  // namespace

void warn(RenderStats& stats, const std::string& text) {
    stats.warnings.push_back(text);
    diagnostics().warn("render: " + text);
}

ZStatus gatherScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    GatheredScene& scene, RenderStats& stats) {
    ZStatus status = gatherCamera(graph, options, scene.camera);
    if (!status) return status;
    gatherLights(graph, scene.lights, stats);
    status = gatherObjects(graph, shading, scene, stats);
    if (!status) return status;
    for (auto& [key, net] : scene.networks)
        if (net) planLightIndices(*net, static_cast<unsigned>(scene.lights.size()));
    return ZS::kSuccess;
}

}  // namespace zinnor::render
