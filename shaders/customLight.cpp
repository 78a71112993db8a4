// customLight: a directional light that gives the light record surface materials read.
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

const char* const kNodeName = "LightNode";
const unsigned kTypeId = 0x81010;
const char* const kClassification = "light";

class LightNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new LightNode; }
    static ZStatus initialize();

    static inline ZObject colorR, colorG, colorB, color;
    static inline ZObject posX, posY, posZ, position;
    static inline ZObject inputDirectionX, inputDirectonY, inputDirectionZ, inputDirection;
    static inline ZObject ambientOn;
    static inline ZObject diffuseOn;
    static inline ZObject specularOn;
    static inline ZObject intensity;
    static inline ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static inline ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static inline ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static inline ZObject lightData;
};

ZStatus LightNode::initialize() {
    using namespace attr;
    Builder b;
    b.triple(color, colorR, colorG, colorB,
             {"color", "c", "colorR", "cr", "colorG", "cg", "colorB", "cb"},
             {0.0f, 0.58824f, 0.644f}, colorInput);
    // The children's short names "poX" ... carry a capital letter: intended, and must stay.
    b.triple(position, posX, posY, posZ,
             {"position", "pos", "posX", "poX", "posY", "poY", "posZ", "poZ"}, {0.0f, 0.0f, 0.0f},
             vectorInput);
    // "InputDirection" is capitalised and its middle child is spelled "InputDirectonY":
    // both intended, and must stay.
    b.triple(inputDirection, inputDirectionX, inputDirectonY, inputDirectionZ,
             {"InputDirection", "id", "InputDirectionX", "idx", "InputDirectonY", "idy",
              "InputDirectionZ", "idz"},
             {-1.0f, 0.0f, 0.0f}, vectorInput);
    // The capitalised switch names and the one-letter short name "I" are intended and must stay.
    b.number(ambientOn, "AmbientOn", "an", kBoolean, 1.0, storable | shown);
    b.number(diffuseOn, "DiffuseOn", "dn", kBoolean, 1.0, storable | shown);
    b.number(specularOn, "SpecularOn", "sn", kBoolean, 1.0, storable | shown);
    b.number(intensity, "Intensity", "I", kFloat, 1.0, storable | shown);

    // The light record this node gives, in the order surface materials read it;
    // its direction is not listed as a result, its values are.
    const Flags direction = notStorable | readable | notWritable;
    b.triple(lightDirection, lightDirectionX, lightDirectionY, lightDirectionZ,
             {"lightDirection", "ld", "lightDirectionX", "ldx", "lightDirectionY", "ldy",
              "lightDirectionZ", "ldz"},
             {-1.0f, 0.0f, 0.0f}, Role{direction, direction, true});
    b.triple(lightIntensity, lightIntensityR, lightIntensityG, lightIntensityB,
             {"lightIntensity", "li", "lightIntensityR", "lir", "lightIntensityG", "lig",
              "lightIntensityB", "lib"},
             {1.0f, 0.5f, 0.2f}, Role{outputFlags, outputFlags, true});
    b.number(lightAmbient, "lightAmbient", "la", kBoolean, 1.0, outputFlags);
    b.number(lightDiffuse, "lightDiffuse", "ldf", kBoolean, 1.0, outputFlags);
    b.number(lightSpecular, "lightSpecular", "ls", kBoolean, 1.0, outputFlags);
    b.number(lightShadowFraction, "lightShadowFraction", "lsf", kFloat, 0.0, outputFlags);
    b.lightData(lightData, "lightData", "ltd", lightDirection, lightIntensity, lightAmbient,
                lightDiffuse, lightSpecular, lightShadowFraction, notStorable | hidden,
                {-1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.2f}, true, true, true, 0.0f);

    // The settings, then the record, whose own parts are declared to affect it too.
    b.add(colorR, colorG, colorB, color, posX, posY, posZ, position, inputDirectionX,
          inputDirectonY, inputDirectionZ, inputDirection, ambientOn, diffuseOn, specularOn,
          intensity, lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection,
          lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity, lightAmbient,
          lightDiffuse, lightSpecular, lightShadowFraction, lightData);
    b.dependsOn(lightData, lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection,
                lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity, lightAmbient,
                lightDiffuse, lightSpecular, lightShadowFraction, lightData, colorR, colorG, colorB,
                color, posX, posY, posZ, position, inputDirectionX, inputDirectonY, inputDirectionZ,
                inputDirection, ambientOn, diffuseOn, specularOn, intensity);
    return b.status();
}

ZStatus LightNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // The scalar children of the direction and intensity are not answered here.
    if (!attr::requested(plug, lightData)) return ZS::kUnknownParameter;

    const ZFloatVector lightColor = block.inputValue(color).asFloatVector();
    block.inputValue(position).asFloatVector();  // read, not used by a directional light
    const float scale = block.inputValue(intensity).asFloat();
    const ZFloatVector direction = block.inputValue(inputDirection).asFloatVector();
    const bool ambient = block.inputValue(ambientOn).asBool();
    const bool diffuse = block.inputValue(diffuseOn).asBool();
    const bool specular = block.inputValue(specularOn).asBool();

    ZFloatVector colorOut;
    for (unsigned i = 0; i < 3; ++i) colorOut[i] = lightColor[i] * scale;

    // The direction goes out as given; the shadow fraction is always full.
    ZDataHandle out = block.outputValue(lightData);
    out.child(lightIntensity).asFloatVector() = colorOut;
    out.child(lightDirection).asFloatVector() = direction;
    out.child(lightAmbient).set(ambient);
    out.child(lightDiffuse).set(diffuse);
    out.child(lightSpecular).set(specular);
    out.child(lightShadowFraction).set(1.0f);
    out.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .first = frame::node(kNodeName, kTypeId, LightNode::creator, LightNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
