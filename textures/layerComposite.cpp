// layerComposite: composites a foreground over a new background under a mask.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

const char* const kNodeName = "CompositeNode";
const unsigned kTypeId = 0x8100C;
const char* const kClassification = "texture/2d";

// The capital G of foreGround and backGround is intended and must stay.
class CompositeNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new CompositeNode; }
    static ZStatus initialize();

    static inline ZObject foreGroundR, foreGroundG, foreGroundB, foreGround;
    static inline ZObject backGroundR, backGroundG, backGroundB, backGround;
    static inline ZObject backColorR, backColorG, backColorB, backColor;
    static inline ZObject mask;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outAlpha;
};

ZStatus CompositeNode::initialize() {
    using namespace attr;
    Builder b;
    // The colour inputs take their defaults from their children.
    const Role color{colorFlags | shown, storable};
    b.triple(foreGround, foreGroundR, foreGroundG, foreGroundB,
             {"foreGround", "fg", "foreGroundR", "fgr", "foreGroundG", "fgg", "foreGroundB", "fgb"},
             {0.0f, 0.0f, 0.0f}, color);
    b.triple(backGround, backGroundR, backGroundG, backGroundB,
             {"backGround", "bg", "backGroundR", "bgr", "backGroundG", "bgg", "backGroundB", "bgb"},
             {1.0f, 1.0f, 1.0f}, color);
    b.triple(backColor, backColorR, backColorG, backColorB,
             {"backColor", "bk", "backColorR", "bkr", "backColorG", "bkg", "backColorB", "bkb"},
             {1.0f, 1.0f, 1.0f}, color);
    b.number(mask, "mask", "ms", kFloat, 0.0, storable | shown);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, Role{hidden});
    b.number(outAlpha, "outAlpha", "oa", kFloat, 0.0, hidden);

    b.add(foreGroundR, foreGroundG, foreGroundB, foreGround, mask, backGroundR, backGroundG,
          backGroundB, backGround, backColorR, backColorG, backColorB, backColor, outColorR,
          outColorG, outColorB, outColor, outAlpha);
    b.dependsOn(outColor, foreGround, backGround, mask, backColor);
    b.dependsOn(outAlpha, foreGround, backGround, mask, backColor);
    return b.status();
}

ZStatus CompositeNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor, outAlpha)) return ZS::kUnknownParameter;

    const ZFloatVector f = block.inputValue(foreGround).asFloatVector();
    const ZFloatVector g = block.inputValue(backGround).asFloatVector();
    const ZFloatVector k = block.inputValue(backColor).asFloatVector();
    const double m = block.inputValue(mask).asFloat();

    // Where the mask is partial, the backing colour the foreground was made over is
    // taken out and the new background put in for the uncovered share. A mask that is
    // not a number counts as empty.
    ZFloatVector color;
    if (m > 0.99999) {
        color = f;
    } else if (m >= 0.00001) {
        const double d = 1.0 - m;
        for (unsigned i = 0; i < 3; ++i)
            color[i] = static_cast<float>(g[i] * d + (f[i] - d * k[i]));
    } else {
        color = g;
    }

    // A channel that is negative or not a number becomes 0, then one above 1 becomes 1.
    for (unsigned i = 0; i < 3; ++i) {
        if (!(color[i] >= 0.0f)) color[i] = 0.0f;
        if (color[i] > 1.0f) color[i] = 1.0f;
    }

    ZDataHandle colorHandle = block.outputValue(outColor);
    colorHandle.asFloatVector() = color;
    colorHandle.setClean();

    ZDataHandle alphaHandle = block.outputValue(outAlpha);
    alphaHandle.asFloat() = static_cast<float>((color.x + color.y + color.z) * 0.3333333333333333);
    alphaHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = "Programmable Composite Texture Test",
    .first = frame::node(kNodeName, kTypeId, CompositeNode::creator, CompositeNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
