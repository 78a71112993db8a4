// shortDataCommand: "blindShortData" adds a 16-bit blind-data attribute to every selected node.
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include <iostream>

namespace {

const char* const kCommandName = "blindShortData";

// Holds no state between calls: unlike a command that stores an iterator, it looks up its nodes
// afresh each time.
class BlindShortDataCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;
    ZStatus redoIt() override;

    static void* creator() { return new BlindShortDataCommand; }
};

ZStatus BlindShortDataCommand::doIt(const ZArgList&) {
    return redoIt();
}

// Reads the active selection at the moment of the call, so a repeated call works on whatever is
// selected then. An empty selection does nothing and returns success.
ZStatus BlindShortDataCommand::redoIt() {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    for (ZItSelectionList it(list, ZFn::kInvalid); !it.isDone(); it.next()) {
        ZObject node;
        if (!it.getDependNode(node)) {
            std::cerr << "Error getting the dependency node" << std::endl;
            continue;
        }
        ZStatus status;
        ZFnDependencyNode fn(node, &status);
        if (!status) {
            std::cerr << "Error creating ZFnDependencyNode" << std::endl;
            continue;
        }
        ZFnNumericAttribute numeric;
        // The 99.0 is passed as the default when the attribute is created; no value is set on the
        // node separately. The attribute is made anew for each node.
        ZObject attr = numeric.create("blindData", "bd", ZFnNumericData::kShort, 99.0, &status);
        if (!status) {
            std::cerr << "Error creating new attribute" << std::endl;
            continue;
        }
        // Failure here needs no continue, as nothing follows in the loop body; the next node is
        // tried either way.
        if (!fn.addAttribute(attr, ZFnDependencyNode::kDynamicAttr))
            std::cerr << "Error adding dynamic attribute" << std::endl;
    }
    // Success whatever happened to the items: the messages say what failed.
    return ZS::kSuccess;
}

// Only `first` is filled in, because a built-in numeric type is used and there is no data type to
// register.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, BlindShortDataCommand::creator),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::uninitialize(plugin, kRegistration);
}
