// matteSurface: a Lambert (ideal diffuse) surface material for the renderer.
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

const char* const kNodeName = "matteSurface";
const unsigned kTypeId = 0x81000;
const char* const kClassification = "shader/surface";

class MatteSurfaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject translucenceCoeff;
    static ZObject diffuseReflectivity;
    static ZObject colorR, colorG, colorB, color;
    static ZObject incandescenceR, incandescenceG, incandescenceB, incandescence;
    static ZObject transparencyR, transparencyG, transparencyB, transparency;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outTransparencyR, outTransparencyG, outTransparencyB, outTransparency;
    static ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static ZObject lightDataArray;
};

ZTypeId MatteSurfaceNode::id(kTypeId);
ZObject MatteSurfaceNode::translucenceCoeff;
ZObject MatteSurfaceNode::diffuseReflectivity;
ZObject MatteSurfaceNode::colorR, MatteSurfaceNode::colorG, MatteSurfaceNode::colorB,
    MatteSurfaceNode::color;
ZObject MatteSurfaceNode::incandescenceR, MatteSurfaceNode::incandescenceG,
    MatteSurfaceNode::incandescenceB, MatteSurfaceNode::incandescence;
ZObject MatteSurfaceNode::transparencyR, MatteSurfaceNode::transparencyG,
    MatteSurfaceNode::transparencyB, MatteSurfaceNode::transparency;
ZObject MatteSurfaceNode::outColorR, MatteSurfaceNode::outColorG, MatteSurfaceNode::outColorB,
    MatteSurfaceNode::outColor;
ZObject MatteSurfaceNode::outTransparencyR, MatteSurfaceNode::outTransparencyG,
    MatteSurfaceNode::outTransparencyB, MatteSurfaceNode::outTransparency;
ZObject MatteSurfaceNode::normalCameraX, MatteSurfaceNode::normalCameraY,
    MatteSurfaceNode::normalCameraZ, MatteSurfaceNode::normalCamera;
ZObject MatteSurfaceNode::lightDirectionX, MatteSurfaceNode::lightDirectionY,
    MatteSurfaceNode::lightDirectionZ, MatteSurfaceNode::lightDirection;
ZObject MatteSurfaceNode::lightIntensityR, MatteSurfaceNode::lightIntensityG,
    MatteSurfaceNode::lightIntensityB, MatteSurfaceNode::lightIntensity;
ZObject MatteSurfaceNode::lightAmbient, MatteSurfaceNode::lightDiffuse,
    MatteSurfaceNode::lightSpecular, MatteSurfaceNode::lightShadowFraction;
ZObject MatteSurfaceNode::lightDataArray;

void* MatteSurfaceNode::creator() {
    return new MatteSurfaceNode;
}

using shading::lightRecord;
using shading::notStorable;
using shading::setChildren;
using shading::storable;
using shading::Triple;
using shading::triple;

// This material's shadow fraction differs from the standard light record: readable and writable.
void visibleShadowFraction(ZFnNumericAttribute& a) {
    a.setStorable(false);
    a.setReadable(true);
    a.setWritable(true);
}

ZStatus MatteSurfaceNode::initialize() {
    ZFnNumericAttribute n;

    translucenceCoeff = n.create("translucenceCoeff", "tc", ZFnNumericData::kFloat, 0.0);
    n.setStorable(true);
    diffuseReflectivity = n.create("diffuseReflectivity", "drfl", ZFnNumericData::kFloat, 0.8);
    n.setStorable(true);

    const char* const colorNames[6] = {"colorR", "cr", "colorG", "cg", "colorB", "cb"};
    Triple t = triple(n, "color", "c", colorNames, 0.0f, 0.58824f, 0.644f);
    colorR = t.x, colorG = t.y, colorB = t.z, color = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.58824f, 0.644f);

    const char* const incandescenceNames[6] = {"incandescenceR", "ir", "incandescenceG", "ig",
                                               "incandescenceB", "ib"};
    t = triple(n, "incandescence", "ic", incandescenceNames, 0.0f, 0.0f, 0.0f);
    incandescenceR = t.x, incandescenceG = t.y, incandescenceB = t.z, incandescence = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.0f, 0.0f);

    // "Transparency" has a capital T while its children are lower case: intended, and must stay.
    const char* const transparencyNames[6] = {"transparencyR", "itr",           "transparencyG",
                                              "itg",           "transparencyB", "itb"};
    t = triple(n, "Transparency", "it", transparencyNames, 0.0f, 0.0f, 0.0f);
    transparencyR = t.x, transparencyG = t.y, transparencyB = t.z, transparency = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.0f, 0.0f);

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    t = triple(n, "outColor", "oc", outColorNames, 0.0f, 0.0f, 0.0f);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const char* const outTransparencyNames[6] = {
        "outTransparencyR", "otr", "outTransparencyG", "otg", "outTransparencyB", "otb"};
    t = triple(n, "outTransparency", "ot", outTransparencyNames, 0.0f, 0.0f, 0.0f);
    outTransparencyR = t.x, outTransparencyG = t.y, outTransparencyB = t.z,
    outTransparency = t.compound;
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const char* const normalNames[6] = {"normalCameraX", "nx", "normalCameraY", "ny",
                                        "normalCameraZ", "nz"};
    t = triple(n, "normalCamera", "n", normalNames, 1.0f, 1.0f, 1.0f);
    normalCameraX = t.x, normalCameraY = t.y, normalCameraZ = t.z, normalCamera = t.compound;
    setChildren(t, notStorable);
    n.setStorable(false);
    n.setHidden(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    // The per-light record the renderer fills, one element per light.
    const shading::LightData light = shading::lightDataArray(1.0f, visibleShadowFraction);
    lightDirectionX = light.direction.x, lightDirectionY = light.direction.y,
    lightDirectionZ = light.direction.z, lightDirection = light.direction.compound;
    lightIntensityR = light.intensity.x, lightIntensityG = light.intensity.y,
    lightIntensityB = light.intensity.z, lightIntensity = light.intensity.compound;
    lightAmbient = light.ambient, lightDiffuse = light.diffuse, lightSpecular = light.specular;
    lightShadowFraction = light.shadowFraction;
    lightDataArray = light.array;

    const ZObject added[] = {translucenceCoeff,
                             diffuseReflectivity,
                             colorR,
                             colorG,
                             colorB,
                             color,
                             incandescenceR,
                             incandescenceG,
                             incandescenceB,
                             incandescence,
                             transparencyR,
                             transparencyG,
                             transparencyB,
                             transparency,
                             outColorR,
                             outColorG,
                             outColorB,
                             outColor,
                             outTransparencyR,
                             outTransparencyG,
                             outTransparencyB,
                             outTransparency,
                             normalCameraX,
                             normalCameraY,
                             normalCameraZ,
                             normalCamera,
                             lightDirectionX,
                             lightDirectionY,
                             lightDirectionZ,
                             lightDirection,
                             lightIntensityR,
                             lightIntensityG,
                             lightIntensityB,
                             lightIntensity,
                             lightAmbient,
                             lightDiffuse,
                             lightSpecular,
                             lightShadowFraction,
                             lightDataArray};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject toColor[] = {translucenceCoeff,
                               diffuseReflectivity,
                               colorR,
                               colorG,
                               colorB,
                               color,
                               transparency,
                               incandescenceR,
                               incandescenceG,
                               incandescenceB,
                               incandescence,
                               lightIntensity,
                               normalCameraX,
                               normalCameraY,
                               normalCameraZ,
                               normalCamera,
                               lightDirection,
                               lightAmbient,
                               lightSpecular,
                               lightDiffuse,
                               lightShadowFraction,
                               lightDataArray};
    for (const ZObject& a : toColor) attributeAffects(a, outColor);
    const ZObject toTransparency[] = {transparencyR, transparencyG, transparencyB, transparency};
    for (const ZObject& a : toTransparency) attributeAffects(a, outTransparency);
    return ZS::kSuccess;
}

ZStatus MatteSurfaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outTransparency || plug == outTransparencyR || plug == outTransparencyG ||
          plug == outTransparencyB))
        return ZS::kUnknownParameter;

    ZFloatVector a(0.0f, 0.0f, 0.0f);
    const ZFloatVector surfaceNormal = block.inputValue(normalCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const ZFloatVector incandescent = block.inputValue(incandescence).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    block.inputValue(translucenceCoeff).asFloat();  // read, not used by this model

    // Ambient and facing diffuse light over the lights reaching the sample.
    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        if (light.child(lightAmbient).asBool()) a += intensity;
        if (light.child(lightDiffuse).asBool()) {
            const ZFloatVector direction = light.child(lightDirection).asFloatVector();
            const float s = direction * surfaceNormal;
            if (s > 0.0f) a += intensity * (s * kd);
        }
        if (!lights.next()) break;
    }

    for (unsigned i = 0; i < 3; ++i) a[i] = surfaceColor[i] * a[i] + incandescent[i];

    ZDataHandle outColorHandle = block.outputValue(outColor);
    outColorHandle.asFloatVector() = a;
    outColorHandle.setClean();

    ZDataHandle outTransparencyHandle = block.outputValue(outTransparency);
    outTransparencyHandle.asFloatVector() = block.inputValue(transparency).asFloatVector();
    outTransparencyHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, MatteSurfaceNode::creator,
                         MatteSurfaceNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
