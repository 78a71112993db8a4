// fogVolume: a volume material that gives a fixed colour to ray segments no longer than a distance.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>

namespace {

// Gives a ray segment the fog colour when it is no longer than a set distance, and black
// otherwise. The segment's two ends arrive in camera, object and world space, and three switches
// pick the space in which it is measured. initialize builds the attributes into static handles and
// declares what affects the results; compute reads the inputs through those handles and fills
// colour, transparency and alpha together. The entry points pass the frame one record that names
// the node, its creator and its initialize.
const char* const kNodeName = "volumeNode";
// Node and data types share one id namespace, so this must differ from the other shaders' ids,
// such as 0x81010 and 0x81011.
const unsigned kTypeId = 0x81012;
const char* const kClassification = "shader/volume";

class VolumeNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new VolumeNode; }
    static ZStatus initialize();

    static inline ZObject color1R, color1G, color1B, color;
    static inline ZObject distance;
    static inline ZObject cameraSpace;
    static inline ZObject objectSpace;
    static inline ZObject worldSpace;
    static inline ZObject farPointCameraX, farPointCameraY, farPointCameraZ, farPointCamera;
    static inline ZObject farPointObjectX, farPointObjectY, farPointObjectZ, farPointObj;
    static inline ZObject farPointWorldX, farPointWorldY, farPointWorldZ, farPointWorld;
    static inline ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static inline ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static inline ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outTransR, outTransG, outTransB, outTransparency;
    static inline ZObject outAlpha;
};

ZStatus VolumeNode::initialize() {
    using namespace attr;
    Builder b;
    // "Color" with children "color1R" ..., and the capitalised names of the settings, are intended
    // and must stay. The colour's default is set on the compound.
    b.triple(color, color1R, color1G, color1B,
             {"Color", "c1", "color1R", "c1r", "color1G", "c1g", "color1B", "c1b"},
             {1.0f, 1.0f, 1.0f}, Role{colorFlags | shown, {}, true});
    // The range starts at 0 because a length is never negative: a distance below 0 would fail the
    // test in compute for every segment and give black throughout.
    b.number(distance, "Distance", "d", kFloat, 1.0, storable, Range{0.0, 100000.0});
    // These are independent switches, not one choice: in compute, world overrides object and
    // object overrides camera. World starts on, so measuring in camera or object space takes
    // turning it off.
    b.number(cameraSpace, "CameraSpace", "cs", kBoolean, 0.0, storable | shown);
    b.number(objectSpace, "ObjectSpace", "os", kBoolean, 0.0, storable | shown);
    b.number(worldSpace, "WorldSpace", "ws", kBoolean, 1.0, storable | shown);

    // The segment's ends the renderer fills; no default is set.
    const Role samplePoint{sampleFlags | readable | writable};
    // Each space has a far and a near point of its own, and compute subtracts only points of the
    // same space. A further space would need both ends, a switch and its dependencies declared.
    b.triple(farPointCamera, farPointCameraX, farPointCameraY, farPointCameraZ,
             {"farPointCamera", "fc", "farPointCameraX", "fx", "farPointCameraY", "fy",
              "farPointCameraZ", "fz"},
             {0.0f, 0.0f, 0.0f}, samplePoint);
    // "farPointObj" with children "farPointObjectX" ...: intended, and must stay.
    b.triple(farPointObj, farPointObjectX, farPointObjectY, farPointObjectZ,
             {"farPointObj", "fo", "farPointObjectX", "fox", "farPointObjectY", "foy",
              "farPointObjectZ", "foz"},
             {0.0f, 0.0f, 0.0f}, samplePoint);
    // "fwx" ...: "fx" ... already belong to the camera-space far point.
    b.triple(farPointWorld, farPointWorldX, farPointWorldY, farPointWorldZ,
             {"farPointWorld", "fw", "farPointWorldX", "fwx", "farPointWorldY", "fwy",
              "farPointWorldZ", "fwz"},
             {0.0f, 0.0f, 0.0f}, samplePoint);
    b.triple(pointCamera, pointCameraX, pointCameraY, pointCameraZ,
             {"pointCamera", "p", "pointCameraX", "px", "pointCameraY", "py", "pointCameraZ", "pz"},
             {0.0f, 0.0f, 0.0f}, samplePoint);
    b.triple(pointObj, pointObjX, pointObjY, pointObjZ,
             {"pointObj", "po", "pointObjX", "pox", "pointObjY", "poy", "pointObjZ", "poz"},
             {0.0f, 0.0f, 0.0f}, samplePoint);
    // The world point's children have the short names "tx" ...: intended, and must stay.
    b.triple(pointWorld, pointWorldX, pointWorldY, pointWorldZ,
             {"pointWorld", "pw", "pointWorldX", "tx", "pointWorldY", "ty", "pointWorldZ", "tz"},
             {0.0f, 0.0f, 0.0f}, samplePoint);

    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);
    // "outTransparency" with children "outTransR" ...: intended, and must stay.
    b.triple(outTransparency, outTransR, outTransG, outTransB,
             {"outTransparency", "ot", "outTransR", "otr", "outTransG", "otg", "outTransB", "otb"},
             {0.0f, 0.0f, 0.0f}, computed);
    b.number(outAlpha, "outAlpha", "oa", kFloat, 0.0, outputFlags);

    b.add(color1R, color1G, color1B, color, distance, farPointCameraX, farPointCameraY,
          farPointCameraZ, farPointCamera, farPointObjectX, farPointObjectY, farPointObjectZ,
          farPointObj, farPointWorldX, farPointWorldY, farPointWorldZ, farPointWorld, pointCameraX,
          pointCameraY, pointCameraZ, pointCamera, pointObjX, pointObjY, pointObjZ, pointObj,
          pointWorldX, pointWorldY, pointWorldZ, pointWorld, cameraSpace, objectSpace, worldSpace,
          outColorR, outColorG, outColorB, outColor, outTransR, outTransG, outTransB,
          outTransparency, outAlpha);
    // Every input changes all three results (the distance and the two outputs
    // that repeat the colour's third component included), so each is declared.
    b.dependsOn({outColor, outTransparency, outAlpha}, color1R, color1G, color1B, color, distance,
                farPointCameraX, farPointCameraY, farPointCameraZ, farPointCamera, farPointObjectX,
                farPointObjectY, farPointObjectZ, farPointObj, farPointWorldX, farPointWorldY,
                farPointWorldZ, farPointWorld, pointCameraX, pointCameraY, pointCameraZ,
                pointCamera, pointObjX, pointObjY, pointObjZ, pointObj, pointWorldX, pointWorldY,
                pointWorldZ, pointWorld, cameraSpace, objectSpace, worldSpace);
    return b.status();
}

ZStatus VolumeNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // The transparency and alpha repeat part of the colour: any of them computes all three.
    if (!attr::requested(plug, outColor, outTransparency, outAlpha)) return ZS::kUnknownParameter;

    const ZFloatVector fogColor = block.inputValue(color).asFloatVector();
    const float reach = block.inputValue(distance).asFloat();
    // Both ends are read in all three spaces whatever the switches say; the switches decide only
    // which difference is measured.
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
    // The tests are separate, in rising priority: with camera and world both on, the world
    // difference replaces the camera one. With no switch on, the segment stays zero, so any
    // distance from 0 up gives the fog colour.
    if (inCamera) segment = farCamera - nearCamera;
    if (inObject) segment = farObject - nearObject;
    if (inWorld) segment = farWorld - nearWorld;

    // A near point (0, 0, 0) and a far point (3, 4, 0) give xy = 25, squared = 25 and a length of
    // 5. The squares are kept as floats, so differences around 1e20 overflow to infinity and
    // exceed any finite distance.
    const float xy = segment.x * segment.x + segment.y * segment.y;
    const float squared = xy + segment.z * segment.z;
    const double length = squared == 0.0f ? 0.0 : std::sqrt(static_cast<double>(squared));

    // The limit is included: a length of 5 passes with a distance of 5 and fails with 4.9. The cut
    // is hard, with no fade before it. A NaN length makes the comparison false and gives black.
    const ZFloatVector result = reach >= length ? fogColor : ZFloatVector(0.0f, 0.0f, 0.0f);

    ZDataHandle outColorHandle = block.outputValue(outColor);
    outColorHandle.asFloatVector() = result;
    // Each result is marked clean only after its value is written, including those not asked for,
    // since one call fills all three.
    outColorHandle.setClean();

    ZDataHandle outTransparencyHandle = block.outputValue(outTransparency);
    // Colour (0.2, 0.4, 0.6) within reach gives transparency (0.6, 0.6, 0.6) and alpha 0.6. The
    // component comes from the result, not from the input colour, so beyond reach both are 0 as
    // well.
    outTransparencyHandle.asFloatVector() = ZFloatVector(result.z, result.z, result.z);
    outTransparencyHandle.setClean();

    ZDataHandle outAlphaHandle = block.outputValue(outAlpha);
    outAlphaHandle.set(result.z);
    outAlphaHandle.setClean();
    return ZS::kSuccess;
}

// Loading and unloading pass this same record, so a change to the name or id here reaches both.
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
