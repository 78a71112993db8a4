// rimFillSurface: a Phong material with a back-fill colour where lights graze or lie behind.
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

const char* const kNodeName = "rimFillSurface";
const unsigned kTypeId = 0x81003;
const char* const kClassification = "shader/surface";

class RimFillSurfaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject colorR, colorG, colorB, color;
    static ZObject backR, backG, backB, backColor;
    static ZObject threshhold;
    static ZObject boost;
    static ZObject incandescenceR, incandescenceG, incandescenceB, incandescence;
    static ZObject translucenceCoeff;
    static ZObject diffuseReflectivity;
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

ZTypeId RimFillSurfaceNode::id(kTypeId);
ZObject RimFillSurfaceNode::colorR, RimFillSurfaceNode::colorG, RimFillSurfaceNode::colorB,
    RimFillSurfaceNode::color;
ZObject RimFillSurfaceNode::backR, RimFillSurfaceNode::backG, RimFillSurfaceNode::backB,
    RimFillSurfaceNode::backColor;
ZObject RimFillSurfaceNode::threshhold;
ZObject RimFillSurfaceNode::boost;
ZObject RimFillSurfaceNode::incandescenceR, RimFillSurfaceNode::incandescenceG,
    RimFillSurfaceNode::incandescenceB, RimFillSurfaceNode::incandescence;
ZObject RimFillSurfaceNode::translucenceCoeff;
ZObject RimFillSurfaceNode::diffuseReflectivity;
ZObject RimFillSurfaceNode::outColorR, RimFillSurfaceNode::outColorG, RimFillSurfaceNode::outColorB,
    RimFillSurfaceNode::outColor;
ZObject RimFillSurfaceNode::pointCameraX, RimFillSurfaceNode::pointCameraY,
    RimFillSurfaceNode::pointCameraZ, RimFillSurfaceNode::pointCamera;
ZObject RimFillSurfaceNode::power;
ZObject RimFillSurfaceNode::specularity;
ZObject RimFillSurfaceNode::normalCameraX, RimFillSurfaceNode::normalCameraY,
    RimFillSurfaceNode::normalCameraZ, RimFillSurfaceNode::normalCamera;
ZObject RimFillSurfaceNode::lightDirectionX, RimFillSurfaceNode::lightDirectionY,
    RimFillSurfaceNode::lightDirectionZ, RimFillSurfaceNode::lightDirection;
ZObject RimFillSurfaceNode::lightIntensityR, RimFillSurfaceNode::lightIntensityG,
    RimFillSurfaceNode::lightIntensityB, RimFillSurfaceNode::lightIntensity;
ZObject RimFillSurfaceNode::lightAmbient, RimFillSurfaceNode::lightDiffuse,
    RimFillSurfaceNode::lightSpecular, RimFillSurfaceNode::lightShadowFraction;
ZObject RimFillSurfaceNode::lightDataArray;

void* RimFillSurfaceNode::creator() {
    return new RimFillSurfaceNode;
}

ZObject limitedFloat(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                     double value, double min, double max) {
    ZObject a = n.create(longName, shortName, ZFnNumericData::kFloat, value);
    n.setMin(min);
    n.setMax(max);
    n.setStorable(true);
    return a;
}

using shading::lightRecord;
using shading::notStorable;
using shading::setChildren;
using shading::storable;
using shading::Triple;
using shading::triple;

ZStatus RimFillSurfaceNode::initialize() {
    ZFnNumericAttribute n;

    const char* const colorNames[6] = {"colorR", "cr", "colorG", "cg", "colorB", "cb"};
    Triple t = triple(n, "color", "c", colorNames, 0.0f, 0.58824f, 0.644f);
    colorR = t.x, colorG = t.y, colorB = t.z, color = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.58824f, 0.644f);

    // "BackColor" is capitalised while its children are "backR" ...: intended, and must stay.
    const char* const backNames[6] = {"backR", "bcr", "backG", "bcg", "backB", "bcb"};
    t = triple(n, "BackColor", "bc", backNames, 0.5f, 0.5f, 0.5f);
    backR = t.x, backG = t.y, backB = t.z, backColor = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.5f, 0.5f, 0.5f);

    // "Threshhold" (capital, double h) and "Boost" are spelled as intended and must stay.
    threshhold = limitedFloat(n, "Threshhold", "sth", 0.0, 0.0, 1.0);
    boost = limitedFloat(n, "Boost", "boo", 1.0, 0.0, 5.0);

    const char* const incandescenceNames[6] = {"incandescenceR", "ir", "incandescenceG", "ig",
                                               "incandescenceB", "ib"};
    t = triple(n, "incandescence", "ic", incandescenceNames, 0.0f, 0.0f, 0.0f);
    incandescenceR = t.x, incandescenceG = t.y, incandescenceB = t.z, incandescence = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.0f, 0.0f);

    translucenceCoeff = limitedFloat(n, "translucenceCoeff", "tc", 0.0, 0.0, 1.0);
    diffuseReflectivity = limitedFloat(n, "diffuseReflectivity", "drfl", 0.8, 0.0, 1.0);

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    t = triple(n, "outColor", "oc", outColorNames, 0.0f, 0.0f, 0.0f);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const char* const pointNames[6] = {"pointCameraX", "px",           "pointCameraY",
                                       "py",           "pointCameraZ", "pz"};
    t = triple(n, "pointCamera", "pc", pointNames, 1.0f, 1.0f, 1.0f);
    pointCameraX = t.x, pointCameraY = t.y, pointCameraZ = t.z, pointCamera = t.compound;
    setChildren(t, notStorable);
    n.setStorable(false);
    n.setHidden(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    power = limitedFloat(n, "power", "pow", 10.0, 0.0, 200.0);
    specularity = limitedFloat(n, "specularity", "spc", 0.5, 0.0, 1.0);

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

    // The Phong material's order (its point compound before the children), then the back fill.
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
                             outColor,
                             backR,
                             backG,
                             backB,
                             backColor,
                             threshhold,
                             boost};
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
                               color,
                               backR,
                               backG,
                               backB,
                               backColor,
                               threshhold,
                               boost};
    for (const ZObject& a : toColor) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

ZStatus RimFillSurfaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

    const ZFloatVector surfaceNormal = block.inputValue(normalCamera).asFloatVector();
    ZFloatVector view = block.inputValue(pointCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const ZFloatVector incandescent = block.inputValue(incandescence).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    const float threshold = block.inputValue(threshhold).asFloat();
    const ZFloatVector back = block.inputValue(backColor).asFloatVector();
    const float backBoost = block.inputValue(boost).asFloat();
    float exponent = block.inputValue(power).asFloat();
    const float ks = block.inputValue(specularity).asFloat();
    block.inputValue(translucenceCoeff).asFloat();  // read, not used by this model
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);
    ZFloatVector backFill(0.0f, 0.0f, 0.0f);

    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        light.child(lightShadowFraction).asFloat();  // read, not used by this model
        if (light.child(lightAmbient).asBool()) diffuse += intensity;
        if (light.child(lightDiffuse).asBool()) {
            const ZFloatVector direction = light.child(lightDirection).asFloatVector();
            const float q = direction * surfaceNormal;
            if (q > 0.0f) diffuse += intensity * (q * kd);
            // The back fill grows from 0 at the threshold cosine to 1 with the light
            // directly behind. A threshold of -1 leaves no room for it to grow: no back fill.
            if (q <= 0.0f || q <= threshold) {
                const float room = 1.0f + threshold;
                const float w = room != 0.0f ? (threshold - q) / room : 0.0f;
                backFill += back * w;
            }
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
        result[i] =
            surfaceColor[i] * diffuse[i] + incandescent[i] + backFill[i] * backBoost + specular[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, RimFillSurfaceNode::creator,
                         RimFillSurfaceNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
