// glossSurface: a Phong surface material (Lambert light plus a specular highlight).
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

// Shades one surface sample from its colour, its camera-space normal and position, and the array
// of lights reaching it, and registers the node that does so. Loading the plug-in passes a single
// record to the frame, carrying the node's creator and its attribute setup. The setup fills static
// attribute objects shared by all instances, and compute uses the same objects as keys into the
// data block, so setup has to come before evaluation. The evaluation gathers diffuse light and
// highlights in separate sums, then joins them with colour and incandescence into one output.
const char* const kNodeName = "PhongNode";
// Has to differ from the id of each node loaded beside this one; the matte material takes 0x81000
// and the rim-fill material 0x81003.
const unsigned kTypeId = 0x81001;
const char* const kClassification = "shader/surface";

class PhongNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    // Ownership of the new node passes to the caller through the untyped pointer; nothing here
    // keeps or deletes it.
    static void* creator() { return new PhongNode; }
    static ZStatus initialize();

    static inline ZObject translucenceCoeff;
    static inline ZObject diffuseReflectivity;
    static inline ZObject colorR, colorG, colorB, color;
    static inline ZObject incandescenceR, incandescenceG, incandescenceB, incandescence;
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

// Creating an attribute fills its static object, and add and dependsOn then work on the filled
// objects, so the three stages cannot be reordered. No single call is tested; the builder's status
// is the one result returned.
ZStatus PhongNode::initialize() {
    using namespace attr;
    Builder b;
    b.number(translucenceCoeff, "translucenceCoeff", "tc", kFloat, 0.0, storable);
    b.number(diffuseReflectivity, "diffuseReflectivity", "drfl", kFloat, 0.8, storable);
    // The names run in long and short pairs, the compound first and then the children in the order
    // of the objects passed before them. Swapping two pairs would put one channel's name on
    // another.
    b.triple(color, colorR, colorG, colorB,
             {"color", "c", "colorR", "cr", "colorG", "cg", "colorB", "cb"},
             {0.0f, 0.58824f, 0.644f}, colorInput);
    b.triple(incandescence, incandescenceR, incandescenceG, incandescenceB,
             {"incandescence", "ic", "incandescenceR", "ir", "incandescenceG", "ig",
              "incandescenceB", "ib"},
             {0.0f, 0.0f, 0.0f}, colorInput);
    // The colour result is flagged like a sample input (not storable, hidden): intended.
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, Role{sampleFlags});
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
    b.lightDataArray(
        {lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR,
         lightIntensityG, lightIntensityB, lightIntensity, lightAmbient, lightDiffuse,
         lightSpecular, lightShadowFraction, lightDataArray},
        0.0f, lightRecordFlags);

    // The point compound goes in before its children.
    b.add(translucenceCoeff, diffuseReflectivity, colorR, colorG, colorB, color, incandescenceR,
          incandescenceG, incandescenceB, incandescence, pointCamera, pointCameraX, pointCameraY,
          pointCameraZ, normalCameraX, normalCameraY, normalCameraZ, normalCamera, lightDirectionX,
          lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR, lightIntensityG,
          lightIntensityB, lightIntensity, lightAmbient, lightDiffuse, lightSpecular,
          lightShadowFraction, lightDataArray, power, specularity, outColorR, outColorG, outColorB,
          outColor);
    // The output comes first, then the inputs it is computed from, compounds and children alike.
    // An input newly read in compute belongs in this list too.
    b.dependsOn(outColor, translucenceCoeff, diffuseReflectivity, lightIntensity, lightIntensityR,
                lightIntensityG, lightIntensityB, incandescenceR, incandescenceG, incandescenceB,
                incandescence, pointCameraX, pointCameraY, pointCameraZ, pointCamera, normalCameraX,
                normalCameraY, normalCameraZ, normalCamera, lightDataArray, lightDirection,
                lightAmbient, lightSpecular, lightDiffuse, lightShadowFraction, power, specularity,
                colorR, colorG, colorB, color);
    return b.status();
}

ZStatus PhongNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // Another plug is turned down before the block is touched, so nothing is read, written or
    // marked clean for it.
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

    const ZFloatVector surfaceNormal = block.inputValue(normalCamera).asFloatVector();
    // A local copy, not const, because the light loop normalizes it in place.
    ZFloatVector view = block.inputValue(pointCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const ZFloatVector incandescent = block.inputValue(incandescence).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    float exponent = block.inputValue(power).asFloat();
    const float ks = block.inputValue(specularity).asFloat();
    block.inputValue(translucenceCoeff).asFloat();  // read, not used by this model
    // Kept apart from the highlights because the surface colour multiplies only this sum at the
    // end; highlights keep the colour of the light.
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);

    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    // k only counts. The element read is the handle's current one, and next at the bottom moves it
    // on. With no lights both sums stay zero and the result is the incandescence alone.
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        // Ambient light enters at full intensity, without kd or the normal. A light with both
        // flags set adds here and again below.
        if (light.child(lightAmbient).asBool()) diffuse += intensity;
        if (light.child(lightDiffuse).asBool()) {
            const ZFloatVector direction = light.child(lightDirection).asFloatVector();
            const float q = direction * surfaceNormal;
            // Intensity 1 at q = 0.5 with the default kd of 0.8 adds 0.4. A light behind the
            // surface has a negative q and would subtract light without the test.
            if (q > 0.0f) diffuse += intensity * (q * kd);
            // The view direction is the sample's camera-space position, from the eye.
            view.normalize();
            // Being nested in the diffuse branch, a highlight needs both the lightDiffuse flag and
            // a light in front of the surface.
            if (q > 0.0f) {
                // The highlight peaks where the light's mirror direction meets the line of sight.
                const ZFloatVector mirror = (2.0f * surfaceNormal) * q - direction;
                // For normal (0, 0, 1) and direction (0.6, 0, 0.8), q is 0.8 and mirror is (-0.6,
                // 0, 0.8). Seen along (0, 0, -1), r is -0.8.
                float r = mirror * view;
                // The view runs towards the surface and the mirror direction away from it, so a
                // highlight yields a negative r. Dropping the sign also keeps pow from returning
                // NaN for a negative base with a fractional exponent.
                if (r < 0.0f) r = -r;
                if (exponent < 0.0f) exponent = -exponent;
                // With exponent 10 and ks 0.5, r = 0.8 gives about 0.107 * 0.5 = 0.054. An
                // exponent of 0 makes pow return 1, so the highlight is then ks at every angle.
                const float s = std::pow(r, exponent) * ks;
                specular += intensity * s;
            }
        }
        if (!lights.next()) break;
    }

    ZFloatVector result;
    // Nothing is clamped, so strong or numerous lights can push a channel above 1.
    for (unsigned i = 0; i < 3; ++i)
        result[i] = surfaceColor[i] * diffuse[i] + incandescent[i] + specular[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    // Follows the store, so that the output is not marked as current before it holds the new
    // colour.
    out.setClean();
    return ZS::kSuccess;
}

// The node registers under the name PhongNode. Loading and unloading share this record, which
// keeps the two in step.
const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, PhongNode::creator, PhongNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
