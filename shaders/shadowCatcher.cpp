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

// A compound of three float children: the children first (long and short
// names in `names`), then the compound; `n` is left on the compound.
struct Triple {
    ZObject compound, x, y, z;
};

Triple triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
              const char* const names[6], float dx, float dy, float dz) {
    Triple t;
    t.x = n.create(names[0], names[1], ZFnNumericData::kFloat, dx);
    t.y = n.create(names[2], names[3], ZFnNumericData::kFloat, dy);
    t.z = n.create(names[4], names[5], ZFnNumericData::kFloat, dz);
    t.compound = n.create(longName, shortName, t.x, t.y, t.z);
    return t;
}

void setChildren(const Triple& t, void (*flags)(ZFnNumericAttribute&)) {
    for (const ZObject& c : {t.x, t.y, t.z}) {
        ZFnNumericAttribute child(c);
        flags(child);
    }
}

void lightRecord(ZFnNumericAttribute& a) {
    a.setStorable(false);
    a.setHidden(true);
    a.setReadable(false);
}

ZStatus ShadowMatteNode::initialize() {
    ZFnNumericAttribute n;
    ZFnLightDataAttribute l;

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
    const char* const directionNames[6] = {"lightDirectionX", "ldx", "lightDirectionY", "ldy",
                                           "lightDirectionZ", "ldz"};
    t = triple(n, "lightDirection", "ld", directionNames, 1.0f, 1.0f, 1.0f);
    lightDirectionX = t.x, lightDirectionY = t.y, lightDirectionZ = t.z,
    lightDirection = t.compound;
    setChildren(t, lightRecord);
    lightRecord(n);
    n.setDefault(1.0f, 1.0f, 1.0f);

    const char* const intensityNames[6] = {"lightIntensityR", "lir", "lightIntensityG", "lig",
                                           "lightIntensityB", "lib"};
    t = triple(n, "lightIntensity", "li", intensityNames, 1.0f, 1.0f, 1.0f);
    lightIntensityR = t.x, lightIntensityG = t.y, lightIntensityB = t.z,
    lightIntensity = t.compound;
    setChildren(t, lightRecord);
    lightRecord(n);
    n.setDefault(1.0f, 1.0f, 1.0f);

    lightAmbient = n.create("lightAmbient", "la", ZFnNumericData::kBoolean, 1.0);
    lightRecord(n);
    lightDiffuse = n.create("lightDiffuse", "ldf", ZFnNumericData::kBoolean, 1.0);
    lightRecord(n);
    lightSpecular = n.create("lightSpecular", "ls", ZFnNumericData::kBoolean, 0.0);
    lightRecord(n);
    // The one value this matte reads: visible and writable, unlike the rest of the record.
    lightShadowFraction = n.create("lightShadowFraction", "lsf", ZFnNumericData::kFloat, 0.0);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(true);

    lightDataArray = l.create("lightDataArray", "ltd", lightDirection, lightIntensity, lightAmbient,
                              lightDiffuse, lightSpecular, lightShadowFraction);
    l.setArray(true);
    l.setStorable(false);
    l.setHidden(true);
    l.setDefault(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true, false, 0.0f);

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
