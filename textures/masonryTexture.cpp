// masonryTexture: a 2D running-bond brick texture with box-filtered edges.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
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
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new BrickTextureNode; }
    static ZStatus initialize();

    static inline ZObject color1R, color1G, color1B, color1;
    static inline ZObject color2R, color2G, color2B, color2;
    static inline ZObject uCoord, vCoord, uvCoord;
    static inline ZObject filterSizeX, filterSizeY, filterSizeZ, filterSize;
    static inline ZObject blurFactor;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
};

ZStatus BrickTextureNode::initialize() {
    using namespace attr;
    Builder b;
    b.triple(color1, color1R, color1G, color1B,
             {"color1", "c1", "color1R", "c1r", "color1G", "c1g", "color1B", "c1b"},
             {0.0f, 0.0f, 0.0f}, colorInput);
    b.triple(color2, color2R, color2G, color2B,
             {"color2", "c2", "color2R", "c2r", "color2G", "c2g", "color2B", "c2b"},
             {1.0f, 1.0f, 1.0f}, colorInput);
    b.pair(uvCoord, uCoord, vCoord, {"uvCoord", "uv", "uCoord", "u", "vCoord", "v"}, {0.5f, 0.5f},
           Role{storable | hidden, storable, true});
    // The per-sample filter footprint, flagged alike on the compound and its children.
    const Flags filter = sampleFlags | readable | writable;
    b.triple(filterSize, filterSizeX, filterSizeY, filterSizeZ,
             {"filterSize", "fs", "filterSizeX", "fsx", "filterSizeY", "fsy", "filterSizeZ", "fsz"},
             {0.0f, 0.0f, 0.0f}, Role{filter, filter});
    b.number(blurFactor, "blurFactor", "bf", kFloat, 0.0, storable | readable | writable | shown);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, Role{sampleFlags});

    b.add(blurFactor, filterSizeX, filterSizeY, filterSizeZ, filterSize, color1R, color1G, color1B,
          color1, color2R, color2G, color2B, color2, uCoord, vCoord, uvCoord, outColorR, outColorG,
          outColorB, outColor);
    b.dependsOn(outColor, blurFactor, filterSizeX, filterSizeY, filterSizeZ, filterSize, color1R,
                color1G, color1B, color1, color2R, color2G, color2B, color2, uCoord, vCoord,
                uvCoord);
    return b.status();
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
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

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
