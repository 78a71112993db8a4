// fireTexture: an animated 3D flame texture that rises along an axis and flickers.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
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
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new FlameNode; }
    static ZStatus initialize();

    // These handles are static, so all instances share them: initialize fills them once for the
    // type, and compute uses them to find its values in the data block.
    static inline ZObject Rise, Speed, Flicker, Power, Frame;
    static inline ZObject AxisX, AxisY, AxisZ, Axis;
    static inline ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static inline ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static inline ZObject placementMatrix;
    static inline ZObject colorBaseR, colorBaseG, colorBaseB, ColorBase;
    static inline ZObject colorFlameR, colorFlameG, colorFlameB, ColorFlame;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outAlpha;
};

// Makes the attributes first, because add and dependsOn work on the handles that the earlier calls
// fill in. The builder's status is read once, at the end.
ZStatus FlameNode::initialize() {
    using namespace attr;
    Builder b;
    const Flags parameter = storable | readable | writable;
    // compute uses these five values as they arrive and does no clamping of its own.
    b.number(Rise, "Rise", "rs", kFloat, 0.1, parameter, Range{0.0, 1.0});
    b.number(Speed, "Speed", "s", kFloat, 0.1, parameter, Range{0.0, 1.0});
    b.number(Flicker, "Flicker", "f", kFloat, 0.5, parameter, Range{0.0, 1.0});
    b.number(Power, "Power", "pow", kFloat, 1.0, parameter, Range{0.0, 1.0});
    b.number(Frame, "Frame", "fr", kFloat, 1.0, parameter, Range{0.0, 1000.0});
    // The default axis is +Y. compute does not normalise it, so its length scales the climb: (0,
    // 2, 0) rises twice as fast as (0, 1, 0).
    b.triple(Axis, AxisX, AxisY, AxisZ, {"Axis", "a", "AxisX", "ax", "AxisY", "ay", "AxisZ", "az"},
             {0.0f, 1.0f, 0.0f}, Role{parameter, {}, true});

    // The sample inputs the renderer fills, flagged on the compounds and their children.
    const Flags sample = sampleFlags | readable | writable;
    b.triple(pointWorld, pointWorldX, pointWorldY, pointWorldZ,
             {"pointWorld", "pw", "pointWorldX", "pwx", "pointWorldY", "pwy", "pointWorldZ", "pwz"},
             {0.0f, 0.0f, 0.0f}, Role{sample, sample});
    b.triple(pointObj, pointObjX, pointObjY, pointObjZ,
             {"pointObj", "po", "pointObjX", "pox", "pointObjY", "poy", "pointObjZ", "poz"},
             {0.0f, 0.0f, 0.0f}, Role{sample, sample});
    b.matrix(placementMatrix, "placementMatrix", "pm", notStorable | readable | writable | shown);

    // The colour short names "cg" and "cb" do not spell their long names: intended, and must stay.
    const Role colorControl{colorFlags | notReadable | writable | shown, {}, true};
    // With the default black base and white flame, the blend factor in compute shows directly as a
    // grey level.
    b.triple(ColorBase, colorBaseR, colorBaseG, colorBaseB,
             {"ColorBase", "cg", "colorBaseR", "cgr", "colorBaseG", "cgg", "colorBaseB", "cgb"},
             {0.0f, 0.0f, 0.0f}, colorControl);
    b.triple(ColorFlame, colorFlameR, colorFlameG, colorFlameB,
             {"ColorFlame", "cb", "colorFlameR", "cbr", "colorFlameG", "cbg", "colorFlameB", "cbb"},
             {1.0f, 1.0f, 1.0f}, colorControl);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);
    b.number(outAlpha, "outAlpha", "oa", kFloat, 0.0, notStorable | readable | notWritable);

    b.add(pointWorld, pointWorldX, pointWorldY, pointWorldZ, pointObj, pointObjX, pointObjY,
          pointObjZ, ColorBase, colorBaseR, colorBaseG, colorBaseB, ColorFlame, colorFlameR,
          colorFlameG, colorFlameB, Rise, Speed, Flicker, Power, Frame, Axis, AxisX, AxisY, AxisZ,
          placementMatrix, outAlpha, outColor, outColorR, outColorG, outColorB);
    // An input that compute reads has to be listed for both outputs, here and in the next call;
    // otherwise a change to it would not mark that output for recomputing.
    b.dependsOn(outColor, ColorBase, ColorFlame, placementMatrix, pointWorld, pointWorldX,
                pointWorldY, pointWorldZ, pointObj, pointObjX, pointObjY, pointObjZ, Rise, Speed,
                Flicker, Power, Frame, Axis, AxisX, AxisY, AxisZ);
    b.dependsOn(outAlpha, Rise, Speed, Flicker, Power, Frame, Axis, AxisX, AxisY, AxisZ, ColorBase,
                ColorFlame, placementMatrix, pointWorld, pointWorldX, pointWorldY, pointWorldZ,
                pointObj, pointObjX, pointObjY, pointObjZ);
    return b.status();
}

// Moves the sample point against the climb, shifts it by flicker noise, turns the fractal sum
// there into a blend factor t, and mixes the two colours by t. One call fills both outputs,
// whichever of them was asked for.
ZStatus FlameNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor, outAlpha)) return ZS::kUnknownParameter;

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

    // This product uses only the upper 3x3 of the matrix, so rotation and scale act on the pattern
    // but translation does not.
    const ZFloatVector q = p * matrix;

    // The pattern climbs along the axis as the frame grows.
    const float r = -(frame * rise);
    // Subtracting from the sample point moves the pattern the other way. With Frame 10, Rise 0.1
    // and axis (0, 1, 0), r is -1, so the point at y = 1 reads what y = 0 showed at frame 0.
    ZFloatVector a;
    for (unsigned i = 0; i < 3; ++i) a[i] = q[i] + r * axis[i];

    // The drift is the same on all three coordinates and goes only into the flicker lookups, so
    // Speed changes how the flame wavers and not how fast it climbs.
    const float s = frame * speed;
    const ZFloatVector b(a.x + s, a.y + s, a.z + s);

    // Flicker: three noise values at the drifting point and two mirror images of it.
    const float nx = fire::fireNoise(b.x, b.y, b.z);
    // The sign changes let one noise function give three different offsets. With the same
    // arguments each time, the shift would be equal on x, y and z and run along the diagonal only.
    const float ny = fire::fireNoise(b.x, -b.y, b.z);
    const float nz = fire::fireNoise(-b.x, b.y, -b.z);
    // Each flicker product is rounded to float before it is added in double. A coordinate that is
    // not finite makes the noise NaN, and this carries through even when Flicker is 0.
    const double dx = static_cast<double>(a.x) + static_cast<float>(flicker * nx);
    const double dy = static_cast<double>(a.y) + static_cast<float>(flicker * ny);
    const double dz = static_cast<double>(a.z) + static_cast<float>(flicker * nz);

    // The three octaves weigh 1, 0.5 and 0.25 and their sum is signed, so 0.5 centres it between
    // the two colours. At a whole-number point without flicker every octave is 0 and t is exactly
    // 0.5.
    float t = static_cast<float>(fire::fireTurbulence(dx, dy, dz, 3) + 0.5);
    // A power below 1 raises a t between 0 and 1: 0.25 with power 0.5 becomes 0.5. A negative t
    // with a fractional power becomes NaN, while power 0 gives 1 for any t.
    if (power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(power)));

    // A t that is negative or not a number gives the base colour.
    ZFloatVector color;
    // The order of the tests matters: NaN fails both comparisons and so reaches the last branch.
    // Testing for t < 0 first and blending in the else would let NaN into the colour.
    if (t >= 1.0f) {
        color = flame;
    } else if (t >= 0.0f) {
        // For example, base 0.2, flame 0.8 and t 0.25 give 0.6 * 0.25 + 0.2 = 0.35.
        for (unsigned i = 0; i < 3; ++i) color[i] = (flame[i] - base[i]) * t + base[i];
    } else {
        color = base;
    }

    ZDataHandle colorHandle = block.outputValue(outColor);
    colorHandle.asFloatVector() = color;
    colorHandle.setClean();

    ZDataHandle alphaHandle = block.outputValue(outAlpha);
    // Alpha is the mean of the three colour components: (1, 0.5, 0) gives 0.5.
    alphaHandle.asFloat() = static_cast<float>((color.z + color.y + color.x) * 0.3333333333333333);
    alphaHandle.setClean();
    return ZS::kSuccess;
}

// The setup function must have run before the first compute. With the noise tables still zero,
// every noise value would be 0 and t a flat 0.5 before the power is applied.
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
// Takes the same registration record as initializePlugin, so both describe the same node type.
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
