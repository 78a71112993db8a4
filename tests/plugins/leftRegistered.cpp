// Test plug-in: registers a node type and forgets to remove it at unload.
#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

class Forgotten : public ZPxNode {
  public:
    static void* creator() { return new Forgotten; }
    static ZStatus initialize() { return ZS::kSuccess; }
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    ZFnPlugin fn(plugin, "Test", "1.0", "Any");
    return fn.registerNode("testForgotten", ZTypeId(0x7F004), Forgotten::creator,
                           Forgotten::initialize);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject) {
    return ZS::kSuccess;
}
