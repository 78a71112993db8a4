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

void storable(ZFnNumericAttribute& a) {
    a.setStorable(true);
}
void notStorable(ZFnNumericAttribute& a) {
    a.setStorable(false);
}
void lightRecord(ZFnNumericAttribute& a) {
    a.setStorable(false);
    a.setHidden(true);
    a.setReadable(false);
}

ZStatus MatteSurfaceNode::initialize() {
    ZFnNumericAttribute n;
    ZFnLightDataAttribute l;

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
    lightShadowFraction = n.create("lightShadowFraction", "lsf", ZFnNumericData::kFloat, 1.0);
    n.setStorable(false);
    n.setReadable(true);
    n.setWritable(true);

    lightDataArray = l.create("lightDataArray", "ltd", lightDirection, lightIntensity, lightAmbient,
                              lightDiffuse, lightSpecular, lightShadowFraction);
    l.setArray(true);
    l.setStorable(false);
    l.setHidden(true);
    l.setDefault(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true, false, 1.0f);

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
