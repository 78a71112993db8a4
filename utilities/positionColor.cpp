// positionColor: the object-space position of the shading sample, scaled and offset, as a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

const char* const kNodeName = "GeomNode";
const unsigned kTypeId = 0x81004;
const char* const kClassification = "utility/general";

class GeomNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new GeomNode; }
    static ZStatus initialize();

    static inline ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static inline ZObject scaleX, scaleY, scaleZ;
    static inline ZObject OffsetX, OffsetY, OffsetZ;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
};

ZStatus GeomNode::initialize() {
    using namespace attr;
    Builder b;
    // The position's short names "p", "px", "py", "pz" differ from the usual
    // "po", "pox", ...: intended, must stay (the renderer fills it by long name).
    b.triple(pointObj, pointObjX, pointObjY, pointObjZ,
             {"pointObj", "p", "pointObjX", "px", "pointObjY", "py", "pointObjZ", "pz"},
             {0.0f, 0.0f, 0.0f}, Role{sampleFlags, notStorable});
    // The limits are metadata only: nothing clamps the values.
    b.number(scaleX, "scaleX", "s1", kFloat, 1.0, storable, Range{0.0, 100.0});
    b.number(scaleY, "scaleY", "s2", kFloat, 1.0, storable, Range{0.0, 100.0});
    b.number(scaleZ, "scaleZ", "s3", kFloat, 1.0, storable, Range{0.0, 100.0});
    // The offsets' capital O is intended and must stay.
    b.number(OffsetX, "OffsetX", "o1", kFloat, 0.5, storable, Range{-50.0, 50.0});
    b.number(OffsetY, "OffsetY", "o2", kFloat, 0.5, storable, Range{-50.0, 50.0});
    b.number(OffsetZ, "OffsetZ", "o3", kFloat, 0.5, storable, Range{-50.0, 50.0});
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);

    b.add(pointObjX, pointObjY, pointObjZ, pointObj, scaleX, scaleY, scaleZ, OffsetX, OffsetY,
          OffsetZ, outColorR, outColorG, outColorB, outColor);
    b.dependsOn(outColor, pointObjX, pointObjY, pointObjZ, scaleX, scaleY, scaleZ, OffsetX, OffsetY,
                OffsetZ, pointObj);
    return b.status();
}

ZStatus GeomNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

    const ZFloatVector p = block.inputValue(pointObj).asFloatVector();
    const float sx = block.inputValue(scaleX).asFloat();
    const float sy = block.inputValue(scaleY).asFloat();
    const float sz = block.inputValue(scaleZ).asFloat();
    const float ox = block.inputValue(OffsetX).asFloat();
    const float oy = block.inputValue(OffsetY).asFloat();
    const float oz = block.inputValue(OffsetZ).asFloat();

    // x to red, y to green, z to blue; nothing is clamped.
    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = ZFloatVector(p.x * sx + ox, p.y * sy + oy, p.z * sz + oz);
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, GeomNode::creator, GeomNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
