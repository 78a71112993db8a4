// Test plug-in: registers a command, then reports failure from initializePlugin.
#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

namespace {

class Stray : public ZPxCommand {
  public:
    static void* creator() { return new Stray; }
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    ZFnPlugin fn(plugin, "Test", "1.0", "Any");
    fn.registerCommand("testStray", Stray::creator);
    return ZStatus(ZS::kFailure, "the test plug-in refuses to start");
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject) {
    return ZS::kSuccess;
}
