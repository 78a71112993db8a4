// magmaTexture: an animated 3D lava texture of slowly churning, noise-warped blobs.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"
#include "textures/fireNoise.h"

#include <algorithm>
#include <cmath>

namespace {

// Shades a solid texture point by blending ColorBase towards ColorFlame with a fractal noise
// value. The registration at the end hands the host the creator and initialize; initialize fills
// the static attribute objects, which compute then uses as keys into the data block. In compute
// the object-space point goes through the placement matrix, is displaced by three noise samples
// that drift with Frame, and is sampled once more for the blend weight. Alpha is derived from the
// finished colour, so one pass writes both outputs.
const char* const kNodeName = "Lava";
const unsigned kTypeId = 0x81015;
const char* const kClassification = "texture/3d";

// The declared range of the two octave counts.
const int kMinOctaves = 1;
// Both bounds serve twice, as the attribute range in initialize and as the clamp in compute, so a
// change here reaches both.
const int kMaxOctaves = 10;

// The capitalised long names (Deformation, ColorBase, ...) are intended and must stay.
class LavaNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    // Returns a raw, newly allocated node; nothing here keeps or frees it, so ownership passes to
    // the caller.
    static void* creator() { return new LavaNode; }
    static ZStatus initialize();

    // These objects are static and so shared by all Lava nodes: they identify attributes, while
    // the values of a single node come from the data block passed to compute.
    static inline ZObject Deformation, Warp, Speed, Turbulence, Power, Frame;
    static inline ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static inline ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static inline ZObject placementMatrix;
    static inline ZObject colorBaseR, colorBaseG, colorBaseB, ColorBase;
    static inline ZObject colorFlameR, colorFlameG, colorFlameB, ColorFlame;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outAlpha;
};

ZStatus LavaNode::initialize() {
    using namespace attr;
    Builder b;
    const Flags parameter = storable | readable | writable;
    b.number(Deformation, "Deformation", "d", kLong, 1, parameter, Range{kMinOctaves, kMaxOctaves});
    b.number(Warp, "Warp", "w", kFloat, 0.1, parameter, Range{0.0, 10.0});
    b.number(Speed, "Speed", "ws", kFloat, 0.1, parameter, Range{0.0, 1.0});
    b.number(Turbulence, "Turbulence", "t", kLong, 2, parameter, Range{kMinOctaves, kMaxOctaves});
    b.number(Power, "Power", "pow", kFloat, 1.0, parameter, Range{0.0, 100.0});
    b.number(Frame, "Frame", "f", kFloat, 1.0, parameter, Range{0.0, 100.0});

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
    b.triple(ColorBase, colorBaseR, colorBaseG, colorBaseB,
             {"ColorBase", "cg", "colorBaseR", "cgr", "colorBaseG", "cgg", "colorBaseB", "cgb"},
             {0.0f, 0.0f, 0.0f}, colorControl);
    // With the default black base and white flame, the blend in compute reduces to t in each
    // channel, so the untouched node shows the noise in grey.
    b.triple(ColorFlame, colorFlameR, colorFlameG, colorFlameB,
             {"ColorFlame", "cb", "colorFlameR", "cbr", "colorFlameG", "cbg", "colorFlameB", "cbb"},
             {1.0f, 1.0f, 1.0f}, colorControl);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);
    b.number(outAlpha, "outAlpha", "oa", kFloat, 0.0, notStorable | readable | notWritable);

    b.add(pointWorld, pointWorldX, pointWorldY, pointWorldZ, pointObj, pointObjX, pointObjY,
          pointObjZ, ColorBase, colorBaseR, colorBaseG, colorBaseB, ColorFlame, colorFlameR,
          colorFlameG, colorFlameB, Deformation, Warp, Speed, Turbulence, Power, Frame,
          placementMatrix, outAlpha, outColor, outColorR, outColorG, outColorB);
    // An input that compute reads has to be listed for both outputs, here and in the next call;
    // one left out could change and leave the old result standing.
    b.dependsOn(outColor, ColorBase, ColorFlame, placementMatrix, pointWorld, pointWorldX,
                pointWorldY, pointWorldZ, pointObjX, pointObjY, pointObjZ, pointObj, Deformation,
                Warp, Speed, Turbulence, Power, Frame);
    b.dependsOn(outAlpha, Deformation, Warp, Speed, Turbulence, Power, Frame, ColorBase, ColorFlame,
                placementMatrix, pointWorld, pointWorldX, pointWorldY, pointWorldZ, pointObj,
                pointObjX, pointObjY, pointObjZ);
    // No step above is checked on its own; the builder's status is the only report of a failure.
    return b.status();
}

ZStatus LavaNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // Any plug other than the colour or the alpha is turned away before an input is read.
    if (!attr::requested(plug, outColor, outAlpha)) return ZS::kUnknownParameter;

    const ZFloatVector p = block.inputValue(pointObj).asFloatVector();
    const ZFloatMatrix matrix = block.inputValue(placementMatrix).asFloatMatrix();
    const ZFloatVector base = block.inputValue(ColorBase).asFloatVector();
    const ZFloatVector flame = block.inputValue(ColorFlame).asFloatVector();
    // Each octave doubles the coordinates and costs a noise call per value, so the
    // counts are held to their declared range.
    const int deformation =
        std::clamp(block.inputValue(Deformation).asLong(), kMinOctaves, kMaxOctaves);
    // A count of 0 becomes 1 and one of 50 becomes 10. Deformation is paid three times and
    // Turbulence once, so the defaults 1 and 2 cost 3 * 1 + 2 = 5 octaves per sample.
    const int turbulence =
        std::clamp(block.inputValue(Turbulence).asLong(), kMinOctaves, kMaxOctaves);
    const float warp = block.inputValue(Warp).asFloat();
    const float speed = block.inputValue(Speed).asFloat();
    const float power = block.inputValue(Power).asFloat();
    const float frame = block.inputValue(Frame).asFloat();

    const ZFloatVector q = p * matrix;

    // Frame 10 at Speed 0.1 gives a shift of 1, added equally to all three axes, so the drift runs
    // along the diagonal. With Speed 0 the texture stands still.
    const float s = frame * speed;
    const ZFloatVector b(q.x + s, q.y + s, q.z + s);

    // Displacement: fractal noise at the drifting point and two mirror images of it.
    const float dx = static_cast<float>(fire::fireTurbulence(b.x, b.y, b.z, deformation));
    // Flipping signs gives each axis its own sample. Reusing one sample would make the three
    // displacements equal and push points along the diagonal only.
    const float dy = static_cast<float>(fire::fireTurbulence(b.x, -b.y, b.z, deformation));
    const float dz = static_cast<float>(fire::fireTurbulence(-b.x, b.y, -b.z, deformation));
    // The displacement is added to q, not to the drifting point b, so time changes how the pattern
    // is warped instead of sliding it through space. With Warp 0 the drift therefore has no
    // effect.
    const double wx = static_cast<double>(dx * warp) + q.x;
    const double wy = static_cast<double>(dy * warp) + q.y;
    const double wz = static_cast<double>(dz * warp) + q.z;

    // The added 0.5 centres the weight: a noise value of 0 lands halfway between the two colours.
    // Nothing clamps t to the range 0 to 1.
    float t = static_cast<float>(fire::fireTurbulence(wx, wy, wz, turbulence) + 0.5);
    if (power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(power)));

    // The blend extrapolates on both sides. A t with no real value (a negative t to a
    // fractional power) or an infinite one has no colour on that line: it gives the base.
    ZFloatVector color = base;
    // With base 0.2 and flame 1.0, t = 0.5 gives 0.6, while t = 1.5 gives 1.4 and stays above 1.
    if (std::isfinite(t)) {
        for (unsigned i = 0; i < 3; ++i) color[i] = (flame[i] - base[i]) * t + base[i];
    }

    ZDataHandle colorHandle = block.outputValue(outColor);
    colorHandle.asFloatVector() = color;
    colorHandle.setClean();

    ZDataHandle alphaHandle = block.outputValue(outAlpha);
    // Alpha is the plain mean of the unclamped channels: (0.9, 0.3, 0.0) gives 0.4.
    alphaHandle.asFloat() = static_cast<float>((color.y + color.x + color.z) * 0.3333333333333333);
    alphaHandle.setClean();
    return ZS::kSuccess;
}

// compute calls the noise without filling any tables itself; the table filler is passed here as
// the setup function.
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
