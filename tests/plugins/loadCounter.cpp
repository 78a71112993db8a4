// Test plug-in: "testLoadCount" returns how often initializePlugin ran in this
// copy of the library; a library that really unloads starts from 0 again.
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

namespace {

int g_initializations = 0;

class LoadCountCommand : public ZPxCommand {
  public:
    static void* creator() { return new LoadCountCommand; }
    ZStatus doIt(const ZArgList&) override {
        setResult(g_initializations);
        return ZS::kSuccess;
    }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .first = frame::command("testLoadCount", LoadCountCommand::creator),
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    ++g_initializations;
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
