// What a render reads from the scene before its first ray: the camera, the
// lights, and every visible mesh and NURBS surface with its shading networks,
// once per route through the DAG, displaced. The converted geometry and its
// ray-tracing structures outlive the render in a RenderCache, so that a scene
// rendered again is not set up again.
#pragma once

#include "dg/Graph.h"
#include "render/Network.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <embree3/rtcore.h>

#include <cstdint>
#include <functional>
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

/// One shape's geometry as the renderer reads it: vertices and triangles for
/// the ray tracer, normals, and the mesh itself read in place for object-space
/// points and uvs. A mesh shape's mesh is read where it is; a NURBS surface is
/// tessellated into a mesh of its own. Made for one data value and one matrix
/// `objectToWorld`, the space its points and normals are in: a route's world
/// matrix when the shape has one route or is displaced (the points are world
/// points), the identity when the shape is instanced (each route's instance
/// places the object-space geometry). Kept by the RenderCache for as long as both stay
/// the same.
struct ShapeGeometry {
    ShapeGeometry();
    ~ShapeGeometry();
    ShapeGeometry(const ShapeGeometry&) = delete;
    ShapeGeometry& operator=(const ShapeGeometry&) = delete;

    /// The mesh or surface data value it was made from. Holding it keeps it
    /// alive and unchanged: data values are shared copy-on-write, so whoever
    /// edits a held value edits a copy, and the shape's new value is another object.
    Ref<DataObject> source;
    /// A mesh of its own: a surface's tessellation, or a displaced copy of a mesh.
    std::unique_ptr<MeshGeometry> ownMesh;
    const MeshGeometry* mesh = nullptr;  ///< what is read: the source's mesh or its own
    bool displaced = false;

    ZMatrix objectToWorld, worldToObject;
    ZFloatMatrix objectToWorldF;

    /// xyz per vertex in this geometry's space, and one float of padding.
    std::unique_ptr<float[]> points;
    std::unique_ptr<unsigned[]> ownTriangles;
    const unsigned* triangles = nullptr;  ///< vertex indices, three per triangle
    size_t triangleCount = 0;
    /// Faces are fans of triangles: triangle k of a face starting at face-vertex
    /// `at` has the face-vertices at, at + k + 1, at + k + 2. When every face has
    /// `uniformCorners` corners that is arithmetic; otherwise each triangle's
    /// three face-vertices are listed here.
    int uniformCorners = 0;
    std::vector<int> triangleFaceVertices;
    /// Unit normals in this geometry's space, per face-vertex, or per vertex
    /// for smooth normals.
    std::unique_ptr<ZFloatVector[]> normals;
    bool normalsPerVertex = false;
    bool hasUvs = false;
    ZVector lo, hi;     ///< the bounding box of the points
    double extent = 0;  ///< the largest coordinate of any point

    RTCScene scene = nullptr;  ///< the shape's own acceleration structure
    uint64_t serial = 0;       ///< unique for each geometry the cache builds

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

/// One route of a shape through the DAG, as rendered: the shape's geometry
/// placed by the route's world matrix, with the shape's shading networks.
struct Object {
    NodeImpl* shape = nullptr;
    const ShapeGeometry* geometry = nullptr;
    Network* surface = nullptr;
    Network* volume = nullptr;
    bool defaultMaterial = false;
    /// False when the geometry is in world space already (its instance is the
    /// identity); true when the route's instance moves object-space geometry.
    bool placed = false;
    ZMatrix objectToWorld;  ///< the route's world matrix
    ZFloatMatrix objectToWorldF;
    /// The geometry's normals into camera space (row vectors, normalised after).
    ZMatrix normalToCamera;
};

/// Which geometry of a shape a cache entry is: `route` -1 is the object-space
/// geometry the routes of an instanced shape share, 0 or more the world-space
/// geometry of that route (of a shape with one route, or of a displaced one,
/// which is made per route).
struct ShapeKey {
    NodeImpl* shape;
    int route;
    bool operator<(const ShapeKey& o) const {
        return shape != o.shape ? std::less<NodeImpl*>()(shape, o.shape) : route < o.route;
    }
};

/// The persistent render scene: the ray tracing device, a scene with one
/// instance per rendered route, and each shape's converted geometry. A render
/// reuses a geometry when its data value and matrix are the ones it was made
/// from (and it is not displaced: displacement runs shading networks, whose
/// result may depend on anything); everything else is made again, and
/// geometries no longer rendered (deleted, hidden, no longer geometry) are
/// dropped. Set-up only: nothing here runs while rays are traced.
class RenderCache {
  public:
    RenderCache();
    ~RenderCache();
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;

    /// Starts a render's gathering; makes the device on first use.
    ZStatus begin();
    /// The entry `key` if it was made from `source` and `objectToWorld` and is
    /// not displaced; null otherwise.
    ShapeGeometry* reuse(const ShapeKey& key, const DataObject* source,
                         const ZMatrix& objectToWorld);
    /// Replaces the entry `key` by `made`, whose acceleration structure is
    /// built by `finish`.
    ShapeGeometry* store(const ShapeKey& key, std::unique_ptr<ShapeGeometry> made);
    /// Builds what was stored, drops the entries this render did not gather,
    /// and brings the render scene up to date: instance i is `objects[i]`.
    ZStatus finish(const std::vector<Object>& objects);

    RTCDevice device() const { return m_device; }
    RTCScene scene() const { return m_scene; }
    /// Of the last render: geometries converted and built, and geometries reused.
    unsigned converted() const { return m_converted; }
    unsigned reused() const { return m_reused; }

  private:
    struct Entry {
        std::unique_ptr<ShapeGeometry> geometry;
        bool used = false;
        bool built = false;
    };
    /// What instance i of the render scene shows: a geometry and the transform.
    struct Instance {
        uint64_t serial = 0;
        float transform[12] = {};
        bool operator==(const Instance& o) const;
    };
    ZStatus build(const ShapeKey& key, Entry& e);
    RTCDevice m_device = nullptr;
    RTCScene m_scene = nullptr;
    std::map<ShapeKey, Entry> m_entries;  ///< keys are compared, never followed
    /// Geometries replaced or dropped during this render, released once the
    /// render scene no longer shows them.
    std::vector<std::unique_ptr<ShapeGeometry>> m_retired;
    std::vector<Instance> m_instances;
    uint64_t m_nextSerial = 1;
    unsigned m_converted = 0, m_reused = 0;
};

/// Everything a render reads from the scene, gathered once.
struct GatheredScene {
    Camera camera;
    std::vector<SceneLight> lights;
    /// One per rendered route; object i is instance i of the render scene.
    std::vector<Object> objects;
    /// What rays are traced in: the render scene, or the only object's own structure.
    RTCScene rtcScene = nullptr;
    const Object* only = nullptr;  ///< the object traced in its own structure
    /// The networks of each shading group slot, shared by the objects assigned to it.
    std::map<std::pair<NodeImpl*, std::string>, std::unique_ptr<Network>> networks;
    double sceneScale = 1.0;  ///< the largest world coordinate of any vertex (at least 1)
};

/// Gathers the camera `options.camera`, the lights and every visible route of
/// every mesh and NURBS surface shape (surfaces tessellated, displacement
/// applied, the rest taken from `cache` where it is still current) and places
/// the lights in every network's light data array. Fails for a missing camera
/// or a node that is not one, or when the ray tracing structures cannot be made.
ZStatus gatherScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    RenderCache& cache, GatheredScene& scene, RenderStats& stats);

/// Records a render warning in `stats` and reports it.
void warn(RenderStats& stats, const std::string& text);

}  // namespace zinnor::render
