// shakeNode: the node "jitter", its input plus a pseudo-random offset that changes with the whole
// time.
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

const char* const kNodeName = "jitter";
const unsigned kTypeId = 0x80009;

// The three-part Wichmann-Hill generator (Applied Statistics algorithm AS 183).
// Its state belongs to the loaded library and is reseeded at every evaluation.
int g_s1 = 0, g_s2 = 0, g_s3 = 0;

void seed(int d) {
    g_s1 = d;
    g_s2 = (17 * d) % 256;
    g_s3 = (23 * d) % 256;
}

/// One draw in [0, 1); each product formed without overflow as a·(s mod q) − r·⌊s / q⌋.
double draw() {
    auto step = [](int& s, int a, int q, int r, int m) {
        s = a * (s % q) - r * (s / q);
        if (s < 0) s += m;
    };
    step(g_s1, 171, 177, 2, 30269);
    step(g_s2, 172, 176, 35, 30307);
    step(g_s3, 170, 178, 63, 30323);
    const double x = g_s1 / 30269.0 + g_s2 / 30307.0 + g_s3 / 30323.0;
    return x - std::trunc(x);
}

/// The low eight bits of the time truncated toward zero, as the two's
/// complement value has them (time −1 gives 255). Computed in double so that a
/// time beyond the integer range is still defined; a time that is not finite
/// counts as 0.
int lowByte(float time) {
    if (!std::isfinite(time)) return 0;
    double d = std::fmod(std::trunc(static_cast<double>(time)), 256.0);
    if (d < 0) d += 256.0;
    return static_cast<int>(d);
}

class JitterValueNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new JitterValueNode; }
    static ZStatus initialize();

    static inline ZObject time, scale, input, output;
};

ZStatus JitterValueNode::initialize() {
    using namespace attr;
    Builder b;
    b.number(time, "time", "tm", kFloat, 0.0, storable);
    b.number(scale, "scale", "sc", kFloat, 1.0, storable);
    b.number(input, "input", "in", kFloat, 0.0, storable);
    b.number(output, "output", "out", kFloat, 0.0, notWritable | notStorable);
    b.report(prefixed("addAttribute"));
    b.add(time, scale, input, output);
    b.report(prefixed("attributeAffects"));
    b.dependsOn(output, time, scale, input);
    return b.status();
}

ZStatus JitterValueNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == output)) return ZS::kUnknownParameter;

    ZStatus status;
    const float t = block.inputValue(time, &status).asFloat();
    const float sc = block.inputValue(scale, &status).asFloat();
    const float in = block.inputValue(input, &status).asFloat();
    if (!status) {
        std::cerr << "ERROR getting data\n";
        return ZS::kSuccess;
    }

    // The same whole time always gives the same offset: four draws are
    // discarded, the fifth is kept in single precision.
    const int d = lowByte(t);
    seed(d);
    for (int i = 0; i < 4; ++i) draw();
    const float r = static_cast<float>(draw());

    ZDataHandle out = block.outputValue(output);
    out.set(static_cast<float>((r - 0.5) * sc + in));
    block.setClean(plug);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, JitterValueNode::creator, JitterValueNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
