#include "render/Renderer.h"

#include "render/Network.h"
#include "render/SceneGather.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZPoint.h>

#include <embree3/rtcore.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace zinnor::render {

namespace {

// --- the render ---------------------------------------------------------------

/// One render: the Embree scene over the gathered objects, the rays, and the
/// pixel loop.
class Render {
  public:
    Render(Graph& graph, const ShadingAssignments& shading, const RenderOptions& o, RenderStats& st)
        : m_graph(graph), m_shading(shading), m_options(o), m_stats(st) {}
    ~Render() {
        if (m_rtcScene) rtcReleaseScene(m_rtcScene);
        if (m_device) rtcReleaseDevice(m_device);
    }
    ZStatus run(Image& image);

  private:
    ZStatus buildScene();
    void lightsAt(const ZVector& pw, const ZFloatVector& nc, std::vector<LightValue>& out);
    void shadeRay(const ZVector& origin, const ZVector& dir, const ZFloatVector& dirCamera,
                  float footprint, int depth, float out[4]);
    bool intersect(const ZVector& origin, const ZVector& dir, float tnear, RTCRayHit& rh);
    void surfaceSample(const Object& o, const RTCRayHit& rh, const ZVector& origin,
                       const ZVector& dir, Sample& s, float footprint);

    Graph& m_graph;
    const ShadingAssignments& m_shading;
    const RenderOptions& m_options;
    RenderStats& m_stats;
    RTCDevice m_device = nullptr;
    RTCScene m_rtcScene = nullptr;
    GatheredScene m_scene;
    std::vector<LightValue> m_lightValues;
};

ZStatus Render::buildScene() {
    m_device = rtcNewDevice("threads=1");
    if (!m_device) return ZStatus(ZS::kFailure, "the ray tracing device could not be created");
    m_rtcScene = rtcNewScene(m_device);
    for (size_t i = 0; i < m_scene.objects.size(); ++i) {
        Object& o = m_scene.objects[i];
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
        rtcAttachGeometryByID(m_rtcScene, geom, static_cast<unsigned>(i));
        rtcReleaseGeometry(geom);
    }
    rtcCommitScene(m_rtcScene);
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
    rtcIntersect1(m_rtcScene, &context, &rh);
    return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

void Render::lightsAt(const ZVector& pw, const ZFloatVector& nc, std::vector<LightValue>& out) {
    const float eps = static_cast<float>(1e-4 * m_scene.sceneScale);
    for (size_t i = 0; i < m_scene.lights.size(); ++i) {
        const SceneLight& l = m_scene.lights[i];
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
            rtcOccluded1(m_rtcScene, &context, &ray);
            shadowed = ray.tfar == -std::numeric_limits<float>::infinity();
        }
        ZVector dc = toLight * m_scene.camera.worldToCamera;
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
    const ZPoint pc = ZPoint(pw.x, pw.y, pw.z) * m_scene.camera.worldToCamera;
    s.pointCamera =
        ZFloatVector(static_cast<float>(pc.x), static_cast<float>(pc.y), static_cast<float>(pc.z));
    ZFloatVector nw = o.worldNormals[static_cast<size_t>(fv[0])] * b0 +
                      o.worldNormals[static_cast<size_t>(fv[1])] * b1 +
                      o.worldNormals[static_cast<size_t>(fv[2])] * b2;
    ZVector nc = ZVector(nw.x, nw.y, nw.z) * m_scene.camera.normalToCamera;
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
    if (m_scene.camera.ortho) s.filter = footprint * o.uvPerWorld[tri];
    s.objectToWorld = &o.objectToWorldF;
    s.worldToEye = &m_scene.camera.worldToEyeF;
}

void Render::shadeRay(const ZVector& origin, const ZVector& dir, const ZFloatVector& dirCamera,
                      float footprint, int depth, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    RTCRayHit rh;
    const float eps = static_cast<float>(1e-5 * m_scene.sceneScale);
    if (!intersect(origin, dir, depth == 0 ? 0.0f : eps, rh)) return;
    Object& o = m_scene.objects[rh.hit.geomID];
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
        const ZPoint farCam = ZPoint(far.x, far.y, far.z) * m_scene.camera.worldToCamera;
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
    ZStatus status = gatherScene(m_graph, m_shading, m_options, m_scene, m_stats);
    if (!status) return status;
    m_lightValues.resize(m_scene.lights.size());
    status = buildScene();
    if (!status) return status;

    image.resize(m_options.width, m_options.height);
    const int n = m_options.samplesPerAxis;
    const double pixelAngle = m_scene.camera.ortho
                                  ? 2.0 * m_scene.camera.orthoHalfWidth / m_options.width
                                  : 2.0 * m_scene.camera.tanX / m_options.width;
    const float footprint = static_cast<float>(pixelAngle / n);
    const ZVector eye(m_scene.camera.cameraToWorld[3][0], m_scene.camera.cameraToWorld[3][1],
                      m_scene.camera.cameraToWorld[3][2]);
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
                    if (m_scene.camera.ortho) {
                        dirCam = ZVector(0, 0, -1);
                        const ZPoint o = ZPoint((2 * sx - 1) * m_scene.camera.orthoHalfWidth,
                                                (1 - 2 * sy) * m_scene.camera.orthoHalfHeight, 0) *
                                         m_scene.camera.cameraToWorld;
                        origin = ZVector(o.x, o.y, o.z);
                    } else {
                        dirCam = ZVector((2 * sx - 1) * m_scene.camera.tanX,
                                         (1 - 2 * sy) * m_scene.camera.tanY, -1);
                        dirCam.normalize();
                    }
                    ZVector dir = dirCam * m_scene.camera.cameraToWorld;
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

ZStatus renderScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    Image& image, RenderStats& stats) {
    if (options.width < 1 || options.height < 1)
        return ZStatus(ZS::kInvalidParameter, "the image size must be at least 1 x 1 (got " +
                                                  std::to_string(options.width) + " x " +
                                                  std::to_string(options.height) + ")");
    if (options.width > 16384 || options.height > 16384)
        return ZStatus(ZS::kInvalidParameter, "the image size is limited to 16384 x 16384");
    if (options.samplesPerAxis < 1 || options.samplesPerAxis > 16)
        return ZStatus(ZS::kInvalidParameter, "samples per axis must be from 1 to 16");
    Render render(graph, shading, options, stats);
    return render.run(image);
}

}  // namespace zinnor::render
