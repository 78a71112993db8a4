// The host's own node types: their type ids and their registration.
#pragma once

namespace zinnor {

class Registry;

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

/// Registers the host's node types (once, when the host starts): transform,
/// mesh, camera, the directional, point and ambient lights, shadingEngine,
/// place2dTexture and lightList.
void registerHostNodeTypes(Registry& registry);

}  // namespace zinnor
