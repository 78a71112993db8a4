// greetingCommand: "helloWorld", a greeting on the standard output.
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "helloWorld";

class HelloWorldCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new HelloWorldCommand; }
};

// The arguments are not read.
ZStatus HelloWorldCommand::doIt(const ZArgList&) {
    std::cout << "Hello World\n";
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Unknown",
    .version = "Unknown",
    .first = frame::command(kCommandName, HelloWorldCommand::creator),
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
