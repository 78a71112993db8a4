// contrastAdjust: per-channel bias and contrast curves applied to a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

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
    ~ContrastNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject Red, Green, Blue, inputRGB;
    static ZObject RedContrast, GreenContrast, BlueContrast, Contrast;
    static ZObject RedBias, GreenBias, BlueBias, Bias;
    static ZObject OutputRed, OutputGreen, OutputBlue, OutputRGB;
};

ZTypeId ContrastNode::id(kTypeId);
ZObject ContrastNode::Red, ContrastNode::Green, ContrastNode::Blue, ContrastNode::inputRGB;
ZObject ContrastNode::RedContrast, ContrastNode::GreenContrast, ContrastNode::BlueContrast,
    ContrastNode::Contrast;
ZObject ContrastNode::RedBias, ContrastNode::GreenBias, ContrastNode::BlueBias, ContrastNode::Bias;
ZObject ContrastNode::OutputRed, ContrastNode::OutputGreen, ContrastNode::OutputBlue,
    ContrastNode::OutputRGB;

ContrastNode::~ContrastNode() = default;

void* ContrastNode::creator() {
    return new ContrastNode;
}

// Three storable float children (long and short names in `names`) with one
// default, then their compound, used as a colour; `n` is left on the compound.
ZObject storableTriple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                       const char* const names[6], double value, ZObject& x, ZObject& y,
                       ZObject& z) {
    ZObject* children[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
        *children[i] = n.create(names[2 * i], names[2 * i + 1], ZFnNumericData::kFloat, value);
        n.setStorable(true);
    }
    ZObject compound = n.create(longName, shortName, x, y, z);
    n.setUsedAsColor(true);
    n.setStorable(true);
    n.setHidden(false);
    return compound;
}

ZStatus ContrastNode::initialize() {
    ZFnNumericAttribute n;

    const char* const inputNames[6] = {"Red", "r", "Green", "g", "Blue", "b"};
    inputRGB = storableTriple(n, "inputRGB", "rgb", inputNames, 1.0, Red, Green, Blue);
    n.setReadable(false);
    n.setWritable(true);

    // Contrast and Bias hold exponents and midpoints, yet are marked as colours
    // so that the host offers colour editing for them: intended, must stay.
    const char* const contrastNames[6] = {"RedContrast", "rc",           "GreenContrast",
                                          "gc",          "BlueContrast", "bc"};
    Contrast = storableTriple(n, "Contrast", "crgb", contrastNames, 1.0, RedContrast, GreenContrast,
                              BlueContrast);

    const char* const biasNames[6] = {"RedBias", "rb", "GreenBias", "gb", "BlueBias", "bb"};
    Bias = storableTriple(n, "Bias", "brgb", biasNames, 0.5, RedBias, GreenBias, BlueBias);

    OutputRed = n.create("OutputRed", "or", ZFnNumericData::kFloat, 0.0);
    OutputGreen = n.create("OutputGreen", "og", ZFnNumericData::kFloat, 0.0);
    OutputBlue = n.create("OutputBlue", "ob", ZFnNumericData::kFloat, 0.0);
    OutputRGB = n.create("OutputRGB", "orgb", OutputRed, OutputGreen, OutputBlue);
    n.setUsedAsColor(true);
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject added[] = {Red,         Green,         Blue,         inputRGB,
                             RedContrast, GreenContrast, BlueContrast, Contrast,
                             RedBias,     GreenBias,     BlueBias,     Bias,
                             OutputRed,   OutputGreen,   OutputBlue,   OutputRGB};
    for (const ZObject& a : added) addAttribute(a);

    // The compounds reach the output through their children; the output's
    // children are declared to affect their parent.
    const ZObject inputs[] = {Red,           Green,        Blue,        RedContrast,
                              GreenContrast, BlueContrast, RedBias,     GreenBias,
                              BlueBias,      OutputRed,    OutputGreen, OutputBlue};
    for (const ZObject& a : inputs) attributeAffects(a, OutputRGB);
    return ZS::kSuccess;
}

ZStatus ContrastNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == OutputRed || plug == OutputGreen || plug == OutputBlue || plug == OutputRGB))
        return ZS::kUnknownParameter;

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
