// scaleNode: a node that multiplies its input by a factor, the smallest plug-in
// written the way the suite's deliverables are.
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

// Pick a type id of your own: ids are unique across every plug-in a host loads.
const char* const kNodeName = "ScaleNode";
const unsigned kTypeId = 0x7F001;

class ScaleNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZObject input;
    static ZObject output;
};

ZObject ScaleNode::input;
ZObject ScaleNode::output;

void* ScaleNode::creator() {
    return new ScaleNode;
}

ZStatus ScaleNode::initialize() {
    ZFnNumericAttribute n;
    input = n.create("input", "in", ZFnNumericData::kFloat, 1.0);
    n.setStorable(true);
    output = n.create("output", "out", ZFnNumericData::kFloat, 0.0);
    n.setWritable(false);
    n.setStorable(false);

    ZStatus status = addAttribute(input);
    if (!status) return status;
    status = addAttribute(output);
    if (!status) return status;
    return attributeAffects(input, output);
}

ZStatus ScaleNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == output)) return ZS::kUnknownParameter;
    const float in = block.inputValue(input).asFloat();
    ZDataHandle out = block.outputValue(output);
    out.set(in * 2.0f);
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Plug-in Template",
    .version = "1.0",
    .first = frame::node(kNodeName, kTypeId, ScaleNode::creator, ScaleNode::initialize),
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
