// rimFillSurface: a Phong material with a back-fill colour where lights graze or lie behind.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>

namespace {

// Computes a Phong colour for one sample and adds a fill colour that grows as lights move behind
// the surface. The frame gets a registration record at load, through which it reaches the creator
// and the attribute setup. Setup fills the static attribute objects that compute later uses to
// read the data block, so it has to run first. Within compute each light can feed three separate
// sums, for diffuse light, highlight and back fill, which are weighted differently when the output
// colour is put together.
const char* const kNodeName = "rimFillSurface";
// Must not collide with the other surface materials, which use 0x81000 and 0x81001.
const unsigned kTypeId = 0x81003;
const char* const kClassification = "shader/surface";

class RimFillSurfaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    // Returns a heap object and keeps no reference to it, so its lifetime is the caller's concern.
    static void* creator() { return new RimFillSurfaceNode; }
    static ZStatus initialize();

    // Shared by all instances and filled in initialize. They act as keys: compute pairs them with
    // the data block it is given to obtain the values of one particular node.
    static inline ZObject colorR, colorG, colorB, color;
    static inline ZObject backR, backG, backB, backColor;
    static inline ZObject threshhold;
    static inline ZObject boost;
    static inline ZObject incandescenceR, incandescenceG, incandescenceB, incandescence;
    static inline ZObject translucenceCoeff;
    static inline ZObject diffuseReflectivity;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static inline ZObject power;
    static inline ZObject specularity;
    static inline ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static inline ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static inline ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static inline ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static inline ZObject lightDataArray;
};

// The order matters between stages, as add and dependsOn take objects that the creating calls
// fill. Individual calls go unchecked and the caller sees only the builder's status at the end.
ZStatus RimFillSurfaceNode::initialize() {
    using namespace attr;
    Builder b;
    b.triple(color, colorR, colorG, colorB,
             {"color", "c", "colorR", "cr", "colorG", "cg", "colorB", "cb"},
             {0.0f, 0.58824f, 0.644f}, colorInput);
    // "BackColor" is capitalised while its children are "backR" ...: intended, and must stay.
    b.triple(backColor, backR, backG, backB,
             {"BackColor", "bc", "backR", "bcr", "backG", "bcg", "backB", "bcb"},
             {0.5f, 0.5f, 0.5f}, colorInput);
    // "Threshhold" (capital, double h) and "Boost" are spelled as intended and must stay.
    b.number(threshhold, "Threshhold", "sth", kFloat, 0.0, storable, Range{0.0, 1.0});
    // Multiplies the finished back-fill sum: 0 switches the fill off, 1 leaves it as summed and 5
    // is the declared upper limit.
    b.number(boost, "Boost", "boo", kFloat, 1.0, storable, Range{0.0, 5.0});
    b.triple(incandescence, incandescenceR, incandescenceG, incandescenceB,
             {"incandescence", "ic", "incandescenceR", "ir", "incandescenceG", "ig",
              "incandescenceB", "ib"},
             {0.0f, 0.0f, 0.0f}, colorInput);
    b.number(translucenceCoeff, "translucenceCoeff", "tc", kFloat, 0.0, storable, Range{0.0, 1.0});
    b.number(diffuseReflectivity, "diffuseReflectivity", "drfl", kFloat, 0.8, storable,
             Range{0.0, 1.0});
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);
    // The nonzero default gives compute something to normalize when nothing is connected: (1, 1,
    // 1) becomes about 0.577 on each axis.
    b.triple(
        pointCamera, pointCameraX, pointCameraY, pointCameraZ,
        {"pointCamera", "pc", "pointCameraX", "px", "pointCameraY", "py", "pointCameraZ", "pz"},
        {1.0f, 1.0f, 1.0f}, sampleInput);
    b.number(power, "power", "pow", kFloat, 10.0, storable, Range{0.0, 200.0});
    b.number(specularity, "specularity", "spc", kFloat, 0.5, storable, Range{0.0, 1.0});
    b.triple(
        normalCamera, normalCameraX, normalCameraY, normalCameraZ,
        {"normalCamera", "n", "normalCameraX", "nx", "normalCameraY", "ny", "normalCameraZ", "nz"},
        {1.0f, 1.0f, 1.0f}, sampleInput);
    // The objects are passed by position, with each compound after its children and the array
    // itself last.
    b.lightDataArray(
        {lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR,
         lightIntensityG, lightIntensityB, lightIntensity, lightAmbient, lightDiffuse,
         lightSpecular, lightShadowFraction, lightDataArray},
        0.0f, lightRecordFlags);

    // The Phong material's order (its point compound before the children), then the back fill.
    b.add(translucenceCoeff, diffuseReflectivity, colorR, colorG, colorB, color, incandescenceR,
          incandescenceG, incandescenceB, incandescence, pointCamera, pointCameraX, pointCameraY,
          pointCameraZ, normalCameraX, normalCameraY, normalCameraZ, normalCamera, lightDirectionX,
          lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR, lightIntensityG,
          lightIntensityB, lightIntensity, lightAmbient, lightDiffuse, lightSpecular,
          lightShadowFraction, lightDataArray, power, specularity, outColorR, outColorG, outColorB,
          outColor, backR, backG, backB, backColor, threshhold, boost);
    // Besides the Phong inputs this names the fill colour, its threshold and its boost, because
    // compute reads them for the same output.
    b.dependsOn(outColor, translucenceCoeff, diffuseReflectivity, lightIntensity, lightIntensityR,
                lightIntensityG, lightIntensityB, incandescenceR, incandescenceG, incandescenceB,
                incandescence, pointCameraX, pointCameraY, pointCameraZ, pointCamera, normalCameraX,
                normalCameraY, normalCameraZ, normalCamera, lightDataArray, lightDirection,
                lightAmbient, lightSpecular, lightDiffuse, lightShadowFraction, power, specularity,
                colorR, colorG, colorB, color, backR, backG, backB, backColor, threshhold, boost);
    return b.status();
}

ZStatus RimFillSurfaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // Only the colour is computed here. For another plug the method leaves before it reads inputs
    // or marks anything clean.
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

    const ZFloatVector surfaceNormal = block.inputValue(normalCamera).asFloatVector();
    ZFloatVector view = block.inputValue(pointCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const ZFloatVector incandescent = block.inputValue(incandescence).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    // Compared with the cosine q, not with an angle. At 0 the fill starts at the horizon; at 0.5
    // it starts while the light is still 60 degrees from the normal.
    const float threshold = block.inputValue(threshhold).asFloat();
    const ZFloatVector back = block.inputValue(backColor).asFloatVector();
    const float backBoost = block.inputValue(boost).asFloat();
    float exponent = block.inputValue(power).asFloat();
    const float ks = block.inputValue(specularity).asFloat();
    block.inputValue(translucenceCoeff).asFloat();  // read, not used by this model
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);
    // A sum of its own, because it takes the boost but neither the surface colour nor kd.
    ZFloatVector backFill(0.0f, 0.0f, 0.0f);

    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    // Each pass reads the handle's current element, and next at the end moves to the following
    // one. When the array is empty, the three sums stay zero and only incandescence reaches the
    // output.
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        light.child(lightShadowFraction).asFloat();  // read, not used by this model
        // Ambient light is added whole, whatever its direction, and produces no highlight or back
        // fill by itself.
        if (light.child(lightAmbient).asBool()) diffuse += intensity;
        if (light.child(lightDiffuse).asBool()) {
            const ZFloatVector direction = light.child(lightDirection).asFloatVector();
            const float q = direction * surfaceNormal;
            // Uses the cosine as given, so the normal and the light direction are expected at unit
            // length. A light at q = 0.2 with kd 0.8 adds 0.16 of its intensity.
            if (q > 0.0f) diffuse += intensity * (q * kd);
            // The back fill grows from 0 at the threshold cosine to 1 with the light
            // directly behind. A threshold of -1 leaves no room for it to grow: no back fill.
            if (q <= 0.0f || q <= threshold) {
                // The distance from the threshold cosine down to -1, which is the full span over
                // which the fill grows. For thresholds from 0 to 1 it lies between 1 and 2.
                const float room = 1.0f + threshold;
                // With threshold 0.5, q = 0.2 gives 0.3 / 1.5 = 0.2, and q = -1 gives 1.5 / 1.5 =
                // 1. Without the zero test, a threshold of -1 would divide by zero and spoil the
                // whole sum.
                const float w = room != 0.0f ? (threshold - q) / room : 0.0f;
                // The light's intensity does not enter, so the fill depends on direction and on
                // the number of lights: two directly behind add the back colour twice.
                backFill += back * w;
            }
            // The view direction is the sample's camera-space position, from the eye.
            view.normalize();
            // A positive q does not exclude the back fill: with threshold 0.5, a light at q = 0.2
            // contributes to all three sums.
            if (q > 0.0f) {
                // The highlight peaks where the light's mirror direction meets the line of sight.
                const ZFloatVector mirror = (2.0f * surfaceNormal) * q - direction;
                float r = mirror * view;
                // The view points from the eye to the surface, so a mirror direction aimed at the
                // eye gives r near -1. Its magnitude is what should peak, and pow needs a base
                // that is not negative for fractional exponents.
                if (r < 0.0f) r = -r;
                // Keeps pow bounded when r is near 0, where a negative power would grow without
                // limit. The changed value carries over to the remaining lights.
                if (exponent < 0.0f) exponent = -exponent;
                // At r = 0.9 with the defaults 10 and 0.5 this is about 0.349 * 0.5 = 0.174.
                // Raising the exponent narrows the highlight, as r below 1 then falls off faster.
                const float s = std::pow(r, exponent) * ks;
                specular += intensity * s;
            }
        }
        if (!lights.next()) break;
    }

    ZFloatVector result;
    // Only the diffuse sum is tinted by the surface colour. A back colour of 0.5 at weight 0.2 and
    // boost 1 adds 0.1 to each channel, even on a black surface. No upper limit is applied.
    for (unsigned i = 0; i < 3; ++i)
        result[i] =
            surfaceColor[i] * diffuse[i] + incandescent[i] + backFill[i] * backBoost + specular[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    // Set last, once the colour is in place, because it declares the output up to date.
    out.setClean();
    return ZS::kSuccess;
}

// One constant record serves both entry points below, so what is registered and what is removed
// cannot drift apart.
const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, RimFillSurfaceNode::creator,
                         RimFillSurfaceNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

// The frame's status is returned unchanged, so a failed registration reaches the host.
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
