// facingBlend: a sides-to-facing colour blend by how directly the surface faces the camera.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

#include <cmath>

namespace {

const char* const kNodeName = "InterpNode";
const unsigned kTypeId = 0x81005;
const char* const kClassification = "utility/general";

class InterpNode : public ZPxNode {
  public:
    ~InterpNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject Power;
    static ZObject color1R, color1G, color1B, Sides;
    static ZObject color2R, color2G, color2B, Facing;
    static ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static ZObject outColorR, outColorG, outColorB, outColor;
};

ZTypeId InterpNode::id(kTypeId);
ZObject InterpNode::Power;
ZObject InterpNode::color1R, InterpNode::color1G, InterpNode::color1B, InterpNode::Sides;
ZObject InterpNode::color2R, InterpNode::color2G, InterpNode::color2B, InterpNode::Facing;
ZObject InterpNode::normalCameraX, InterpNode::normalCameraY, InterpNode::normalCameraZ,
    InterpNode::normalCamera;
ZObject InterpNode::pointCameraX, InterpNode::pointCameraY, InterpNode::pointCameraZ,
    InterpNode::pointCamera;
ZObject InterpNode::outColorR, InterpNode::outColorG, InterpNode::outColorB, InterpNode::outColor;

InterpNode::~InterpNode() = default;

void* InterpNode::creator() {
    return new InterpNode;
}

// Three float children (long and short names in `names`) with one default,
// then their compound; `n` is left on the compound.
ZObject triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
               const char* const names[6], double value, ZObject& x, ZObject& y, ZObject& z) {
    ZObject* children[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i)
        *children[i] = n.create(names[2 * i], names[2 * i + 1], ZFnNumericData::kFloat, value);
    return n.create(longName, shortName, x, y, z);
}

// A camera-space sample input the renderer fills: children not storable, the
// compound not storable and hidden; the default comes from the children.
ZObject sampleInput(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                    const char* const names[6], ZObject& x, ZObject& y, ZObject& z) {
    ZObject compound = triple(n, longName, shortName, names, 1.0, x, y, z);
    for (const ZObject& c : {x, y, z}) {
        ZFnNumericAttribute child(c);
        child.setStorable(false);
    }
    n.setStorable(false);
    n.setHidden(true);
    n.setReadable(true);
    n.setWritable(true);
    return compound;
}

// An input colour: storable, used as a colour, with its default set on the compound.
void colorInput(ZFnNumericAttribute& n, float value) {
    n.setStorable(true);
    n.setUsedAsColor(true);
    n.setReadable(true);
    n.setWritable(true);
    n.setDefault(value, value, value);
}

ZStatus InterpNode::initialize() {
    ZFnNumericAttribute n;

    Power = n.create("Power", "pow", ZFnNumericData::kFloat, 1.0);
    n.setMin(0.0);
    n.setMax(3.0);
    n.setStorable(true);
    n.setReadable(true);
    n.setWritable(true);

    // The compounds are named "Sides" and "Facing" over children named color1*
    // and color2*, with the short names "c1" and "c2": intended, must stay.
    const char* const sidesNames[6] = {"color1R", "c1r", "color1G", "c1g", "color1B", "c1b"};
    Sides = triple(n, "Sides", "c1", sidesNames, 0.0, color1R, color1G, color1B);
    colorInput(n, 1.0f);
    const char* const facingNames[6] = {"color2R", "c2r", "color2G", "c2g", "color2B", "c2b"};
    Facing = triple(n, "Facing", "c2", facingNames, 0.0, color2R, color2G, color2B);
    colorInput(n, 0.0f);

    const char* const normalNames[6] = {"normalCameraX", "nx", "normalCameraY", "ny",
                                        "normalCameraZ", "nz"};
    normalCamera = sampleInput(n, "normalCamera", "n", normalNames, normalCameraX, normalCameraY,
                               normalCameraZ);
    // The point's short name is "p", not the usual "pc": intended, must stay
    // (the renderer fills the point by its long name).
    const char* const pointNames[6] = {"pointCameraX", "px",           "pointCameraY",
                                       "py",           "pointCameraZ", "pz"};
    pointCamera =
        sampleInput(n, "pointCamera", "p", pointNames, pointCameraX, pointCameraY, pointCameraZ);

    const char* const outNames[6] = {"outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"};
    outColor = triple(n, "outColor", "oc", outNames, 0.0, outColorR, outColorG, outColorB);
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    // The point is added before its children, the normal after them.
    const ZObject added[] = {Power,         color1R,       color1G,      color1B,     Sides,
                             color2R,       color2G,       color2B,      Facing,      normalCameraX,
                             normalCameraY, normalCameraZ, normalCamera, pointCamera, pointCameraX,
                             pointCameraY,  pointCameraZ,  outColorR,    outColorG,   outColorB,
                             outColor};
    for (const ZObject& a : added) addAttribute(a);

    attributeAffects(Power, outColor);
    for (const ZObject& c : {color1R, color1G, color1B}) attributeAffects(c, Sides);
    attributeAffects(Sides, outColor);
    for (const ZObject& c : {color2R, color2G, color2B}) attributeAffects(c, Facing);
    attributeAffects(Facing, outColor);
    const ZObject samples[] = {normalCameraX, normalCameraY, normalCameraZ, normalCamera,
                               pointCameraX,  pointCameraY,  pointCameraZ,  pointCamera};
    for (const ZObject& a : samples) attributeAffects(a, outColor);
    return ZS::kSuccess;
}

ZStatus InterpNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB))
        return ZS::kUnknownParameter;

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
