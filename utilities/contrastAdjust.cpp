// contrastAdjust: per-channel bias and contrast curves applied to a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <limits>

namespace {

const char* const kNodeName = "ContrastNode";
const unsigned kTypeId = 0x81008;
const char* const kClassification = "utility/color";

// The attribute names (capitalised, "inputRGB"/"OutputRGB" instead of the
// outColor convention) are intended and must stay: stored scenes use them.
class ContrastNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new ContrastNode; }
    static ZStatus initialize();

    static inline ZObject Red, Green, Blue, inputRGB;
    static inline ZObject RedContrast, GreenContrast, BlueContrast, Contrast;
    static inline ZObject RedBias, GreenBias, BlueBias, Bias;
    static inline ZObject OutputRed, OutputGreen, OutputBlue, OutputRGB;
};

ZStatus ContrastNode::initialize() {
    using namespace attr;
    Builder b;
    // Storable children with one default, then their compound, used as a colour.
    const Role color{colorFlags | shown, storable};
    b.triple(inputRGB, Red, Green, Blue, {"inputRGB", "rgb", "Red", "r", "Green", "g", "Blue", "b"},
             {1.0f, 1.0f, 1.0f}, Role{color.compound | notReadable | writable, storable});
    // Contrast and Bias hold exponents and midpoints, yet are marked as colours
    // so that the host offers colour editing for them: intended, must stay.
    b.triple(Contrast, RedContrast, GreenContrast, BlueContrast,
             {"Contrast", "crgb", "RedContrast", "rc", "GreenContrast", "gc", "BlueContrast", "bc"},
             {1.0f, 1.0f, 1.0f}, color);
    b.triple(Bias, RedBias, GreenBias, BlueBias,
             {"Bias", "brgb", "RedBias", "rb", "GreenBias", "gb", "BlueBias", "bb"},
             {0.5f, 0.5f, 0.5f}, color);
    b.triple(OutputRGB, OutputRed, OutputGreen, OutputBlue,
             {"OutputRGB", "orgb", "OutputRed", "or", "OutputGreen", "og", "OutputBlue", "ob"},
             {0.0f, 0.0f, 0.0f}, Role{outputFlags | usedAsColor});

    b.add(Red, Green, Blue, inputRGB, RedContrast, GreenContrast, BlueContrast, Contrast, RedBias,
          GreenBias, BlueBias, Bias, OutputRed, OutputGreen, OutputBlue, OutputRGB);
    // The compounds reach the output through their children; the output's
    // children are declared to affect their parent.
    b.dependsOn(OutputRGB, Red, Green, Blue, RedContrast, GreenContrast, BlueContrast, RedBias,
                GreenBias, BlueBias, OutputRed, OutputGreen, OutputBlue);
    return b.status();
}

ZStatus ContrastNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, OutputRGB)) return ZS::kUnknownParameter;

    const ZFloatVector x = block.inputValue(inputRGB).asFloatVector();
    const ZFloatVector k = block.inputValue(Contrast).asFloatVector();
    const ZFloatVector b = block.inputValue(Bias).asFloatVector();
    ZDataHandle out = block.outputValue(OutputRGB);
    ZFloatVector& result = out.asFloatVector();

    const float h = static_cast<float>(std::log(0.5));
    for (unsigned i = 0; i < 3; ++i) {
        // The bias exponent carries the value b to 0.5. Inputs are not guarded:
        // a bias of exactly 1 gives ln b = 0, taken as the quotient's limit
        // (minus infinity) instead of a division by zero; a bias of 0 maps every
        // value to 1; a negative bias, or a negative base under a non-integral
        // exponent, gives NaN. The host passes these on like any other value.
        const double lnb = std::log(static_cast<double>(b[i]));
        const float e = lnb == 0.0 ? -std::numeric_limits<float>::infinity()
                                   : static_cast<float>(static_cast<double>(h) / lnb);
        const double y = std::pow(static_cast<double>(x[i]), static_cast<double>(e));

        // The contrast exponent steepens (above 1) or flattens (below 1) the
        // curve about 0.5; y = 0.5 takes the upper branch.
        const double c = k[i];
        const double r =
            y < 0.5 ? 0.5 * std::pow(2.0 * y, c) : 1.0 - 0.5 * std::pow(2.0 * (1.0 - y), c);
        result[i] = static_cast<float>(r);
    }
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, ContrastNode::creator, ContrastNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
