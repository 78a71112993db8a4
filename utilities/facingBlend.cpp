// facingBlend: a sides-to-facing colour blend by how directly the surface faces the camera.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>

namespace {

const char* const kNodeName = "InterpNode";
const unsigned kTypeId = 0x81005;
const char* const kClassification = "utility/general";

class InterpNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new InterpNode; }
    static ZStatus initialize();

    static inline ZObject Power;
    static inline ZObject color1R, color1G, color1B, Sides;
    static inline ZObject color2R, color2G, color2B, Facing;
    static inline ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static inline ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
};

ZStatus InterpNode::initialize() {
    using namespace attr;
    Builder b;
    b.number(Power, "Power", "pow", kFloat, 1.0, storable | readable | writable, Range{0.0, 3.0});

    // The compounds are named "Sides" and "Facing" over children named color1*
    // and color2*, with the short names "c1" and "c2": intended, must stay.
    // Their defaults are set on the compounds.
    const Role color{colorFlags | readable | writable, {}, true};
    b.triple(Sides, color1R, color1G, color1B,
             {"Sides", "c1", "color1R", "c1r", "color1G", "c1g", "color1B", "c1b"},
             {1.0f, 1.0f, 1.0f}, color);
    b.triple(Facing, color2R, color2G, color2B,
             {"Facing", "c2", "color2R", "c2r", "color2G", "c2g", "color2B", "c2b"},
             {0.0f, 0.0f, 0.0f}, color);

    // Camera-space sample inputs the renderer fills; their defaults come from the children.
    const Role sample{sampleFlags | readable | writable, notStorable};
    b.triple(
        normalCamera, normalCameraX, normalCameraY, normalCameraZ,
        {"normalCamera", "n", "normalCameraX", "nx", "normalCameraY", "ny", "normalCameraZ", "nz"},
        {1.0f, 1.0f, 1.0f}, sample);
    // The point's short name is "p", not the usual "pc": intended, must stay
    // (the renderer fills the point by its long name).
    b.triple(pointCamera, pointCameraX, pointCameraY, pointCameraZ,
             {"pointCamera", "p", "pointCameraX", "px", "pointCameraY", "py", "pointCameraZ", "pz"},
             {1.0f, 1.0f, 1.0f}, sample);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);

    // The point is added before its children, the normal after them.
    b.add(Power, color1R, color1G, color1B, Sides, color2R, color2G, color2B, Facing, normalCameraX,
          normalCameraY, normalCameraZ, normalCamera, pointCamera, pointCameraX, pointCameraY,
          pointCameraZ, outColorR, outColorG, outColorB, outColor);
    b.dependsOn(outColor, Power);
    b.dependsOn(Sides, color1R, color1G, color1B);
    b.dependsOn(outColor, Sides);
    b.dependsOn(Facing, color2R, color2G, color2B);
    b.dependsOn(outColor, Facing, normalCameraX, normalCameraY, normalCameraZ, normalCamera,
                pointCameraX, pointCameraY, pointCameraZ, pointCamera);
    return b.status();
}

ZStatus InterpNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

    const ZFloatVector sides = block.inputValue(Sides).asFloatVector();
    const ZFloatVector facing = block.inputValue(Facing).asFloatVector();
    const ZFloatVector normal = block.inputValue(normalCamera).asFloatVector();
    ZFloatVector view = block.inputValue(pointCamera).asFloatVector();
    const float power = block.inputValue(Power).asFloat();

    // The view direction: the sample point made unit length; a point at the
    // eye (length 0) is left as it is.
    float s = view.x * view.x;
    s = view.y * view.y + s;
    const double length = std::sqrt(static_cast<double>(view.z * view.z + s));
    if (length != 0.0) {
        view.x = static_cast<float>(view.x / length);
        view.y = static_cast<float>(view.y / length);
        view.z = static_cast<float>(view.z / length);
    }

    // How directly the surface faces the eye, from either side; the normal is
    // taken as given, so a longer normal extrapolates beyond the facing colour.
    float d = normal.x * view.x;
    d = normal.y * view.y + d;
    d = normal.z * view.z + d;
    if (d < 0.0f) d = -d;

    // A power at or below 0 (or not a number) keeps the sides colour.
    float r = 0.0f;
    if (power > 0.0f)
        r = static_cast<float>(std::pow(static_cast<double>(d), 1.0 / static_cast<double>(power)));

    ZFloatVector result;
    for (unsigned i = 0; i < 3; ++i) result[i] = (facing[i] - sides[i]) * r + sides[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, InterpNode::creator, InterpNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
