// Test plug-in: a render node through the classified frame (no window refresh).
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

class ClassifiedNode : public ZPxNode {
  public:
    static void* creator() { return new ClassifiedNode; }
    static ZStatus initialize() { return ZS::kSuccess; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Classified,
    .first = frame::node("testVolume", 0x7F003, ClassifiedNode::creator, ClassifiedNode::initialize,
                         ZPxNode::kDependNode, "shader/volume"),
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
