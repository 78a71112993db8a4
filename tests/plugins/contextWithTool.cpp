// Test plug-in: a context command with its tool command, through the reporting frame.
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZPxToolCommand.h>

#include "frame/frame.h"

namespace {

class MoverContext : public ZPxContext {};

class MoverContextCommand : public ZPxContextCommand {
  public:
    static void* creator() { return new MoverContextCommand; }
    ZPxContext* makeObj() override { return new MoverContext; }
};

class MoverToolCommand : public ZPxToolCommand {
  public:
    static void* creator() { return new MoverToolCommand; }
    ZStatus doIt(const ZArgList&) override { return ZS::kSuccess; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::contextCommand("testMoverContext", MoverContextCommand::creator, "testMoverCmd",
                                   MoverToolCommand::creator),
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
