// cubeChecker: a 3D black-and-white checkerboard of the unit cube's octants.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "textures/placement.h"

#include <cmath>

namespace {

const char* const kNodeName = "SolidChecker";
const unsigned kTypeId = 0x8100B;
const char* const kClassification = "texture/3d";

class SolidCheckerNode : public ZPxNode {
  public:
    ~SolidCheckerNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject placementMatrix;
    static ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outAlpha;
};

ZTypeId SolidCheckerNode::id(kTypeId);
ZObject SolidCheckerNode::placementMatrix;
ZObject SolidCheckerNode::pointWorldX, SolidCheckerNode::pointWorldY, SolidCheckerNode::pointWorldZ,
    SolidCheckerNode::pointWorld;
ZObject SolidCheckerNode::outColorR, SolidCheckerNode::outColorG, SolidCheckerNode::outColorB,
    SolidCheckerNode::outColor;
ZObject SolidCheckerNode::outAlpha;

SolidCheckerNode::~SolidCheckerNode() = default;

void* SolidCheckerNode::creator() {
    return new SolidCheckerNode;
}

ZStatus SolidCheckerNode::initialize() {
    ZFnNumericAttribute n;
    ZFnMatrixAttribute m;

    placementMatrix = m.create("placementMatrix", "pm", ZFnMatrixAttribute::kFloat);
    m.setStorable(true);
    m.setHidden(false);

    pointWorldX = n.create("pointWorldX", "pwx", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    pointWorldY = n.create("pointWorldY", "pwy", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    pointWorldZ = n.create("pointWorldZ", "pwz", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    pointWorld = n.create("pointWorld", "pw", pointWorldX, pointWorldY, pointWorldZ);
    n.setStorable(false);
    n.setHidden(true);

    outColorR = n.create("outColorR", "ocr", ZFnNumericData::kFloat, 0.0);
    outColorG = n.create("outColorG", "ocg", ZFnNumericData::kFloat, 0.0);
    outColorB = n.create("outColorB", "ocb", ZFnNumericData::kFloat, 0.0);
    outColor = n.create("outColor", "oc", outColorR, outColorG, outColorB);
    n.setHidden(true);
    outAlpha = n.create("outAlpha", "oa", ZFnNumericData::kFloat, 0.0);
    n.setHidden(true);

    for (const ZObject& a :
         {pointWorld, placementMatrix, outColorR, outColorG, outColorB, outColor, outAlpha})
        addAttribute(a);
    for (const ZObject& input : {pointWorld, placementMatrix}) {
        attributeAffects(input, outColor);
        attributeAffects(input, outAlpha);
    }
    return ZS::kSuccess;
}

ZStatus SolidCheckerNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outAlpha))
        return ZS::kUnknownParameter;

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
