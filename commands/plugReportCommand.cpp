// plugReportCommand: "nodeInfo", each selected node's connections and what feeds them.
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPlugArray.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "nodeInfo";

class NodeInfoCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;
    ZStatus redoIt() override;

    static void* creator() { return new NodeInfoCommand; }
};

// The arguments are not read; the work is redoIt's.
ZStatus NodeInfoCommand::doIt(const ZArgList&) {
    return redoIt();
}

// Everything goes to the standard error stream.
ZStatus NodeInfoCommand::redoIt() {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    for (ZItSelectionList it(list); !it.isDone(); it.next()) {
        ZObject node;
        if (!it.getDependNode(node)) {
            std::cerr << "Error getting the dependency node" << std::endl;
            continue;
        }
        ZFnDependencyNode fn(node);
        std::cerr << fn.name() << ": " << node.apiTypeStr() << std::endl;

        ZPlugArray plugs;
        fn.getConnections(plugs);
        std::cerr << "  Found: " << plugs.length() << " connections" << std::endl;
        for (unsigned i = 0; i < plugs.length(); ++i) {
            const ZPlug& plug = plugs[i];
            std::cerr << "  Plug info: " << plug.info() << std::endl;
            // What feeds this plug: it as the destination.
            ZPlugArray sources;
            plug.connectedTo(sources, true, false);
            for (unsigned j = 0; j < sources.length(); ++j)
                std::cerr << "    This plug is a dest of a " << sources[j].node().apiTypeStr()
                          << std::endl;
        }
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, NodeInfoCommand::creator),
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
