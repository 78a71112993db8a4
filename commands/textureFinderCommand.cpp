// textureFinderCommand: "findFileTextures", for each named shape the file
// textures feeding its shading groups, with the chain of nodes that leads there.
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnStringData.h>
#include <OpenZinnor/ZItDependencyGraph.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZObjectArray.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPlugArray.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "findFileTextures";

class FindFileTexturesCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new FindFileTexturesCommand; }
};

/// "name(type)" of a node.
void printEntry(const ZObject& node) {
    ZFnDependencyNode fn(node);
    std::cout << fn.name() << "(" << fn.typeName() << ")";
}

void printReport(const ZObject& texture, const ZObjectArray& path) {
    ZFnDependencyNode fn(texture);
    std::cout << "fileTexture node found, here are the information:" << std::endl;
    std::cout << "Name : " << fn.name() << std::endl;
    std::cout << "Type Name :" << fn.typeName() << std::endl;

    ZPlug namePlug = fn.findPlug("fileTextureName");
    ZObject value;
    if (!namePlug.getValue(value, ZDGContext::fsNormal)) {
        std::cerr << "error getting value from plug" << std::endl;
    } else {
        ZStatus status;
        ZFnStringData text(value, &status);
        const ZString name = text.string(&status);
        std::cout << "File Texture Name:" << name << std::endl;
        if (!status) std::cerr << "error getting string" << std::endl;
    }
    std::cout << std::endl;

    // From the last element of the path down to the first.
    std::cout << "Path: STARTS HERE -> ";
    for (unsigned i = path.length(); i-- > 0;) {
        printEntry(path[i]);
        std::cout << " -> ";
    }
    std::cout << "ENDS HERE" << std::endl << std::endl;
}

ZStatus FindFileTexturesCommand::doIt(const ZArgList& args) {
    if (args.length() == 0) {
        // The usage text names the command without its final "s"; it stays so.
        std::cerr << "usage: findFileTexture <node1> <node2> ..." << std::endl;
        return ZS::kFailure;
    }

    ZSelectionList list;
    for (unsigned i = 0; i < args.length(); ++i) {
        const ZString name = args.asString(i);
        // A name that matches nothing adds nothing; it is said, and the others go on.
        if (!list.add(name)) std::cerr << "no object matches '" << name << "'" << std::endl;
    }

    for (ZItSelectionList it(list); !it.isDone(); it.next()) {
        ZObject node;
        it.getDependNode(node);
        ZFnDependencyNode fn(node);
        // Only a shape belongs to shading groups; a transform, a texture or a
        // group itself is named and passed over.
        if (!node.hasFn(ZFn::kDagNode) || node.hasFn(ZFn::kTransform)) {
            std::cerr << "'" << fn.name() << "' is not a shape; it belongs to no shading group"
                      << std::endl;
            continue;
        }
        const ZObject groupsAttr = fn.attribute("instObjGroups");
        if (groupsAttr.isNull()) {
            std::cerr << "'" << fn.name() << "' has no instObjGroups" << std::endl;
            continue;
        }
        ZPlug groups(node, groupsAttr);
        ZPlug firstInstance = groups.elementByLogicalIndex(0);

        // The plugs it feeds: the shading groups it belongs to.
        ZPlugArray fed;
        ZStatus status;
        firstInstance.connectedTo(fed, false, true, &status);
        for (unsigned j = 0; j < fed.length(); ++j) {
            ZObject group = fed[j].node();
            ZItDependencyGraph walk(group, ZFn::kFileTexture, ZItDependencyGraph::kUpstream,
                                    ZItDependencyGraph::kBreadthFirst,
                                    ZItDependencyGraph::kNodeLevel, &status);
            if (!status) {
                std::cerr << "no fileTexture node found" << std::endl;
                return status;
            }
            walk.disablePruningOnFilter();
            for (; !walk.isDone(); walk.next()) {
                ZObject texture = walk.thisNode();
                ZObjectArray path;
                if (!walk.getNodePath(path))
                    std::cerr << "warning: cannot get node path" << std::endl;
                path.append(node);
                printReport(texture, path);
            }
        }
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Unknown",
    .version = "Unknown",
    .first = frame::command(kCommandName, FindFileTexturesCommand::creator),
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
