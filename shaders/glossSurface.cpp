// glossSurface: a Phong surface material (Lambert light plus a specular highlight).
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

#include <cmath>

namespace {

const char* const kNodeName = "PhongNode";
const unsigned kTypeId = 0x81001;
const char* const kClassification = "shader/surface";

class PhongNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject translucenceCoeff;
    static ZObject diffuseReflectivity;
    static ZObject colorR, colorG, colorB, color;
    static ZObject incandescenceR, incandescenceG, incandescenceB, incandescence;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static ZObject power;
    static ZObject specularity;
    static ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static ZObject lightDataArray;
};

ZTypeId PhongNode::id(kTypeId);
ZObject PhongNode::translucenceCoeff;
ZObject PhongNode::diffuseReflectivity;
ZObject PhongNode::colorR, PhongNode::colorG, PhongNode::colorB, PhongNode::color;
ZObject PhongNode::incandescenceR, PhongNode::incandescenceG, PhongNode::incandescenceB,
    PhongNode::incandescence;
ZObject PhongNode::outColorR, PhongNode::outColorG, PhongNode::outColorB, PhongNode::outColor;
ZObject PhongNode::pointCameraX, PhongNode::pointCameraY, PhongNode::pointCameraZ,
    PhongNode::pointCamera;
ZObject PhongNode::power;
ZObject PhongNode::specularity;
ZObject PhongNode::normalCameraX, PhongNode::normalCameraY, PhongNode::normalCameraZ,
    PhongNode::normalCamera;
ZObject PhongNode::lightDirectionX, PhongNode::lightDirectionY, PhongNode::lightDirectionZ,
    PhongNode::lightDirection;
ZObject PhongNode::lightIntensityR, PhongNode::lightIntensityG, PhongNode::lightIntensityB,
    PhongNode::lightIntensity;
ZObject PhongNode::lightAmbient, PhongNode::lightDiffuse, PhongNode::lightSpecular,
    PhongNode::lightShadowFraction;
ZObject PhongNode::lightDataArray;

void* PhongNode::creator() {
    return new PhongNode;
}

using shading::lightRecord;
using shading::notStorable;
using shading::setChildren;
using shading::storable;
using shading::Triple;
using shading::triple;

ZStatus PhongNode::initialize() {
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

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    t = triple(n, "outColor", "oc", outColorNames, 0.0f, 0.0f, 0.0f);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    n.setStorable(false);
    n.setHidden(true);

    const char* const pointNames[6] = {"pointCameraX", "px",           "pointCameraY",
                                       "py",           "pointCameraZ", "pz"};
    t = triple(n, "pointCamera", "pc", pointNames, 1.0f, 1.0f, 1.0f);
    pointCameraX = t.x, pointCameraY = t.y, pointCameraZ = t.z, pointCamera = t.compound;
    setChildren(t, notStorable);
    n.setStorable(false);
    n.setHidden(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    power = n.create("power", "pow", ZFnNumericData::kFloat, 10.0);
    n.setMin(0.0);
    n.setMax(200.0);
    n.setStorable(true);
    specularity = n.create("specularity", "spc", ZFnNumericData::kFloat, 0.5);
    n.setMin(0.0);
    n.setMax(1.0);
    n.setStorable(true);

    const char* const normalNames[6] = {"normalCameraX", "nx", "normalCameraY", "ny",
                                        "normalCameraZ", "nz"};
    t = triple(n, "normalCamera", "n", normalNames, 1.0f, 1.0f, 1.0f);
    normalCameraX = t.x, normalCameraY = t.y, normalCameraZ = t.z, normalCamera = t.compound;
    setChildren(t, notStorable);
    n.setStorable(false);
    n.setHidden(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    // The per-light record the renderer fills, one element per light.
    const shading::LightData light = shading::lightDataArray(0.0f, lightRecord);
    lightDirectionX = light.direction.x, lightDirectionY = light.direction.y,
    lightDirectionZ = light.direction.z, lightDirection = light.direction.compound;
    lightIntensityR = light.intensity.x, lightIntensityG = light.intensity.y,
    lightIntensityB = light.intensity.z, lightIntensity = light.intensity.compound;
    lightAmbient = light.ambient, lightDiffuse = light.diffuse, lightSpecular = light.specular;
    lightShadowFraction = light.shadowFraction;
    lightDataArray = light.array;

    // The point compound goes in before its children.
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
                             pointCamera,
                             pointCameraX,
                             pointCameraY,
                             pointCameraZ,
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
                             lightDataArray,
                             power,
                             specularity,
                             outColorR,
                             outColorG,
                             outColorB,
                             outColor};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject toColor[] = {translucenceCoeff,
                               diffuseReflectivity,
                               lightIntensity,
                               lightIntensityR,
                               lightIntensityG,
                               lightIntensityB,
                               incandescenceR,
                               incandescenceG,
                               incandescenceB,
                               incandescence,
                               pointCameraX,
                               pointCameraY,
                               pointCameraZ,
                               pointCamera,
                               normalCameraX,
                               normalCameraY,
                               normalCameraZ,
                               normalCamera,
                               lightDataArray,
                               lightDirection,
                               lightAmbient,
                               lightSpecular,
                               lightDiffuse,
                               lightShadowFraction,
                               power,
                               specularity,
                               colorR,
                               colorG,
                               colorB,
                               color};
    for (const ZObject& a : toColor) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

ZStatus PhongNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

    const ZFloatVector surfaceNormal = block.inputValue(normalCamera).asFloatVector();
    ZFloatVector view = block.inputValue(pointCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const ZFloatVector incandescent = block.inputValue(incandescence).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    float exponent = block.inputValue(power).asFloat();
    const float ks = block.inputValue(specularity).asFloat();
    block.inputValue(translucenceCoeff).asFloat();  // read, not used by this model
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);

    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        if (light.child(lightAmbient).asBool()) diffuse += intensity;
        if (light.child(lightDiffuse).asBool()) {
            const ZFloatVector direction = light.child(lightDirection).asFloatVector();
            const float q = direction * surfaceNormal;
            if (q > 0.0f) diffuse += intensity * (q * kd);
            // The view direction is the sample's camera-space position, from the eye.
            view.normalize();
            if (q > 0.0f) {
                // The highlight peaks where the light's mirror direction meets the line of sight.
                const ZFloatVector mirror = (2.0f * surfaceNormal) * q - direction;
                float r = mirror * view;
                if (r < 0.0f) r = -r;
                if (exponent < 0.0f) exponent = -exponent;
                const float s = std::pow(r, exponent) * ks;
                specular += intensity * s;
            }
        }
        if (!lights.next()) break;
    }

    ZFloatVector result;
    for (unsigned i = 0; i < 3; ++i)
        result[i] = surfaceColor[i] * diffuse[i] + incandescent[i] + specular[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, PhongNode::creator, PhongNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
