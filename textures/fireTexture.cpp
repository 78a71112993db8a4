// fireTexture: an animated 3D flame texture that rises along an axis and flickers.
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

#include <cmath>

namespace {

const char* const kNodeName = "Flame";
const unsigned kTypeId = 0x81016;
const char* const kClassification = "texture/3d";

// The capitalised long names (Rise, ColorBase, ...) are intended and must stay.
class FlameNode : public ZPxNode {
  public:
    ~FlameNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject Rise, Speed, Flicker, Power, Frame;
    static ZObject AxisX, AxisY, AxisZ, Axis;
    static ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static ZObject placementMatrix;
    static ZObject colorBaseR, colorBaseG, colorBaseB, ColorBase;
    static ZObject colorFlameR, colorFlameG, colorFlameB, ColorFlame;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outAlpha;
};

ZTypeId FlameNode::id(kTypeId);
ZObject FlameNode::Rise, FlameNode::Speed, FlameNode::Flicker, FlameNode::Power, FlameNode::Frame;
ZObject FlameNode::AxisX, FlameNode::AxisY, FlameNode::AxisZ, FlameNode::Axis;
ZObject FlameNode::pointWorldX, FlameNode::pointWorldY, FlameNode::pointWorldZ,
    FlameNode::pointWorld;
ZObject FlameNode::pointObjX, FlameNode::pointObjY, FlameNode::pointObjZ, FlameNode::pointObj;
ZObject FlameNode::placementMatrix;
ZObject FlameNode::colorBaseR, FlameNode::colorBaseG, FlameNode::colorBaseB, FlameNode::ColorBase;
ZObject FlameNode::colorFlameR, FlameNode::colorFlameG, FlameNode::colorFlameB,
    FlameNode::ColorFlame;
ZObject FlameNode::outColorR, FlameNode::outColorG, FlameNode::outColorB, FlameNode::outColor;
ZObject FlameNode::outAlpha;

FlameNode::~FlameNode() = default;

void* FlameNode::creator() {
    return new FlameNode;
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

// A float parameter with its declared range.
ZObject parameter(ZFnNumericAttribute& n, const char* longName, const char* shortName, double value,
                  double min, double max) {
    ZObject a = n.create(longName, shortName, ZFnNumericData::kFloat, value);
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

ZStatus FlameNode::initialize() {
    ZFnNumericAttribute n;
    ZFnMatrixAttribute m;

    Rise = parameter(n, "Rise", "rs", 0.1, 0.0, 1.0);
    Speed = parameter(n, "Speed", "s", 0.1, 0.0, 1.0);
    Flicker = parameter(n, "Flicker", "f", 0.5, 0.0, 1.0);
    Power = parameter(n, "Power", "pow", 1.0, 0.0, 1.0);
    Frame = parameter(n, "Frame", "fr", 1.0, 0.0, 1000.0);

    const char* const axisNames[6] = {"AxisX", "ax", "AxisY", "ay", "AxisZ", "az"};
    Axis = triple(n, "Axis", "a", axisNames, AxisX, AxisY, AxisZ);
    n.setDefault(0.0f, 1.0f, 0.0f);
    n.setStorable(true);
    n.setReadable(true);
    n.setWritable(true);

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

    const ZObject added[] = {pointWorld,      pointWorldX, pointWorldY, pointWorldZ, pointObj,
                             pointObjX,       pointObjY,   pointObjZ,   ColorBase,   colorBaseR,
                             colorBaseG,      colorBaseB,  ColorFlame,  colorFlameR, colorFlameG,
                             colorFlameB,     Rise,        Speed,       Flicker,     Power,
                             Frame,           Axis,        AxisX,       AxisY,       AxisZ,
                             placementMatrix, outAlpha,    outColor,    outColorR,   outColorG,
                             outColorB};
    for (const ZObject& a : added) addAttribute(a);

    const ZObject toColor[] = {ColorBase,   ColorFlame,  placementMatrix, pointWorld, pointWorldX,
                               pointWorldY, pointWorldZ, pointObj,        pointObjX,  pointObjY,
                               pointObjZ,   Rise,        Speed,           Flicker,    Power,
                               Frame,       Axis,        AxisX,           AxisY,      AxisZ};
    for (const ZObject& a : toColor) attributeAffects(a, outColor);
    const ZObject toAlpha[] = {Rise,        Speed,           Flicker,    Power,       Frame,
                               Axis,        AxisX,           AxisY,      AxisZ,       ColorBase,
                               ColorFlame,  placementMatrix, pointWorld, pointWorldX, pointWorldY,
                               pointWorldZ, pointObj,        pointObjX,  pointObjY,   pointObjZ};
    for (const ZObject& a : toAlpha) attributeAffects(a, outAlpha);
    return ZS::kSuccess;
}

ZStatus FlameNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outColor || plug == outColorR || plug == outColorG || plug == outColorB ||
          plug == outAlpha))
        return ZS::kUnknownParameter;

    const ZFloatVector p = block.inputValue(pointObj).asFloatVector();
    const ZFloatMatrix matrix = block.inputValue(placementMatrix).asFloatMatrix();
    const ZFloatVector base = block.inputValue(ColorBase).asFloatVector();
    const ZFloatVector flame = block.inputValue(ColorFlame).asFloatVector();
    const ZFloatVector axis = block.inputValue(Axis).asFloatVector();
    const float rise = block.inputValue(Rise).asFloat();
    const float speed = block.inputValue(Speed).asFloat();
    const float flicker = block.inputValue(Flicker).asFloat();
    const float frame = block.inputValue(Frame).asFloat();
    const float power = block.inputValue(Power).asFloat();

    const ZFloatVector q = p * matrix;

    // The pattern climbs along the axis as the frame grows.
    const float r = -(frame * rise);
    ZFloatVector a;
    for (unsigned i = 0; i < 3; ++i) a[i] = q[i] + r * axis[i];

    const float s = frame * speed;
    const ZFloatVector b(a.x + s, a.y + s, a.z + s);

    // Flicker: three noise values at the drifting point and two mirror images of it.
    const float nx = fire::fireNoise(b.x, b.y, b.z);
    const float ny = fire::fireNoise(b.x, -b.y, b.z);
    const float nz = fire::fireNoise(-b.x, b.y, -b.z);
    const double dx = static_cast<double>(a.x) + static_cast<float>(flicker * nx);
    const double dy = static_cast<double>(a.y) + static_cast<float>(flicker * ny);
    const double dz = static_cast<double>(a.z) + static_cast<float>(flicker * nz);

    float t = static_cast<float>(fire::fireTurbulence(dx, dy, dz, 3) + 0.5);
    if (power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(power)));

    // A t that is negative or not a number gives the base colour.
    ZFloatVector color;
    if (t >= 1.0f) {
        color = flame;
    } else if (t >= 0.0f) {
        for (unsigned i = 0; i < 3; ++i) color[i] = (flame[i] - base[i]) * t + base[i];
    } else {
        color = base;
    }

    ZDataHandle colorHandle = block.outputValue(outColor);
    colorHandle.asFloatVector() = color;
    colorHandle.setClean();

    ZDataHandle alphaHandle = block.outputValue(outAlpha);
    alphaHandle.asFloat() = static_cast<float>((color.z + color.y + color.x) * 0.3333333333333333);
    alphaHandle.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = "Brackenfold",
    .first = frame::node(kNodeName, kTypeId, FlameNode::creator, FlameNode::initialize,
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
