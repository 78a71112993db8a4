// masonryTexture: a 2D running-bond brick texture with box-filtered edges.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char* const kNodeName = "BrickTexture";
const unsigned kTypeId = 0x8100D;
const char* const kClassification = "texture/2d";

// Edges of the pattern in the unit square. The two constants near 0.45 are
// neighbouring floats on purpose: the joint edge in u sits one unit in the last
// place below the course edge in v.
const float kEdge05 = 0.05f;
const float kJointLow = 0.45f;         // 0.449999988
const float kCourseTop = 0.45000002f;  // 0.450000018
const float kEdge55 = 0.55f;
const float kEdge95 = 0.95f;

class BrickTextureNode : public ZPxNode {
  public:
    ~BrickTextureNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject color1R, color1G, color1B, color1;
    static ZObject color2R, color2G, color2B, color2;
    static ZObject uCoord, vCoord, uvCoord;
    static ZObject filterSizeX, filterSizeY, filterSizeZ, filterSize;
    static ZObject blurFactor;
    static ZObject outColorR, outColorG, outColorB, outColor;
};

ZTypeId BrickTextureNode::id(kTypeId);
ZObject BrickTextureNode::color1R, BrickTextureNode::color1G, BrickTextureNode::color1B,
    BrickTextureNode::color1;
ZObject BrickTextureNode::color2R, BrickTextureNode::color2G, BrickTextureNode::color2B,
    BrickTextureNode::color2;
ZObject BrickTextureNode::uCoord, BrickTextureNode::vCoord, BrickTextureNode::uvCoord;
ZObject BrickTextureNode::filterSizeX, BrickTextureNode::filterSizeY, BrickTextureNode::filterSizeZ,
    BrickTextureNode::filterSize;
ZObject BrickTextureNode::blurFactor;
ZObject BrickTextureNode::outColorR, BrickTextureNode::outColorG, BrickTextureNode::outColorB,
    BrickTextureNode::outColor;

BrickTextureNode::~BrickTextureNode() = default;

void* BrickTextureNode::creator() {
    return new BrickTextureNode;
}

// One storable float child.
ZObject storableFloat(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                      double value) {
    ZObject a = n.create(longName, shortName, ZFnNumericData::kFloat, value);
    n.setStorable(true);
    return a;
}

// The flags of the per-sample filter footprint and its children.
void filterFlags(ZFnNumericAttribute& n) {
    n.setStorable(false);
    n.setReadable(true);
    n.setWritable(true);
    n.setHidden(true);
}

ZStatus BrickTextureNode::initialize() {
    ZFnNumericAttribute n;

    color1R = storableFloat(n, "color1R", "c1r", 0.0);
    color1G = storableFloat(n, "color1G", "c1g", 0.0);
    color1B = storableFloat(n, "color1B", "c1b", 0.0);
    color1 = n.create("color1", "c1", color1R, color1G, color1B);
    n.setDefault(0.0f, 0.0f, 0.0f);
    n.setStorable(true);
    n.setUsedAsColor(true);

    color2R = storableFloat(n, "color2R", "c2r", 1.0);
    color2G = storableFloat(n, "color2G", "c2g", 1.0);
    color2B = storableFloat(n, "color2B", "c2b", 1.0);
    color2 = n.create("color2", "c2", color2R, color2G, color2B);
    n.setDefault(1.0f, 1.0f, 1.0f);
    n.setStorable(true);
    n.setUsedAsColor(true);

    uCoord = storableFloat(n, "uCoord", "u", 0.5);
    vCoord = storableFloat(n, "vCoord", "v", 0.5);
    uvCoord = n.create("uvCoord", "uv", uCoord, vCoord);
    n.setDefault(0.5f, 0.5f);
    n.setStorable(true);
    n.setHidden(true);

    filterSizeX = n.create("filterSizeX", "fsx", ZFnNumericData::kFloat, 0.0);
    filterFlags(n);
    filterSizeY = n.create("filterSizeY", "fsy", ZFnNumericData::kFloat, 0.0);
    filterFlags(n);
    filterSizeZ = n.create("filterSizeZ", "fsz", ZFnNumericData::kFloat, 0.0);
    filterFlags(n);
    filterSize = n.create("filterSize", "fs", filterSizeX, filterSizeY, filterSizeZ);
    filterFlags(n);

    blurFactor = n.create("blurFactor", "bf", ZFnNumericData::kFloat, 0.0);
    n.setStorable(true);
    n.setReadable(true);
    n.setWritable(true);
    n.setHidden(false);

    outColorR = n.create("outColorR", "ocr", ZFnNumericData::kFloat, 0.0);
    outColorG = n.create("outColorG", "ocg", ZFnNumericData::kFloat, 0.0);
    outColorB = n.create("outColorB", "ocb", ZFnNumericData::kFloat, 0.0);
    outColor = n.create("outColor", "oc", outColorR, outColorG, outColorB);
    n.setStorable(false);
    n.setHidden(true);

    const ZObject inputs[] = {
        blurFactor, filterSizeX, filterSizeY, filterSizeZ, filterSize, color1R, color1G, color1B,
        color1,     color2R,     color2G,     color2B,     color2,     uCoord,  vCoord,  uvCoord};
    for (const ZObject& a : inputs) addAttribute(a);
    for (const ZObject& a : {outColorR, outColorG, outColorB, outColor}) addAttribute(a);
    for (const ZObject& a : inputs) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

// The box-filtered step from 0 to 1 across the edge e, for a filter of half-width w at x.
float filteredStep(float e, float w, float x) {
    const float lo = e - w;
    const float hi = w + e;
    if (x < lo) return 0.0f;
    if (x > hi) return 1.0f;
    const float width = hi - lo;
    // No usable width (zero, not a number, or overflowing): a zero width is a
    // hard step, with a point on the edge counting as past it; an infinite one
    // is the limit of an ever wider box.
    if (width == std::numeric_limits<float>::infinity()) return 0.5f;
    if (!(width > 0.0f)) return x >= e ? 1.0f : 0.0f;
    return (x - lo) / width;
}

// The fraction left by floor, so that the pattern tiles across zero. A
// coordinate with no fraction to take (infinite or not a number) counts as 0,
// as every huge coordinate does.
float tile(float w) {
    const double d = w;
    const float f = static_cast<float>(d - std::floor(d));
    return std::isfinite(f) ? f : 0.0f;
}

ZStatus BrickTextureNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

    const float u = tile(block.inputValue(uCoord).asFloat());
    const float v = tile(block.inputValue(vCoord).asFloat());
    const ZFloatVector a = block.inputValue(color1).asFloatVector();
    const ZFloatVector b = block.inputValue(color2).asFloatVector();

    // Half-widths of the filter footprint; its z extent is not used on a surface.
    const float blur = block.inputValue(blurFactor).asFloat();
    const ZFloatVector fs = block.inputValue(filterSize).asFloatVector();
    const float wu = blur * fs.x * 0.5f;
    const float wv = fs.y * blur * 0.5f;

    // Lower course: bricks on both sides of the joint from 0.45 to 0.55.
    const float lowerJoint =
        std::max(filteredStep(kEdge55, wu, u), 1.0f - filteredStep(kJointLow, wu, u));
    const float lowerBand = filteredStep(kEdge05, wv, v) - filteredStep(kCourseTop, wv, v);
    const float lower = std::min(lowerJoint, lowerBand);

    // Upper course: one brick from 0.05 to 0.95, its joint running across u = 0.
    const float upperJoint = filteredStep(kEdge05, wu, u) - filteredStep(kEdge95, wu, u);
    const float upperBand = filteredStep(kEdge55, wv, v) - filteredStep(kEdge95, wv, v);
    const float upper = std::min(upperJoint, upperBand);

    const float t = std::max(lower, upper);

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = t * a + (1.0f - t) * b;
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Classified,
    .vendor = "Brackenfold",
    .first = frame::node(kNodeName, kTypeId, BrickTextureNode::creator,
                         BrickTextureNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
