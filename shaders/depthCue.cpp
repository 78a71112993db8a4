// depthCue: a surface material that fades a colour with the distance from the camera.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

const char* const kNodeName = "depthCue";
const unsigned kTypeId = 0x81002;
const char* const kClassification = "shader/surface";

class DepthCueNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new DepthCueNode; }
    static ZStatus initialize();

    static inline ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static inline ZObject colorR, colorG, colorB, color;
    static inline ZObject near;
    static inline ZObject far;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
};

ZStatus DepthCueNode::initialize() {
    using namespace attr;
    Builder b;
    // The point carries the short names the normal has in the other materials
    // ("nx" ... "n"): intended, and must stay.
    b.triple(pointCamera, pointCameraX, pointCameraY, pointCameraZ,
             {"pointCamera", "n", "pointCameraX", "nx", "pointCameraY", "ny", "pointCameraZ", "nz"},
             {1.0f, 1.0f, 1.0f}, sampleInput);
    // The colour's children are made with (0, 0.58824, 0.644); the compound's
    // default, set after them, is the one that holds: white.
    b.triple(color, colorR, colorG, colorB,
             {"color", "c", "colorR", "cr", "colorG", "cg", "colorB", "cb"}, {1.0f, 1.0f, 1.0f},
             colorInput);
    b.number(near, "near", "nr", kFloat, 0.0, storable);
    b.number(far, "far", "fr", kFloat, 1.0, storable);
    // The result stays storable.
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, Role{shown | readable | notWritable});

    b.add(pointCameraX, pointCameraY, pointCameraZ, pointCamera, colorR, colorG, colorB, color,
          near, far, outColorR, outColorG, outColorB, outColor);
    b.dependsOn(outColor, pointCameraX, pointCameraY, pointCameraZ, pointCamera, colorR, colorG,
                colorB, color, near, far);
    return b.status();
}

ZStatus DepthCueNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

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
