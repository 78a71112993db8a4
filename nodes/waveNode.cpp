// waveNode: the node "sine", ten times the sine of its input.
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

// Provides a one-input node: compute reads the input from the data block, writes ten times its
// sine to the output and marks that plug clean, while both plug-in entry points pass one shared
// registration record to the frame helpers.
const char* const kNodeName = "sine";
const unsigned kTypeId = 0x80012;

class SineValueNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new SineValueNode; }
    static ZStatus initialize();

    // Static, so all instances share these handles; initialize must fill them before compute
    // compares a plug with output.
    static inline ZObject input, output;
};

ZStatus SineValueNode::initialize() {
    using namespace attr;
    Builder b;
    b.number(input, "input", "in", kFloat, 0.0, storable);
    b.number(output, "output", "out", kFloat, 0.0, notWritable | notStorable);
    b.report(prefixed("addAttribute"));
    b.add(input, output);
    b.report(prefixed("attributeAffects"));
    // Must cover each input that compute reads, so that a change there reaches output.
    b.dependsOn(output, input);
    return b.status();
}

ZStatus SineValueNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == output)) return ZS::kUnknownParameter;

    ZStatus status;
    const float in = block.inputValue(input, &status).asFloat();
    if (!status) {
        std::cerr << "ERROR getting data" << std::endl;
        return ZS::kSuccess;
    }

    // std::sin takes radians: an input of 0 gives 0, about 1.5708 gives 10, and finite inputs stay
    // within -10 to 10.
    ZDataHandle out = block.outputValue(output);
    // The double-precision sine of the float input, the product rounded to float.
    out.set(static_cast<float>(std::sin(static_cast<double>(in)) * 10.0));
    // Comes after the write, so the plug is marked clean only once it holds the new value.
    block.setClean(plug);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, SineValueNode::creator, SineValueNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
