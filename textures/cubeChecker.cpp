// cubeChecker: a 3D black-and-white checkerboard of the unit cube's octants.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"
#include "textures/placement.h"

#include <cmath>

namespace {

const char* const kNodeName = "SolidChecker";
const unsigned kTypeId = 0x8100B;
const char* const kClassification = "texture/3d";

class SolidCheckerNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new SolidCheckerNode; }
    static ZStatus initialize();

    static inline ZObject placementMatrix;
    static inline ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outAlpha;
};

ZStatus SolidCheckerNode::initialize() {
    using namespace attr;
    Builder b;
    b.matrix(placementMatrix, "placementMatrix", "pm", storable | shown);
    b.triple(pointWorld, pointWorldX, pointWorldY, pointWorldZ,
             {"pointWorld", "pw", "pointWorldX", "pwx", "pointWorldY", "pwy", "pointWorldZ", "pwz"},
             {0.0f, 0.0f, 0.0f}, Role{sampleFlags, notStorable});
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, Role{hidden});
    b.number(outAlpha, "outAlpha", "oa", kFloat, 0.0, hidden);

    b.add(pointWorld, placementMatrix, outColorR, outColorG, outColorB, outColor, outAlpha);
    b.dependsOn({outColor, outAlpha}, pointWorld, placementMatrix);
    return b.status();
}

ZStatus SolidCheckerNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor, outAlpha)) return ZS::kUnknownParameter;

    const ZFloatVector p = block.inputValue(pointWorld).asFloatVector();
    const ZFloatMatrix& m = block.inputValue(placementMatrix).asFloatMatrix();
    ZFloatVector q = placement::placementPoint(p, m);

    // Fold into the unit cube, all components below the cube first, then those
    // above it; a small tolerance keeps the faces themselves unfolded. The
    // fraction is taken in floating point, so huge coordinates fold too.
    for (unsigned i = 0; i < 3; ++i)
        if (q[i] < -0.00001) q[i] = (q[i] - std::trunc(q[i])) + 1.0f;
    for (unsigned i = 0; i < 3; ++i)
        if (q[i] > 1.00001) q[i] = q[i] - std::trunc(q[i]);

    // White when no component lies on a midplane (or is not a number) and an even
    // number of them lie in the lower half.
    int low = 0, high = 0;
    for (unsigned i = 0; i < 3; ++i) {
        if (q[i] < 0.5f) ++low;
        if (q[i] > 0.5f) ++high;
    }
    const float k = (low + high == 3 && low % 2 == 0) ? 1.0f : 0.0f;

    ZDataHandle color = block.outputValue(outColor);
    color.asFloatVector() = ZFloatVector(k, k, k);
    color.setClean();

    ZDataHandle alpha = block.outputValue(outAlpha);
    alpha.asFloat() = static_cast<float>((k + k + k) * 0.3333333333333333);
    alpha.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = "Programmable Solid Checker Test",
    .first = frame::node(kNodeName, kTypeId, SolidCheckerNode::creator,
                         SolidCheckerNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
