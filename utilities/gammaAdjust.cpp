// gammaAdjust: per-channel gamma correction of a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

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
    ~GammaNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject Red, Green, Blue, inputRGB;
    static ZObject RedGamma, GreenGamma, BlueGamma, Gamma;
    static ZObject OutputRed, OutputGreen, OutputBlue, OutputRGB;
};

ZTypeId GammaNode::id(kTypeId);
ZObject GammaNode::Red, GammaNode::Green, GammaNode::Blue, GammaNode::inputRGB;
ZObject GammaNode::RedGamma, GammaNode::GreenGamma, GammaNode::BlueGamma, GammaNode::Gamma;
ZObject GammaNode::OutputRed, GammaNode::OutputGreen, GammaNode::OutputBlue, GammaNode::OutputRGB;

GammaNode::~GammaNode() = default;

void* GammaNode::creator() {
    return new GammaNode;
}

// Three float children (long and short names in `names`) with one default and
// the given storable flag, then their compound, used as a colour and not
// hidden; `n` is left on the compound.
ZObject triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
               const char* const names[6], double value, bool storable, ZObject& x, ZObject& y,
               ZObject& z) {
    ZObject* children[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
        *children[i] = n.create(names[2 * i], names[2 * i + 1], ZFnNumericData::kFloat, value);
        n.setStorable(storable);
    }
    ZObject compound = n.create(longName, shortName, x, y, z);
    n.setUsedAsColor(true);
    n.setStorable(storable);
    n.setHidden(false);
    return compound;
}

ZStatus GammaNode::initialize() {
    ZFnNumericAttribute n;

    const char* const inputNames[6] = {"Red", "r", "Green", "g", "Blue", "b"};
    inputRGB = triple(n, "inputRGB", "rgb", inputNames, 1.0, true, Red, Green, Blue);
    n.setReadable(false);
    n.setWritable(true);

    // Gamma holds exponents, yet is marked as a colour so that the host offers
    // colour editing for it: intended, must stay.
    const char* const gammaNames[6] = {"RedGamma", "rg", "GreenGamma", "gg", "BlueGamma", "bg"};
    Gamma = triple(n, "Gamma", "grgb", gammaNames, 1.0, true, RedGamma, GreenGamma, BlueGamma);

    const char* const outputNames[6] = {"OutputRed", "or", "OutputGreen", "og", "OutputBlue", "ob"};
    OutputRGB =
        triple(n, "OutputRGB", "orgb", outputNames, 0.0, false, OutputRed, OutputGreen, OutputBlue);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject added[] = {Red,       Green, Blue,      inputRGB,    RedGamma,   GreenGamma,
                             BlueGamma, Gamma, OutputRed, OutputGreen, OutputBlue, OutputRGB};
    for (const ZObject& a : added) addAttribute(a);

    // The compounds reach the output through their children; the output's
    // children are declared to affect their parent.
    const ZObject inputs[] = {Red,       Green,     Blue,        RedGamma,  GreenGamma,
                              BlueGamma, OutputRed, OutputGreen, OutputBlue};
    for (const ZObject& a : inputs) attributeAffects(a, OutputRGB);
    return ZS::kSuccess;
}

ZStatus GammaNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == OutputRed || plug == OutputGreen || plug == OutputBlue || plug == OutputRGB))
        return ZS::kUnknownParameter;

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
