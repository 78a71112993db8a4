// recordDataCommand: the blind-data type "blindComplexData" (a list of int and double records)
// and the command of the same name that attaches five records to every selected node.
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnPluginData.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZPxData.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include "blinddata/recordData.h"

#include <iostream>
#include <memory>

namespace {

using blind::BlindComplexData;
using blind::BlindComplexDataRecord;

const char* const kCommandName = "blindComplexData";

// doIt captures the selection in an iterator, and redoIt does the work on each node it yields: add
// the attribute, set five records, then read them back and print them.
class BlindComplexDataCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;
    ZStatus redoIt() override;
    ZStatus undoIt() override { return ZS::kSuccess; }
    bool isUndoable() const override { return true; }

    static void* creator() { return new BlindComplexDataCommand; }

  private:
    // Null until doIt creates it, which is why the loop in redoIt tests the pointer first. It
    // outlives doIt, so later calls share its position.
    std::unique_ptr<ZItSelectionList> m_iterator;
};

// The arguments are ignored; the active selection is the only input. The kInvalid filter is passed
// where a particular node type could be named.
ZStatus BlindComplexDataCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZStatus status;
    m_iterator = std::make_unique<ZItSelectionList>(list, ZFn::kInvalid, &status);
    if (!status) return status;
    return redoIt();
}

// Handles the nodes one at a time: a node that fails a checked step is reported and skipped, and
// the result is success even then.
ZStatus BlindComplexDataCommand::redoIt() {
    // The iterator goes on from where it stands: a redo after doIt finds it done.
    for (; m_iterator && !m_iterator->isDone(); m_iterator->next()) {
        ZObject node;
        if (!m_iterator->getDependNode(node)) {
            std::cerr << "Error getting the dependency node" << std::endl;
            // In a for loop, continue still runs next(), so a bad item cannot stall the loop.
            continue;
        }
        ZStatus status;
        ZFnDependencyNode fn(node, &status);
        if (!status) {
            std::cerr << "Error creating ZFnDependencyNode" << std::endl;
            continue;
        }
        std::cerr << "Creating attr..." << std::endl;
        ZFnTypedAttribute typed;
        // A new attribute object is created for each node inside the loop. The type id is the one
        // BlindComplexData reports from dataTypeId.
        ZObject attr = typed.create("blindComplexData", "BCD", ZTypeId(blind::kComplexTypeId),
                                    ZObject::kNullObj);
        std::cerr << "Adding attr..." << std::endl;
        fn.addAttribute(attr, ZFnDependencyNode::kDynamicAttr);

        // Five records, handed to the plug; the host takes the value over.
        ZPlug plug(node, attr);
        // The constructor calls setLength(5, false), so five zeroed records exist before the loop
        // indexes them.
        auto* data = new BlindComplexData(5);
        std::cout << "setting data values..." << std::endl;
        for (unsigned i = 0; i < 5; ++i) {
            BlindComplexDataRecord& r = (*data)[i];
            // Subtracting a negative adds, so record 0 becomes 10 and 20.02, and record 4 becomes
            // 14 and 24.02.
            r.intValue = static_cast<int>(i) + 10;
            r.doubleValue = static_cast<double>(i) - (-20.02);
        }
        // Since ownership passes here, `data` is neither deleted nor used afterwards; the check
        // below goes through the plug instead.
        plug.setValue(data);

        ZObject stored;
        if (!plug.getValue(stored, ZDGContext::fsNormal)) {
            std::cerr << "error getting value off plug" << std::endl;
            continue;
        }
        ZFnPluginData fnData(stored, &status);
        // The pointer itself is tested for null, not the status. The cast relies on the attribute
        // having been created with this class's type id.
        const auto* value = static_cast<const BlindComplexData*>(fnData.constData(&status));
        if (!value) {
            std::cout << "Null data" << std::endl;
            continue;
        }
        std::cout << "retrieving data values..." << std::endl;
        // Uses the stored value's own length rather than 5, so the printout shows what the plug
        // really returned. The const operator[] is the one called here.
        for (unsigned i = 0; i < value->length(); ++i) {
            const BlindComplexDataRecord& r = (*value)[i];
            std::cout << "rec #" << i << ": " << r.intValue << ", " << r.doubleValue << std::endl;
        }
    }
    return ZS::kSuccess;
}

// Both entry points pass this same object, so loading and unloading work from one description of
// the data type and the command.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::data(blind::kComplexTypeName, blind::kComplexTypeId, BlindComplexData::creator),
    .second = frame::command(kCommandName, BlindComplexDataCommand::creator),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::uninitialize(plugin, kRegistration);
}
