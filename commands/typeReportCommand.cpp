// typeReportCommand: "whatis", the name, type and function sets of named or selected nodes.
#include <Foundation/ZStatus.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "whatis";

class WhatisCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new WhatisCommand; }
};

ZStatus WhatisCommand::doIt(const ZArgList& args) {
    // The named nodes (a name that matches nothing adds nothing), or the selection.
    ZSelectionList list;
    if (args.length() > 0) {
        for (unsigned i = 0; i < args.length(); ++i) list.add(args.asString(i));
    } else {
        ZGlobal::getActiveSelectionList(list);
    }

    for (ZItSelectionList it(list); !it.isDone(); it.next()) {
        ZObject node;
        it.getDependNode(node);
        ZFnDependencyNode fn;
        fn.setObject(node);
        std::cout << "Name: " << fn.name() << std::endl;
        std::cout << "Type: " << node.apiTypeStr() << std::endl;
        ZStringArray sets;
        ZGlobal::getFunctionSetList(node, sets);
        std::cout << "Function Sets: ";
        for (unsigned i = 0; i < sets.length(); ++i) {
            if (i > 0) std::cout << ", ";
            std::cout << sets[i];
        }
        std::cout << std::endl << std::endl;
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Unknown",
    .version = "Unknown",
    .first = frame::command(kCommandName, WhatisCommand::creator),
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
