// magmaTexture: an animated 3D lava texture of slowly churning, noise-warped blobs.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "textures/fireNoise.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kNodeName = "Lava";
const unsigned kTypeId = 0x81015;
const char* const kClassification = "texture/3d";

// The declared range of the two octave counts.
const int kMinOctaves = 1;
const int kMaxOctaves = 10;

// The capitalised long names (Deformation, ColorBase, ...) are intended and must stay.
class LavaNode : public ZPxNode {
  public:
    ~LavaNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject Deformation, Warp, Speed, Turbulence, Power, Frame;
    static ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static ZObject placementMatrix;
    static ZObject colorBaseR, colorBaseG, colorBaseB, ColorBase;
    static ZObject colorFlameR, colorFlameG, colorFlameB, ColorFlame;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outAlpha;
};

ZTypeId LavaNode::id(kTypeId);
ZObject LavaNode::Deformation, LavaNode::Warp, LavaNode::Speed, LavaNode::Turbulence,
    LavaNode::Power, LavaNode::Frame;
ZObject LavaNode::pointWorldX, LavaNode::pointWorldY, LavaNode::pointWorldZ, LavaNode::pointWorld;
ZObject LavaNode::pointObjX, LavaNode::pointObjY, LavaNode::pointObjZ, LavaNode::pointObj;
ZObject LavaNode::placementMatrix;
ZObject LavaNode::colorBaseR, LavaNode::colorBaseG, LavaNode::colorBaseB, LavaNode::ColorBase;
ZObject LavaNode::colorFlameR, LavaNode::colorFlameG, LavaNode::colorFlameB, LavaNode::ColorFlame;
ZObject LavaNode::outColorR, LavaNode::outColorG, LavaNode::outColorB, LavaNode::outColor;
ZObject LavaNode::outAlpha;

LavaNode::~LavaNode() = default;

void* LavaNode::creator() {
    return new LavaNode;
}

// Three float children (long and short names in `names`, default 0) and their
// compound; `n` is left on the compound.
ZObject triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
               const char* const names[6], ZObject& x, ZObject& y, ZObject& z) {
    x = n.create(names[0], names[1], ZFnNumericData::kFloat, 0.0);
    y = n.create(names[2], names[3], ZFnNumericData::kFloat, 0.0);
    z = n.create(names[4], names[5], ZFnNumericData::kFloat, 0.0);
    return n.create(longName, shortName, x, y, z);
}

// A parameter of the given type with its declared range.
ZObject parameter(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                  ZFnNumericData::Type type, double value, double min, double max) {
    ZObject a = n.create(longName, shortName, type, value);
    n.setMin(min);
    n.setMax(max);
    n.setStorable(true);
    n.setReadable(true);
    n.setWritable(true);
    return a;
}

// The flags of a sample input the renderer fills.
void sampleInput(ZFnAttribute& a) {
    a.setStorable(false);
    a.setReadable(true);
    a.setWritable(true);
    a.setHidden(true);
}

void sampleInput(ZFnNumericAttribute& n, const ZObject& x, const ZObject& y, const ZObject& z) {
    for (const ZObject& c : {x, y, z}) {
        ZFnNumericAttribute child(c);
        sampleInput(child);
    }
    sampleInput(n);
}

void colorInput(ZFnNumericAttribute& n, float r, float g, float b) {
    n.setDefault(r, g, b);
    n.setStorable(true);
    n.setReadable(false);
    n.setWritable(true);
    n.setUsedAsColor(true);
    n.setHidden(false);
}

ZStatus LavaNode::initialize() {
    ZFnNumericAttribute n;
    ZFnMatrixAttribute m;

    Deformation =
        parameter(n, "Deformation", "d", ZFnNumericData::kLong, 1, kMinOctaves, kMaxOctaves);
    Warp = parameter(n, "Warp", "w", ZFnNumericData::kFloat, 0.1, 0.0, 10.0);
    Speed = parameter(n, "Speed", "ws", ZFnNumericData::kFloat, 0.1, 0.0, 1.0);
    Turbulence =
        parameter(n, "Turbulence", "t", ZFnNumericData::kLong, 2, kMinOctaves, kMaxOctaves);
    Power = parameter(n, "Power", "pow", ZFnNumericData::kFloat, 1.0, 0.0, 100.0);
    Frame = parameter(n, "Frame", "f", ZFnNumericData::kFloat, 1.0, 0.0, 100.0);

    const char* const pointWorldNames[6] = {"pointWorldX", "pwx",         "pointWorldY",
                                            "pwy",         "pointWorldZ", "pwz"};
    pointWorld =
        triple(n, "pointWorld", "pw", pointWorldNames, pointWorldX, pointWorldY, pointWorldZ);
    sampleInput(n, pointWorldX, pointWorldY, pointWorldZ);

    const char* const pointObjNames[6] = {"pointObjX", "pox",       "pointObjY",
                                          "poy",       "pointObjZ", "poz"};
    pointObj = triple(n, "pointObj", "po", pointObjNames, pointObjX, pointObjY, pointObjZ);
    sampleInput(n, pointObjX, pointObjY, pointObjZ);

    placementMatrix = m.create("placementMatrix", "pm", ZFnMatrixAttribute::kFloat);
    m.setStorable(false);
    m.setReadable(true);
    m.setWritable(true);
    m.setHidden(false);

    // The colour short names "cg" and "cb" do not spell their long names: intended, and must stay.
    const char* const colorBaseNames[6] = {"colorBaseR", "cgr",        "colorBaseG",
                                           "cgg",        "colorBaseB", "cgb"};
    ColorBase = triple(n, "ColorBase", "cg", colorBaseNames, colorBaseR, colorBaseG, colorBaseB);
    colorInput(n, 0.0f, 0.0f, 0.0f);
    const char* const colorFlameNames[6] = {"colorFlameR", "cbr",         "colorFlameG",
                                            "cbg",         "colorFlameB", "cbb"};
    ColorFlame =
        triple(n, "ColorFlame", "cb", colorFlameNames, colorFlameR, colorFlameG, colorFlameB);
    colorInput(n, 1.0f, 1.0f, 1.0f);

    const char* const outColorNames[6] = {"outColorR", "ocr",       "outColorG",
                                          "ocg",       "outColorB", "ocb"};
    outColor = triple(n, "outColor", "oc", outColorNames, outColorR, outColorG, outColorB);
    n.setStorable(false);
    n.setHidden(false);
    n.setReadable(true);
    n.setWritable(false);

    outAlpha = n.create("outAlpha", "oa", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject added[] = {
        pointWorld,  pointWorldX,     pointWorldY, pointWorldZ, pointObj,   pointObjX,  pointObjY,
        pointObjZ,   ColorBase,       colorBaseR,  colorBaseG,  colorBaseB, ColorFlame, colorFlameR,
        colorFlameG, colorFlameB,     Deformation, Warp,        Speed,      Turbulence, Power,
        Frame,       placementMatrix, outAlpha,    outColor,    outColorR,  outColorG,  outColorB};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject toColor[] = {
        ColorBase,   ColorFlame, placementMatrix, pointWorld, pointWorldX, pointWorldY,
        pointWorldZ, pointObjX,  pointObjY,       pointObjZ,  pointObj,    Deformation,
        Warp,        Speed,      Turbulence,      Power,      Frame};
    for (const ZObject& a : toColor) attributeAffects(a, outColor);
    const ZObject toAlpha[] = {Deformation, Warp,        Speed,       Turbulence,      Power,
                               Frame,       ColorBase,   ColorFlame,  placementMatrix, pointWorld,
                               pointWorldX, pointWorldY, pointWorldZ, pointObj,        pointObjX,
                               pointObjY,   pointObjZ};
    for (const ZObject& a : toAlpha) attributeAffects(a, outAlpha);
    return ZS::kSuccess;
}

ZStatus LavaNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outAlpha))
        return ZS::kUnknownParameter;

    const ZFloatVector p = block.inputValue(pointObj).asFloatVector();
    const ZFloatMatrix matrix = block.inputValue(placementMatrix).asFloatMatrix();
    const ZFloatVector base = block.inputValue(ColorBase).asFloatVector();
    const ZFloatVector flame = block.inputValue(ColorFlame).asFloatVector();
    // Each octave doubles the coordinates and costs a noise call per value, so the
    // counts are held to their declared range.
    const int deformation =
        std::clamp(block.inputValue(Deformation).asLong(), kMinOctaves, kMaxOctaves);
    const int turbulence =
        std::clamp(block.inputValue(Turbulence).asLong(), kMinOctaves, kMaxOctaves);
    const float warp = block.inputValue(Warp).asFloat();
    const float speed = block.inputValue(Speed).asFloat();
    const float power = block.inputValue(Power).asFloat();
    const float frame = block.inputValue(Frame).asFloat();

    const ZFloatVector q = p * matrix;

    const float s = frame * speed;
    const ZFloatVector b(q.x + s, q.y + s, q.z + s);

    // Displacement: fractal noise at the drifting point and two mirror images of it.
    const float dx = static_cast<float>(fire::fireTurbulence(b.x, b.y, b.z, deformation));
    const float dy = static_cast<float>(fire::fireTurbulence(b.x, -b.y, b.z, deformation));
    const float dz = static_cast<float>(fire::fireTurbulence(-b.x, b.y, -b.z, deformation));
    const double wx = static_cast<double>(dx * warp) + q.x;
    const double wy = static_cast<double>(dy * warp) + q.y;
    const double wz = static_cast<double>(dz * warp) + q.z;

    float t = static_cast<float>(fire::fireTurbulence(wx, wy, wz, turbulence) + 0.5);
    if (power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(power)));

    // The blend extrapolates on both sides. A t with no real value (a negative t to a
    // fractional power) or an infinite one has no colour on that line: it gives the base.
    ZFloatVector color = base;
    if (std::isfinite(t)) {
        for (unsigned i = 0; i < 3; ++i) color[i] = (flame[i] - base[i]) * t + base[i];
    }

    ZDataHandle colorHandle = block.outputValue(outColor);
    colorHandle.asFloatVector() = color;
    colorHandle.setClean();

    ZDataHandle alphaHandle = block.outputValue(outAlpha);
    alphaHandle.asFloat() = static_cast<float>((color.y + color.x + color.z) * 0.3333333333333333);
    alphaHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = "Brackenfold",
    .first = frame::node(kNodeName, kTypeId, LavaNode::creator, LavaNode::initialize,
                         ZPxNode::kDependNode, kClassification),
    .oneBlankRefresh = true,
    .setup = fire::fillFireNoiseTables,
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
