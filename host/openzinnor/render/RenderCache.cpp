#include "render/SceneGather.h"

#include "dg/Data.h"
#include "geometry/Mesh.h"

#include <cstring>

namespace zinnor::render {

namespace {

/// The device's pending error as a failure naming `what`, or success.
ZStatus deviceStatus(RTCDevice device, const std::string& what) {
    const RTCError e = rtcGetDeviceError(device);
    if (e == RTC_ERROR_NONE) return ZS::kSuccess;
    if (e == RTC_ERROR_OUT_OF_MEMORY)
        return ZStatus(ZS::kFailure, "out of memory for the ray tracing structure of " + what);
    return ZStatus(ZS::kFailure, "the ray tracer refused " + what + " (error " +
                                     std::to_string(static_cast<int>(e)) + ")");
}

/// One device for every render of the process (made on first use, kept).
RTCDevice sharedDevice() {
    // Its BVH builds use every core the process may run on (the device's own
    // threads run no plug-in code).
    static RTCDevice device = rtcNewDevice(nullptr);
    return device;
}

}  // namespace

ShapeGeometry::ShapeGeometry() = default;

ShapeGeometry::~ShapeGeometry() {
    if (scene) rtcReleaseScene(scene);
}

RenderCache::RenderCache() = default;

RenderCache::~RenderCache() {
    for (auto& [shape, e] : m_entries) release(e);
    m_entries.clear();
    if (m_scene) rtcReleaseScene(m_scene);
}

ZStatus RenderCache::begin() {
    if (!m_device) {
        m_device = sharedDevice();
        if (!m_device) return ZStatus(ZS::kFailure, "the ray tracing device could not be created");
        m_scene = rtcNewScene(m_device);
        ZStatus s = deviceStatus(m_device, "the render scene");
        if (!s) return s;
    }
    for (auto& [shape, e] : m_entries) e.used = false;
    m_converted = m_reused = 0;
    return ZS::kSuccess;
}

ShapeGeometry* RenderCache::reuse(NodeImpl* shape, const DataObject* source,
                                  const ZMatrix& objectToWorld) {
    auto it = m_entries.find(shape);
    if (it == m_entries.end() || !it->second.built) return nullptr;
    ShapeGeometry& g = *it->second.geometry;
    // The matrix is compared bit for bit: the converted points depend on every bit.
    if (g.displaced || g.source.get() != source ||
        std::memcmp(g.objectToWorld.matrix, objectToWorld.matrix, sizeof objectToWorld.matrix) != 0)
        return nullptr;
    it->second.used = true;
    ++m_reused;
    return &g;
}

ShapeGeometry* RenderCache::store(NodeImpl* shape, std::unique_ptr<ShapeGeometry> made) {
    Entry& e = m_entries[shape];
    release(e);
    e.geometry = std::move(made);
    e.used = true;
    e.built = false;
    ++m_converted;
    return e.geometry.get();
}

void RenderCache::release(Entry& e) {
    if (!e.geometry) return;
    if (e.built) {
        rtcDetachGeometry(m_scene, e.geometry->instance);
        m_freeInstances.push_back(e.geometry->instance);
        m_changed = true;
    }
    e.geometry.reset();
    e.built = false;
}

ZStatus RenderCache::finish() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.used && it->second.geometry) {
            ++it;
            continue;
        }
        release(it->second);
        it = m_entries.erase(it);
    }
    for (auto& [shape, e] : m_entries) {
        if (e.built) continue;
        ShapeGeometry& g = *e.geometry;
        const size_t nv = g.mesh->points.size();
        // The shape's own structure, over its world-space triangles, shared with
        // the arrays above (Embree reads them in place).
        g.scene = rtcNewScene(m_device);
        RTCGeometry mesh = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                   g.worldPoints.get(), 0, 3 * sizeof(float), nv);
        rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, g.triangles, 0,
                                   3 * sizeof(unsigned), g.triangleCount);
        rtcCommitGeometry(mesh);
        rtcAttachGeometryByID(g.scene, mesh, 0);
        rtcReleaseGeometry(mesh);
        rtcCommitScene(g.scene);
        ZStatus s = deviceStatus(m_device, "'" + shape->name + "'");
        if (!s) {
            release(e);
            return s;
        }
        // Placed in the render scene unmoved: the identity leaves every ray and
        // every hit exactly as the shape's own structure gives them.
        if (!m_freeInstances.empty()) {
            g.instance = m_freeInstances.back();
            m_freeInstances.pop_back();
        } else {
            g.instance = m_nextInstance++;
        }
        static const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        RTCGeometry instance = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_INSTANCE);
        rtcSetGeometryInstancedScene(instance, g.scene);
        rtcSetGeometryTransform(instance, 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, identity);
        rtcCommitGeometry(instance);
        rtcAttachGeometryByID(m_scene, instance, g.instance);
        rtcReleaseGeometry(instance);
        e.built = true;
        m_changed = true;
    }
    if (m_changed) {
        rtcCommitScene(m_scene);
        m_changed = false;
    }
    return deviceStatus(m_device, "the render scene");
}

}  // namespace zinnor::render
