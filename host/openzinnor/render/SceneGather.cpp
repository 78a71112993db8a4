/*
 * Turns the node graph into the GatheredScene a render traces: a camera, a list of lights, and one
 * Object per visible route of a mesh or NURBS shape. gatherScene fixes the order: camera first,
 * because displacement samples need its matrices, then lights, then shapes, then the networks'
 * light indices, which need the final light count. A shape's evaluated data value goes through
 * makeGeometry, which tessellates or displaces as needed and ends in convertMesh, unless the
 * RenderCache still holds a matching geometry. Warnings and counts collect in RenderStats; a
 * camera or cache failure ends the gathering with its status.
 */
#include "render/SceneGather.h"

#include "base/Diagnostics.h"
#include "dag/Dag.h"
#include "dag/ShadingAssignments.h"
#include "dag/Shapes.h"
#include "dg/Data.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"
#include "geometry/NurbsSurface.h"
#include "render/CameraCheck.h"
#include "render/Parallel.h"
#include "render/Renderer.h"

#include <Foundation/ZPoint.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zinnor::render {

namespace {

// Accepts the name of a camera shape or of a node with a camera directly below it; with several
// camera children the last one wins, since the loop does not stop at the first.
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
    // Normals transform by the inverse transpose of the point matrix. The inverse of worldToCamera
    // is cameraToWorld, so its transpose is all that is needed here.
    cam.normalToCamera = cam.cameraToWorld.transpose();
    // Falls back when the shape lacks the attribute or has no value stored for it, so a sparse
    // camera node still yields a usable view.
    auto get = [&](const char* name, double fallback) {
        Attribute* a = shape->findAttribute(name);
        const unsigned char* p = a ? shape->valuePtr(a, -1, false) : nullptr;
        return p ? readNumber(p, a->numericType) : fallback;
    };
    // Height over width, because the horizontal extent is the given one and the vertical follows
    // from it: 1920 x 1080 gives 0.5625. The cast keeps the division in floating point.
    const double aspect = static_cast<double>(options.height) / options.width;
    cam.ortho = get("orthographic", 0) != 0;
    if (cam.ortho) {
        // The attribute is the full width, so the default 30 gives a half width of 15. The lower
        // bound keeps a zero or negative width from collapsing or mirroring the view.
        cam.orthoHalfWidth = std::max(1e-9, get("orthographicWidth", 30)) / 2;
        cam.orthoHalfHeight = cam.orthoHalfWidth * aspect;
    } else {
        // Both values are kept above zero: the focal length is a divisor below, and a zero
        // aperture would give a view of no width.
        const double fl = std::max(1e-6, get("focalLength", 35));
        const double hfa = std::max(1e-6, get("horizontalFilmAperture", 1.41732));
        // Half the film width over the focal length, with 25.4 taking inches to millimetres. The
        // defaults give 1.41732 * 25.4 / 2 / 35, about 0.514; at an aspect of 0.5625, tanY is then
        // about 0.289.
        cam.tanX = hfa * 25.4 / 2.0 / fl;
        cam.tanY = cam.tanX * aspect;
    }
    return checkCamera(cam, options.camera);
}

// Fills `out` in two passes: visible light nodes of the graph, then records connected to the light
// list. The networks' light indices are later planned for the combined count.
void gatherLights(const Graph& graph, std::vector<SceneLight>& out, RenderStats& stats) {
    for (auto& ref : graph.nodes()) {
        NodeImpl* n = ref.get();
        if (!n->hasFn(ZFn::kLight) || n->type->apiType == ZFn::kTransform || !dag::isVisible(n))
            continue;
        SceneLight l;
        const ZFn::Type t = n->type->apiType;
        // Whatever is neither directional nor point takes the Ambient kind.
        l.kind = t == ZFn::kDirectionalLight ? SceneLight::Kind::Directional
                 : t == ZFn::kPointLight     ? SceneLight::Kind::Point
                                             : SceneLight::Kind::Ambient;
        // These values stand wherever a light lacks the attribute: white, intensity 1, no
        // ray-traced shadows, no decay.
        float color[3] = {1, 1, 1}, intensity = 1, shadows = 0, decay = 0;
        if (Attribute* a = n->findAttribute("color")) readFloats(n, a, color, 3);
        if (Attribute* a = n->findAttribute("intensity")) readFloats(n, a, &intensity, 1);
        if (Attribute* a = n->findAttribute("useRayTraceShadows")) readFloats(n, a, &shadows, 1);
        if (Attribute* a = n->findAttribute("decayRate")) readFloats(n, a, &decay, 1);
        // Intensity is folded into the colour, so later code needs no separate factor: colour (1,
        // 0.5, 0) at intensity 2 is stored as (2, 1, 0).
        for (int i = 0; i < 3; ++i) l.color[i] = color[i] * intensity;
        l.shadows = shadows != 0;
        l.decay = static_cast<int>(decay);
        const ZMatrix w = dag::worldMatrix(n);
        // Matrices act on row vectors here, so the translation sits in the fourth row.
        l.position = ZVector(w[3][0], w[3][1], w[3][2]);
        l.toLight = ZVector(0, 0, 1) * w;  // a light shines down its local -z
        // The world matrix may carry scale, which would otherwise lengthen the direction.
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
                // Connections to other attributes of the list are skipped, and so are those to the
                // array as a whole, which carry a negative index and name no element to read.
                if (c->dstAttr != lights || c->dstIndex < 0) continue;
                const unsigned char* p = list->valuePtr(lights, c->dstIndex, false);
                if (!p) continue;
                SceneLight l;
                l.kind = SceneLight::Kind::Record;
                float v[10];
                for (size_t i = 0; i < 10 && i < lights->leaves.size(); ++i)
                    v[i] = static_cast<float>(readNumber(p + lights->leaves[i].offset,
                                                         lights->leaves[i].attribute->numericType));
                // Leaves are matched by position and not by name, so their order in the `lights`
                // element must agree with the field order of LightValue.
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

// Moves each vertex along its object-space normal by the scalar the network returns. The distance
// is in object units, so the object's own scale applies to it afterwards. `g` is changed in place
// and must therefore be the shape's own copy. The samples carry camera-space positions and
// normals, so the result can depend on the view.
void displace(ShapeGeometry& o, Network& net, MeshGeometry& g, const Camera& cam,
              RenderStats& stats) {
    // Computed before any point moves, so a vertex is not pushed along a normal already bent by
    // its displaced neighbours.
    const std::vector<ZVector> normals = g.vertexNormals();
    // A vertex is displaced once, so it needs one uv pair although uvs are stored per face-vertex.
    // On a uv seam the last face-vertex visited decides; without uvs both stay 0.
    std::vector<float> vu(g.points.size(), 0.0f), vv(g.points.size(), 0.0f);
    if (!g.uvIds.empty())
        for (size_t fv = 0; fv < g.faceConnects.size(); ++fv) {
            vu[static_cast<size_t>(g.faceConnects[fv])] = g.u[static_cast<size_t>(g.uvIds[fv])];
            vv[static_cast<size_t>(g.faceConnects[fv])] = g.v[static_cast<size_t>(g.uvIds[fv])];
        }
    // Displacement is evaluated without lights, which matches the light count of 0 that
    // makeGeometry plans for this network.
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
        // Inputs go into the network's own nodes before the root is evaluated. Those nodes are
        // shared by all samples, so this loop cannot simply be split across threads.
        for (NodeInputs& ni : net.nodes) setInputs(ni, s, none, false);
        net.root->evaluate(net.output, -1);
        float d = 0;
        readFloats(net.root, net.output, &d, 1);
        ++stats.shadingSamples;
        // A NaN or infinite result leaves the vertex where it was; otherwise one bad sample would
        // spoil the normals, the bounds and the scene scale.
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
    // A zero vector comes back as zero instead of NaN, as can happen with the normal of a
    // degenerate face.
    if (len > 0.0) {
        x /= len;
        y /= len;
        z /= len;
    }
    return ZFloatVector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

/// Converts `o.mesh` for the ray tracer and the shading samples: vertices and
/// normals into the geometry's space (by `o.objectToWorld`), faces into fans of
/// triangles. The mesh is read in place; nothing of it is copied that the
/// renderer can read where it is (object-space points, uvs, the indices of a
/// triangle mesh).
void convertMesh(ShapeGeometry& o) {
    // Needs `mesh`, `objectToWorld` and `worldToObject` set, and any displacement already applied,
    // because points, bounds and normals are all derived from the mesh as it stands now.
    const MeshGeometry& g = *o.mesh;
    const size_t nv = g.points.size(), nf = g.faceCounts.size();
    const ZMatrix& m = o.objectToWorld;

    // Vertices, in the geometry's space; Embree reads 16 bytes at the last one.
    o.points.reset(new float[nv * 3 + 1]);
    // The last vertex starts at float nv * 3 - 3, and four floats from there reach index nv * 3.
    // With 8 vertices that is floats 21 to 24, of which 24 is this padding.
    o.points[nv * 3] = 0.0f;
    struct Bounds {
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    };
    // One box per chunk lets threads grow bounds without locking. The count rounds up: 20000
    // vertices with a grain of 16384 need 2 boxes, and no vertices need none.
    std::vector<Bounds> bounds((nv + kGrain - 1) / kGrain);
    parallelFor(nv, kGrain, [&](size_t begin, size_t end) {
        float* out = o.points.get();
        // Relies on parallelFor starting its ranges at multiples of kGrain, so that no two ranges
        // share a box.
        Bounds& b = bounds[begin / kGrain];
        for (size_t i = begin; i < end; ++i) {
            const ZPoint& p = g.points[i];
            const double w[3] = {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
                                 p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
                                 p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2]};
            for (int c = 0; c < 3; ++c) {
                out[i * 3 + static_cast<size_t>(c)] = static_cast<float>(w[c]);
                b.lo[c] = std::min(b.lo[c], w[c]);
                b.hi[c] = std::max(b.hi[c], w[c]);
            }
        }
    });
    Bounds all;
    for (const Bounds& b : bounds)
        for (int c = 0; c < 3; ++c) {
            all.lo[c] = std::min(all.lo[c], b.lo[c]);
            all.hi[c] = std::max(all.hi[c], b.hi[c]);
        }
    // An empty mesh would keep the infinite starting bounds, so it gets a zero box instead, and an
    // extent of 0.
    o.lo = nv ? ZVector(all.lo[0], all.lo[1], all.lo[2]) : ZVector();
    o.hi = nv ? ZVector(all.hi[0], all.hi[1], all.hi[2]) : ZVector();
    o.extent = 0;
    for (unsigned c = 0; c < 3; ++c)
        o.extent = std::max({o.extent, std::fabs(o.lo[c]), std::fabs(o.hi[c])});

    // Faces as fans of triangles, in face order.
    const int corners = nf ? g.faceCounts[0] : 0;
    const bool uniform = corners >= 3 && std::all_of(g.faceCounts.begin(), g.faceCounts.end(),
                                                     [&](int c) { return c == corners; });
    const int* fc = g.faceConnects.data();
    if (uniform) {
        // A non-zero value tells faceVertices to compute face-vertices arithmetically, so
        // triangleFaceVertices stays empty on this path.
        o.uniformCorners = corners;
        const size_t perFace = static_cast<size_t>(corners) - 2;
        o.triangleCount = nf * perFace;
        // Here `triangles` points into the mesh itself, which must live as long as this geometry;
        // `source` or `ownMesh` sees to that.
        if (corners == 3) {
            // A triangle mesh's own indices are the ray tracer's (same bits, unsigned).
            o.triangles = reinterpret_cast<const unsigned*>(fc);
        } else {
            o.ownTriangles.reset(new unsigned[o.triangleCount * 3]);
            unsigned* t = o.ownTriangles.get();
            parallelFor(nf, kGrain, [&](size_t begin, size_t end) {
                for (size_t f = begin; f < end; ++f) {
                    // Equal corner counts make both offsets plain products, so faces can be
                    // handled in any order. For quads, face 3 reads from corner 12 and writes
                    // triangles 6 and 7.
                    const int* face = fc + f * static_cast<size_t>(corners);
                    unsigned* out = t + f * perFace * 3;
                    // The fan turns around the face's first corner: a quad a b c d becomes a b c
                    // and a c d.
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
        // Running sums tell each face where it reads and writes, so the parallel loop below needs
        // nothing from earlier faces. Faces of 4, 3 and 5 corners give first triangles 0, 2, 3, 6
        // and first corners 0, 4, 7, 12. A face of fewer than 3 corners adds no triangle but still
        // advances the corners.
        std::vector<size_t> firstTriangle(nf + 1, 0), firstCorner(nf + 1, 0);
        for (size_t f = 0; f < nf; ++f) {
            const int count = g.faceCounts[f];
            firstTriangle[f + 1] = firstTriangle[f] + static_cast<size_t>(std::max(0, count - 2));
            firstCorner[f + 1] = firstCorner[f] + static_cast<size_t>(std::max(0, count));
        }
        o.triangleCount = firstTriangle[nf];
        o.ownTriangles.reset(new unsigned[o.triangleCount * 3]);
        // Stored uvs and normals go by face-vertex, which cannot be recovered from a vertex index,
        // so both numbers are kept for each triangle corner.
        o.triangleFaceVertices.resize(o.triangleCount * 3);
        unsigned* t = o.ownTriangles.get();
        int* tfv = o.triangleFaceVertices.data();
        parallelFor(nf, kGrain, [&](size_t begin, size_t end) {
            for (size_t f = begin; f < end; ++f) {
                const int at = static_cast<int>(firstCorner[f]);
                size_t tri = firstTriangle[f];
                // Must yield exactly the count - 2 triangles reserved above: 5 corners run k from
                // 1 to 3. A different fan here would write into the next face's range.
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

    // Normals into the geometry's space with the inverse transpose: the stored
    // ones per face-vertex, read in place, or the smooth ones per vertex.
    const ZMatrix normalMatrix = o.worldToObject.transpose();
    // The result goes into an array the geometry owns, so the input may be a temporary, as the
    // smooth normals below are.
    auto toWorld = [&](const ZVector* in, size_t count) {
        o.normals.reset(new ZFloatVector[count]);
        ZFloatVector* out = o.normals.get();
        parallelFor(count, kGrain, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) out[i] = unitDirection(in[i], normalMatrix);
        });
    };
    // A displaced mesh arrives with its stored normals cleared by `displace` and so takes the
    // smooth branch, whose normals follow the moved points.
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

/// The geometry value a shape shows (its evaluated output), or null.
DataObject* shapeValue(NodeImpl* shape, const char* output) {
    Attribute* out = shape->findAttribute(output);
    if (!out) return nullptr;
    // Evaluation comes before the pointer is fetched, so the value read is the current one. The
    // caller gets a plain pointer; ShapeGeometry's `source` is what later holds on to the data.
    shape->evaluate(out, -1);
    const unsigned char* p = shape->valuePtr(out, -1, false);
    return p ? storedData(p) : nullptr;
}

/// The data value a mesh or surface shape renders, or null when it has
/// nothing to render (no value, an empty one, a mesh of no faces).
DataObject* renderedData(NodeImpl* shape) {
    // The cast yields null both for a missing value and for one of another type, so a single test
    // covers either case.
    if (shape->type->apiType == ZFn::kMesh) {
        auto* data = dynamic_cast<MeshData*>(shapeValue(shape, "outMesh"));
        return data && !data->empty && !data->geometry.faceCounts.empty() ? data : nullptr;
    }
    auto* data = dynamic_cast<NurbsSurfaceData*>(shapeValue(shape, "local"));
    return data && data->surface ? data : nullptr;
}

/// Whether every node along a route is visible.
bool routeVisible(const dag::Path& path) {
    // One hidden node hides the whole route, while a node without the attribute hides nothing.
    for (NodeImpl* n : path)
        if (n->findAttribute("visibility") && dag::numberValue(n, "visibility", 1) == 0.0)
            return false;
    return true;
}

/// Makes a shape's geometry in the space of `objectToWorld`: a surface
/// tessellated, displacement applied, converted for the ray tracer. Null
/// (with a warning) for a surface that cannot be tessellated.
std::unique_ptr<ShapeGeometry> makeGeometry(NodeImpl* shape, DataObject* data,
                                            const ZMatrix& objectToWorld, Network* displacement,
                                            const Camera& camera, RenderStats& stats) {
    auto made = std::make_unique<ShapeGeometry>();
    made->source = data;
    made->objectToWorld = objectToWorld;
    made->worldToObject = objectToWorld.inverse();
    made->objectToWorldF = ZFloatMatrix(objectToWorld);
    if (auto* mesh = dynamic_cast<MeshData*>(data)) {
        made->mesh = &mesh->geometry;
        // The evaluated mesh is shared with the graph, so displacement works on a copy; without
        // displacement it is read in place and no copy is made.
        if (displacement) made->ownMesh = std::make_unique<MeshGeometry>(mesh->geometry);
    } else {
        // The kernel's fixed grid, 8 x 8 steps per knot span with the boundary
        // rows and columns, as exportObj writes it: a render shows the same
        // triangles an exported OBJ file holds.
        ZStatus s;
        // `s` receives the reason for a failure here or in `tessellate`, and the warning below
        // reports whichever step failed.
        std::optional<NurbsSurface> surface =
            static_cast<NurbsSurfaceData*>(data)->transformedSurface(s);
        SurfaceTessellation t;
        if (surface) s = tessellate(*surface, TessellationOptions{}, t);
        if (!surface || !s) {
            warn(stats, "'" + shape->name + "' is not rendered: " + s.errorString().str());
            return nullptr;
        }
        made->ownMesh = std::make_unique<MeshGeometry>(t.toMesh());
    }
    // From here on a mesh of the geometry's own takes precedence over the source's.
    if (made->ownMesh) made->mesh = made->ownMesh.get();
    if (displacement) {
        made->displaced = true;
        // Planned for zero lights because `displace` passes none. gatherScene plans this network
        // again with the real count once the lights and shapes are gathered.
        planLightIndices(*displacement, 0);
        displace(*made, *displacement, *made->ownMesh, camera, stats);
    }
    convertMesh(*made);
    return made;
}

// Follows the cache's protocol: `begin`, then `reuse` or `store` for each geometry, then `finish`
// with the complete object list. An entry not asked for in between is dropped by `finish`.
ZStatus gatherObjects(const Graph& graph, const ShadingAssignments& shading, RenderCache& cache,
                      GatheredScene& scene, RenderStats& stats) {
    ZStatus status = cache.begin();
    if (!status) return status;
    const Camera& cam = scene.camera;
    for (auto& ref : graph.nodes()) {
        NodeImpl* n = ref.get();
        const ZFn::Type kind = n->type->apiType;
        if (kind != ZFn::kMesh && kind != ZFn::kNurbsSurface) continue;
        // Every route that shows the shape, with its world matrix.
        std::vector<std::pair<int, ZMatrix>> routes;
        // Hidden paths keep their place in the numbering and count towards sharing. With three
        // paths and the middle one hidden, the routes are 0 and 2, and the shape still counts as
        // instanced.
        const std::vector<dag::Path> paths = dag::pathsTo(n);
        for (size_t i = 0; i < paths.size(); ++i)
            if (routeVisible(paths[i]))
                routes.emplace_back(static_cast<int>(i), dag::worldMatrix(paths[i]));
        // Checked before the shape's output is evaluated, so a fully hidden shape costs no
        // evaluation.
        if (routes.empty()) continue;
        DataObject* data = renderedData(n);
        if (!data) continue;

        Object o;
        o.shape = n;
        NodeImpl* group = shading.groupOf(n);
        Network* displacement = nullptr;
        if (group) {
            // Networks are built once per group and slot, then shared by every shape in the group.
            // A null result is stored too, so an empty slot is not looked into again.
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
        }
        // A volume network alone is enough to keep the default material away.
        if (!o.surface && !o.volume) o.defaultMaterial = true;

        // A shape with one route is converted into world space, as is each
        // route of a displaced shape (displacement may depend on where the
        // route puts it); otherwise the routes share one object-space geometry,
        // each placed by its own instance, so that moving, hiding or adding a
        // route converts nothing.
        const bool shared = paths.size() > 1 && !displacement;
        // Displaced shapes skip the lookup and are made anew for each render. A failed geometry is
        // not stored, so the failure is met again, and warned about again, in the next render.
        auto geometryFor = [&](int route, const ZMatrix& space) -> const ShapeGeometry* {
            const ShapeKey key{n, route};
            ShapeGeometry* g = displacement ? nullptr : cache.reuse(key, data, space);
            if (g) return g;
            std::unique_ptr<ShapeGeometry> made =
                makeGeometry(n, data, space, displacement, cam, stats);
            return made ? cache.store(key, std::move(made)) : nullptr;
        };
        // The shared geometry is keyed by route -1 and made with the identity matrix, so its
        // points stay in object space and route changes do not make it stale.
        const ShapeGeometry* common = shared ? geometryFor(-1, ZMatrix()) : nullptr;
        if (shared && !common) continue;
        for (const auto& [route, world] : routes) {
            o.geometry = shared ? common : geometryFor(route, world);
            if (!o.geometry) break;  // a surface that cannot be tessellated: warned once
            o.placed = shared;
            o.objectToWorld = world;
            o.objectToWorldF = o.placed ? ZFloatMatrix(world) : o.geometry->objectToWorldF;
            // Placed geometry has object-space normals, which first need the inverse transpose of
            // the route's matrix; otherwise the normals are already in world space and only the
            // camera step remains.
            o.normalToCamera =
                o.placed ? world.inverse().transpose() * cam.normalToCamera : cam.normalToCamera;
            double extent = o.geometry->extent;
            if (o.placed) {
                // The largest world coordinate of the placed bounding box's corners.
                extent = 0;
                const ZVector& lo = o.geometry->lo;
                const ZVector& hi = o.geometry->hi;
                // Each bit of `corner` picks the low or high side of one axis: 5 is binary 101,
                // which gives hi.x, lo.y, hi.z. The corners enclose all vertices, so the result
                // may exceed the true largest coordinate but not fall short of it.
                for (int corner = 0; corner < 8; ++corner) {
                    const ZPoint p = ZPoint(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                            corner & 4 ? hi.z : lo.z) *
                                     world;
                    extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
                }
            }
            scene.sceneScale = std::max(scene.sceneScale, extent);
            // Counted per route and not per stored geometry: 100 shared triangles on 3 routes add
            // 300.
            stats.triangles += o.geometry->triangleCount;
            // Stores a copy, as `o` is reused for the next route; a field that depends on the
            // route must be set again inside this loop. The position in the list is also the
            // instance number.
            scene.objects.push_back(o);
        }
        // Outside the route loop, so a shape on several routes warns once. A null geometry means
        // nothing was drawn and the failure has been reported already.
        if (!group && o.geometry)
            warn(stats,
                 "'" + n->name +
                     "' has no shading group; it is rendered with the default grey material");
    }
    // Acceleration structures exist only after this call, so the choice of what to trace has to
    // come after it.
    status = cache.finish(scene.objects);
    if (!status) return status;
    // One object drawn unmoved is traced in its own structure: the instance
    // level costs every ray a little, and gives the same hits.
    if (scene.objects.size() == 1 && !scene.objects[0].placed) {
        // Points into the vector, so `objects` must not grow or be reallocated while `only` is in
        // use.
        scene.only = &scene.objects[0];
        scene.rtcScene = scene.only->geometry->scene;
    } else {
        // Also taken when there are no objects, or when the one object is placed and needs its
        // instance's transform.
        scene.rtcScene = cache.scene();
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

// Stops at the first failure and leaves `scene` partly filled, so its contents count only when the
// status is success.
ZStatus gatherScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    RenderCache& cache, GatheredScene& scene, RenderStats& stats) {
    ZStatus status = gatherCamera(graph, options, scene.camera);
    if (!status) return status;
    gatherLights(graph, scene.lights, stats);
    status = gatherObjects(graph, shading, cache, scene, stats);
    if (!status) return status;
    // Comes last because the light count must be final and all networks known. It also replaces
    // the zero-light plan given to displacement networks; slots without a network hold null and
    // are passed over.
    for (auto& [key, net] : scene.networks)
        if (net) planLightIndices(*net, static_cast<unsigned>(scene.lights.size()));
    return ZS::kSuccess;
}

}  // namespace zinnor::render
