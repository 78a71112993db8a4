// bumpDisplace: a displacement node driven by the brightness of a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

// Turns a colour and a factor into a displacement amount, passing the colour through and giving
// black as the transparency. initialize builds the attributes into static handles shared by every
// node of the type, and compute uses the same handles to find its values in the data block, so
// initialize has to run first. The plug-in entry points hand the frame one record with the node's
// name, id, creator and initialize.
const char* const kNodeName = "DispNodeExample";
// Scene files know the type by this number, so it must stay fixed, and no other node or data type
// may share it.
const unsigned kTypeId = 0x81011;
const char* const kClassification = "shader/displacement";

class BumpDisplaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new BumpDisplaceNode; }
    static ZStatus initialize();

    static inline ZObject color1R, color1G, color1B, color;
    static inline ZObject factor;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outTransR, outTransG, outTransB, outTransparency;
    static inline ZObject displacement;
};

ZStatus BumpDisplaceNode::initialize() {
    using namespace attr;
    Builder b;
    // "Color" with children "color1R" ..., and "Factor", are capitalised as intended and must stay.
    // The colour's default is set on the compound.
    b.triple(color, color1R, color1G, color1B,
             {"Color", "c1", "color1R", "c1r", "color1G", "c1g", "color1B", "c1b"},
             {1.0f, 1.0f, 1.0f}, Role{colorFlags, {}, true});
    b.number(factor, "Factor", "f", kFloat, 1.0, storable);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);
    // "outTransparency" with children "outTransR" ...: intended, and must stay.
    b.triple(outTransparency, outTransR, outTransG, outTransB,
             {"outTransparency", "ot", "outTransR", "otr", "outTransG", "otg", "outTransB", "otb"},
             {0.0f, 0.0f, 0.0f}, computed);
    b.number(displacement, "displacement", "od", kFloat, 0.0, outputFlags);

    b.add(color1R, color1G, color1B, color, factor, outColorR, outColorG, outColorB, outColor,
          outTransR, outTransG, outTransB, outTransparency, displacement);
    // The factor is missing here because outColor repeats the colour alone; outTransparency has no
    // declaration because its value is constant.
    b.dependsOn(outColor, color1R, color1G, color1B, color);
    // The displacement is the colour's mean times the factor: all of them change it.
    b.dependsOn(displacement, color1R, color1G, color1B, color, factor);
    return b.status();
}

ZStatus BumpDisplaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // A request for any of the three results computes them all; a plug that does not match is
    // turned down before any input is read.
    if (!attr::requested(plug, outColor, outTransparency, displacement))
        return ZS::kUnknownParameter;

    const ZFloatVector passed = block.inputValue(color).asFloatVector();
    const float k = block.inputValue(factor).asFloat();

    // The mean of the three components, scaled by the factor.
    float s = passed[0] + passed[1] + passed[2];
    // Colour (1, 0.5, 0) with factor 2 gives 1.5 / 3 * 2 = 1. A sum of 0 skips the product and
    // stays 0, even with an infinite factor, where the product would be NaN. Nothing is clamped,
    // so a negative factor turns the sign.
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

// Both entry points read this record, so the node unregistered is the one that was registered.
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
