// customLight: a directional light that gives the light record surface materials read.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "shaders/shadingAttributes.h"

namespace {

const char* const kNodeName = "LightNode";
const unsigned kTypeId = 0x81010;
const char* const kClassification = "light";

class LightNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject colorR, colorG, colorB, color;
    static ZObject posX, posY, posZ, position;
    static ZObject inputDirectionX, inputDirectonY, inputDirectionZ, inputDirection;
    static ZObject ambientOn;
    static ZObject diffuseOn;
    static ZObject specularOn;
    static ZObject intensity;
    static ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static ZObject lightData;
};

ZTypeId LightNode::id(kTypeId);
ZObject LightNode::colorR, LightNode::colorG, LightNode::colorB, LightNode::color;
ZObject LightNode::posX, LightNode::posY, LightNode::posZ, LightNode::position;
ZObject LightNode::inputDirectionX, LightNode::inputDirectonY, LightNode::inputDirectionZ,
    LightNode::inputDirection;
ZObject LightNode::ambientOn;
ZObject LightNode::diffuseOn;
ZObject LightNode::specularOn;
ZObject LightNode::intensity;
ZObject LightNode::lightDirectionX, LightNode::lightDirectionY, LightNode::lightDirectionZ,
    LightNode::lightDirection;
ZObject LightNode::lightIntensityR, LightNode::lightIntensityG, LightNode::lightIntensityB,
    LightNode::lightIntensity;
ZObject LightNode::lightAmbient, LightNode::lightDiffuse, LightNode::lightSpecular,
    LightNode::lightShadowFraction;
ZObject LightNode::lightData;

void* LightNode::creator() {
    return new LightNode;
}

void shownSetting(ZFnNumericAttribute& a) {
    a.setStorable(true);
    a.setHidden(false);
}
void recordDirection(ZFnNumericAttribute& a) {
    a.setStorable(false);
    a.setReadable(true);
    a.setWritable(false);
}
void recordValue(ZFnNumericAttribute& a) {
    a.setStorable(false);
    a.setHidden(false);
    a.setReadable(true);
    a.setWritable(false);
}

using shading::setChildren;
using shading::storable;
using shading::Triple;
using shading::triple;

ZStatus LightNode::initialize() {
    ZFnNumericAttribute n;
    ZFnLightDataAttribute l;

    const char* const colorNames[6] = {"colorR", "cr", "colorG", "cg", "colorB", "cb"};
    Triple t = triple(n, "color", "c", colorNames, 0.0f, 0.58824f, 0.644f);
    colorR = t.x, colorG = t.y, colorB = t.z, color = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.58824f, 0.644f);

    // The children's short names "poX" ... carry a capital letter: intended, and must stay.
    const char* const positionNames[6] = {"posX", "poX", "posY", "poY", "posZ", "poZ"};
    t = triple(n, "position", "pos", positionNames, 0.0f, 0.0f, 0.0f);
    posX = t.x, posY = t.y, posZ = t.z, position = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setDefault(0.0f, 0.0f, 0.0f);

    // "InputDirection" is capitalised and its middle child is spelled "InputDirectonY":
    // both intended, and must stay.
    const char* const directionNames[6] = {"InputDirectionX", "idx", "InputDirectonY", "idy",
                                           "InputDirectionZ", "idz"};
    t = triple(n, "InputDirection", "id", directionNames, -1.0f, 0.0f, 0.0f);
    inputDirectionX = t.x, inputDirectonY = t.y, inputDirectionZ = t.z, inputDirection = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setDefault(-1.0f, 0.0f, 0.0f);

    // The capitalised switch names and the one-letter short name "I" are intended and must stay.
    ambientOn = n.create("AmbientOn", "an", ZFnNumericData::kBoolean, 1.0);
    shownSetting(n);
    diffuseOn = n.create("DiffuseOn", "dn", ZFnNumericData::kBoolean, 1.0);
    shownSetting(n);
    specularOn = n.create("SpecularOn", "sn", ZFnNumericData::kBoolean, 1.0);
    shownSetting(n);
    intensity = n.create("Intensity", "I", ZFnNumericData::kFloat, 1.0);
    shownSetting(n);

    // The light record this node gives, in the order surface materials read it.
    const char* const lightDirectionNames[6] = {"lightDirectionX", "ldx", "lightDirectionY", "ldy",
                                                "lightDirectionZ", "ldz"};
    t = triple(n, "lightDirection", "ld", lightDirectionNames, -1.0f, 0.0f, 0.0f);
    lightDirectionX = t.x, lightDirectionY = t.y, lightDirectionZ = t.z,
    lightDirection = t.compound;
    setChildren(t, recordDirection);
    recordDirection(n);
    n.setDefault(-1.0f, 0.0f, 0.0f);

    const char* const intensityNames[6] = {"lightIntensityR", "lir", "lightIntensityG", "lig",
                                           "lightIntensityB", "lib"};
    t = triple(n, "lightIntensity", "li", intensityNames, 1.0f, 0.5f, 0.2f);
    lightIntensityR = t.x, lightIntensityG = t.y, lightIntensityB = t.z,
    lightIntensity = t.compound;
    setChildren(t, recordValue);
    recordValue(n);
    n.setDefault(1.0f, 0.5f, 0.2f);

    lightAmbient = n.create("lightAmbient", "la", ZFnNumericData::kBoolean, 1.0);
    recordValue(n);
    lightDiffuse = n.create("lightDiffuse", "ldf", ZFnNumericData::kBoolean, 1.0);
    recordValue(n);
    lightSpecular = n.create("lightSpecular", "ls", ZFnNumericData::kBoolean, 1.0);
    recordValue(n);
    lightShadowFraction = n.create("lightShadowFraction", "lsf", ZFnNumericData::kFloat, 0.0);
    recordValue(n);

    lightData = l.create("lightData", "ltd", lightDirection, lightIntensity, lightAmbient,
                         lightDiffuse, lightSpecular, lightShadowFraction);
    l.setStorable(false);
    l.setHidden(true);
    l.setDefault(-1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.2f, true, true, true, 0.0f);

    const ZObject settings[] = {colorR,
                                colorG,
                                colorB,
                                color,
                                posX,
                                posY,
                                posZ,
                                position,
                                inputDirectionX,
                                inputDirectonY,
                                inputDirectionZ,
                                inputDirection,
                                ambientOn,
                                diffuseOn,
                                specularOn,
                                intensity};
    const ZObject record[] = {
        lightDirectionX, lightDirectionY,     lightDirectionZ, lightDirection, lightIntensityR,
        lightIntensityG, lightIntensityB,     lightIntensity,  lightAmbient,   lightDiffuse,
        lightSpecular,   lightShadowFraction, lightData};
    for (const ZObject& a : settings) addAttribute(a);
    for (const ZObject& a : record) addAttribute(a);

    // The record's own parts are declared to affect it too.
    for (const ZObject& a : record) attributeAffects(a, lightData);
    for (const ZObject& a : settings) attributeAffects(a, lightData);
    return ZS::kSuccess;
}

ZStatus LightNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // The scalar children of the direction and intensity are not answered here.
    if (!(plug == lightData || plug == lightDirection || plug == lightIntensity ||
          plug == lightAmbient || plug == lightDiffuse || plug == lightSpecular ||
          plug == lightShadowFraction))
        return ZS::kUnknownParameter;

    const ZFloatVector lightColor = block.inputValue(color).asFloatVector();
    block.inputValue(position).asFloatVector();  // read, not used by a directional light
    const float scale = block.inputValue(intensity).asFloat();
    const ZFloatVector direction = block.inputValue(inputDirection).asFloatVector();
    const bool ambient = block.inputValue(ambientOn).asBool();
    const bool diffuse = block.inputValue(diffuseOn).asBool();
    const bool specular = block.inputValue(specularOn).asBool();

    ZFloatVector colorOut;
    for (unsigned i = 0; i < 3; ++i) colorOut[i] = lightColor[i] * scale;

    // The direction goes out as given; the shadow fraction is always full.
    ZDataHandle out = block.outputValue(lightData);
    out.child(lightIntensity).asFloatVector() = colorOut;
    out.child(lightDirection).asFloatVector() = direction;
    out.child(lightAmbient).set(ambient);
    out.child(lightDiffuse).set(diffuse);
    out.child(lightSpecular).set(specular);
    out.child(lightShadowFraction).set(1.0f);
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, LightNode::creator, LightNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
