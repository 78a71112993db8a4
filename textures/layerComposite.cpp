// layerComposite: composites a foreground over a new background under a mask.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

const char* const kNodeName = "CompositeNode";
const unsigned kTypeId = 0x8100C;
const char* const kClassification = "texture/2d";

// The capital G of foreGround and backGround is intended and must stay.
class CompositeNode : public ZPxNode {
  public:
    ~CompositeNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject foreGroundR, foreGroundG, foreGroundB, foreGround;
    static ZObject backGroundR, backGroundG, backGroundB, backGround;
    static ZObject backColorR, backColorG, backColorB, backColor;
    static ZObject mask;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outAlpha;
};

ZTypeId CompositeNode::id(kTypeId);
ZObject CompositeNode::foreGroundR, CompositeNode::foreGroundG, CompositeNode::foreGroundB,
    CompositeNode::foreGround;
ZObject CompositeNode::backGroundR, CompositeNode::backGroundG, CompositeNode::backGroundB,
    CompositeNode::backGround;
ZObject CompositeNode::backColorR, CompositeNode::backColorG, CompositeNode::backColorB,
    CompositeNode::backColor;
ZObject CompositeNode::mask;
ZObject CompositeNode::outColorR, CompositeNode::outColorG, CompositeNode::outColorB,
    CompositeNode::outColor;
ZObject CompositeNode::outAlpha;

CompositeNode::~CompositeNode() = default;

void* CompositeNode::creator() {
    return new CompositeNode;
}

// A colour input: three storable float children with one default (long and short
// names in `names`), then the compound, which takes its default from them.
ZObject colorInput(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                   const char* const names[6], float value, ZObject& r, ZObject& g, ZObject& b) {
    ZObject* children[3] = {&r, &g, &b};
    for (int i = 0; i < 3; ++i) {
        *children[i] = n.create(names[2 * i], names[2 * i + 1], ZFnNumericData::kFloat, value);
        n.setStorable(true);
    }
    ZObject compound = n.create(longName, shortName, r, g, b);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setHidden(false);
    return compound;
}

ZStatus CompositeNode::initialize() {
    ZFnNumericAttribute n;

    const char* const foreGroundNames[6] = {"foreGroundR", "fgr",         "foreGroundG",
                                            "fgg",         "foreGroundB", "fgb"};
    foreGround = colorInput(n, "foreGround", "fg", foreGroundNames, 0.0f, foreGroundR, foreGroundG,
                            foreGroundB);
    const char* const backGroundNames[6] = {"backGroundR", "bgr",         "backGroundG",
                                            "bgg",         "backGroundB", "bgb"};
    backGround = colorInput(n, "backGround", "bg", backGroundNames, 1.0f, backGroundR, backGroundG,
                            backGroundB);
    const char* const backColorNames[6] = {"backColorR", "bkr",        "backColorG",
                                           "bkg",        "backColorB", "bkb"};
    backColor =
        colorInput(n, "backColor", "bk", backColorNames, 1.0f, backColorR, backColorG, backColorB);

    mask = n.create("mask", "ms", ZFnNumericData::kFloat, 0.0);
    n.setStorable(true);
    n.setHidden(false);

    outColorR = n.create("outColorR", "ocr", ZFnNumericData::kFloat, 0.0);
    outColorG = n.create("outColorG", "ocg", ZFnNumericData::kFloat, 0.0);
    outColorB = n.create("outColorB", "ocb", ZFnNumericData::kFloat, 0.0);
    outColor = n.create("outColor", "oc", outColorR, outColorG, outColorB);
    n.setHidden(true);
    outAlpha = n.create("outAlpha", "oa", ZFnNumericData::kFloat, 0.0);
    n.setHidden(true);

    const ZObject added[] = {foreGroundR, foreGroundG, foreGroundB, foreGround, mask,
                             backGroundR, backGroundG, backGroundB, backGround, backColorR,
                             backColorG,  backColorB,  backColor,   outColorR,  outColorG,
                             outColorB,   outColor,    outAlpha};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject inputs[] = {foreGround, backGround, mask, backColor};
    for (const ZObject& a : inputs) attributeAffects(a, outColor);
    for (const ZObject& a : inputs) attributeAffects(a, outAlpha);
    return ZS::kSuccess;
}

ZStatus CompositeNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outAlpha))
        return ZS::kUnknownParameter;

    const ZFloatVector f = block.inputValue(foreGround).asFloatVector();
    const ZFloatVector g = block.inputValue(backGround).asFloatVector();
    const ZFloatVector k = block.inputValue(backColor).asFloatVector();
    const double m = block.inputValue(mask).asFloat();

    // Where the mask is partial, the backing colour the foreground was made over is
    // taken out and the new background put in for the uncovered share. A mask that is
    // not a number counts as empty.
    ZFloatVector color;
    if (m > 0.99999) {
        color = f;
    } else if (m >= 0.00001) {
        const double d = 1.0 - m;
        for (unsigned i = 0; i < 3; ++i)
            color[i] = static_cast<float>(g[i] * d + (f[i] - d * k[i]));
    } else {
        color = g;
    }

    // A channel that is negative or not a number becomes 0, then one above 1 becomes 1.
    for (unsigned i = 0; i < 3; ++i) {
        if (!(color[i] >= 0.0f)) color[i] = 0.0f;
        if (color[i] > 1.0f) color[i] = 1.0f;
    }

    ZDataHandle colorHandle = block.outputValue(outColor);
    colorHandle.asFloatVector() = color;
    colorHandle.setClean();

    ZDataHandle alphaHandle = block.outputValue(outAlpha);
    alphaHandle.asFloat() = static_cast<float>((color.x + color.y + color.z) * 0.3333333333333333);
    alphaHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = "Programmable Composite Texture Test",
    .first = frame::node(kNodeName, kTypeId, CompositeNode::creator, CompositeNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
