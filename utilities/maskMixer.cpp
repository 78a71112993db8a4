// maskMixer: the sum of two colours, each weighted channel by channel by a mask.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

const char* const kNodeName = "MixtureNode";
const unsigned kTypeId = 0x81007;
const char* const kClassification = "utility/color";

// The capitalised input names ("Color1", "Mask1R", ...) are intended and must
// stay: stored scenes use them.
class MixtureNode : public ZPxNode {
  public:
    ~MixtureNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject Color1R, Color1G, Color1B, Color1;
    static ZObject Color2R, Color2G, Color2B, Color2;
    static ZObject Mask1R, Mask1G, Mask1B, Mask1;
    static ZObject Mask2R, Mask2G, Mask2B, Mask2;
    static ZObject outColorR, outColorG, outColorB, outColor;
};

ZTypeId MixtureNode::id(kTypeId);
ZObject MixtureNode::Color1R, MixtureNode::Color1G, MixtureNode::Color1B, MixtureNode::Color1;
ZObject MixtureNode::Color2R, MixtureNode::Color2G, MixtureNode::Color2B, MixtureNode::Color2;
ZObject MixtureNode::Mask1R, MixtureNode::Mask1G, MixtureNode::Mask1B, MixtureNode::Mask1;
ZObject MixtureNode::Mask2R, MixtureNode::Mask2G, MixtureNode::Mask2B, MixtureNode::Mask2;
ZObject MixtureNode::outColorR, MixtureNode::outColorG, MixtureNode::outColorB,
    MixtureNode::outColor;

MixtureNode::~MixtureNode() = default;

void* MixtureNode::creator() {
    return new MixtureNode;
}

// Three float children (long and short names in `names`) with one default,
// storable or left with the host's flags, then their compound; `n` is left on
// the compound.
ZObject triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
               const char* const names[6], double value, bool storableChildren, ZObject& x,
               ZObject& y, ZObject& z) {
    ZObject* children[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
        *children[i] = n.create(names[2 * i], names[2 * i + 1], ZFnNumericData::kFloat, value);
        if (storableChildren) n.setStorable(true);
    }
    return n.create(longName, shortName, x, y, z);
}

// An input colour or mask compound: storable, used as a colour, not hidden.
void colorInput(ZFnNumericAttribute& n) {
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setHidden(false);
}

ZStatus MixtureNode::initialize() {
    ZFnNumericAttribute n;

    // The colours take their defaults from the compound, the masks from their children.
    const char* const color1Names[6] = {"Color1R", "c1r", "Color1G", "c1g", "Color1B", "c1b"};
    Color1 = triple(n, "Color1", "c1", color1Names, 0.0, false, Color1R, Color1G, Color1B);
    colorInput(n);
    n.setDefault(1.0f, 1.0f, 1.0f);

    const char* const color2Names[6] = {"Color2R", "c2r", "Color2G", "c2g", "Color2B", "c2b"};
    Color2 = triple(n, "Color2", "c2", color2Names, 0.0, false, Color2R, Color2G, Color2B);
    colorInput(n);
    n.setDefault(0.0f, 0.0f, 0.0f);

    const char* const mask1Names[6] = {"Mask1R", "m1r", "Mask1G", "m1g", "Mask1B", "m1b"};
    Mask1 = triple(n, "Mask1", "m1", mask1Names, 0.5, false, Mask1R, Mask1G, Mask1B);
    colorInput(n);

    const char* const mask2Names[6] = {"Mask2R", "m2r", "Mask2G", "m2g", "Mask2B", "m2b"};
    Mask2 = triple(n, "Mask2", "m2", mask2Names, 0.5, true, Mask2R, Mask2G, Mask2B);
    colorInput(n);

    const char* const outNames[6] = {"outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"};
    outColor = triple(n, "outColor", "oc", outNames, 0.0, false, outColorR, outColorG, outColorB);
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject added[] = {Color1R, Color1G, Color1B,   Color1,    Color2R,   Color2G, Color2B,
                             Color2,  Mask1R,  Mask1G,    Mask1B,    Mask1,     Mask2R,  Mask2G,
                             Mask2B,  Mask2,   outColorR, outColorG, outColorB, outColor};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject inputs[] = {Mask1R,  Mask1G,  Mask1B,  Mask1,  Mask2R,  Mask2G,  Mask2B,  Mask2,
                              Color1R, Color1G, Color1B, Color1, Color2R, Color2G, Color2B, Color2};
    for (const ZObject& a : inputs) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

ZStatus MixtureNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

    ZFloatVector c1 = block.inputValue(Color1).asFloatVector();
    ZFloatVector c2 = block.inputValue(Color2).asFloatVector();
    const ZFloatVector m1 = block.inputValue(Mask1).asFloatVector();
    const ZFloatVector m2 = block.inputValue(Mask2).asFloatVector();

    // Weight each colour by its own mask, then add; nothing is normalised or clamped.
    for (unsigned i = 0; i < 3; ++i) {
        c1[i] = m1[i] * c1[i];
        c2[i] = m2[i] * c2[i];
    }
    ZFloatVector result;
    for (unsigned i = 0; i < 3; ++i) result[i] = c1[i] + c2[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, MixtureNode::creator, MixtureNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
