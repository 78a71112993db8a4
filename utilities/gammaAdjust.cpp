// gammaAdjust: per-channel gamma correction of a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>

namespace {

const char* const kNodeName = "GammaNode";
const unsigned kTypeId = 0x81009;
const char* const kClassification = "utility/color";

// The attribute names (capitalised, "inputRGB"/"OutputRGB" instead of the
// outColor convention) are intended and must stay: stored scenes use them.
class GammaNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new GammaNode; }
    static ZStatus initialize();

    static inline ZObject Red, Green, Blue, inputRGB;
    static inline ZObject RedGamma, GreenGamma, BlueGamma, Gamma;
    static inline ZObject OutputRed, OutputGreen, OutputBlue, OutputRGB;
};

ZStatus GammaNode::initialize() {
    using namespace attr;
    Builder b;
    b.triple(inputRGB, Red, Green, Blue, {"inputRGB", "rgb", "Red", "r", "Green", "g", "Blue", "b"},
             {1.0f, 1.0f, 1.0f}, Role{colorFlags | shown | notReadable | writable, storable});
    // Gamma holds exponents, yet is marked as a colour so that the host offers
    // colour editing for it: intended, must stay.
    b.triple(Gamma, RedGamma, GreenGamma, BlueGamma,
             {"Gamma", "grgb", "RedGamma", "rg", "GreenGamma", "gg", "BlueGamma", "bg"},
             {1.0f, 1.0f, 1.0f}, Role{colorFlags | shown, storable});
    b.triple(OutputRGB, OutputRed, OutputGreen, OutputBlue,
             {"OutputRGB", "orgb", "OutputRed", "or", "OutputGreen", "og", "OutputBlue", "ob"},
             {0.0f, 0.0f, 0.0f}, Role{outputFlags | usedAsColor, notStorable});

    b.add(Red, Green, Blue, inputRGB, RedGamma, GreenGamma, BlueGamma, Gamma, OutputRed,
          OutputGreen, OutputBlue, OutputRGB);
    // The compounds reach the output through their children; the output's
    // children are declared to affect their parent.
    b.dependsOn(OutputRGB, Red, Green, Blue, RedGamma, GreenGamma, BlueGamma, OutputRed,
                OutputGreen, OutputBlue);
    return b.status();
}

ZStatus GammaNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, OutputRGB)) return ZS::kUnknownParameter;

    const ZFloatVector x = block.inputValue(inputRGB).asFloatVector();
    const ZFloatVector g = block.inputValue(Gamma).asFloatVector();
    ZDataHandle out = block.outputValue(OutputRGB);
    ZFloatVector& result = out.asFloatVector();

    for (unsigned i = 0; i < 3; ++i) {
        // Inputs are not guarded: a gamma of 0 gives an infinite exponent (its
        // limit, signed like the gamma, instead of a division by zero), and a
        // negative value under a non-integral exponent gives NaN.
        const double gamma = g[i];
        const double e = gamma == 0.0 ? std::copysign(HUGE_VAL, gamma) : 1.0 / gamma;
        result[i] = static_cast<float>(std::pow(static_cast<double>(x[i]), e));
    }
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, GammaNode::creator, GammaNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
