// Test plug-in: a render node whose type id is matteSurface's, so its
// registration fails while matteSurface is loaded.
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

class Impostor : public ZPxNode {
  public:
    static void* creator() { return new Impostor; }
    static ZStatus initialize() { return ZS::kSuccess; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node("testImpostor", 0x81000, Impostor::creator, Impostor::initialize,
                         ZPxNode::kDependNode, "shader/surface"),
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
