// uvChecker: a 2D checker texture with a movable split point.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

#include <cmath>

namespace {

const char* const kNodeName = "CheckerNode";
const unsigned kTypeId = 0x81006;
const char* const kClassification = "texture/2d";

class CheckerNode : public ZPxNode {
  public:
    ~CheckerNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject color1R, color1G, color1B, color1;
    static ZObject color2R, color2G, color2B, color2;
    static ZObject uCoord, vCoord, uvCoord;
    static ZObject uBias, vBias;
    static ZObject outColorR, outColorG, outColorB, outColor;
};

ZTypeId CheckerNode::id(kTypeId);
ZObject CheckerNode::color1R, CheckerNode::color1G, CheckerNode::color1B, CheckerNode::color1;
ZObject CheckerNode::color2R, CheckerNode::color2G, CheckerNode::color2B, CheckerNode::color2;
ZObject CheckerNode::uCoord, CheckerNode::vCoord, CheckerNode::uvCoord;
ZObject CheckerNode::uBias, CheckerNode::vBias;
ZObject CheckerNode::outColorR, CheckerNode::outColorG, CheckerNode::outColorB,
    CheckerNode::outColor;

CheckerNode::~CheckerNode() = default;

void* CheckerNode::creator() {
    return new CheckerNode;
}

// One storable float child.
ZObject storableFloat(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                      double value) {
    ZObject a = n.create(longName, shortName, ZFnNumericData::kFloat, value);
    n.setStorable(true);
    return a;
}

ZStatus CheckerNode::initialize() {
    ZFnNumericAttribute n;

    color1R = storableFloat(n, "color1R", "c1r", 0.0);
    color1G = storableFloat(n, "color1G", "c1g", 0.0);
    color1B = storableFloat(n, "color1B", "c1b", 0.0);
    color1 = n.create("color1", "c1", color1R, color1G, color1B);
    n.setDefault(0.0f, 0.0f, 0.0f);
    n.setStorable(true);
    n.setUsedAsColor(true);

    color2R = storableFloat(n, "color2R", "c2r", 1.0);
    color2G = storableFloat(n, "color2G", "c2g", 1.0);
    color2B = storableFloat(n, "color2B", "c2b", 1.0);
    color2 = n.create("color2", "c2", color2R, color2G, color2B);
    n.setDefault(1.0f, 1.0f, 1.0f);
    n.setStorable(true);
    n.setUsedAsColor(true);

    uCoord = storableFloat(n, "uCoord", "u", 0.5);
    vCoord = storableFloat(n, "vCoord", "v", 0.5);
    uvCoord = n.create("uvCoord", "uv", uCoord, vCoord);
    n.setDefault(0.5f, 0.5f);
    n.setStorable(true);
    n.setHidden(true);

    uBias = storableFloat(n, "uBias", "bu", 0.5);
    n.setMin(0.0);
    n.setMax(1.0);
    vBias = storableFloat(n, "vBias", "bv", 0.5);
    n.setMin(0.0);
    n.setMax(1.0);

    outColorR = n.create("outColorR", "ocr", ZFnNumericData::kFloat, 0.0);
    outColorG = n.create("outColorG", "ocg", ZFnNumericData::kFloat, 0.0);
    outColorB = n.create("outColorB", "ocb", ZFnNumericData::kFloat, 0.0);
    outColor = n.create("outColor", "oc", outColorR, outColorG, outColorB);
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject inputs[] = {color1R, color1G, color1B, color1,  color2R, color2G, color2B,
                              color2,  uCoord,  vCoord,  uvCoord, uBias,   vBias};
    const ZObject added[] = {color1R, color1G,   color1B,   color1,    color2R, color2G,
                             color2B, color2,    uCoord,    vCoord,    uvCoord, uBias,
                             vBias,   outColorR, outColorG, outColorB, outColor};
    for (const ZObject& a : added) addAttribute(a);
    for (const ZObject& a : inputs) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

ZStatus CheckerNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

    float u = block.inputValue(uCoord).asFloat();
    float v = block.inputValue(vCoord).asFloat();
    float bu = block.inputValue(uBias).asFloat();
    float bv = block.inputValue(vBias).asFloat();

    // A bias at or below zero (or not a number) would never split the square.
    if (!(bu > 0.0f)) bu = 0.001f;
    if (!(bv > 0.0f)) bv = 0.001f;

    const ZFloatVector a = block.inputValue(color1).asFloatVector();
    const ZFloatVector b = block.inputValue(color2).asFloatVector();

    // Fractional part toward zero; negative coordinates keep a negative fraction.
    // std::trunc gives the same value as an integer truncation wherever that is
    // defined, and stays defined for huge and non-finite coordinates (which then
    // compare false and give colour 2).
    u -= std::trunc(u);
    v -= std::trunc(v);

    const bool first = (u > bu && v > bv) || (u < bu && v < bv);

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = first ? a : b;
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, CheckerNode::creator, CheckerNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
