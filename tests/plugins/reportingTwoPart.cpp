// Test plug-in: a node type and a command of the same name through the
// reporting frame, removed in the order they were registered.
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

class WobbleNode : public ZPxNode {
  public:
    static void* creator() { return new WobbleNode; }
    static ZStatus initialize() { return ZS::kSuccess; }
};

class WobbleCommand : public ZPxCommand {
  public:
    static void* creator() { return new WobbleCommand; }
    ZStatus doIt(const ZArgList&) override { return ZS::kSuccess; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node("testWobble", 0x7F001, WobbleNode::creator, WobbleNode::initialize),
    .second = frame::command("testWobble", WobbleCommand::creator),
    .removeInRegistrationOrder = true,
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
