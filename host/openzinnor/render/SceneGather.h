// What a render reads from the scene before its first ray: the camera, the
// lights, and every visible mesh with its shading networks, in world space and
// displaced.
#pragma once

#include "dg/Graph.h"
#include "render/Network.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zinnor {
class ShadingAssignments;
}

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

/// Everything a render reads from the scene, gathered once.
struct GatheredScene {
    Camera camera;
    std::vector<SceneLight> lights;
    std::vector<Object> objects;
    /// The networks of each shading group slot, shared by the objects assigned to it.
    std::map<std::pair<NodeImpl*, std::string>, std::unique_ptr<Network>> networks;
    double sceneScale = 1.0;  ///< the largest world coordinate of any vertex (at least 1)
};

/// Gathers the camera `options.camera`, the lights and the visible meshes (with
/// their displacement applied) and places the lights in every network's light
/// data array. Fails for a missing camera or a node that is not one.
ZStatus gatherScene(Graph& graph, const ShadingAssignments& shading, const RenderOptions& options,
                    GatheredScene& scene, RenderStats& stats);

/// Records a render warning in `stats` and reports it.
void warn(RenderStats& stats, const std::string& text);

}  // namespace zinnor::render
