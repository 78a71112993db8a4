// shadowCatcher: a matte for compositing that passes the lights' shadowing to its transparency.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

// Adds up the shadow fraction that the light records report and hands the sum to compositing as a
// grey transparency, and as a colour too while viewColor is on. initialize declares the attributes
// and their dependencies on a Builder, which gathers one status for the whole set. compute later
// reads those inputs from the data block and fills both outputs in one call. The two entry points
// pass the same kRegistration to the frame, so loading and unloading work from one description of
// the node.
const char* const kNodeName = "ShadowMatte";
const unsigned kTypeId = 0x81013;
const char* const kClassification = "shader/surface";

class ShadowMatteNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new ShadowMatteNode; }
    static ZStatus initialize();

    static inline ZObject viewColor;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outTransparencyR, outTransparencyG, outTransparencyB, outTransparency;
    static inline ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static inline ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static inline ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static inline ZObject lightDataArray;
};

ZStatus ShadowMatteNode::initialize() {
    using namespace attr;
    Builder b;
    // "ViewColor" is capitalised as intended and must stay.
    b.number(viewColor, "ViewColor", "vc", kBoolean, 1.0, storable | shown);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);
    b.triple(outTransparency, outTransparencyR, outTransparencyG, outTransparencyB,
             {"outTransparency", "ot", "outTransparencyR", "otr", "outTransparencyG", "otg",
              "outTransparencyB", "otb"},
             {0.0f, 0.0f, 0.0f}, computed);
    // The one value this matte reads is visible and writable, unlike the rest of the record.
    b.lightDataArray(
        {lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR,
         lightIntensityG, lightIntensityB, lightIntensity, lightAmbient, lightDiffuse,
         lightSpecular, lightShadowFraction, lightDataArray},
        0.0f, shown | readable | writable);

    // Components come before the compound that holds them, and the light record's members come
    // before lightDataArray.
    b.add(lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR,
          lightIntensityG, lightIntensityB, lightIntensity, lightAmbient, lightDiffuse,
          lightSpecular, lightShadowFraction, lightDataArray, outColorR, outColorG, outColorB,
          outColor, outTransparencyR, outTransparencyG, outTransparencyB, outTransparency,
          viewColor);
    // Both outputs share one dependency list because compute writes both from the same sum.
    // lightIntensity is listed with its three components, lightDirection without them.
    b.dependsOn({outColor, outTransparency}, viewColor, lightIntensity, lightIntensityR,
                lightIntensityG, lightIntensityB, lightDataArray, lightDirection, lightAmbient,
                lightSpecular, lightDiffuse, lightShadowFraction);
    return b.status();
}

// A request for either output fills both, so the two agree on the same pass over the lights. A
// plug of neither output gets kUnknownParameter before anything is read.
ZStatus ShadowMatteNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor, outTransparency)) return ZS::kUnknownParameter;

    ZFloatVector shadow(0.0f, 0.0f, 0.0f);
    const bool visible = block.inputValue(viewColor).asBool();

    // Every light counts, whatever it otherwise contributes.
    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    // k only bounds the number of passes and next() does the moving. Counting from 1 to count
    // inclusive gives count passes, and with no lights the body is skipped, which leaves the sum
    // at zero.
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        light.child(lightIntensity).asFloatVector();  // read, not used by this matte
        const float f = light.child(lightShadowFraction).asFloat();
        // Each channel gets the same fraction, so the result is grey. Two lights with 0.25 and 0.5
        // give 0.75 in all three. The sum is not clamped: 0.7 and 0.6 give 1.3.
        for (unsigned i = 0; i < 3; ++i) shadow[i] += f;
        if (!lights.next()) break;
    }

    ZDataHandle outColorHandle = block.outputValue(outColor);
    // Turning viewColor off blackens the colour alone; the transparency below still carries the
    // shadow.
    outColorHandle.asFloatVector() = visible ? shadow : ZFloatVector(0.0f, 0.0f, 0.0f);
    outColorHandle.setClean();

    ZDataHandle outTransparencyHandle = block.outputValue(outTransparency);
    outTransparencyHandle.asFloatVector() = shadow;
    // Each output is marked clean through its own handle, since the plug that was asked for may
    // belong to the other one.
    outTransparencyHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, ShadowMatteNode::creator, ShadowMatteNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
