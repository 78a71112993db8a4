// What a render reads from the scene before its first ray: the camera, the
// lights, and every visible mesh with its shading networks, in world space and
// displaced. The converted meshes and their ray-tracing structures outlive the
// render in a RenderCache, so that a scene rendered again is not set up again.
#pragma once

#include "dg/Graph.h"
#include "render/Network.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <embree3/rtcore.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zinnor {
class DataObject;
class ShadingAssignments;
struct MeshGeometry;
}  // namespace zinnor

namespace zinnor::render {

struct RenderOptions;
struct RenderStats;

/// The camera the image is seen through.
struct Camera {
    ZMatrix cameraToWorld, worldToCamera;
    ZFloatMatrix worldToEyeF;
    ZMatrix normalToCamera;  ///< world normals into camera space
    bool ortho = false;
    double tanX = 0.5, tanY = 0.5, orthoHalfWidth = 15, orthoHalfHeight = 15;
};

struct SceneLight {
    enum class Kind { Directional, Point, Ambient, Record } kind;
    float color[3] = {1, 1, 1};
    ZVector position, toLight;  ///< world space
    bool shadows = false;
    int decay = 0;
    LightValue record{};  ///< lights that come as a record (a light node in the light list)
};

/// One mesh shape as the renderer reads it: world-space vertices and triangles
/// for the ray tracer, world normals, and the mesh itself read in place for
/// object-space points and uvs. Made for one mesh data value and one world
/// matrix; kept by the RenderCache for as long as both stay the same.
struct ShapeGeometry {
    ShapeGeometry();
    ~ShapeGeometry();
    ShapeGeometry(const ShapeGeometry&) = delete;
    ShapeGeometry& operator=(const ShapeGeometry&) = delete;

    /// The mesh data value it was made from. Holding it keeps it alive and
    /// unchanged: data values are shared copy-on-write, so whoever edits a
    /// held value edits a copy, and the shape's new value is another object.
    Ref<DataObject> source;
    std::unique_ptr<MeshGeometry> displacedMesh;  ///< a displaced copy, when displaced
    const MeshGeometry* mesh = nullptr;           ///< what is read: the source's or the copy
    bool displaced = false;

    ZMatrix objectToWorld, worldToObject;
    ZFloatMatrix objectToWorldF;

    std::unique_ptr<float[]> worldPoints;  ///< xyz per vertex, and one float of padding
    std::unique_ptr<unsigned[]> ownTriangles;
    const unsigned* triangles = nullptr;  ///< vertex indices, three per triangle
    size_t triangleCount = 0;
    /// Faces are fans of triangles: triangle k of a face starting at face-vertex
    /// `at` has the face-vertices at, at + k + 1, at + k + 2. When every face has
    /// `uniformCorners` corners that is arithmetic; otherwise each triangle's
    /// three face-vertices are listed here.
    int uniformCorners = 0;
    std::vector<int> triangleFaceVertices;
    /// World normals, per face-vertex, or per vertex for smooth normals.
    std::unique_ptr<ZFloatVector[]> worldNormals;
    bool normalsPerVertex = false;
    bool hasUvs = false;
    double extent = 0;  ///< the largest world coordinate of any vertex

    RTCScene scene = nullptr;  ///< the shape's own acceleration structure
    unsigned instance = 0;     ///< its id in the render scene

    /// The three face-vertices of triangle `tri`.
    void faceVertices(unsigned tri, int fv[3]) const {
        if (uniformCorners) {
            const unsigned perFace = static_cast<unsigned>(uniformCorners) - 2;
            const int at = static_cast<int>(tri / perFace) * uniformCorners;
            const int k = static_cast<int>(tri % perFace);
            fv[0] = at;
            fv[1] = at + k + 1;
            fv[2] = at + k + 2;
            return;
        }
        const int* f = &triangleFaceVertices[static_cast<size_t>(tri) * 3];
        fv[0] = f[0];
        fv[1] = f[1];
        fv[2] = f[2];
    }
};

/// The persistent render scene: the ray tracing device, a scene with one
/// instance per mesh shape, and each shape's converted geometry. A render
/// reuses a shape's entry when its mesh data value and world matrix are the
/// ones it was made from (and it is not displaced: displacement runs shading
/// networks, whose result may depend on anything); everything else is made
/// again, and shapes no longer rendered (deleted, hidden, no longer meshes)
/// are dropped. Set-up only: nothing here runs while rays are traced.
class RenderCache {
  public:
    RenderCache();
    ~RenderCache();
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;

    /// Starts a render's gathering; makes the device on first use.
    ZStatus begin();
    /// The entry of `shape` if it was made from `source` and `objectToWorld`
    /// and is not displaced; null otherwise.
    ShapeGeometry* reuse(NodeImpl* shape, const DataObject* source, const ZMatrix& objectToWorld);
    /// Replaces the entry of `shape` by `made`, whose acceleration structure is
    /// built by `finish`.
    ShapeGeometry* store(NodeImpl* shape, std::unique_ptr<ShapeGeometry> made);
    /// Builds what was stored, drops the entries of shapes this render did not
    /// gather, and brings the render scene up to date.
    ZStatus finish();

    RTCDevice device() const { return m_device; }
    RTCScene scene() const { return m_scene; }
    /// Of the last render: shapes converted and built, and shapes reused.
    unsigned converted() const { return m_converted; }
    unsigned reused() const { return m_reused; }

  private:
    struct Entry {
        std::unique_ptr<ShapeGeometry> geometry;
        bool used = false;
        bool built = false;
    };
    void release(Entry& e);
    RTCDevice m_device = nullptr;
    RTCScene m_scene = nullptr;
    std::map<NodeImpl*, Entry> m_entries;  ///< keys are compared, never followed
    std::vector<unsigned> m_freeInstances;
    unsigned m_nextInstance = 0;
    bool m_changed = true;
    unsigned m_converted = 0, m_reused = 0;
};

struct Object {
    NodeImpl* shape = nullptr;
    const ShapeGeometry* geometry = nullptr;
    Network* surface = nullptr;
    Network* volume = nullptr;
    bool defaultMaterial = false;
};

/// Everything a render reads from the scene, gathered once.
struct GatheredScene {
    Camera camera;
    std::vector<SceneLight> lights;
    std::vector<Object> objects;
    /// Objects by their instance id in the render scene (null where none).
    std::vector<const Object*> byInstance;
    /// What rays are traced in: the render scene, or the only object's own structure.
    RTCScene rtcScene = nullptr;
    const Object* only = nullptr;  ///< the object traced in its own structure
    /// The networks of each shading group slot, shared by the objects assigned to it.
    std::map<std::pair<NodeImpl*, std::string>, std::unique_ptr<Network>> networks;
    double sceneScale = 1.0;  ///< the largest world coordinate of any vertex (at least 1)
};

/// Gathers the camera `options.camera`, the lights and the visible meshes (with
/// their displacement applied, the rest taken from `cache` where it is still
/// current) and places the lights in every network's light data array. Fails
/// for a missing camera or a node that is not one, or when the ray tracing
/// structures cannot be made.
ZStatus gatherScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    RenderCache& cache, GatheredScene& scene, RenderStats& stats);

/// Records a render warning in `stats` and reports it.
void warn(RenderStats& stats, const std::string& text);

}  // namespace zinnor::render
