// Shading networks as the renderer drives them: every node upstream of a
// shading group's slot, the sample inputs each one has (found by long name),
// and one evaluation per sample.
#pragma once

#include "dg/Graph.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace zinnor::render {

struct RenderStats;

/// Where a value the renderer writes or reads per sample lives, and how its
/// leaves take floats: found once, used until the node's layout changes.
struct ResolvedValue {
    unsigned char* data = nullptr;
    FloatPlan plan;
};

/// The sample inputs of one node of a shading network, found by long name; an
/// input the node does not have, or that a connection feeds, stays null.
/// Their storage is resolved once (`resolveInputs`) and again whenever the
/// node's layout version moves (elements made or removed, connections or
/// dynamic attributes changed); the pointers stay valid in a process forked
/// after set-up, since shading reallocates no storage they point into.
struct NodeInputs {
    NodeImpl* node = nullptr;
    Attribute* normalCamera = nullptr;
    Attribute* pointCamera = nullptr;
    Attribute* rayDirection = nullptr;
    Attribute* uvCoord = nullptr;
    Attribute* filterSize = nullptr;
    Attribute* pointWorld = nullptr;
    Attribute* pointObj = nullptr;
    Attribute* matrixObjectToWorld = nullptr;
    Attribute* matrixWorldToEye = nullptr;
    Attribute* farPointCamera = nullptr;
    Attribute* farPointObj = nullptr;
    Attribute* farPointWorld = nullptr;
    Attribute* lightDataArray = nullptr;
    std::vector<int>
        lightIndices;  ///< where the scene's lights go (connected elements are left alone)

    // Resolved storage, in the order of the attributes above.
    uint64_t version = ~uint64_t(0);  ///< the node's layout version they were resolved at
    ResolvedValue normalCameraAt, pointCameraAt, rayDirectionAt, uvCoordAt, filterSizeAt,
        pointWorldAt, pointObjAt, farPointCameraAt, farPointObjAt, farPointWorldAt;
    unsigned char* matrixObjectToWorldAt = nullptr;
    unsigned char* matrixWorldToEyeAt = nullptr;
    std::vector<unsigned char*> lightAt;  ///< by position in lightIndices
    FloatPlan lightPlan;
};

struct Network {
    NodeImpl* root = nullptr;
    Attribute* output = nullptr;        ///< the root's plug connected to the shading group
    Attribute* transparency = nullptr;  ///< the root's "outTransparency", if it has one
    std::vector<NodeInputs> nodes;      ///< the root first
    // Resolved storage of the outputs read per sample, as for NodeInputs.
    uint64_t version = ~uint64_t(0);
    ResolvedValue outputAt, transparencyAt;
};

/// One light's record as the shaders read it (camera space).
struct LightValue {
    float dir[3];
    float intensity[3];
    float ambient, diffuse, specular;
    float shadow;
};

/// What one sample sets on a network's inputs.
struct Sample {
    ZFloatVector pointWorld, pointObj, pointCamera, normalCamera, rayDirection;
    ZFloatVector farWorld, farObj, farCamera;
    float u = 0, v = 0, filter = 0;
    const ZFloatMatrix* objectToWorld = nullptr;
    const ZFloatMatrix* worldToEye = nullptr;
};

/// The network feeding a shading group slot: every node upstream of the node
/// connected there. Null when nothing is connected to the slot. The stored
/// elements of each light data array that no connection feeds are removed.
std::unique_ptr<Network> networkFor(const Graph& graph, NodeImpl* group, const char* slot);

/// Places `count` lights at the lowest indices that no connection uses.
void planLightIndices(Network& net, unsigned count);

/// Finds the storage of a node's sample inputs again (networkFor and
/// planLightIndices do it; setInputs does when the node's layout changed).
void resolveInputs(NodeInputs& ni);

/// Sets one node's sample inputs (the far points only for a volume) and dirties
/// every output of the node: a block copy per input and one step of the node's
/// sample epoch.
void setInputs(NodeInputs& ni, const Sample& s, const std::vector<LightValue>& lights, bool volume);

/// Evaluates a network for one sample: its colour and transparency.
void shadeNetwork(Network& net, const Sample& s, const std::vector<LightValue>& lights, bool volume,
                  float color[3], float transparency[3], RenderStats& stats);

/// Reads up to `count` leaves of `a` as floats (the last one repeated when the
/// attribute has fewer); false when the node holds no value for it.
bool readFloats(NodeImpl* n, Attribute* a, float* out, size_t count);

}  // namespace zinnor::render
