#include "render/SceneGather.h"

#include "base/Diagnostics.h"
#include "dag/Dag.h"
#include "dag/ShadingAssignments.h"
#include "dag/Shapes.h"
#include "dg/Data.h"
#include "geometry/Mesh.h"
#include "render/Parallel.h"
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

void displace(ShapeGeometry& o, Network& net, MeshGeometry& g, const Camera& cam,
              RenderStats& stats) {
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

// Loops over vertices and faces run on every core; chunks this size keep the
// threads' start-up cost small against their work.
constexpr size_t kGrain = 1 << 14;

/// `v` (a direction) times `m`, normalised: ZVector's arithmetic, in line.
inline ZFloatVector unitDirection(const ZVector& v, const ZMatrix& m) {
    double x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0];
    double y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1];
    double z = v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2];
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len > 0.0) {
        x /= len;
        y /= len;
        z /= len;
    }
    return ZFloatVector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

/// Converts `o.mesh` for the ray tracer and the shading samples: vertices into
/// world space, faces into fans of triangles, normals into world space. The
/// mesh is read in place; nothing of it is copied that the renderer can read
/// where it is (object-space points, uvs, the indices of a triangle mesh).
void convertMesh(ShapeGeometry& o) {
    const MeshGeometry& g = *o.mesh;
    const size_t nv = g.points.size(), nf = g.faceCounts.size();
    const ZMatrix& m = o.objectToWorld;

    // Vertices, in world space; Embree reads 16 bytes at the last one.
    o.worldPoints.reset(new float[nv * 3 + 1]);
    o.worldPoints[nv * 3] = 0.0f;
    std::vector<double> extents((nv + kGrain - 1) / kGrain, 0.0);
    parallelFor(nv, kGrain, [&](size_t begin, size_t end) {
        float* out = o.worldPoints.get();
        double extent = 0;
        for (size_t i = begin; i < end; ++i) {
            const ZPoint& p = g.points[i];
            const double w[3] = {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
                                 p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
                                 p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2]};
            for (int c = 0; c < 3; ++c) {
                out[i * 3 + static_cast<size_t>(c)] = static_cast<float>(w[c]);
                extent = std::max(extent, std::fabs(w[c]));
            }
        }
        extents[begin / kGrain] = extent;
    });
    o.extent = 0;
    for (double e : extents) o.extent = std::max(o.extent, e);

    // Faces as fans of triangles, in face order.
    const int corners = nf ? g.faceCounts[0] : 0;
    const bool uniform = corners >= 3 && std::all_of(g.faceCounts.begin(), g.faceCounts.end(),
                                                     [&](int c) { return c == corners; });
    const int* fc = g.faceConnects.data();
    if (uniform) {
        o.uniformCorners = corners;
        const size_t perFace = static_cast<size_t>(corners) - 2;
        o.triangleCount = nf * perFace;
        if (corners == 3) {
            // A triangle mesh's own indices are the ray tracer's (same bits, unsigned).
            o.triangles = reinterpret_cast<const unsigned*>(fc);
        } else {
            o.ownTriangles.reset(new unsigned[o.triangleCount * 3]);
            unsigned* t = o.ownTriangles.get();
            parallelFor(nf, kGrain, [&](size_t begin, size_t end) {
                for (size_t f = begin; f < end; ++f) {
                    const int* face = fc + f * static_cast<size_t>(corners);
                    unsigned* out = t + f * perFace * 3;
                    for (size_t k = 0; k < perFace; ++k) {
                        out[k * 3] = static_cast<unsigned>(face[0]);
                        out[k * 3 + 1] = static_cast<unsigned>(face[k + 1]);
                        out[k * 3 + 2] = static_cast<unsigned>(face[k + 2]);
                    }
                }
            });
            o.triangles = t;
        }
    } else {
        std::vector<size_t> firstTriangle(nf + 1, 0), firstCorner(nf + 1, 0);
        for (size_t f = 0; f < nf; ++f) {
            const int count = g.faceCounts[f];
            firstTriangle[f + 1] = firstTriangle[f] + static_cast<size_t>(std::max(0, count - 2));
            firstCorner[f + 1] = firstCorner[f] + static_cast<size_t>(std::max(0, count));
        }
        o.triangleCount = firstTriangle[nf];
        o.ownTriangles.reset(new unsigned[o.triangleCount * 3]);
        o.triangleFaceVertices.resize(o.triangleCount * 3);
        unsigned* t = o.ownTriangles.get();
        int* tfv = o.triangleFaceVertices.data();
        parallelFor(nf, kGrain, [&](size_t begin, size_t end) {
            for (size_t f = begin; f < end; ++f) {
                const int at = static_cast<int>(firstCorner[f]);
                size_t tri = firstTriangle[f];
                for (int k = 1; k + 1 < g.faceCounts[f]; ++k, ++tri) {
                    const int fv[3] = {at, at + k, at + k + 1};
                    for (int c = 0; c < 3; ++c) {
                        t[tri * 3 + static_cast<size_t>(c)] =
                            static_cast<unsigned>(fc[static_cast<size_t>(fv[c])]);
                        tfv[tri * 3 + static_cast<size_t>(c)] = fv[c];
                    }
                }
            }
        });
        o.triangles = t;
    }

    // Normals into world space with the inverse transpose: the stored ones per
    // face-vertex, read in place, or the smooth ones per vertex.
    const ZMatrix normalMatrix = o.worldToObject.transpose();
    auto toWorld = [&](const ZVector* in, size_t count) {
        o.worldNormals.reset(new ZFloatVector[count]);
        ZFloatVector* out = o.worldNormals.get();
        parallelFor(count, kGrain, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) out[i] = unitDirection(in[i], normalMatrix);
        });
    };
    if (!g.normals.empty()) {
        toWorld(g.normals.data(), g.normals.size());
        o.normalsPerVertex = false;
    } else {
        const std::vector<ZVector> smooth = g.vertexNormals();
        toWorld(smooth.data(), smooth.size());
        o.normalsPerVertex = true;
    }
    o.hasUvs = !g.uvIds.empty();
}

MeshData* meshDataOf(NodeImpl* shape) {
    Attribute* out = shape->findAttribute("outMesh");
    if (!out) return nullptr;
    shape->evaluate(out, -1);
    const unsigned char* p = shape->valuePtr(out, -1, false);
    return p ? dynamic_cast<MeshData*>(storedData(p)) : nullptr;
}

ZStatus gatherObjects(const Graph& graph, const ShadingAssignments& shading, RenderCache& cache,
                      GatheredScene& scene, RenderStats& stats) {
    ZStatus status = cache.begin();
    if (!status) return status;
    for (auto& ref : graph.nodes()) {
        NodeImpl* n = ref.get();
        if (n->type->apiType != ZFn::kMesh || !dag::isVisible(n)) continue;
        MeshData* data = meshDataOf(n);
        if (!data || data->geometry.faceCounts.empty()) continue;
        Object o;
        o.shape = n;
        const ZMatrix objectToWorld = dag::worldMatrix(n);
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
        ShapeGeometry* geometry = displacement ? nullptr : cache.reuse(n, data, objectToWorld);
        if (!geometry) {
            auto made = std::make_unique<ShapeGeometry>();
            made->source = data;
            made->objectToWorld = objectToWorld;
            made->worldToObject = objectToWorld.inverse();
            made->objectToWorldF = ZFloatMatrix(objectToWorld);
            made->mesh = &data->geometry;
            if (displacement) {
                made->displacedMesh = std::make_unique<MeshGeometry>(data->geometry);
                made->displaced = true;
                made->mesh = made->displacedMesh.get();
                planLightIndices(*displacement, 0);
                displace(*made, *displacement, *made->displacedMesh, scene.camera, stats);
            }
            convertMesh(*made);
            geometry = cache.store(n, std::move(made));
        }
        o.geometry = geometry;
        scene.sceneScale = std::max(scene.sceneScale, geometry->extent);
        stats.triangles += geometry->triangleCount;
        scene.objects.push_back(o);
    }
    status = cache.finish();
    if (!status) return status;
    // One mesh is traced in its own structure: the instance level costs every
    // ray a little, and gives the same hits.
    scene.rtcScene = scene.objects.size() == 1 ? scene.objects[0].geometry->scene : cache.scene();
    if (scene.objects.size() == 1) scene.only = &scene.objects[0];
    for (const Object& o : scene.objects) {
        const unsigned id = o.geometry->instance;
        if (scene.byInstance.size() <= id) scene.byInstance.resize(id + 1, nullptr);
        scene.byInstance[id] = &o;
    }
    stats.shapesConverted = cache.converted();
    stats.shapesReused = cache.reused();
    return ZS::kSuccess;
}

}  // namespace

void warn(RenderStats& stats, const std::string& text) {
    stats.warnings.push_back(text);
    diagnostics().warn("render: " + text);
}

ZStatus gatherScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    RenderCache& cache, GatheredScene& scene, RenderStats& stats) {
    ZStatus status = gatherCamera(graph, options, scene.camera);
    if (!status) return status;
    gatherLights(graph, scene.lights, stats);
    status = gatherObjects(graph, shading, cache, scene, stats);
    if (!status) return status;
    for (auto& [key, net] : scene.networks)
        if (net) planLightIndices(*net, static_cast<unsigned>(scene.lights.size()));
    return ZS::kSuccess;
}

}  // namespace zinnor::render
