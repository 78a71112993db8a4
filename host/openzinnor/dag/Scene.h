// The scene the host's own node types make up: the DAG of transforms and
// shapes, cameras, lights, shading groups and what they are assigned to.
#pragma once

#include "dg/Graph.h"
#include "geometry/Mesh.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>

#include <map>
#include <string>
#include <vector>

namespace zinnor {

struct HostState;

/// Type ids of the host's own node types (outside the plug-ins' ranges).
namespace hostTypes {
constexpr unsigned kTransform = 0x100001;
constexpr unsigned kMesh = 0x100002;
constexpr unsigned kCamera = 0x100003;
constexpr unsigned kDirectionalLight = 0x100004;
constexpr unsigned kPointLight = 0x100005;
constexpr unsigned kAmbientLight = 0x100006;
constexpr unsigned kShadingEngine = 0x100007;
constexpr unsigned kLightList = 0x100008;
constexpr unsigned kPlace2dTexture = 0x100009;
}  // namespace hostTypes

/// Registers the host's node types (once, when the host starts).
void registerHostNodeTypes(HostState& host);

namespace dag {

bool isDag(const NodeImpl* n);
bool isTransform(const NodeImpl* n);
NodeImpl* parentOf(const NodeImpl* n);
const std::vector<NodeImpl*>& childrenOf(const NodeImpl* n);
/// DAG nodes under the world, in creation order.
std::vector<NodeImpl*> roots(const Graph& graph);
/// Makes `child` a child of `parent` (null: the world). Fails for a cycle or a non-DAG node.
ZStatus setParent(NodeImpl* child, NodeImpl* parent);
/// Keeps the tree in step when nodes leave the scene or come back.
void nodeRemoved(NodeImpl* n);
void nodeRestored(NodeImpl* n);
/// Every DAG node below `n` (children first in creation order, depth first).
void descendants(NodeImpl* n, std::vector<NodeImpl*>& out);

/// The local matrix of a transform (scale, then rotation in its order, then
/// translation; row vectors); identity for shapes.
ZMatrix localMatrix(NodeImpl* n);
/// The product of the local matrices from `n` up to the world.
ZMatrix worldMatrix(NodeImpl* n);
/// The transform above a shape (the shape itself if it is a transform).
NodeImpl* transformOf(NodeImpl* n);
/// Whether the node and every transform above it are visible.
bool isVisible(NodeImpl* n);
/// Sets a transform's translation and rotation (radians, xyz order).
void setTransform(NodeImpl* transform, const ZVector& translate, const ZVector& rotate);
/// The rotation (xyz order, radians) that points a camera at `eye` toward `target`.
ZVector lookAtRotation(const ZVector& eye, const ZVector& target, const ZVector& up);
/// Euler angles (xyz order, radians) of a rotation matrix; safe at gimbal lock.
ZVector eulerXYZ(const ZMatrix& rotation);

/// Makes a transform with a shape of type `shapeType` under it: names `name` and
/// `name`+"Shape" (or the type's default names), unique.
ZStatus createShape(HostState& host, const std::string& shapeType, const std::string& name,
                    const std::string& base, NodeImpl*& transform, NodeImpl*& shape);

}  // namespace dag

/// A mesh shape's geometry (its evaluated "outMesh"), or null.
const MeshGeometry* meshGeometry(NodeImpl* meshShape);
/// Stores geometry as the shape's own mesh ("inMesh").
ZStatus setMeshGeometry(NodeImpl* meshShape, MeshGeometry geometry);

/// Which shading group each shape is assigned to. An assignment outlives a
/// node's removal from the scene (so that undoing a delete brings it back) and
/// counts only while both nodes are in the scene.
class ShadingAssignments {
  public:
    void assign(NodeImpl* shape, NodeImpl* shadingGroup);
    NodeImpl* groupOf(NodeImpl* shape) const;
    std::vector<NodeImpl*> members(NodeImpl* shadingGroup) const;
    void clear() { m_groups.clear(); }

  private:
    struct Entry {
        Ref<NodeImpl> shape;  ///< held, so that its address is never reused while listed
        Ref<NodeImpl> group;
    };
    std::map<NodeImpl*, Entry> m_groups;
};

/// The cameras every new scene starts with: "persp" and the orthographic
/// "top", "front" and "side"; and the light list "defaultLightList1".
void createDefaultSceneNodes(HostState& host);

}  // namespace zinnor
