// Test plug-in: a context command through the script frame, which runs the
// interface procedures testToolUI at load and testToolDeleteUI at unload.
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxContextCommand.h>

#include "frame/frame.h"

namespace {

class TestContext : public ZPxContext {};

class TestContextCommand : public ZPxContextCommand {
  public:
    static void* creator() { return new TestContextCommand; }
    ZPxContext* makeObj() override { return new TestContext; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Script,
    .first = frame::contextCommand("testScriptContext", TestContextCommand::creator),
    .loadProcedure = "testToolUI",
    .unloadProcedure = "testToolDeleteUI",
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
