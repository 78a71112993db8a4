// sheenSurface: a surface material with a diffuse part and an anisotropic highlight.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatPoint.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "shaders/shadingAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kNodeName = "sheenSurface";
const unsigned kTypeId = 0x81014;
const char* const kClassification = "shader/surface";
const char* const kVendor = "Mara Tessier";

// Below this roughness the highlight's width divides by (nearly) zero; a smaller,
// negative or missing roughness is drawn as this, the sharpest highlight the node makes.
const double kMinRoughness = 1.0e-4;

class SheenSurfaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject matrixObjectToWorld;
    static ZObject matrixWorldToEye;
    static ZObject diffuseReflectivity;
    static ZObject colorR, colorG, colorB, color;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outTransparencyR, outTransparencyG, outTransparencyB, outTransparency;
    static ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static ZObject lightDataArray;
    static ZObject specularCoeff;
    static ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static ZObject transparencyR, transparencyG, transparencyB, transparency;
    static ZObject rayDirectionX, rayDirectionY, rayDirectionZ, rayDirection;
    static ZObject specularColorR, specularColorG, specularColorB, specularColor;
    static ZObject roughness1;
    static ZObject roughness2;
    static ZObject axesVectorX, axesVectorY, axesVectorZ, axesVector;
};

ZTypeId SheenSurfaceNode::id(kTypeId);
ZObject SheenSurfaceNode::matrixObjectToWorld;
ZObject SheenSurfaceNode::matrixWorldToEye;
ZObject SheenSurfaceNode::diffuseReflectivity;
ZObject SheenSurfaceNode::colorR, SheenSurfaceNode::colorG, SheenSurfaceNode::colorB,
    SheenSurfaceNode::color;
ZObject SheenSurfaceNode::outColorR, SheenSurfaceNode::outColorG, SheenSurfaceNode::outColorB,
    SheenSurfaceNode::outColor;
ZObject SheenSurfaceNode::outTransparencyR, SheenSurfaceNode::outTransparencyG,
    SheenSurfaceNode::outTransparencyB, SheenSurfaceNode::outTransparency;
ZObject SheenSurfaceNode::normalCameraX, SheenSurfaceNode::normalCameraY,
    SheenSurfaceNode::normalCameraZ, SheenSurfaceNode::normalCamera;
ZObject SheenSurfaceNode::lightDirectionX, SheenSurfaceNode::lightDirectionY,
    SheenSurfaceNode::lightDirectionZ, SheenSurfaceNode::lightDirection;
ZObject SheenSurfaceNode::lightIntensityR, SheenSurfaceNode::lightIntensityG,
    SheenSurfaceNode::lightIntensityB, SheenSurfaceNode::lightIntensity;
ZObject SheenSurfaceNode::lightAmbient, SheenSurfaceNode::lightDiffuse,
    SheenSurfaceNode::lightSpecular, SheenSurfaceNode::lightShadowFraction;
ZObject SheenSurfaceNode::lightDataArray;
ZObject SheenSurfaceNode::specularCoeff;
ZObject SheenSurfaceNode::pointCameraX, SheenSurfaceNode::pointCameraY,
    SheenSurfaceNode::pointCameraZ, SheenSurfaceNode::pointCamera;
ZObject SheenSurfaceNode::transparencyR, SheenSurfaceNode::transparencyG,
    SheenSurfaceNode::transparencyB, SheenSurfaceNode::transparency;
ZObject SheenSurfaceNode::rayDirectionX, SheenSurfaceNode::rayDirectionY,
    SheenSurfaceNode::rayDirectionZ, SheenSurfaceNode::rayDirection;
ZObject SheenSurfaceNode::specularColorR, SheenSurfaceNode::specularColorG,
    SheenSurfaceNode::specularColorB, SheenSurfaceNode::specularColor;
ZObject SheenSurfaceNode::roughness1;
ZObject SheenSurfaceNode::roughness2;
ZObject SheenSurfaceNode::axesVectorX, SheenSurfaceNode::axesVectorY, SheenSurfaceNode::axesVectorZ,
    SheenSurfaceNode::axesVector;

void* SheenSurfaceNode::creator() {
    return new SheenSurfaceNode;
}

ZObject unitFloat(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                  double value) {
    ZObject a = n.create(longName, shortName, ZFnNumericData::kFloat, value);
    n.setMin(0.0);
    n.setMax(1.0);
    n.setStorable(true);
    return a;
}

using shading::lightRecord;
using shading::notStorable;
using shading::setChildren;
using shading::storable;
using shading::Triple;
using shading::triple;

ZStatus SheenSurfaceNode::initialize() {
    ZFnNumericAttribute n;
    ZFnMatrixAttribute m;

    matrixObjectToWorld = m.create("matrixObjectToWorld", "mow", ZFnMatrixAttribute::kFloat);
    m.setStorable(false);
    m.setHidden(true);
    matrixWorldToEye = m.create("matrixWorldToEye", "mwc", ZFnMatrixAttribute::kFloat);
    m.setStorable(false);
    m.setHidden(true);

    diffuseReflectivity = unitFloat(n, "diffuseReflectivity", "drfl", 0.8);

    const char* const colorNames[6] = {"colorR", "cr", "colorG", "cg", "colorB", "cb"};
    Triple t = triple(n, "color", "c", colorNames, 0.0f, 0.58824f, 0.644f);
    colorR = t.x, colorG = t.y, colorB = t.z, color = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.58824f, 0.644f);

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    t = triple(n, "outColor", "oc", outColorNames, 0.0f, 0.0f, 0.0f);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    // The third child's short name "ogb" (not "otb") is intended and must stay.
    const char* const outTransparencyNames[6] = {
        "outTransparencyR", "otr", "outTransparencyG", "otg", "outTransparencyB", "ogb"};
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
    const shading::LightData light = shading::lightDataArray(0.0f, lightRecord);
    lightDirectionX = light.direction.x, lightDirectionY = light.direction.y,
    lightDirectionZ = light.direction.z, lightDirection = light.direction.compound;
    lightIntensityR = light.intensity.x, lightIntensityG = light.intensity.y,
    lightIntensityB = light.intensity.z, lightIntensity = light.intensity.compound;
    lightAmbient = light.ambient, lightDiffuse = light.diffuse, lightSpecular = light.specular;
    lightShadowFraction = light.shadowFraction;
    lightDataArray = light.array;

    specularCoeff = unitFloat(n, "specularCoeff", "sc", 0.8);

    const char* const pointNames[6] = {"pointCameraX", "px",           "pointCameraY",
                                       "py",           "pointCameraZ", "pz"};
    t = triple(n, "pointCamera", "pc", pointNames, 1.0f, 1.0f, 1.0f);
    pointCameraX = t.x, pointCameraY = t.y, pointCameraZ = t.z, pointCamera = t.compound;
    setChildren(t, notStorable);
    n.setStorable(false);
    n.setHidden(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    const char* const transparencyNames[6] = {"transparencyR", "itr",           "transparencyG",
                                              "itg",           "transparencyB", "itb"};
    t = triple(n, "transparency", "it", transparencyNames, 0.0f, 0.0f, 0.0f);
    transparencyR = t.x, transparencyG = t.y, transparencyB = t.z, transparency = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(0.0f, 0.0f, 0.0f);

    const char* const rayNames[6] = {"rayDirectionX", "rdx",           "rayDirectionY",
                                     "rdy",           "rayDirectionZ", "rdz"};
    t = triple(n, "rayDirection", "rd", rayNames, 1.0f, 1.0f, 1.0f);
    rayDirectionX = t.x, rayDirectionY = t.y, rayDirectionZ = t.z, rayDirection = t.compound;
    setChildren(t, notStorable);
    n.setStorable(false);
    n.setHidden(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    // "scl": "sc" already belongs to specularCoeff.
    const char* const specularColorNames[6] = {"specularColorR", "sr", "specularColorG", "sg",
                                               "specularColorB", "sb"};
    t = triple(n, "specularColor", "scl", specularColorNames, 1.0f, 1.0f, 1.0f);
    specularColorR = t.x, specularColorG = t.y, specularColorB = t.z, specularColor = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);

    roughness1 = unitFloat(n, "roughness1", "rn1", 0.2);
    roughness2 = unitFloat(n, "roughness2", "rn2", 0.4);

    const char* const axisNames[6] = {"axesVectorX", "avx",         "axesVectorY",
                                      "avy",         "axesVectorZ", "avz"};
    t = triple(n, "axesVector", "av", axisNames, 0.0f, 1.0f, 0.0f);
    axesVectorX = t.x, axesVectorY = t.y, axesVectorZ = t.z, axesVector = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setDefault(0.0f, 1.0f, 0.0f);

    const ZObject inputs[] = {
        diffuseReflectivity, colorR,          colorG,          colorB,          color,
        transparencyR,       transparencyG,   transparencyB,   transparency,    normalCameraX,
        normalCameraY,       normalCameraZ,   normalCamera,    lightDirectionX, lightDirectionY,
        lightDirectionZ,     lightDirection,  lightIntensityR, lightIntensityG, lightIntensityB,
        lightIntensity,      lightAmbient,    lightDiffuse,    lightSpecular,   lightShadowFraction,
        lightDataArray,      specularCoeff,   rayDirectionX,   rayDirectionY,   rayDirectionZ,
        rayDirection,        pointCameraX,    pointCameraY,    pointCameraZ,    pointCamera,
        specularColorR,      specularColorG,  specularColorB,  specularColor,   roughness1,
        roughness2,          axesVectorX,     axesVectorY,     axesVectorZ,     axesVector,
        matrixObjectToWorld, matrixWorldToEye};
    const ZObject outputs[] = {outColorR,        outColorG,        outColorB,
                               outColor,         outTransparencyR, outTransparencyG,
                               outTransparencyB, outTransparency};
    for (const ZObject& a : inputs) addAttribute(a);
    for (const ZObject& a : outputs) addAttribute(a);

    for (const ZObject& a : inputs) attributeAffects(a, outColor);
    const ZObject toTransparency[] = {transparencyR, transparencyG, transparencyB, transparency};
    for (const ZObject& a : toTransparency) attributeAffects(a, outTransparency);
    return ZS::kSuccess;
}

ZFloatVector halfway(const ZFloatVector& a, const ZFloatVector& b) {
    ZFloatVector h = (b + a) / 2.0f;
    h.normalize();
    return h;
}

double roughness(float r) {
    return r >= kMinRoughness ? r : kMinRoughness;
}

// The highlight factor K of one facing light (N . L = nl > 0) seen along v.
// Where the formula has no value the light adds no highlight: the eye on or
// behind the surface (N . V <= 0), a half vector at or beyond a right angle to
// the view (V . H <= 0) or to the normal ((H . N)^4 = 0).
double highlight(const ZFloatVector& normal, const ZFloatVector& view, const ZFloatVector& toLight,
                 float nl, const ZFloatVector& point, const ZFloatVector& axisEye,
                 const ZFloatMatrix& objectToWorld, const ZFloatMatrix& worldToEye, double r1,
                 double r2) {
    const float nv = normal * view;
    if (!(nv > 0.0f)) return 0.0;
    const ZFloatVector h = halfway(view, toLight);
    const float vh = view * h;
    if (!(vh > 0.0f)) return 0.0;

    // The grain runs along the axis, unless the axis is parallel to the normal:
    // then it runs from the shaded point toward the object's origin.
    ZFloatVector tangent = axisEye;
    if (!(std::fabs(1.0f - std::fabs(normal * axisEye)) > 0.0001)) {
        const ZFloatPoint origin = ZFloatPoint(0.0f, 0.0f, 0.0f, 1.0f) * objectToWorld * worldToEye;
        tangent = ZFloatVector(origin.x, origin.y, origin.z) - point;
        tangent.normalize();
    }
    ZFloatVector u = normal ^ tangent;
    u.normalize();
    ZFloatVector projected = normal ^ (normal ^ h);
    projected.normalize();

    const float cosPhi = u * projected;
    const double oneMinusCos2 = 1.0 - static_cast<double>(cosPhi) * cosPhi;
    const double sinPhi = std::fabs(oneMinusCos2) >= 0.0001 ? std::sqrt(oneMinusCos2) : 0.0;

    const float nh = normal * h;
    const double c4 = std::pow(static_cast<double>(nh), 4.0);
    if (!(c4 > 0.0)) return 0.0;
    // A unit half vector on the normal can round a step above 1.
    const double delta = std::acos(std::clamp(static_cast<double>(nh), -1.0, 1.0));
    const double t = std::tan(delta);
    const double a = cosPhi / r1;
    const double b = sinPhi / r2;
    const double e = -t * t * (a * a + b * b);
    const double distribution = std::pow(1.0 / (r1 * r2 * c4), e);

    const double g1 = 2.0 * nh * static_cast<double>(nv) / vh;
    const double g2 = 2.0 * nh * static_cast<double>(nl) / vh;
    double g = g1 < g2 ? g1 : g2;
    if (!(g < 1.0)) g = 1.0;
    return g * distribution / (static_cast<double>(nl) * nv);
}

ZStatus SheenSurfaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (plug == outTransparency || plug == outTransparencyR || plug == outTransparencyG ||
        plug == outTransparencyB) {
        block.outputValue(outTransparency).asFloatVector() =
            block.inputValue(transparency).asFloatVector();
        block.setClean(plug);
        return ZS::kSuccess;
    }
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

    ZFloatVector ambient(0.0f, 0.0f, 0.0f);
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);

    // The grain axis, carried from object space into camera space as a direction.
    const ZFloatMatrix objectToWorld = block.inputValue(matrixObjectToWorld).asFloatMatrix();
    const ZFloatMatrix worldToEye = block.inputValue(matrixWorldToEye).asFloatMatrix();
    ZFloatVector axis = block.inputValue(axesVector).asFloatVector();
    axis.normalize();
    ZFloatVector axisEye = axis * objectToWorld;
    axisEye.normalize();
    axisEye = axisEye * worldToEye;
    axisEye.normalize();

    const ZFloatVector point = block.inputValue(pointCamera).asFloatVector();
    const ZFloatVector normal = block.inputValue(normalCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    const float ks = block.inputValue(specularCoeff).asFloat();

    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    for (unsigned k = 0; k < count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        const ZFloatVector toLight = light.child(lightDirection).asFloatVector();
        if (light.child(lightAmbient).asBool())
            for (unsigned i = 0; i < 3; ++i) ambient[i] += surfaceColor[i] * intensity[i];

        // A light facing away adds its ambient part alone.
        const float q = toLight * normal;
        if (!(q <= 0.0f)) {
            if (light.child(lightDiffuse).asBool()) {
                const double factor = static_cast<double>(q) * kd;
                for (unsigned i = 0; i < 3; ++i)
                    diffuse[i] += static_cast<double>(surfaceColor[i]) * intensity[i] * factor;
            }
            if (light.child(lightSpecular).asBool()) {
                const ZFloatVector view = -block.inputValue(rayDirection).asFloatVector();
                const double r1 = roughness(block.inputValue(roughness1).asFloat());
                const double r2 = roughness(block.inputValue(roughness2).asFloat());
                const double kSpec = highlight(normal, view, toLight, q, point, axisEye,
                                               objectToWorld, worldToEye, r1, r2);
                const ZFloatVector specColor = block.inputValue(specularColor).asFloatVector();
                for (unsigned i = 0; i < 3; ++i)
                    specular[i] += static_cast<double>(specColor[i] * intensity[i]) * kSpec * ks;
            }
        }
        if (!lights.next()) break;
    }

    ZFloatVector result = (diffuse + specular) + ambient;
    const ZFloatVector tr = block.inputValue(transparency).asFloatVector();
    for (unsigned i = 0; i < 3; ++i) result[i] = (1.0f - tr[i]) * result[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    out.setClean();
    block.setClean(plug);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = kVendor,
    .first = frame::node(kNodeName, kTypeId, SheenSurfaceNode::creator,
                         SheenSurfaceNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
