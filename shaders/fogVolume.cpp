// fogVolume: a volume material that gives a fixed colour to ray segments no longer than a distance.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "shaders/shadingAttributes.h"

#include <cmath>

namespace {

using shading::Triple;

const char* const kNodeName = "volumeNode";
const unsigned kTypeId = 0x81012;
const char* const kClassification = "shader/volume";

class VolumeNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject color1R, color1G, color1B, color;
    static ZObject distance;
    static ZObject cameraSpace;
    static ZObject objectSpace;
    static ZObject worldSpace;
    static ZObject farPointCameraX, farPointCameraY, farPointCameraZ, farPointCamera;
    static ZObject farPointObjectX, farPointObjectY, farPointObjectZ, farPointObj;
    static ZObject farPointWorldX, farPointWorldY, farPointWorldZ, farPointWorld;
    static ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outTransR, outTransG, outTransB, outTransparency;
    static ZObject outAlpha;
};

ZTypeId VolumeNode::id(kTypeId);
ZObject VolumeNode::color1R, VolumeNode::color1G, VolumeNode::color1B, VolumeNode::color;
ZObject VolumeNode::distance;
ZObject VolumeNode::cameraSpace;
ZObject VolumeNode::objectSpace;
ZObject VolumeNode::worldSpace;
ZObject VolumeNode::farPointCameraX, VolumeNode::farPointCameraY, VolumeNode::farPointCameraZ,
    VolumeNode::farPointCamera;
ZObject VolumeNode::farPointObjectX, VolumeNode::farPointObjectY, VolumeNode::farPointObjectZ,
    VolumeNode::farPointObj;
ZObject VolumeNode::farPointWorldX, VolumeNode::farPointWorldY, VolumeNode::farPointWorldZ,
    VolumeNode::farPointWorld;
ZObject VolumeNode::pointCameraX, VolumeNode::pointCameraY, VolumeNode::pointCameraZ,
    VolumeNode::pointCamera;
ZObject VolumeNode::pointObjX, VolumeNode::pointObjY, VolumeNode::pointObjZ, VolumeNode::pointObj;
ZObject VolumeNode::pointWorldX, VolumeNode::pointWorldY, VolumeNode::pointWorldZ,
    VolumeNode::pointWorld;
ZObject VolumeNode::outColorR, VolumeNode::outColorG, VolumeNode::outColorB, VolumeNode::outColor;
ZObject VolumeNode::outTransR, VolumeNode::outTransG, VolumeNode::outTransB,
    VolumeNode::outTransparency;
ZObject VolumeNode::outAlpha;

void* VolumeNode::creator() {
    return new VolumeNode;
}

Triple triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
              const char* const names[6]) {
    Triple t;
    t.x = n.create(names[0], names[1], ZFnNumericData::kFloat, 0.0);
    t.y = n.create(names[2], names[3], ZFnNumericData::kFloat, 0.0);
    t.z = n.create(names[4], names[5], ZFnNumericData::kFloat, 0.0);
    t.compound = n.create(longName, shortName, t.x, t.y, t.z);
    return t;
}

// A segment end the renderer fills; no default is set.
Triple samplePoint(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                   const char* const names[6]) {
    Triple t = triple(n, longName, shortName, names);
    n.setStorable(false);
    n.setHidden(true);
    n.setReadable(true);
    n.setWritable(true);
    return t;
}

void computedOutput(ZFnNumericAttribute& n) {
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);
}

void shownFlag(ZFnNumericAttribute& n) {
    n.setStorable(true);
    n.setHidden(false);
}

ZStatus VolumeNode::initialize() {
    ZFnNumericAttribute n;

    // "Color" with children "color1R" ..., and the capitalised names of the settings, are intended
    // and must stay.
    const char* const colorNames[6] = {"color1R", "c1r", "color1G", "c1g", "color1B", "c1b"};
    Triple t = triple(n, "Color", "c1", colorNames);
    color1R = t.x, color1G = t.y, color1B = t.z, color = t.compound;
    n.setDefault(1.0f, 1.0f, 1.0f);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setHidden(false);

    distance = n.create("Distance", "d", ZFnNumericData::kFloat, 1.0);
    n.setMin(0.0);
    n.setMax(100000.0);
    n.setStorable(true);

    cameraSpace = n.create("CameraSpace", "cs", ZFnNumericData::kBoolean, 0.0);
    shownFlag(n);
    objectSpace = n.create("ObjectSpace", "os", ZFnNumericData::kBoolean, 0.0);
    shownFlag(n);
    worldSpace = n.create("WorldSpace", "ws", ZFnNumericData::kBoolean, 1.0);
    shownFlag(n);

    const char* const farCameraNames[6] = {"farPointCameraX", "fx", "farPointCameraY", "fy",
                                           "farPointCameraZ", "fz"};
    t = samplePoint(n, "farPointCamera", "fc", farCameraNames);
    farPointCameraX = t.x, farPointCameraY = t.y, farPointCameraZ = t.z,
    farPointCamera = t.compound;
    // "farPointObj" with children "farPointObjectX" ...: intended, and must stay.
    const char* const farObjectNames[6] = {"farPointObjectX", "fox", "farPointObjectY", "foy",
                                           "farPointObjectZ", "foz"};
    t = samplePoint(n, "farPointObj", "fo", farObjectNames);
    farPointObjectX = t.x, farPointObjectY = t.y, farPointObjectZ = t.z, farPointObj = t.compound;
    // "fwx" ...: "fx" ... already belong to the camera-space far point.
    const char* const farWorldNames[6] = {"farPointWorldX", "fwx", "farPointWorldY", "fwy",
                                          "farPointWorldZ", "fwz"};
    t = samplePoint(n, "farPointWorld", "fw", farWorldNames);
    farPointWorldX = t.x, farPointWorldY = t.y, farPointWorldZ = t.z, farPointWorld = t.compound;

    const char* const cameraNames[6] = {"pointCameraX", "px",           "pointCameraY",
                                        "py",           "pointCameraZ", "pz"};
    t = samplePoint(n, "pointCamera", "p", cameraNames);
    pointCameraX = t.x, pointCameraY = t.y, pointCameraZ = t.z, pointCamera = t.compound;
    const char* const objectNames[6] = {"pointObjX", "pox", "pointObjY", "poy", "pointObjZ", "poz"};
    t = samplePoint(n, "pointObj", "po", objectNames);
    pointObjX = t.x, pointObjY = t.y, pointObjZ = t.z, pointObj = t.compound;
    // The world point's children have the short names "tx" ...: intended, and must stay.
    const char* const worldNames[6] = {"pointWorldX", "tx",          "pointWorldY",
                                       "ty",          "pointWorldZ", "tz"};
    t = samplePoint(n, "pointWorld", "pw", worldNames);
    pointWorldX = t.x, pointWorldY = t.y, pointWorldZ = t.z, pointWorld = t.compound;

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    t = triple(n, "outColor", "oc", outColorNames);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    computedOutput(n);
    // "outTransparency" with children "outTransR" ...: intended, and must stay.
    const char* const outTransNames[6] = {"outTransR", "otr",       "outTransG",
                                          "otg",       "outTransB", "otb"};
    t = triple(n, "outTransparency", "ot", outTransNames);
    outTransR = t.x, outTransG = t.y, outTransB = t.z, outTransparency = t.compound;
    computedOutput(n);
    outAlpha = n.create("outAlpha", "oa", ZFnNumericData::kFloat, 0.0);
    computedOutput(n);

    const ZObject inputs[] = {color1R,        color1G,         color1B,         color,
                              distance,       farPointCameraX, farPointCameraY, farPointCameraZ,
                              farPointCamera, farPointObjectX, farPointObjectY, farPointObjectZ,
                              farPointObj,    farPointWorldX,  farPointWorldY,  farPointWorldZ,
                              farPointWorld,  pointCameraX,    pointCameraY,    pointCameraZ,
                              pointCamera,    pointObjX,       pointObjY,       pointObjZ,
                              pointObj,       pointWorldX,     pointWorldY,     pointWorldZ,
                              pointWorld,     cameraSpace,     objectSpace,     worldSpace};
    const ZObject outputs[] = {outColorR, outColorG, outColorB,       outColor, outTransR,
                               outTransG, outTransB, outTransparency, outAlpha};
    for (const ZObject& a : inputs) addAttribute(a);
    for (const ZObject& a : outputs) addAttribute(a);

    // Every input changes all three results (the distance and the two outputs
    // that repeat the colour's third component included), so each is declared.
    for (const ZObject& a : inputs) {
        attributeAffects(a, outColor);
        attributeAffects(a, outTransparency);
        attributeAffects(a, outAlpha);
    }
    return ZS::kSuccess;
}

ZStatus VolumeNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // The transparency and alpha repeat part of the colour: any of them computes all three.
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outTransparency || plug == outTransR || plug == outTransG || plug == outTransB ||
          plug == outAlpha))
        return ZS::kUnknownParameter;

    const ZFloatVector fogColor = block.inputValue(color).asFloatVector();
    const float reach = block.inputValue(distance).asFloat();
    const ZFloatVector farCamera = block.inputValue(farPointCamera).asFloatVector();
    const ZFloatVector farObject = block.inputValue(farPointObj).asFloatVector();
    const ZFloatVector farWorld = block.inputValue(farPointWorld).asFloatVector();
    const ZFloatVector nearCamera = block.inputValue(pointCamera).asFloatVector();
    const ZFloatVector nearObject = block.inputValue(pointObj).asFloatVector();
    const ZFloatVector nearWorld = block.inputValue(pointWorld).asFloatVector();
    const bool inCamera = block.inputValue(cameraSpace).asBool();
    const bool inObject = block.inputValue(objectSpace).asBool();
    const bool inWorld = block.inputValue(worldSpace).asBool();

    // The segment in the chosen space; with several spaces on, the last one wins.
    ZFloatVector segment(0.0f, 0.0f, 0.0f);
    if (inCamera) segment = farCamera - nearCamera;
    if (inObject) segment = farObject - nearObject;
    if (inWorld) segment = farWorld - nearWorld;

    const float xy = segment.x * segment.x + segment.y * segment.y;
    const float squared = xy + segment.z * segment.z;
    const double length = squared == 0.0f ? 0.0 : std::sqrt(static_cast<double>(squared));

    const ZFloatVector result = reach >= length ? fogColor : ZFloatVector(0.0f, 0.0f, 0.0f);

    ZDataHandle outColorHandle = block.outputValue(outColor);
    outColorHandle.asFloatVector() = result;
    outColorHandle.setClean();

    ZDataHandle outTransparencyHandle = block.outputValue(outTransparency);
    outTransparencyHandle.asFloatVector() = ZFloatVector(result.z, result.z, result.z);
    outTransparencyHandle.setClean();

    ZDataHandle outAlphaHandle = block.outputValue(outAlpha);
    outAlphaHandle.set(result.z);
    outAlphaHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Classified,
    .first = frame::node(kNodeName, kTypeId, VolumeNode::creator, VolumeNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
