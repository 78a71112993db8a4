#include "render/SceneGather.h"

#include "dg/Data.h"
#include "geometry/Mesh.h"

#include <cstring>

namespace zinnor::render {

namespace {

// Matrices are compared bit for bit, not by value: the converted points depend
// on every bit (and -0 and NaN must not count as equal to anything else).
template <class T, size_t N>
bool sameBits(const T (&a)[N], const T (&b)[N]) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp(a, b, sizeof a) == 0;
}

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
    // The render scene first: its instances refer to the shapes' structures.
    if (m_scene) rtcReleaseScene(m_scene);
    m_entries.clear();
    m_retired.clear();
}

bool RenderCache::Instance::operator==(const Instance& o) const {
    return serial == o.serial && sameBits(transform, o.transform);
}

ZStatus RenderCache::begin() {
    if (!m_device) {
        m_device = sharedDevice();
        if (!m_device) return ZStatus(ZS::kFailure, "the ray tracing device could not be created");
        m_scene = rtcNewScene(m_device);
        ZStatus s = deviceStatus(m_device, "the render scene");
        if (!s) return s;
    }
    for (auto& [key, e] : m_entries) e.used = false;
    m_converted = m_reused = 0;
    return ZS::kSuccess;
}

ShapeGeometry* RenderCache::reuse(const ShapeKey& key, const DataObject* source,
                                  const ZMatrix& objectToWorld) {
    auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->second.built) return nullptr;
    ShapeGeometry& g = *it->second.geometry;
    // The matrix is compared bit for bit: the converted points depend on every bit.
    if (g.displaced || g.source.get() != source ||
        !sameBits(g.objectToWorld.matrix, objectToWorld.matrix))
        return nullptr;
    if (!it->second.used) ++m_reused;
    it->second.used = true;
    return &g;
}

ShapeGeometry* RenderCache::store(const ShapeKey& key, std::unique_ptr<ShapeGeometry> made) {
    Entry& e = m_entries[key];
    if (e.geometry) m_retired.push_back(std::move(e.geometry));
    e.geometry = std::move(made);
    e.geometry->serial = m_nextSerial++;
    e.used = true;
    e.built = false;
    ++m_converted;
    return e.geometry.get();
}

ZStatus RenderCache::build(const ShapeKey& key, Entry& e) {
    ShapeGeometry& g = *e.geometry;
    const size_t nv = g.mesh->points.size();
    // The shape's own structure, over its triangles, shared with the arrays
    // above (Embree reads them in place).
    g.scene = rtcNewScene(m_device);
    RTCGeometry mesh = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, g.points.get(),
                               0, 3 * sizeof(float), nv);
    rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, g.triangles, 0,
                               3 * sizeof(unsigned), g.triangleCount);
    rtcCommitGeometry(mesh);
    rtcAttachGeometryByID(g.scene, mesh, 0);
    rtcReleaseGeometry(mesh);
    rtcCommitScene(g.scene);
    ZStatus s = deviceStatus(m_device, "'" + key.shape->name + "'");
    if (s) e.built = true;
    return s;
}

ZStatus RenderCache::finish(const std::vector<Object>& objects) {
    ZStatus status;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.used && it->second.geometry) {
            if (!it->second.built && status) status = build(it->first, it->second);
            ++it;
            continue;
        }
        if (it->second.geometry) m_retired.push_back(std::move(it->second.geometry));
        it = m_entries.erase(it);
    }
    if (!status) {
        // A failed build leaves the scene as it was; entries never built are
        // made again next time.
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->second.built ? std::next(it) : m_entries.erase(it);
        return status;
    }
    // Instance i shows object i: unmoved when its geometry is in world space
    // already (the identity leaves every ray and every hit exactly as the
    // shape's own structure gives them), else moved by the route's matrix.
    // Only instances that changed are made again.
    bool changed = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Object& o = objects[i];
        Instance want;
        want.serial = o.geometry->serial;
        const ZMatrix m = o.placed ? o.objectToWorld : ZMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) want.transform[c * 3 + r] = static_cast<float>(m[c][r]);
        if (i < m_instances.size() && m_instances[i] == want) continue;
        const unsigned id = static_cast<unsigned>(i);
        if (i < m_instances.size()) rtcDetachGeometry(m_scene, id);
        RTCGeometry instance = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_INSTANCE);
        rtcSetGeometryInstancedScene(instance, o.geometry->scene);
        // Column-major 3 x 4: the images of the x, y and z axes, then the
        // translation; with row vectors those are the matrix's rows.
        rtcSetGeometryTransform(instance, 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, want.transform);
        rtcCommitGeometry(instance);
        rtcAttachGeometryByID(m_scene, instance, id);
        rtcReleaseGeometry(instance);
        if (i < m_instances.size())
            m_instances[i] = want;
        else
            m_instances.push_back(want);
        changed = true;
    }
    while (m_instances.size() > objects.size()) {
        rtcDetachGeometry(m_scene, static_cast<unsigned>(m_instances.size() - 1));
        m_instances.pop_back();
        changed = true;
    }
    if (changed) rtcCommitScene(m_scene);
    status = deviceStatus(m_device, "the render scene");
    // Nothing shows the retired geometries any more.
    m_retired.clear();
    return status;
}

}  // namespace zinnor::render
