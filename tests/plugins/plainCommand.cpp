// Test plug-in: a command through the plain frame; it says hello.
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

namespace {

class PlainCommand : public ZPxCommand {
  public:
    static void* creator() { return new PlainCommand; }
    ZStatus doIt(const ZArgList& args) override {
        setResult(ZString("hello ") + (args.length() ? args.asString(0) : ZString("world")));
        return ZS::kSuccess;
    }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Unknown",
    .version = "Unknown",
    .first = frame::command("testPlain", PlainCommand::creator),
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
