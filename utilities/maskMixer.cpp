// maskMixer: the sum of two colours, each weighted channel by channel by a mask.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

// Defines a render node that multiplies two colours by their own masks and writes the sum to
// outColor. initialize creates the attributes and fills the static ZObject members; compute uses
// those same members to find its values in the data block, so initialize has to run first. The
// entry points at the end pass one shared registration record to the frame, for loading and
// unloading alike.
const char* const kNodeName = "MixtureNode";
const unsigned kTypeId = 0x81007;
const char* const kClassification = "utility/color";

// The capitalised input names ("Color1", "Mask1R", ...) are intended and must
// stay: stored scenes use them.
class MixtureNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new MixtureNode; }
    static ZStatus initialize();

    // Static, so one set of attribute objects serves all instances; the per-node values live in
    // the data block handed to compute.
    static inline ZObject Color1R, Color1G, Color1B, Color1;
    static inline ZObject Color2R, Color2G, Color2B, Color2;
    static inline ZObject Mask1R, Mask1G, Mask1B, Mask1;
    static inline ZObject Mask2R, Mask2G, Mask2B, Mask2;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
};

ZStatus MixtureNode::initialize() {
    using namespace attr;
    Builder b;
    // The colours take their defaults from the compound, the masks from their
    // children; only the second mask's children are marked storable.
    const Flags input = colorFlags | shown;
    b.triple(Color1, Color1R, Color1G, Color1B,
             {"Color1", "c1", "Color1R", "c1r", "Color1G", "c1g", "Color1B", "c1b"},
             {1.0f, 1.0f, 1.0f}, Role{input, {}, true});
    b.triple(Color2, Color2R, Color2G, Color2B,
             {"Color2", "c2", "Color2R", "c2r", "Color2G", "c2g", "Color2B", "c2b"},
             {0.0f, 0.0f, 0.0f}, Role{input, {}, true});
    b.triple(Mask1, Mask1R, Mask1G, Mask1B,
             {"Mask1", "m1", "Mask1R", "m1r", "Mask1G", "m1g", "Mask1B", "m1b"}, {0.5f, 0.5f, 0.5f},
             Role{input});
    b.triple(Mask2, Mask2R, Mask2G, Mask2B,
             {"Mask2", "m2", "Mask2R", "m2r", "Mask2G", "m2g", "Mask2B", "m2b"}, {0.5f, 0.5f, 0.5f},
             Role{input, storable});
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);

    b.add(Color1R, Color1G, Color1B, Color1, Color2R, Color2G, Color2B, Color2, Mask1R, Mask1G,
          Mask1B, Mask1, Mask2R, Mask2G, Mask2B, Mask2, outColorR, outColorG, outColorB, outColor);
    // Children are listed beside their compounds so that a change to a single channel also makes
    // outColor out of date. An input newly read in compute needs an entry here too, or editing it
    // would leave a stale result.
    b.dependsOn(outColor, Mask1R, Mask1G, Mask1B, Mask1, Mask2R, Mask2G, Mask2B, Mask2, Color1R,
                Color1G, Color1B, Color1, Color2R, Color2G, Color2B, Color2);
    return b.status();
}

ZStatus MixtureNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // Turned down before anything is read or written, so a request for another plug leaves the
    // block untouched.
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

    // The colours are local copies because the loop scales them in place; the masks are only read.
    ZFloatVector c1 = block.inputValue(Color1).asFloatVector();
    ZFloatVector c2 = block.inputValue(Color2).asFloatVector();
    const ZFloatVector m1 = block.inputValue(Mask1).asFloatVector();
    const ZFloatVector m2 = block.inputValue(Mask2).asFloatVector();

    // Weight each colour by its own mask, then add; nothing is normalised or clamped.
    for (unsigned i = 0; i < 3; ++i) {
        c1[i] = m1[i] * c1[i];
        c2[i] = m2[i] * c2[i];
    }
    ZFloatVector result;
    // With the default values each channel is 0.5 * 1 + 0.5 * 0 = 0.5. The masks are independent
    // and need not add up to 1: two white colours under masks of 0.75 give 1.5.
    for (unsigned i = 0; i < 3; ++i) result[i] = c1[i] + c2[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    // Comes after the result is stored, as it marks the output as up to date.
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, MixtureNode::creator, MixtureNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
