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

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
