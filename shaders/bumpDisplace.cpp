// bumpDisplace: a displacement node driven by the brightness of a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "shaders/shadingAttributes.h"

namespace {

using shading::Triple;

const char* const kNodeName = "DispNodeExample";
const unsigned kTypeId = 0x81011;
const char* const kClassification = "shader/displacement";

class BumpDisplaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject color1R, color1G, color1B, color;
    static ZObject factor;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outTransR, outTransG, outTransB, outTransparency;
    static ZObject displacement;
};

ZTypeId BumpDisplaceNode::id(kTypeId);
ZObject BumpDisplaceNode::color1R, BumpDisplaceNode::color1G, BumpDisplaceNode::color1B,
    BumpDisplaceNode::color;
ZObject BumpDisplaceNode::factor;
ZObject BumpDisplaceNode::outColorR, BumpDisplaceNode::outColorG, BumpDisplaceNode::outColorB,
    BumpDisplaceNode::outColor;
ZObject BumpDisplaceNode::outTransR, BumpDisplaceNode::outTransG, BumpDisplaceNode::outTransB,
    BumpDisplaceNode::outTransparency;
ZObject BumpDisplaceNode::displacement;

void* BumpDisplaceNode::creator() {
    return new BumpDisplaceNode;
}

Triple triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
              const char* const names[6]) {
    Triple t;
    t.x = n.create(names[0], names[1], ZFnNumericData::kFloat, 0.0);
    t.y = n.create(names[2], names[3], ZFnNumericData::kFloat, 0.0);
    t.z = n.create(names[4], names[5], ZFnNumericData::kFloat, 0.0);
    t.compound = n.create(longName, shortName, t.x, t.y, t.z);
    return t;
}

void computedOutput(ZFnNumericAttribute& n) {
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);
}

ZStatus BumpDisplaceNode::initialize() {
    ZFnNumericAttribute n;

    // "Color" with children "color1R" ..., and "Factor", are capitalised as intended and must stay.
    const char* const colorNames[6] = {"color1R", "c1r", "color1G", "c1g", "color1B", "c1b"};
    Triple t = triple(n, "Color", "c1", colorNames);
    color1R = t.x, color1G = t.y, color1B = t.z, color = t.compound;
    n.setDefault(1.0f, 1.0f, 1.0f);
    n.setStorable(true);
    n.setUsedAsColor(true);

    factor = n.create("Factor", "f", ZFnNumericData::kFloat, 1.0);
    n.setStorable(true);

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    t = triple(n, "outColor", "oc", outColorNames);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    computedOutput(n);
    // "outTransparency" with children "outTransR" ...: intended, and must stay.
    const char* const outTransNames[6] = {"outTransR", "otr",       "outTransG",
                                          "otg",       "outTransB", "otb"};
    t = triple(n, "outTransparency", "ot", outTransNames);
    outTransR = t.x, outTransG = t.y, outTransB = t.z, outTransparency = t.compound;
    computedOutput(n);
    displacement = n.create("displacement", "od", ZFnNumericData::kFloat, 0.0);
    computedOutput(n);

    const ZObject added[] = {color1R,   color1G,   color1B,         color,       factor,
                             outColorR, outColorG, outColorB,       outColor,    outTransR,
                             outTransG, outTransB, outTransparency, displacement};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject colorInputs[] = {color1R, color1G, color1B, color};
    for (const ZObject& a : colorInputs) attributeAffects(a, outColor);
    // The displacement is the colour's mean times the factor: all of them change it.
    const ZObject displacementInputs[] = {color1R, color1G, color1B, color, factor};
    for (const ZObject& a : displacementInputs) attributeAffects(a, displacement);
    return ZS::kSuccess;
}

ZStatus BumpDisplaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outTransR || plug == outTransG || plug == outTransB || plug == outTransparency ||
          plug == displacement))
        return ZS::kUnknownParameter;

    const ZFloatVector passed = block.inputValue(color).asFloatVector();
    const float k = block.inputValue(factor).asFloat();

    // The mean of the three components, scaled by the factor.
    float s = passed[0] + passed[1] + passed[2];
    if (s != 0.0f) s = static_cast<float>(s * (1.0 / 3.0) * k);

    ZDataHandle outColorHandle = block.outputValue(outColor);
    outColorHandle.asFloatVector() = passed;
    outColorHandle.setClean();

    ZDataHandle outTransparencyHandle = block.outputValue(outTransparency);
    outTransparencyHandle.asFloatVector() = ZFloatVector(0.0f, 0.0f, 0.0f);
    outTransparencyHandle.setClean();

    ZDataHandle displacementHandle = block.outputValue(displacement);
    displacementHandle.set(s);
    displacementHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, BumpDisplaceNode::creator,
                         BumpDisplaceNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
