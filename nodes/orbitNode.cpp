// orbitNode: the node "circle", the sine and cosine of a phase that turns once every "frames".
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

const char* const kNodeName = "circle";
const unsigned kTypeId = 0x80005;

class CircleValueNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new CircleValueNode; }
    static ZStatus initialize();

    static inline ZObject input, scale, frames, sineOutput, cosineOutput;
};

ZStatus CircleValueNode::initialize() {
    using namespace attr;
    Builder b;
    b.number(input, "input", "in", kFloat, 0.0, storable);
    b.number(scale, "scale", "sc", kFloat, 10.0, storable);
    b.number(frames, "frames", "fr", kFloat, 48.0, storable);
    b.number(sineOutput, "sineOutput", "so", kFloat, 0.0, notWritable | notStorable);
    b.number(cosineOutput, "cosineOutput", "co", kFloat, 0.0, notWritable | notStorable);
    b.report(prefixed("addAttribute"));
    b.add(input, scale, frames, sineOutput, cosineOutput);
    b.report(prefixed("attributeAffects"));
    b.dependsOn({sineOutput, cosineOutput}, input, scale, frames);
    return b.status();
}

ZStatus CircleValueNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == sineOutput) && !(plug == cosineOutput)) return ZS::kUnknownParameter;

    ZStatus status;
    const float in = block.inputValue(input, &status).asFloat();
    const float sc = block.inputValue(scale, &status).asFloat();
    const float fr = block.inputValue(frames, &status).asFloat();
    if (!status) {
        std::cerr << "ERROR getting data" << std::endl;
        return ZS::kSuccess;
    }

    // The phase in single precision, with this literal for 2π. A phase of no
    // frames has no turn to take: it stays at 0 rather than becoming infinite.
    const float angle = fr == 0.0f ? 0.0f : static_cast<float>(in / fr * 6.2831853);
    block.outputValue(sineOutput)
        .set(static_cast<float>(std::sin(static_cast<double>(angle)) * sc));
    block.outputValue(cosineOutput)
        .set(static_cast<float>(std::cos(static_cast<double>(angle)) * sc));
    // Both are written; only the one asked for is clean.
    block.setClean(plug);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, CircleValueNode::creator, CircleValueNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
