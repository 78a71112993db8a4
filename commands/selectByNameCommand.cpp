// selectByNameCommand: "pick", which adds the object of a given name to the active selection.
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "pick";

class PickCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new PickCommand; }
};

// Only the first argument is read; a name that matches nothing is reported,
// and the command still succeeds.
ZStatus PickCommand::doIt(const ZArgList& args) {
    if (args.length() == 0) {
        std::cerr << "No Object name specified\n";
        return ZS::kSuccess;
    }
    ZString name;
    args.get(0, name);
    if (!ZGlobal::selectByName(name, ZGlobal::kAddToList))
        std::cerr << "Object " << name << " not found\n";
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, PickCommand::creator),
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
