/*
 * Renders a gathered scene into a floating-point image tile by tile, with ray tracing kept apart
 * from shading. renderScene checks the options, and render gathers the scene, loads textures and
 * divides the cores; a TileRenderer then claims tiles from a shared counter. For each tile a
 * Tracer fills a buffer with hits and light records, and a Shader turns that buffer into pixels by
 * running the shading networks. The Tracer changes nothing it shares and may run on several
 * threads, while the Shader writes into the networks' nodes and stays on the thread that called
 * run.
 */
#include "render/Renderer.h"

#include "base/Diagnostics.h"
#include "base/Interrupt.h"
#include "geometry/Mesh.h"
#include "render/CameraCheck.h"
#include "render/FileTexture.h"
#include "render/Network.h"
#include "render/Parallel.h"
#include "render/SceneGather.h"
#include "render/Workers.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZPoint.h>

#include <embree3/rtcore.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace zinnor::render {

namespace {

// The arithmetic of ZVector and ZPoint times ZMatrix (row vectors, in the
// order written), in line: the same bits, without a call per product.
inline ZVector times(const ZVector& v, const ZMatrix& m) {
    // Row 3 of the matrix is left out, so a translation has no effect: this is for directions,
    // timesPoint for positions. The order of the sums matters, because regrouping floating-point
    // additions can change the last bits.
    return ZVector(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                   v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                   v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}
inline ZVector timesPoint(const ZVector& p, const ZMatrix& m) {
    // The result is not divided by a fourth coordinate, so the matrix is taken to be affine.
    const double w = 1.0;
    return ZVector(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + w * m[3][0],
                   p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + w * m[3][1],
                   p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + w * m[3][2]);
}
inline void normalizeInPlace(ZVector& v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero instead of turning into NaN.
    if (len > 0.0) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
}
inline ZFloatVector toFloat(const ZVector& v) {
    return ZFloatVector(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

/// A ray traced to its first surface, with what shading it needs.
struct Traced {
    ZVector origin, dir;
    ZFloatVector dirCamera;
    const Object* object = nullptr;  ///< null: the ray left the scene
    // Kept so that the shader can tell whether the ray's next hit is still on the same object.
    unsigned instance = 0;
    // Distance along `dir`; primaryRay gives `dir` unit length, so this is in world units.
    float tfar = 0;
    Sample s;
};

// --- tracing: pure functions of the gathered scene, safe on any thread -------------------

class Tracer {
  public:
    // The scene and the options are kept by reference and must outlive the tracer.
    Tracer(const GatheredScene& scene, const RenderOptions& o) : m_scene(scene), m_options(o) {
        const Camera& cam = scene.camera;
        // The width of one sample in world units: at distance 1 for a perspective camera, at any
        // distance for an orthographic one. An orthographic half width of 5 over 1000 pixels with
        // 2 samples per axis gives 10 / 1000 / 2 = 0.005.
        const double pixelAngle =
            cam.ortho ? 2.0 * cam.orthoHalfWidth / o.width : 2.0 * cam.tanX / o.width;
        footprint = static_cast<float>(pixelAngle / o.samplesPerAxis);
        m_eye = ZVector(cam.cameraToWorld[3][0], cam.cameraToWorld[3][1], cam.cameraToWorld[3][2]);
    }

    const GatheredScene& scene() const { return m_scene; }
    size_t lightCount() const { return m_scene.lights.size(); }
    float footprint = 0;

    /// The primary ray of sample (i, j) of pixel (x, y).
    void primaryRay(int x, int y, int i, int j, ZVector& origin, ZVector& dir,
                    ZFloatVector& dirCamera) const {
        const Camera& cam = m_scene.camera;
        const int n = m_options.samplesPerAxis;
        // Samples sit at the centres of an n x n grid inside the pixel. For x = 10, i = 0, n = 2
        // and width 100, sx is 10.25 / 100 = 0.1025, which maps to -0.795 of the half width. The
        // vertical formula is flipped because row 0 is the top.
        const double sx = (x + (i + 0.5) / n) / m_options.width;
        const double sy = (y + (j + 0.5) / n) / m_options.height;
        ZVector dirCam;
        origin = m_eye;
        // Orthographic rays share one direction and start at different points; perspective rays
        // share the eye and differ in direction.
        if (cam.ortho) {
            dirCam = ZVector(0, 0, -1);
            origin = timesPoint(
                ZVector((2 * sx - 1) * cam.orthoHalfWidth, (1 - 2 * sy) * cam.orthoHalfHeight, 0),
                cam.cameraToWorld);
        } else {
            dirCam = ZVector((2 * sx - 1) * cam.tanX, (1 - 2 * sy) * cam.tanY, -1);
            normalizeInPlace(dirCam);
        }
        dir = times(dirCam, cam.cameraToWorld);
        // Normalized a second time because cameraToWorld may carry a scale, and distances along
        // the ray are read as world lengths.
        normalizeInPlace(dir);
        dirCamera = toFloat(dirCam);
    }

    bool intersect(const ZVector& origin, const ZVector& dir, float tnear, RTCRayHit& rh) const {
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
        // Embree leaves the hit record alone on a miss, so the invalid id set here is what the
        // return value tests. On a hit it also puts the distance into ray.tfar.
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scene.rtcScene, &context, &rh);
        return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }

    /// The lights' records at world point `pw` with camera normal `nc` (one per
    /// scene light), shadow rays included.
    void lightsAt(const ZVector& pw, const ZFloatVector& nc, LightValue* out) const {
        // Shadow rays start a little way off the surface so that they do not hit it again. The
        // offset follows the scene's size: a scale of 10 gives 0.001.
        const float eps = static_cast<float>(1e-4 * m_scene.sceneScale);
        for (size_t i = 0; i < m_scene.lights.size(); ++i) {
            const SceneLight& l = m_scene.lights[i];
            LightValue& v = out[i];
            if (l.kind == SceneLight::Kind::Record) {
                // Such a light is passed on as stored, without falloff or a shadow ray.
                v = l.record;
                continue;
            }
            if (l.kind == SceneLight::Kind::Ambient) {
                // The normal itself serves as direction, and only the ambient term is on, so the
                // light does not depend on how the surface is turned.
                v = LightValue{
                    {nc.x, nc.y, nc.z}, {l.color[0], l.color[1], l.color[2]}, 1, 0, 0, 0};
                continue;
            }
            // These starting values suit a light without a position: infinite distance and no
            // falloff. The point light replaces them below.
            ZVector toLight = l.toLight;
            double distance = std::numeric_limits<double>::infinity();
            float falloff = 1.0f;
            if (l.kind == SceneLight::Kind::Point) {
                toLight = l.position - pw;
                distance = toLight.length();
                if (distance > 0) toLight = toLight / distance;
                // The lower bounds keep a point lying on the light from dividing by zero. At
                // distance 2, decay 1 gives 0.5 and decay 2 or more gives 0.25; a decay below 1
                // leaves the light at full strength.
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
                // The ray ends just short of a point light, so geometry at or beyond the light
                // casts no shadow. Without a position there is no end.
                ray.tfar = std::isfinite(distance) ? static_cast<float>(distance) - eps
                                                   : std::numeric_limits<float>::infinity();
                ray.mask = 0xffffffffu;
                ray.flags = 0;
                ray.time = 0;
                rtcOccluded1(m_scene.rtcScene, &context, &ray);
                // Embree reports an occluded ray by setting its tfar to minus infinity.
                shadowed = ray.tfar == -std::numeric_limits<float>::infinity();
            }
            ZVector dc = times(toLight, m_scene.camera.worldToCamera);
            normalizeInPlace(dc);
            // A shadowed light still gets its record, with direction, zero intensity and shadow 1,
            // so that entry i of the output stays light i.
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

    /// The surface sample of a hit on `object`.
    void surfaceSample(const Object& object, const RTCRayHit& rh, const ZVector& origin,
                       const ZVector& dir, Sample& s, float fp) const {
        // s.rayDirection must be set before this call, because the normal is turned against it
        // further down.
        const Camera& cam = m_scene.camera;
        const ShapeGeometry& o = *object.geometry;
        const MeshGeometry& g = *o.mesh;
        const unsigned tri = rh.hit.primID;
        // Embree's u and v are the weights of the triangle's second and third corners; the first
        // gets the remainder.
        const float b1 = rh.hit.u, b2 = rh.hit.v, b0 = 1.0f - b1 - b2;
        int fv[3];
        // These are positions in the face-vertex lists, not vertex numbers. faceConnects turns
        // them into vertices for the points, while uvIds and per-corner normals are indexed with
        // them directly.
        o.faceVertices(tri, fv);
        const size_t vi[3] = {static_cast<size_t>(g.faceConnects[static_cast<size_t>(fv[0])]),
                              static_cast<size_t>(g.faceConnects[static_cast<size_t>(fv[1])]),
                              static_cast<size_t>(g.faceConnects[static_cast<size_t>(fv[2])])};
        const ZVector pw = origin + dir * static_cast<double>(rh.ray.tfar);
        s.pointWorld = toFloat(pw);
        // Object-space points, read in place and rounded to float as they are used.
        const ZPoint* pts = g.points.data();
        s.pointObj = ZFloatVector(
            b0 * static_cast<float>(pts[vi[0]].x) + b1 * static_cast<float>(pts[vi[1]].x) +
                b2 * static_cast<float>(pts[vi[2]].x),
            b0 * static_cast<float>(pts[vi[0]].y) + b1 * static_cast<float>(pts[vi[1]].y) +
                b2 * static_cast<float>(pts[vi[2]].y),
            b0 * static_cast<float>(pts[vi[0]].z) + b1 * static_cast<float>(pts[vi[1]].z) +
                b2 * static_cast<float>(pts[vi[2]].z));
        s.pointCamera = toFloat(timesPoint(pw, cam.worldToCamera));
        const ZFloatVector* gn = o.normals.get();
        const size_t ni[3] = {o.normalsPerVertex ? vi[0] : static_cast<size_t>(fv[0]),
                              o.normalsPerVertex ? vi[1] : static_cast<size_t>(fv[1]),
                              o.normalsPerVertex ? vi[2] : static_cast<size_t>(fv[2])};
        const ZFloatVector n = gn[ni[0]] * b0 + gn[ni[1]] * b1 + gn[ni[2]] * b2;
        ZVector nc = times(ZVector(n.x, n.y, n.z), object.normalToCamera);
        normalizeInPlace(nc);
        s.normalCamera = toFloat(nc);
        // Shading normals face the eye (surfaces are two-sided).
        if (s.normalCamera * s.rayDirection > 0.0f) s.normalCamera = -s.normalCamera;
        float ratio = 0;
        if (o.hasUvs) {
            const float* u = g.u.data();
            const float* v = g.v.data();
            const size_t uv[3] = {static_cast<size_t>(g.uvIds[static_cast<size_t>(fv[0])]),
                                  static_cast<size_t>(g.uvIds[static_cast<size_t>(fv[1])]),
                                  static_cast<size_t>(g.uvIds[static_cast<size_t>(fv[2])])};
            s.u = b0 * u[uv[0]] + b1 * u[uv[1]] + b2 * u[uv[2]];
            s.v = b0 * v[uv[0]] + b1 * v[uv[1]] + b2 * v[uv[2]];
            // How much uv a unit of world length covers on this triangle (for filter sizes).
            const float* gp = o.points.get();
            // The converted points are already in world space unless the object is placed, in
            // which case its matrix is applied here.
            auto at = [&](int c) {
                const ZVector p(gp[vi[c] * 3], gp[vi[c] * 3 + 1], gp[vi[c] * 3 + 2]);
                return object.placed ? timesPoint(p, object.objectToWorld) : p;
            };
            // The length of the cross product is twice the triangle's area. uvArea below is twice
            // its area too, so the factor cancels in the quotient.
            const double worldArea = ((at(1) - at(0)) ^ (at(2) - at(0))).length();
            const double du1 = u[uv[1]] - u[uv[0]];
            const double dv1 = v[uv[1]] - v[uv[0]];
            const double du2 = u[uv[2]] - u[uv[0]];
            const double dv2 = v[uv[2]] - v[uv[0]];
            const double uvArea = std::fabs(du1 * dv2 - du2 * dv1);
            // The root turns a ratio of areas into one of lengths: uv area 1 over world area 4
            // gives 0.5 uv per world unit. A triangle without area keeps ratio 0, and so a filter
            // size of 0.
            if (worldArea > 0) ratio = static_cast<float>(std::sqrt(uvArea / worldArea));
        } else {
            s.u = s.v = 0.0f;
        }
        // The footprint widens with distance under perspective: 0.001 at distance 10 with ratio
        // 0.5 gives 0.005. For an orthographic camera the next line drops the distance.
        s.filter = fp * rh.ray.tfar * ratio;
        if (cam.ortho) s.filter = fp * ratio;
        // The sample points into the gathered scene rather than copying the matrices, so it must
        // not outlive it.
        s.objectToWorld = &object.objectToWorldF;
        s.worldToEye = &cam.worldToEyeF;
    }

    /// Traces a ray to its first surface; there, the sample and the lights.
    void trace(const ZVector& origin, const ZVector& dir, const ZFloatVector& dirCamera, int depth,
               Traced& t, LightValue* lights) const {
        t.origin = origin;
        t.dir = dir;
        t.dirCamera = dirCamera;
        // Cleared before tracing because buffers are reused. On a miss this null is the signal,
        // and `instance`, `tfar`, `s` and `lights` may still hold an earlier ray's values.
        t.object = nullptr;
        RTCRayHit rh;
        const float eps = static_cast<float>(1e-5 * m_scene.sceneScale);
        // A ray from the camera starts at distance 0; one continued from a surface skips a small
        // stretch so that it does not hit that surface again.
        if (!intersect(origin, dir, depth == 0 ? 0.0f : eps, rh)) return;
        t.instance = rh.hit.instID[0];
        // Instance i shows object i, except that when `only` is set the hit belongs to that object
        // and the instance number is not used as an index.
        t.object = m_scene.only ? m_scene.only : &m_scene.objects[t.instance];
        t.tfar = rh.ray.tfar;
        t.s = Sample();
        t.s.rayDirection = dirCamera;
        surfaceSample(*t.object, rh, origin, dir, t.s, footprint);
        lightsAt(ZVector(t.s.pointWorld.x, t.s.pointWorld.y, t.s.pointWorld.z), t.s.normalCamera,
                 lights);
    }

    /// The same ray and its shadow rays, nothing else (for measuring).
    void intersectOnly(const ZVector& origin, const ZVector& dir, LightValue* lights) const {
        RTCRayHit rh;
        if (!intersect(origin, dir, 0.0f, rh)) return;
        // The point is rounded to float as in trace(), so the shadow rays start from the same
        // place. The fixed normal does not matter here, since it affects only the ambient record
        // and no ray.
        const ZVector pw = origin + dir * static_cast<double>(rh.ray.tfar);
        lightsAt(
            ZVector(static_cast<float>(pw.x), static_cast<float>(pw.y), static_cast<float>(pw.z)),
            ZFloatVector(0, 0, 1), lights);
    }

  private:
    const GatheredScene& m_scene;
    const RenderOptions& m_options;
    ZVector m_eye;
};

// --- shading: on the thread that may call plug-ins ------------------------------------

class Shader {
  public:
    explicit Shader(const Tracer& tracer) : m_tracer(tracer) {
        m_lightValues.resize(tracer.lightCount());
        // One row of light records for each depth from 0 to kMaxDepth, hence the + 1.
        m_depthLights.resize(tracer.lightCount() * (kMaxDepth + 1));
    }
    RenderStats stats;

    /// The colour and coverage of a traced ray: its surface shaded, the
    /// volume inside its object, and what shows through.
    void finish(const Traced& t, const LightValue* lights, int depth, float out[4]) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        if (!t.object) return;
        const Object& o = *t.object;
        const GatheredScene& scene = m_tracer.scene();
        Sample s = t.s;
        const ZVector& dir = t.dir;
        const float eps = static_cast<float>(1e-5 * scene.sceneScale);
        const ZVector hitPoint = t.origin + dir * static_cast<double>(t.tfar);
        float color[3] = {0, 0, 0}, transparency[3] = {0, 0, 0};
        if (o.surface || o.defaultMaterial) {
            setLights(lights);
            if (o.surface) {
                shadeNetwork(*o.surface, s, m_lightValues, false, color, transparency, stats);
            } else {
                // The default material: grey Lambert.
                for (const LightValue& l : m_lightValues) {
                    // A light of intensity 1 shining straight on gives 0.8, halved below to 0.4;
                    // an ambient light of intensity 1 gives 0.5. Lights behind the surface add
                    // nothing to the diffuse part.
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
        // Alpha is a single number, so the three transparencies are averaged for it, while the
        // colour is mixed channel by channel.
        float coverage = 1.0f - (transparency[0] + transparency[1] + transparency[2]) / 3.0f;
        float behind[4] = {0, 0, 0, 0};
        const bool seeThrough = transparency[0] > 0 || transparency[1] > 0 || transparency[2] > 0;
        if (o.volume && depth < kMaxDepth) {
            // The segment inside the object: from here to where the ray leaves it.
            RTCRayHit exit;
            // Where no exit is found, or the next hit is on another instance, the far point stays
            // at the entry and the segment has no length.
            ZVector far = hitPoint;
            if (m_tracer.intersect(hitPoint, dir, eps, exit) && exit.hit.instID[0] == t.instance)
                far = hitPoint + dir * static_cast<double>(exit.ray.tfar);
            const ZVector farObj = timesPoint(far, o.geometry->worldToObject);
            const ZVector farCam = timesPoint(far, scene.camera.worldToCamera);
            s.farWorld = toFloat(far);
            s.farObj = toFloat(farObj);
            s.farCamera = toFloat(farCam);
            float vc[3], vt[3];
            setLights(lights);
            shadeNetwork(*o.volume, s, m_lightValues, true, vc, vt, stats);
            float beyond[4];
            // The ray goes on from the far point, and because its depth is above 0 it skips the
            // surface it starts on. The exit wall is therefore not shaded as a new entry.
            shadeRay(far, dir, t.dirCamera, depth + 1, beyond);
            // What is seen through the volume, then the volume's own colour.
            for (int c = 0; c < 3; ++c) behind[c] = beyond[c] * vt[c] + vc[c] * (1.0f - vt[c]);
            // With vt = 0.25 in each channel and nothing beyond, the volume's alpha is 0.75.
            const float vtAvg = (vt[0] + vt[1] + vt[2]) / 3.0f;
            behind[3] = beyond[3] * vtAvg + (1.0f - vtAvg);
        } else if (seeThrough && depth < kMaxDepth) {
            shadeRay(hitPoint, dir, t.dirCamera, depth + 1, behind);
        }
        // A transparency of 0.25 over a background of 0.2 with surface colour 1 gives 0.75 + 0.05
        // = 0.8. At the depth limit `behind` is still zero, so the see-through part comes out
        // black and empty.
        for (int c = 0; c < 3; ++c)
            out[c] = color[c] * (1.0f - transparency[c]) + behind[c] * transparency[c];
        // With a volume and no surface network the result is what the volume gave. This also
        // replaces the grey if the default material was shaded above, and the coverage of 0 lets
        // the volume's alpha through.
        if (o.volume && !o.surface) {
            for (int c = 0; c < 3; ++c) out[c] = behind[c];
            coverage = 0.0f;
        }
        // Surface over background: coverage 0.75 with 0.5 behind it gives 0.75 + 0.25 * 0.5 =
        // 0.875.
        out[3] = coverage + (1.0f - coverage) * behind[3];
    }

  private:
    // The camera's ray has depth 0, so at most six more can follow behind it. Raising this also
    // enlarges m_depthLights.
    static constexpr int kMaxDepth = 6;

    /// A ray behind a surface or a volume, traced here and now.
    void shadeRay(const ZVector& origin, const ZVector& dir, const ZFloatVector& dirCamera,
                  int depth, float out[4]) {
        // Each depth has its own row, so a nested ray does not overwrite the records of the ray
        // that led to it. With 3 lights, depth 2 starts at entry 6.
        LightValue* lights =
            m_depthLights.data() + static_cast<size_t>(depth) * m_lightValues.size();
        Traced t;
        m_tracer.trace(origin, dir, dirCamera, depth, t, lights);
        finish(t, lights, depth, out);
    }
    void setLights(const LightValue* lights) {
        std::copy(lights, lights + m_lightValues.size(), m_lightValues.begin());
    }

    const Tracer& m_tracer;
    std::vector<LightValue> m_lightValues;  ///< what the networks read
    std::vector<LightValue> m_depthLights;  ///< the lights of each depth's ray
};

// --- tiles ---------------------------------------------------------------------------

/// One tile's traced samples, pixel by pixel, sample by sample.
struct TileBuffer {
    // In the ring of TileRenderer::run, -1 marks a turn for which no tile was left.
    int tile = -1;
    int badX = -1, badY = -1;  ///< a pixel whose primary ray is not finite, if any
    std::vector<Traced> samples;
    std::vector<LightValue> lights;  ///< lightCount per sample
};

// Cuts the image into square tiles numbered row by row and renders those it claims. Tracing a tile
// and shading it are separate steps joined by a TileBuffer, so they can run on different threads.
// The tile grid is fixed by the constructor, which keeps a tile's number and its place in the
// image in agreement throughout.
class TileRenderer : public TileWork {
  public:
    TileRenderer(const Tracer& tracer, const RenderOptions& o) : m_tracer(tracer), m_options(o) {
        // Tiles of a few hundred samples: small enough to balance, large enough
        // that dealing them out costs nothing.
        const int n = o.samplesPerAxis;
        // The samples in a tile grow with n squared, so the edge shrinks as n rises: 16 pixels at
        // n = 3 and 8 pixels at n = 6 both make 2304 samples.
        m_edge = n <= 3 ? 16 : n <= 6 ? 8 : 4;
        // Rounded up so that a partial tile covers the rest: 100 pixels with edge 16 make 7 tiles.
        m_across = (o.width + m_edge - 1) / m_edge;
        m_down = (o.height + m_edge - 1) / m_edge;
    }
    void setTracingThreads(int threads) { m_threads = threads; }
    int tileCount() const override { return m_across * m_down; }
    void tileRect(int tile, int& x0, int& y0, int& x1, int& y1) const override {
        // x1 and y1 are exclusive and cut at the image's border. With 7 tiles across a width of
        // 100, tile 6 covers x from 96 to 100 instead of 112.
        x0 = tile % m_across * m_edge;
        y0 = tile / m_across * m_edge;
        x1 = std::min(x0 + m_edge, m_options.width);
        y1 = std::min(y0 + m_edge, m_options.height);
    }
    size_t tileFloats() const override {
        // A cut tile takes the same room as a full one, so tile t starts at t * tileFloats().
        return static_cast<size_t>(m_edge) * static_cast<size_t>(m_edge) * 4;
    }
    void copyTiles(const float* byTile, float* image) const override {
        const size_t width = static_cast<size_t>(m_options.width);
        for (int tile = 0; tile < tileCount(); ++tile) {
            int x0, y0, x1, y1;
            tileRect(tile, x0, y0, x1, y1);
            // Rows inside a tile's block are m_edge pixels apart even when the tile is cut, but
            // only the x1 - x0 pixels that exist are copied.
            const float* from = byTile + static_cast<size_t>(tile) * tileFloats();
            for (int y = y0; y < y1; ++y)
                std::memcpy(image + (static_cast<size_t>(y) * width + static_cast<size_t>(x0)) * 4,
                            from + static_cast<size_t>((y - y0) * m_edge) * 4,
                            static_cast<size_t>(x1 - x0) * 4 * sizeof(float));
        }
    }
    ZStatus run(std::atomic<int>& next, PixelTarget pixels, WorkerState& state,
                ProgressLine* progress) override;

  private:
    void makeBuffer(TileBuffer& b) const {
        // Sized for a full tile, so one buffer serves any tile without being resized.
        const size_t samples = static_cast<size_t>(m_edge) * static_cast<size_t>(m_edge) *
                               static_cast<size_t>(m_options.samplesPerAxis) *
                               static_cast<size_t>(m_options.samplesPerAxis);
        b.samples.resize(samples);
        b.lights.resize(samples * m_tracer.lightCount());
    }
    void traceTile(int tile, TileBuffer& b) const;
    ZStatus shadeTile(Shader& shader, const TileBuffer& b, PixelTarget pixels, WorkerState& state,
                      ProgressLine* progress) const;
    ZStatus runSerial(std::atomic<int>& next, PixelTarget pixels, WorkerState& state,
                      ProgressLine* progress, Shader& shader) const;

    const Tracer& m_tracer;
    const RenderOptions& m_options;
    // Threads that trace besides the one that shades; with 0 a single thread does both in turn.
    int m_threads = 0;
    int m_edge = 16, m_across = 0, m_down = 0;
};

void TileRenderer::traceTile(int tile, TileBuffer& b) const {
    int x0, y0, x1, y1;
    tileRect(tile, x0, y0, x1, y1);
    const int n = m_options.samplesPerAxis;
    const size_t lightCount = m_tracer.lightCount();
    b.tile = tile;
    b.badX = b.badY = -1;
    // k counts samples in the order y, x, j, i. shadeTile walks the pixels the same way and takes
    // n * n samples for each, so the two loops must change together.
    size_t k = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i, ++k) {
                    ZVector origin, dir;
                    ZFloatVector dirCamera;
                    m_tracer.primaryRay(x, y, i, j, origin, dir, dirCamera);
                    LightValue* lights = b.lights.data() + k * lightCount;
                    if (!finiteRay(origin, dir)) {
                        // The ray tracer cannot take it; the tile fails as it is shaded.
                        if (b.badX < 0) b.badX = x, b.badY = y;
                        b.samples[k].object = nullptr;
                    } else if (m_options.shade) {
                        m_tracer.trace(origin, dir, dirCamera, 0, b.samples[k], lights);
                    } else {
                        // With shading off the rays are still traced, but the null object makes
                        // finish return an empty colour.
                        b.samples[k].object = nullptr;
                        m_tracer.intersectOnly(origin, dir, lights);
                    }
                }
}

ZStatus TileRenderer::shadeTile(Shader& shader, const TileBuffer& b, PixelTarget pixels,
                                WorkerState& state, ProgressLine* progress) const {
    // The tile's number stays in the shared state until its pixels are written and -1 is stored at
    // the end. After a failure or a crash it therefore still names the tile in hand.
    state.shading.store(b.tile);
    // Looked at once per tile, so an interrupt takes effect at the start of the next one.
    if (interruptRequested()) return ZStatus(ZS::kFailure, "interrupted");
    // The host's fault switch: a worker process dies here as a crashing
    // plug-in would; the host process itself fails the render instead.
    if (faults().shouldFail("renderTile")) {
        if (state.inWorker) ::raise(SIGKILL);
        return ZStatus(ZS::kFailure, Faults::message("renderTile"));
    }
    if (b.badX >= 0)
        return ZStatus(ZS::kFailure, "the camera's ray through pixel (" + std::to_string(b.badX) +
                                         ", " + std::to_string(b.badY) +
                                         ") is not finite or has no direction (a camera scaled to "
                                         "nothing, or placed or shaped by numbers too large)");
    int x0, y0, x1, y1;
    tileRect(b.tile, x0, y0, x1, y1);
    const int n = m_options.samplesPerAxis;
    const size_t lightCount = m_tracer.lightCount();
    size_t k = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int s = 0; s < n * n; ++s, ++k) {
                float c[4];
                shader.finish(b.samples[k], b.lights.data() + k * lightCount, 0, c);
                ++shader.stats.primaryRays;
                for (int ch = 0; ch < 4; ++ch) sum[ch] += c[ch];
            }
            // Pixels go either to the tile's own block or straight to their row in the image. With
            // edge 16, pixel (3, 1) of tile 2 lies at 2 * 1024 + (16 + 3) * 4 = float 2124 of the
            // tiled layout.
            float* px =
                pixels.byTile
                    ? pixels.base + static_cast<size_t>(b.tile) * tileFloats() +
                          static_cast<size_t>((y - y0) * m_edge + (x - x0)) * 4
                    : pixels.base + (static_cast<size_t>(y) * static_cast<size_t>(m_options.width) +
                                     static_cast<size_t>(x)) *
                                        4;
            // A plain average, in which each of the n * n samples weighs the same.
            for (int ch = 0; ch < 4; ++ch) px[ch] = sum[ch] / static_cast<float>(n * n);
        }
    state.shading.store(-1);
    // fetch_add returns the count before this tile, hence the + 1.
    const int done = state.tilesDone.fetch_add(1) + 1;
    if (progress) progress->update(done, tileCount());
    return ZS::kSuccess;
}

ZStatus TileRenderer::runSerial(std::atomic<int>& next, PixelTarget pixels, WorkerState& state,
                                ProgressLine* progress, Shader& shader) const {
    TileBuffer b;
    makeBuffer(b);
    // The counter runs past the last tile once the work is gone; a number at or above tileCount()
    // means stop.
    for (int tile; (tile = next.fetch_add(1)) < tileCount();) {
        traceTile(tile, b);
        ZStatus s = shadeTile(shader, b, pixels, state, progress);
        if (!s) return s;
    }
    return ZS::kSuccess;
}

ZStatus TileRenderer::run(std::atomic<int>& next, PixelTarget pixels, WorkerState& state,
                          ProgressLine* progress) {
    Shader shader(m_tracer);
    ZStatus status;
    // With a single tile there is nothing to trace ahead, so the limit becomes 0 and the serial
    // path is taken.
    const int threads = std::min(m_threads, tileCount() - 1);
    if (threads <= 0) {
        status = runSerial(next, pixels, state, progress, shader);
    } else {
        // Tracing threads and this thread share a ring of tile buffers. Turns
        // are numbered: the tracer that takes turn L waits for its buffer
        // (ring[L % size]) to be shaded, takes the next tile from `next` (or
        // marks the turn as its last), traces it and hands it over; this thread
        // shades the turns in order until every tracer has had its last.
        struct Turn {
            std::atomic<uint64_t> free;   ///< the turn that may fill this buffer next
            std::atomic<uint64_t> ready;  ///< turn + 1 once it is filled
            TileBuffer buffer;
        };
        // A value no turn can reach, stored in `free` to send waiting tracers home.
        constexpr uint64_t kStop = ~uint64_t(0);
        // Two buffers per tracer and two to spare let tracing run ahead while a tile is being
        // shaded, and they also bound the memory used.
        const size_t size = static_cast<size_t>(threads) * 2 + 2;
        std::vector<Turn> ring(size);
        for (size_t i = 0; i < size; ++i) {
            // Buffer i first belongs to turn i. `ready` holds turn + 1, so that 0 can mean not yet
            // filled even for turn 0.
            ring[i].free.store(i);
            ring[i].ready.store(0);
            makeBuffer(ring[i].buffer);
        }
        std::atomic<uint64_t> turns{0};
        auto tracer = [&] {
            for (;;) {
                const uint64_t turn = turns.fetch_add(1);
                Turn& t = ring[turn % size];
                // The acquire pairs with the release store made after shading, so the buffer is
                // overwritten only once its last reader is done with it.
                for (uint64_t f; (f = t.free.load(std::memory_order_acquire)) != turn;) {
                    if (f == kStop) return;
                    t.free.wait(f, std::memory_order_acquire);
                }
                // The tile is claimed only after a buffer is free, so a tracer that is told to
                // stop while waiting leaves no claimed tile behind.
                const int tile = next.fetch_add(1);
                t.buffer.tile = tile < tileCount() ? tile : -1;
                if (tile < tileCount()) traceTile(tile, t.buffer);
                // The release store publishes the buffer's contents; the shading thread must not
                // look at them before it sees turn + 1 here.
                t.ready.store(turn + 1, std::memory_order_release);
                t.ready.notify_one();
                // Each tracer hands over exactly one turn without a tile before it ends, and the
                // shading loop counts those turns to know when to finish.
                if (tile >= tileCount()) return;
            }
        };
        std::vector<std::thread> pool;
        pool.reserve(static_cast<size_t>(threads));
        // Has to run on each way out once threads exist: they use this function's locals, and
        // destroying a std::thread that was not joined ends the process.
        auto stopAll = [&] {
            for (Turn& t : ring) {
                t.free.store(kStop, std::memory_order_release);
                t.free.notify_all();
            }
            for (std::thread& th : pool) th.join();
        };
        try {
            for (int i = 0; i < threads; ++i) pool.emplace_back(tracer);
        } catch (const std::system_error&) {
            // As many threads as the system gives; none: this thread alone.
        }
        if (pool.empty()) {
            status = runSerial(next, pixels, state, progress, shader);
        } else {
            try {
                size_t stopped = 0;
                for (uint64_t turn = 0; stopped < pool.size(); ++turn) {
                    Turn& t = ring[turn % size];
                    // Turns are shaded strictly in order, whichever tracer finishes first, so this
                    // may wait on a slow tile while later ones are ready.
                    for (uint64_t r; (r = t.ready.load(std::memory_order_acquire)) != turn + 1;)
                        t.ready.wait(r, std::memory_order_acquire);
                    if (t.buffer.tile < 0) {
                        ++stopped;
                    } else {
                        status = shadeTile(shader, t.buffer, pixels, state, progress);
                        if (!status) break;
                    }
                    // Passes the buffer to the turn one lap later: with size 6, the buffer of turn
                    // 2 is next filled by turn 8. This is done for empty turns too, as another
                    // tracer may be waiting for that buffer to deliver its own last turn.
                    t.free.store(turn + size, std::memory_order_release);
                    t.free.notify_one();
                }
            } catch (...) {
                // Shading can throw, for instance when memory runs out, and the tracers must be
                // joined before the exception leaves.
                stopAll();
                throw;
            }
            stopAll();
        }
    }
    // The counts are stored after a failed tile as well, so they cover the work done up to it.
    state.primaryRays.store(shader.stats.primaryRays);
    state.shadingSamples.store(shader.stats.shadingSamples);
    return status;
}

/// File textures read their images here, before any worker is forked.
void prepareTextures(const GatheredScene& scene, RenderStats& stats) {
    // A node used by several networks is listed once for each. Problems with textures become
    // warnings in the statistics and do not fail the render.
    std::vector<NodeImpl*> nodes;
    for (const auto& [slot, net] : scene.networks)
        if (net)
            for (const NodeInputs& ni : net->nodes) nodes.push_back(ni.node);
    std::vector<std::string> warnings;
    prepareFileTextures(nodes, warnings);
    for (const std::string& w : warnings) warn(stats, w);
}

ZStatus render(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
               Image& image, RenderStats& stats, RenderCache& cache) {
    const auto start = std::chrono::steady_clock::now();
    GatheredScene scene;
    ZStatus status = gatherScene(graph, shading, options, cache, scene, stats);
    if (!status) return status;
    prepareTextures(scene, stats);
    stats.setupSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    Tracer tracer(scene, options);
    TileRenderer work(tracer, options);
    // One worker per core unless told otherwise, never more than there are
    // tiles; the cores the workers leave free trace rays for them.
    const int cores = static_cast<int>(availableCores());
    int workers = options.workers > 0 ? options.workers : cores;
    // At least one worker, and no more than there are tiles, since a further one would find
    // nothing to do.
    workers = std::max(1, std::min(workers, work.tileCount()));
    // A few tracing threads keep up with one shading thread; more only take
    // turns waiting, on cores the shading could use.
    constexpr int kMostTracingThreads = 4;
    // A negative option means automatic: 16 cores with 4 workers leave 3 tracing threads for each,
    // 8 cores with 8 workers leave none, and 16 cores with one worker would leave 15, cut to 4.
    work.setTracingThreads(options.tracingThreads >= 0
                               ? options.tracingThreads
                               : std::clamp(cores / workers - 1, 0, kMostTracingThreads));
    stats.workers = static_cast<unsigned>(workers);
    // From here on the image has the new size and is zeroed, so a render that fails later does not
    // leave the caller's earlier picture in place.
    image.resize(options.width, options.height);
    // One worker runs in this process and writes directly into the image's rows.
    if (workers == 1) {
        WorkerState state;
        std::atomic<int> next{0};
        ProgressLine line(options.progress);
        status = work.run(next, PixelTarget{image.rgba.data(), false}, state, &line);
        if (status)
            line.finish(work.tileCount());
        else
            line.abandon();
        stats.primaryRays += state.primaryRays.load();
        stats.shadingSamples += state.shadingSamples.load();
    } else {
        status = runInWorkers(work, static_cast<unsigned>(workers), image.rgba.data(),
                              options.progress, stats);
    }
    if (!status) return status;
    stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ZS::kSuccess;
}

}  // namespace

ZStatus renderScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    Image& image, RenderStats& stats, RenderCache* cache) {
    // The options are checked before anything is gathered, so a refused call leaves the image, the
    // statistics and the cache untouched.
    if (options.width < 1 || options.height < 1)
        return ZStatus(ZS::kInvalidParameter, "the image size must be at least 1 x 1 (got " +
                                                  std::to_string(options.width) + " x " +
                                                  std::to_string(options.height) + ")");
    // At this limit the image alone takes 16384 x 16384 x 16 bytes = 4 GiB, and even tiles of 4
    // pixels number 4096 x 4096, which fits an int.
    if (options.width > 16384 || options.height > 16384)
        return ZStatus(ZS::kInvalidParameter, "the image size is limited to 16384 x 16384");
    if (options.samplesPerAxis < 1 || options.samplesPerAxis > 16)
        return ZStatus(ZS::kInvalidParameter, "samples per axis must be from 1 to 16");
    // 0 is accepted and means one worker per core.
    if (options.workers < 0 || options.workers > kMaxRenderWorkers)
        return ZStatus(ZS::kInvalidParameter, "the number of workers must be from 1 to " +
                                                  std::to_string(kMaxRenderWorkers));
    try {
        if (cache) return render(graph, shading, options, image, stats, *cache);
        // Without a cache from the caller, the converted shapes live for this one render and are
        // released on return.
        RenderCache once;
        return render(graph, shading, options, image, stats, once);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary failure status; other exceptions pass on to
        // the caller.
        return ZStatus(ZS::kFailure, "out of memory for the render");
    }
}

}  // namespace zinnor::render
