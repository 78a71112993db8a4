// positionColor: the object-space position of the shading sample, scaled and offset, as a colour.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

const char* const kNodeName = "GeomNode";
const unsigned kTypeId = 0x81004;
const char* const kClassification = "utility/general";

class GeomNode : public ZPxNode {
  public:
    ~GeomNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static ZObject scaleX, scaleY, scaleZ;
    static ZObject OffsetX, OffsetY, OffsetZ;
    static ZObject outColorR, outColorG, outColorB, outColor;
};

ZTypeId GeomNode::id(kTypeId);
ZObject GeomNode::pointObjX, GeomNode::pointObjY, GeomNode::pointObjZ, GeomNode::pointObj;
ZObject GeomNode::scaleX, GeomNode::scaleY, GeomNode::scaleZ;
ZObject GeomNode::OffsetX, GeomNode::OffsetY, GeomNode::OffsetZ;
ZObject GeomNode::outColorR, GeomNode::outColorG, GeomNode::outColorB, GeomNode::outColor;

GeomNode::~GeomNode() = default;

void* GeomNode::creator() {
    return new GeomNode;
}

// One storable float with its declared range (metadata only: nothing clamps it).
ZObject rangedFloat(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                    double value, double min, double max) {
    ZObject a = n.create(longName, shortName, ZFnNumericData::kFloat, value);
    n.setMin(min);
    n.setMax(max);
    n.setStorable(true);
    return a;
}

ZStatus GeomNode::initialize() {
    ZFnNumericAttribute n;

    // The position's short names "p", "px", "py", "pz" differ from the usual
    // "po", "pox", ...: intended, must stay (the renderer fills it by long name).
    pointObjX = n.create("pointObjX", "px", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    pointObjY = n.create("pointObjY", "py", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    pointObjZ = n.create("pointObjZ", "pz", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    pointObj = n.create("pointObj", "p", pointObjX, pointObjY, pointObjZ);
    n.setStorable(false);
    n.setHidden(true);

    scaleX = rangedFloat(n, "scaleX", "s1", 1.0, 0.0, 100.0);
    scaleY = rangedFloat(n, "scaleY", "s2", 1.0, 0.0, 100.0);
    scaleZ = rangedFloat(n, "scaleZ", "s3", 1.0, 0.0, 100.0);
    // The offsets' capital O is intended and must stay.
    OffsetX = rangedFloat(n, "OffsetX", "o1", 0.5, -50.0, 50.0);
    OffsetY = rangedFloat(n, "OffsetY", "o2", 0.5, -50.0, 50.0);
    OffsetZ = rangedFloat(n, "OffsetZ", "o3", 0.5, -50.0, 50.0);

    outColorR = n.create("outColorR", "ocr", ZFnNumericData::kFloat, 0.0);
    outColorG = n.create("outColorG", "ocg", ZFnNumericData::kFloat, 0.0);
    outColorB = n.create("outColorB", "ocb", ZFnNumericData::kFloat, 0.0);
    outColor = n.create("outColor", "oc", outColorR, outColorG, outColorB);
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject added[] = {pointObjX, pointObjY, pointObjZ, pointObj, scaleX,
                             scaleY,    scaleZ,    OffsetX,   OffsetY,  OffsetZ,
                             outColorR, outColorG, outColorB, outColor};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject inputs[] = {pointObjX, pointObjY, pointObjZ, scaleX,  scaleY,
                              scaleZ,    OffsetX,   OffsetY,   OffsetZ, pointObj};
    for (const ZObject& a : inputs) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

ZStatus GeomNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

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
