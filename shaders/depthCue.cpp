// depthCue: a surface material that fades a colour with the distance from the camera.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "shaders/shadingAttributes.h"

namespace {

const char* const kNodeName = "depthCue";
const unsigned kTypeId = 0x81002;
const char* const kClassification = "shader/surface";

class DepthCueNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static ZObject colorR, colorG, colorB, color;
    static ZObject near;
    static ZObject far;
    static ZObject outColorR, outColorG, outColorB, outColor;
};

ZTypeId DepthCueNode::id(kTypeId);
ZObject DepthCueNode::pointCameraX, DepthCueNode::pointCameraY, DepthCueNode::pointCameraZ,
    DepthCueNode::pointCamera;
ZObject DepthCueNode::colorR, DepthCueNode::colorG, DepthCueNode::colorB, DepthCueNode::color;
ZObject DepthCueNode::near;
ZObject DepthCueNode::far;
ZObject DepthCueNode::outColorR, DepthCueNode::outColorG, DepthCueNode::outColorB,
    DepthCueNode::outColor;

void* DepthCueNode::creator() {
    return new DepthCueNode;
}

using shading::notStorable;
using shading::setChildren;
using shading::storable;
using shading::Triple;
using shading::triple;

ZStatus DepthCueNode::initialize() {
    ZFnNumericAttribute n;

    // The point carries the short names the normal has in the other materials
    // ("nx" ... "n"): intended, and must stay.
    const char* const pointNames[6] = {"pointCameraX", "nx",           "pointCameraY",
                                       "ny",           "pointCameraZ", "nz"};
    Triple t = triple(n, "pointCamera", "n", pointNames, 1.0f, 1.0f, 1.0f);
    pointCameraX = t.x, pointCameraY = t.y, pointCameraZ = t.z, pointCamera = t.compound;
    setChildren(t, notStorable);
    n.setStorable(false);
    n.setHidden(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    // The compound's default, set after the children's, is the one that holds: white.
    const char* const colorNames[6] = {"colorR", "cr", "colorG", "cg", "colorB", "cb"};
    t = triple(n, "color", "c", colorNames, 0.0f, 0.58824f, 0.644f);
    colorR = t.x, colorG = t.y, colorB = t.z, color = t.compound;
    setChildren(t, storable);
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setDefault(1.0f, 1.0f, 1.0f);

    near = n.create("near", "nr", ZFnNumericData::kFloat, 0.0);
    n.setStorable(true);
    far = n.create("far", "fr", ZFnNumericData::kFloat, 1.0);
    n.setStorable(true);

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    t = triple(n, "outColor", "oc", outColorNames, 0.0f, 0.0f, 0.0f);
    outColorR = t.x, outColorG = t.y, outColorB = t.z, outColor = t.compound;
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject inputs[] = {pointCameraX, pointCameraY, pointCameraZ, pointCamera, colorR,
                              colorG,       colorB,       color,        near,        far};
    for (const ZObject& a : inputs) addAttribute(a);
    const ZObject outputs[] = {outColorR, outColorG, outColorB, outColor};
    for (const ZObject& a : outputs) addAttribute(a);
    for (const ZObject& a : inputs) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

ZStatus DepthCueNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

    const ZFloatVector point = block.inputValue(pointCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const float nearest = block.inputValue(near).asFloat();
    const float farthest = block.inputValue(far).asFloat();

    // The camera looks along -z: -z is the distance in front of it. Nothing is
    // clamped; with near equal to far the fade is a step: full colour up to that
    // distance, black beyond it.
    const float distance = -point.z;
    const float span = farthest - nearest;
    float ratio;
    if (span != 0.0f)
        ratio = 1.0f - (distance - nearest) / span;
    else
        ratio = distance <= nearest ? 1.0f : 0.0f;

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = surfaceColor * ratio;
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, DepthCueNode::creator, DepthCueNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
