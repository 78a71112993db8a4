// matteSurface: a Lambert (ideal diffuse) surface material for the renderer.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

// Shades a surface sample with ambient and Lambert light, and passes the material's transparency
// through to a second output. The plug-in entry points give one shared record to the frame, which
// holds the functions that create a node and set up its attributes. The attribute objects are
// static, filled once by the setup and then used by compute to find values in the data block. A
// request for either output computes both, with the light sum built up and turned into the final
// colour in a single vector.
const char* const kNodeName = "matteSurface";
// Kept distinct from the ids of the sibling materials, 0x81001 and 0x81003, since a node type is
// registered under this number.
const unsigned kTypeId = 0x81000;
const char* const kClassification = "shader/surface";

class MatteSurfaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    // The frame receives this function through the registration record; whoever calls it takes
    // over the allocated node.
    static void* creator() { return new MatteSurfaceNode; }
    static ZStatus initialize();

    // These objects identify attributes and hold no per-node values. Every instance shares them,
    // while the values for one evaluation come from the data block passed to compute.
    static inline ZObject translucenceCoeff;
    static inline ZObject diffuseReflectivity;
    static inline ZObject colorR, colorG, colorB, color;
    static inline ZObject incandescenceR, incandescenceG, incandescenceB, incandescence;
    static inline ZObject transparencyR, transparencyG, transparencyB, transparency;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outTransparencyR, outTransparencyG, outTransparencyB, outTransparency;
    static inline ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static inline ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static inline ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static inline ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static inline ZObject lightDataArray;
};

// Works in three stages: create the attributes, add them to the node, then declare which outputs
// depend on which inputs. The later stages use the objects filled by the first, and errors are
// reported only through the builder's final status.
ZStatus MatteSurfaceNode::initialize() {
    using namespace attr;
    Builder b;
    b.number(translucenceCoeff, "translucenceCoeff", "tc", kFloat, 0.0, storable);
    b.number(diffuseReflectivity, "diffuseReflectivity", "drfl", kFloat, 0.8, storable);
    // The three defaults belong to red, green and blue in that order, matching both the child
    // objects and their name pairs. Unconnected, the material is a blue-green with no red.
    b.triple(color, colorR, colorG, colorB,
             {"color", "c", "colorR", "cr", "colorG", "cg", "colorB", "cb"},
             {0.0f, 0.58824f, 0.644f}, colorInput);
    b.triple(incandescence, incandescenceR, incandescenceG, incandescenceB,
             {"incandescence", "ic", "incandescenceR", "ir", "incandescenceG", "ig",
              "incandescenceB", "ib"},
             {0.0f, 0.0f, 0.0f}, colorInput);
    // "Transparency" has a capital T while its children are lower case: intended, and must stay.
    b.triple(transparency, transparencyR, transparencyG, transparencyB,
             {"Transparency", "it", "transparencyR", "itr", "transparencyG", "itg", "transparencyB",
              "itb"},
             {0.0f, 0.0f, 0.0f}, colorInput);
    // The outputs stay storable.
    const Role result{shown | readable | notWritable};
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, result);
    b.triple(outTransparency, outTransparencyR, outTransparencyG, outTransparencyB,
             {"outTransparency", "ot", "outTransparencyR", "otr", "outTransparencyG", "otg",
              "outTransparencyB", "otb"},
             {0.0f, 0.0f, 0.0f}, result);
    b.triple(
        normalCamera, normalCameraX, normalCameraY, normalCameraZ,
        {"normalCamera", "n", "normalCameraX", "nx", "normalCameraY", "ny", "normalCameraZ", "nz"},
        {1.0f, 1.0f, 1.0f}, sampleInput);
    // This material's shadow fraction is readable and writable, unlike the rest of the record.
    b.lightDataArray(
        {lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR,
         lightIntensityG, lightIntensityB, lightIntensity, lightAmbient, lightDiffuse,
         lightSpecular, lightShadowFraction, lightDataArray},
        1.0f, notStorable | readable | writable);

    // Here each compound follows its own children. A new attribute has to be created above before
    // it can be listed.
    b.add(translucenceCoeff, diffuseReflectivity, colorR, colorG, colorB, color, incandescenceR,
          incandescenceG, incandescenceB, incandescence, transparencyR, transparencyG,
          transparencyB, transparency, outColorR, outColorG, outColorB, outColor, outTransparencyR,
          outTransparencyG, outTransparencyB, outTransparency, normalCameraX, normalCameraY,
          normalCameraZ, normalCamera, lightDirectionX, lightDirectionY, lightDirectionZ,
          lightDirection, lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity,
          lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction, lightDataArray);
    // Transparency is listed for the colour as well, although the colour formula in compute does
    // not use it.
    b.dependsOn(outColor, translucenceCoeff, diffuseReflectivity, colorR, colorG, colorB, color,
                transparency, incandescenceR, incandescenceG, incandescenceB, incandescence,
                lightIntensity, normalCameraX, normalCameraY, normalCameraZ, normalCamera,
                lightDirection, lightAmbient, lightSpecular, lightDiffuse, lightShadowFraction,
                lightDataArray);
    // The second output rests on the transparency inputs alone, so light and normal changes do not
    // concern it.
    b.dependsOn(outTransparency, transparencyR, transparencyG, transparencyB, transparency);
    return b.status();
}

ZStatus MatteSurfaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // Either output is accepted, and the code below does not branch on which one was asked for.
    // Other plugs leave the block untouched.
    if (!attr::requested(plug, outColor, outTransparency)) return ZS::kUnknownParameter;

    // Holds the summed light during the loop and the finished colour after it, so it must start at
    // zero.
    ZFloatVector a(0.0f, 0.0f, 0.0f);
    const ZFloatVector surfaceNormal = block.inputValue(normalCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const ZFloatVector incandescent = block.inputValue(incandescence).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    block.inputValue(translucenceCoeff).asFloat();  // read, not used by this model

    // Ambient and facing diffuse light over the lights reaching the sample.
    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    // The counter does not index the array: inputValue reads the element the handle stands on, and
    // next advances it. An empty array skips the loop and leaves only incandescence in the colour.
    for (unsigned k = 1; k <= count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        // Ambient light ignores both the normal and kd. The two flags are tested independently, so
        // one light may contribute twice.
        if (light.child(lightAmbient).asBool()) a += intensity;
        if (light.child(lightDiffuse).asBool()) {
            const ZFloatVector direction = light.child(lightDirection).asFloatVector();
            // The dot product is the cosine of the angle between light and normal only when both
            // vectors have unit length; neither is normalized here.
            const float s = direction * surfaceNormal;
            // At s = 0.5 and kd = 0.8 a light of intensity 1 adds 0.4. The test drops lights at or
            // behind the horizon, whose negative s would darken the sum.
            if (s > 0.0f) a += intensity * (s * kd);
        }
        if (!lights.next()) break;
    }

    // Each channel reads its light sum before overwriting it, so working in place is sound. With
    // the default green of 0.58824 and a sum of 0.6, green becomes about 0.353 plus incandescence.
    // The result is not clamped.
    for (unsigned i = 0; i < 3; ++i) a[i] = surfaceColor[i] * a[i] + incandescent[i];

    ZDataHandle outColorHandle = block.outputValue(outColor);
    outColorHandle.asFloatVector() = a;
    // The clean mark comes after the value, and each output needs its own.
    outColorHandle.setClean();

    ZDataHandle outTransparencyHandle = block.outputValue(outTransparency);
    // Copied unchanged: no light, colour or coefficient affects it.
    outTransparencyHandle.asFloatVector() = block.inputValue(transparency).asFloatVector();
    outTransparencyHandle.setClean();
    return ZS::kSuccess;
}

// Carries pointers to the creator and the setup function, so no node exists merely because the
// record does.
const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, MatteSurfaceNode::creator,
                         MatteSurfaceNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
// Takes the same record as loading does, so a changed name or id applies to both ends.
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
