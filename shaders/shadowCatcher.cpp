// shadowCatcher: a matte for compositing that passes the lights' shadowing to its transparency.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "shaders/shadingAttributes.h"

namespace {

const char* const kNodeName = "ShadowMatte";
const unsigned kTypeId = 0x81013;
const char* const kClassification = "shader/surface";

class ShadowMatteNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject viewColor;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outTransparencyR, outTransparencyG, outTransparencyB, outTransparency;
    static ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static ZObject lightDataArray;
};

ZTypeId ShadowMatteNode::id(kTypeId);
ZObject ShadowMatteNode::viewColor;
ZObject ShadowMatteNode::outColorR, ShadowMatteNode::outColorG, ShadowMatteNode::outColorB,
    ShadowMatteNode::outColor;
ZObject ShadowMatteNode::outTransparencyR, ShadowMatteNode::outTransparencyG,
    ShadowMatteNode::outTransparencyB, ShadowMatteNode::outTransparency;
ZObject ShadowMatteNode::lightDirectionX, ShadowMatteNode::lightDirectionY,
    ShadowMatteNode::lightDirectionZ, ShadowMatteNode::lightDirection;
ZObject ShadowMatteNode::lightIntensityR, ShadowMatteNode::lightIntensityG,
    ShadowMatteNode::lightIntensityB, ShadowMatteNode::lightIntensity;
ZObject ShadowMatteNode::lightAmbient, ShadowMatteNode::lightDiffuse,
    ShadowMatteNode::lightSpecular, ShadowMatteNode::lightShadowFraction;
ZObject ShadowMatteNode::lightDataArray;

void* ShadowMatteNode::creator() {
    return new ShadowMatteNode;
}

using shading::lightRecord;
using shading::setChildren;
using shading::Triple;
using shading::triple;

// The one value this matte reads: visible and writable, unlike the rest of the record.
void visibleShadowFraction(ZFnNumericAttribute& a) {
    a.setHidden(false);
    a.setReadable(true);
    a.setWritable(true);
}

ZStatus ShadowMatteNode::initialize() {
    ZFnNumericAttribute n;

    // "ViewColor" is capitalised as intended and must stay.
    viewColor = n.create("ViewColor", "vc", ZFnNumericData::kBoolean, 1.0);
    n.setStorable(true);
    n.setHidden(false);

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    Triple t = triple(n, "outColor", "oc", outColorNames, 0.0f, 0.0f, 0.0f);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const char* const outTransparencyNames[6] = {
        "outTransparencyR", "otr", "outTransparencyG", "otg", "outTransparencyB", "otb"};
    t = triple(n, "outTransparency", "ot", outTransparencyNames, 0.0f, 0.0f, 0.0f);
    outTransparencyR = t.x, outTransparencyG = t.y, outTransparencyB = t.z,
    outTransparency = t.compound;
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    // The per-light record the renderer fills, one element per light.
    const shading::LightData light = shading::lightDataArray(0.0f, visibleShadowFraction);
    lightDirectionX = light.direction.x, lightDirectionY = light.direction.y,
    lightDirectionZ = light.direction.z, lightDirection = light.direction.compound;
    lightIntensityR = light.intensity.x, lightIntensityG = light.intensity.y,
    lightIntensityB = light.intensity.z, lightIntensity = light.intensity.compound;
    lightAmbient = light.ambient, lightDiffuse = light.diffuse, lightSpecular = light.specular;
    lightShadowFraction = light.shadowFraction;
    lightDataArray = light.array;

    const ZObject added[] = {
        lightDirectionX, lightDirectionY,  lightDirectionZ,  lightDirection,
        lightIntensityR, lightIntensityG,  lightIntensityB,  lightIntensity,
        lightAmbient,    lightDiffuse,     lightSpecular,    lightShadowFraction,
        lightDataArray,  outColorR,        outColorG,        outColorB,
        outColor,        outTransparencyR, outTransparencyG, outTransparencyB,
        outTransparency, viewColor};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject inputs[] = {viewColor,       lightIntensity, lightIntensityR,    lightIntensityG,
                              lightIntensityB, lightDataArray, lightDirection,     lightAmbient,
                              lightSpecular,   lightDiffuse,   lightShadowFraction};
    for (const ZObject& a : inputs) {
        attributeAffects(a, outColor);
        attributeAffects(a, outTransparency);
    }
    return ZS::kSuccess;
}

ZStatus ShadowMatteNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outTransparencyR || plug == outTransparencyG || plug == outTransparencyB ||
          plug == outTransparency))
        return ZS::kUnknownParameter;

    ZFloatVector shadow(0.0f, 0.0f, 0.0f);
    const bool visible = block.inputValue(viewColor).asBool();

    // Every light counts, whatever it otherwise contributes.
    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        light.child(lightIntensity).asFloatVector();  // read, not used by this matte
        const float f = light.child(lightShadowFraction).asFloat();
        for (unsigned i = 0; i < 3; ++i) shadow[i] += f;
        if (!lights.next()) break;
    }

    ZDataHandle outColorHandle = block.outputValue(outColor);
    outColorHandle.asFloatVector() = visible ? shadow : ZFloatVector(0.0f, 0.0f, 0.0f);
    outColorHandle.setClean();

    ZDataHandle outTransparencyHandle = block.outputValue(outTransparency);
    outTransparencyHandle.asFloatVector() = shadow;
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
