// uvChecker: a 2D checker texture with a movable split point.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>

namespace {

// Picks one of two colours for a surface point by comparing the fractions of its u and v
// coordinates with a split point. initialize declares the attributes and their defaults, and
// compute reads them back through the same static objects. The bias pair moves the split inside
// each tile, so the four fields need not be equal in size. There is no filtering: a sample gets
// exactly color1 or color2.
const char* const kNodeName = "CheckerNode";
const unsigned kTypeId = 0x81006;
const char* const kClassification = "texture/2d";

class CheckerNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new CheckerNode; }
    static ZStatus initialize();

    static inline ZObject color1R, color1G, color1B, color1;
    static inline ZObject color2R, color2G, color2B, color2;
    static inline ZObject uCoord, vCoord, uvCoord;
    static inline ZObject uBias, vBias;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
};

ZStatus CheckerNode::initialize() {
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
    // The declared range does not replace the check in compute, which still handles a bias of 0 or
    // less. A bias of 1 or more passes through; fractions stay below 1, so with both that large
    // every finite point gets color1.
    b.number(uBias, "uBias", "bu", kFloat, 0.5, storable, Range{0.0, 1.0});
    b.number(vBias, "vBias", "bv", kFloat, 0.5, storable, Range{0.0, 1.0});
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);

    b.add(color1R, color1G, color1B, color1, color2R, color2G, color2B, color2, uCoord, vCoord,
          uvCoord, uBias, vBias, outColorR, outColorG, outColorB, outColor);
    // Each input that compute reads appears here; a new one must be added too, or editing it would
    // not refresh outColor.
    b.dependsOn(outColor, color1R, color1G, color1B, color1, color2R, color2G, color2B, color2,
                uCoord, vCoord, uvCoord, uBias, vBias);
    return b.status();
}

ZStatus CheckerNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

    float u = block.inputValue(uCoord).asFloat();
    float v = block.inputValue(vCoord).asFloat();
    float bu = block.inputValue(uBias).asFloat();
    float bv = block.inputValue(vBias).asFloat();

    // A bias at or below zero (or not a number) would never split the square.
    if (!(bu > 0.0f)) bu = 0.001f;
    if (!(bv > 0.0f)) bv = 0.001f;

    const ZFloatVector a = block.inputValue(color1).asFloatVector();
    const ZFloatVector b = block.inputValue(color2).asFloatVector();

    // Fractional part toward zero; negative coordinates keep a negative fraction.
    // std::trunc gives the same value as an integer truncation wherever that is
    // defined, and stays defined for huge and non-finite coordinates (which then
    // compare false and give colour 2).
    u -= std::trunc(u);
    // For example 2.75 becomes 0.75 and -1.25 becomes -0.25. A negative fraction is below any
    // bias, so the pattern does not repeat evenly across zero.
    v -= std::trunc(v);

    // Both coordinates must lie on the same side of the split. With biases of 0.5, (0.7, 0.8) and
    // (0.2, 0.3) give color1 and (0.7, 0.2) gives color2. The comparisons are strict, so a point
    // exactly on a split line, such as the default (0.5, 0.5), gets color2.
    const bool first = (u > bu && v > bv) || (u < bu && v < bv);

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = first ? a : b;
    out.setClean();
    return ZS::kSuccess;
}

// Loading and unloading both pass this one constant, so the two calls work from the same node name
// and type id.
const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, CheckerNode::creator, CheckerNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
