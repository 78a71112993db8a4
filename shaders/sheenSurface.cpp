// sheenSurface: a surface material with a diffuse part and an anisotropic highlight.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatPoint.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <algorithm>
#include <cmath>

namespace {

// Shades a surface as the sum of an ambient, a diffuse and a highlight part, the highlight being
// stretched differently along two directions set by a grain axis. compute answers a transparency
// request with a plain copy and a colour request with a loop over the light records. Before the
// loop it carries the grain axis into camera space, and for each facing light with a specular part
// it calls highlight, which uses halfway for the vector between view and light. The roughness
// values pass through roughness first, because highlight divides by them. The weighted sum is
// finally dimmed by the transparency.
const char* const kNodeName = "sheenSurface";
const unsigned kTypeId = 0x81014;
const char* const kClassification = "shader/surface";
const char* const kVendor = "Mara Tessier";

// Below this roughness the highlight's width divides by (nearly) zero; a smaller,
// negative or missing roughness is drawn as this, the sharpest highlight the node makes.
const double kMinRoughness = 1.0e-4;

// The static members are handles to the attributes, shared by all nodes of the type: initialize
// fills them and compute uses them to find values in the data block. A node keeps no shading state
// of its own between calls.
class SheenSurfaceNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new SheenSurfaceNode; }
    static ZStatus initialize();

    static inline ZObject matrixObjectToWorld;
    static inline ZObject matrixWorldToEye;
    static inline ZObject diffuseReflectivity;
    static inline ZObject colorR, colorG, colorB, color;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outTransparencyR, outTransparencyG, outTransparencyB, outTransparency;
    static inline ZObject normalCameraX, normalCameraY, normalCameraZ, normalCamera;
    static inline ZObject lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection;
    static inline ZObject lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity;
    static inline ZObject lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction;
    static inline ZObject lightDataArray;
    static inline ZObject specularCoeff;
    static inline ZObject pointCameraX, pointCameraY, pointCameraZ, pointCamera;
    static inline ZObject transparencyR, transparencyG, transparencyB, transparency;
    static inline ZObject rayDirectionX, rayDirectionY, rayDirectionZ, rayDirection;
    static inline ZObject specularColorR, specularColorG, specularColorB, specularColor;
    static inline ZObject roughness1;
    static inline ZObject roughness2;
    static inline ZObject axesVectorX, axesVectorY, axesVectorZ, axesVector;
};

ZStatus SheenSurfaceNode::initialize() {
    using namespace attr;
    Builder b;
    b.matrix(matrixObjectToWorld, "matrixObjectToWorld", "mow", sampleFlags);
    b.matrix(matrixWorldToEye, "matrixWorldToEye", "mwc", sampleFlags);
    b.number(diffuseReflectivity, "diffuseReflectivity", "drfl", kFloat, 0.8, storable,
             Range{0.0, 1.0});
    b.triple(color, colorR, colorG, colorB,
             {"color", "c", "colorR", "cr", "colorG", "cg", "colorB", "cb"},
             {0.0f, 0.58824f, 0.644f}, colorInput);
    // The outputs stay storable.
    const Role result{shown | readable | notWritable};
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, result);
    // The third child's short name "ogb" (not "otb") is intended and must stay.
    b.triple(outTransparency, outTransparencyR, outTransparencyG, outTransparencyB,
             {"outTransparency", "ot", "outTransparencyR", "otr", "outTransparencyG", "otg",
              "outTransparencyB", "ogb"},
             {0.0f, 0.0f, 0.0f}, result);
    b.triple(
        normalCamera, normalCameraX, normalCameraY, normalCameraZ,
        {"normalCamera", "n", "normalCameraX", "nx", "normalCameraY", "ny", "normalCameraZ", "nz"},
        {1.0f, 1.0f, 1.0f}, sampleInput);
    b.lightDataArray(
        {lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR,
         lightIntensityG, lightIntensityB, lightIntensity, lightAmbient, lightDiffuse,
         lightSpecular, lightShadowFraction, lightDataArray},
        0.0f, lightRecordFlags);
    b.number(specularCoeff, "specularCoeff", "sc", kFloat, 0.8, storable, Range{0.0, 1.0});
    b.triple(
        pointCamera, pointCameraX, pointCameraY, pointCameraZ,
        {"pointCamera", "pc", "pointCameraX", "px", "pointCameraY", "py", "pointCameraZ", "pz"},
        {1.0f, 1.0f, 1.0f}, sampleInput);
    b.triple(transparency, transparencyR, transparencyG, transparencyB,
             {"transparency", "it", "transparencyR", "itr", "transparencyG", "itg", "transparencyB",
              "itb"},
             {0.0f, 0.0f, 0.0f}, colorInput);
    b.triple(rayDirection, rayDirectionX, rayDirectionY, rayDirectionZ,
             {"rayDirection", "rd", "rayDirectionX", "rdx", "rayDirectionY", "rdy", "rayDirectionZ",
              "rdz"},
             {1.0f, 1.0f, 1.0f}, sampleInput);
    // "scl": "sc" already belongs to specularCoeff. Its default is set on the children only.
    b.triple(specularColor, specularColorR, specularColorG, specularColorB,
             {"specularColor", "scl", "specularColorR", "sr", "specularColorG", "sg",
              "specularColorB", "sb"},
             {1.0f, 1.0f, 1.0f}, Role{colorFlags, storable});
    // The range lets a user choose 0, which cannot serve as a divisor, so compute passes both
    // values through roughness before highlight sees them.
    b.number(roughness1, "roughness1", "rn1", kFloat, 0.2, storable, Range{0.0, 1.0});
    b.number(roughness2, "roughness2", "rn2", kFloat, 0.4, storable, Range{0.0, 1.0});
    b.triple(axesVector, axesVectorX, axesVectorY, axesVectorZ,
             {"axesVector", "av", "axesVectorX", "avx", "axesVectorY", "avy", "axesVectorZ", "avz"},
             {0.0f, 1.0f, 0.0f}, vectorInput);

    // The inputs, then the outputs; every input changes the colour.
    b.add(diffuseReflectivity, colorR, colorG, colorB, color, transparencyR, transparencyG,
          transparencyB, transparency, normalCameraX, normalCameraY, normalCameraZ, normalCamera,
          lightDirectionX, lightDirectionY, lightDirectionZ, lightDirection, lightIntensityR,
          lightIntensityG, lightIntensityB, lightIntensity, lightAmbient, lightDiffuse,
          lightSpecular, lightShadowFraction, lightDataArray, specularCoeff, rayDirectionX,
          rayDirectionY, rayDirectionZ, rayDirection, pointCameraX, pointCameraY, pointCameraZ,
          pointCamera, specularColorR, specularColorG, specularColorB, specularColor, roughness1,
          roughness2, axesVectorX, axesVectorY, axesVectorZ, axesVector, matrixObjectToWorld,
          matrixWorldToEye, outColorR, outColorG, outColorB, outColor, outTransparencyR,
          outTransparencyG, outTransparencyB, outTransparency);
    b.dependsOn(outColor, diffuseReflectivity, colorR, colorG, colorB, color, transparencyR,
                transparencyG, transparencyB, transparency, normalCameraX, normalCameraY,
                normalCameraZ, normalCamera, lightDirectionX, lightDirectionY, lightDirectionZ,
                lightDirection, lightIntensityR, lightIntensityG, lightIntensityB, lightIntensity,
                lightAmbient, lightDiffuse, lightSpecular, lightShadowFraction, lightDataArray,
                specularCoeff, rayDirectionX, rayDirectionY, rayDirectionZ, rayDirection,
                pointCameraX, pointCameraY, pointCameraZ, pointCamera, specularColorR,
                specularColorG, specularColorB, specularColor, roughness1, roughness2, axesVectorX,
                axesVectorY, axesVectorZ, axesVector, matrixObjectToWorld, matrixWorldToEye);
    // The transparency branch of compute copies this one input, so lights, normals and the rest
    // are left out of its dependencies.
    b.dependsOn(outTransparency, transparencyR, transparencyG, transparencyB, transparency);
    return b.status();
}

// Returns the unit vector midway between two directions. Halving the sum has no effect on the
// direction, as normalize follows. For (1,0,0) and (0,1,0) the sum halves to (0.5,0.5,0) and
// becomes about (0.707,0.707,0). Opposite inputs sum to zero and so have no midway direction.
ZFloatVector halfway(const ZFloatVector& a, const ZFloatVector& b) {
    ZFloatVector h = (b + a) / 2.0f;
    h.normalize();
    return h;
}

double roughness(float r) {
    // A NaN fails the comparison and takes the floor too. 0.0 and -0.3 both come back as 0.0001,
    // while 0.2 passes through, widened to double.
    return r >= kMinRoughness ? r : kMinRoughness;
}

// The highlight factor K of one facing light (N . L = nl > 0) seen along v.
// Where the formula has no value the light adds no highlight: the eye on or
// behind the surface (N . V <= 0), a half vector at or beyond a right angle to
// the view (V . H <= 0) or to the normal ((H . N)^4 = 0).
double highlight(const ZFloatVector& normal, const ZFloatVector& view, const ZFloatVector& toLight,
                 float nl, const ZFloatVector& point, const ZFloatVector& axisEye,
                 const ZFloatMatrix& objectToWorld, const ZFloatMatrix& worldToEye, double r1,
                 double r2) {
    // The * of two vectors is their dot product, here the cosine between the normal and the view
    // when both have unit length.
    const float nv = normal * view;
    // Written as a negated "greater than" so that a NaN also ends here; a plain "<= 0" would let
    // it through. nv is a divisor in the last line, so it has to be above zero from here on.
    if (!(nv > 0.0f)) return 0.0;
    const ZFloatVector h = halfway(view, toLight);
    const float vh = view * h;
    // vh divides both g1 and g2 below, so zero must not get past this point.
    if (!(vh > 0.0f)) return 0.0;

    // The grain runs along the axis, unless the axis is parallel to the normal:
    // then it runs from the shaded point toward the object's origin.
    ZFloatVector tangent = axisEye;
    // Two unit vectors that are parallel or opposite have a dot product near 1 or -1. With normal
    // (0,-1,0) and axis (0,1,0) it is -1, the difference is 0 and the fallback is taken. The
    // threshold corresponds to an angle of about 0.8 degrees. Crossing such vectors would give
    // almost nothing to normalise, and with it no usable grain direction.
    if (!(std::fabs(1.0f - std::fabs(normal * axisEye)) > 0.0001)) {
        // The fourth coordinate of 1 makes the translations of both matrices count, so this is the
        // object's position in camera space, where point lies too. The matrices apply from left to
        // right, object to world first.
        const ZFloatPoint origin = ZFloatPoint(0.0f, 0.0f, 0.0f, 1.0f) * objectToWorld * worldToEye;
        tangent = ZFloatVector(origin.x, origin.y, origin.z) - point;
        tangent.normalize();
    }
    // The cross product lies in the surface plane, at right angles to the tangent. It is the
    // direction against which the half vector's angle is measured.
    ZFloatVector u = normal ^ tangent;
    u.normalize();
    // For a unit normal the double cross product gives the half vector's part in the surface plane
    // with its sign reversed. The sign does not matter, since cosPhi is only used squared.
    ZFloatVector projected = normal ^ (normal ^ h);
    projected.normalize();

    const float cosPhi = u * projected;
    const double oneMinusCos2 = 1.0 - static_cast<double>(cosPhi) * cosPhi;
    // Rounding can push cosPhi just past 1: 1.0000001 makes the difference about -0.0000002, whose
    // square root would be NaN. Differences this small count as zero.
    const double sinPhi = std::fabs(oneMinusCos2) >= 0.0001 ? std::sqrt(oneMinusCos2) : 0.0;

    const float nh = normal * h;
    const double c4 = std::pow(static_cast<double>(nh), 4.0);
    // c4 is part of the divisor in distribution, so a zero has to stop here. The negated test
    // stops a NaN as well.
    if (!(c4 > 0.0)) return 0.0;
    // A unit half vector on the normal can round a step above 1.
    const double delta = std::acos(std::clamp(static_cast<double>(nh), -1.0, 1.0));
    const double t = std::tan(delta);
    const double a = cosPhi / r1;
    const double b = sinPhi / r2;
    const double e = -t * t * (a * a + b * b);
    // With h on the normal, t and e are 0 and the result is 1. For roughnesses 0.2 and 0.4 and h
    // tilted by 0.1 radian, the base is about 12.75. A tilt along u gives e = -0.25 and a result
    // near 0.53; a tilt across u gives e = -0.063 and about 0.85. The smaller roughness thus makes
    // the faster falloff.
    const double distribution = std::pow(1.0 / (r1 * r2 * c4), e);

    // g1 limits the highlight by the view angle, g2 by the light angle, and the smaller one
    // counts, up to 1. With the light on the normal and nv = 0.28, nh and vh are both 0.8, so g1
    // is 0.56, g2 is 2 and g becomes 0.56.
    const double g1 = 2.0 * nh * static_cast<double>(nv) / vh;
    const double g2 = 2.0 * nh * static_cast<double>(nl) / vh;
    double g = g1 < g2 ? g1 : g2;
    if (!(g < 1.0)) g = 1.0;
    // Neither factor can be zero: nv was tested above, and nl must arrive positive, which the
    // caller's facing test provides. In the example above the division gives 0.56 / 0.28 = 2 times
    // the distribution.
    return g * distribution / (static_cast<double>(nl) * nv);
}

// Each request fills one output. Transparency is handled first and returns early, so asking for it
// costs no light loop; a plug of neither output gets kUnknownParameter.
ZStatus SheenSurfaceNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (attr::requested(plug, outTransparency)) {
        block.outputValue(outTransparency).asFloatVector() =
            block.inputValue(transparency).asFloatVector();
        block.setClean(plug);
        return ZS::kSuccess;
    }
    if (!attr::requested(plug, outColor)) return ZS::kUnknownParameter;

    ZFloatVector ambient(0.0f, 0.0f, 0.0f);
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);

    // The grain axis, carried from object space into camera space as a direction.
    const ZFloatMatrix objectToWorld = block.inputValue(matrixObjectToWorld).asFloatMatrix();
    const ZFloatMatrix worldToEye = block.inputValue(matrixWorldToEye).asFloatMatrix();
    ZFloatVector axis = block.inputValue(axesVector).asFloatVector();
    axis.normalize();
    ZFloatVector axisEye = axis * objectToWorld;
    // Scale in a matrix changes the axis's length, so it is made a unit vector again after each
    // step. The parallel test in highlight compares a dot product with 1 and measures an angle
    // only if the axis has unit length.
    axisEye.normalize();
    axisEye = axisEye * worldToEye;
    axisEye.normalize();

    const ZFloatVector point = block.inputValue(pointCamera).asFloatVector();
    // Used at the length it arrives with. The dot products stand for cosines only if the normal,
    // the light directions and the ray direction are unit vectors.
    const ZFloatVector normal = block.inputValue(normalCamera).asFloatVector();
    const ZFloatVector surfaceColor = block.inputValue(color).asFloatVector();
    const float kd = block.inputValue(diffuseReflectivity).asFloat();
    const float ks = block.inputValue(specularCoeff).asFloat();

    ZArrayDataHandle lights = block.inputArrayValue(lightDataArray);
    const unsigned count = lights.elementCount();
    for (unsigned k = 0; k < count; ++k) {
        ZDataHandle light = lights.inputValue();
        const ZFloatVector intensity = light.child(lightIntensity).asFloatVector();
        const ZFloatVector toLight = light.child(lightDirection).asFloatVector();
        // Takes neither the angle of the light nor diffuseReflectivity into account: a colour of
        // 0.5 under an intensity of 0.8 adds 0.4 whatever kd is.
        if (light.child(lightAmbient).asBool())
            for (unsigned i = 0; i < 3; ++i) ambient[i] += surfaceColor[i] * intensity[i];

        // A light facing away adds its ambient part alone.
        const float q = toLight * normal;
        if (!(q <= 0.0f)) {
            if (light.child(lightDiffuse).asBool()) {
                // With a cosine of 0.5 and kd at 0.8 the factor is 0.4, so a colour channel of 0.5
                // under an intensity of 1 adds 0.2.
                const double factor = static_cast<double>(q) * kd;
                // Summed in double, stored in float.
                for (unsigned i = 0; i < 3; ++i)
                    diffuse[i] = static_cast<float>(
                        diffuse[i] + static_cast<double>(surfaceColor[i]) * intensity[i] * factor);
            }
            if (light.child(lightSpecular).asBool()) {
                // Turned round so that it points from the surface back along the ray; highlight
                // returns zero unless this vector lies on the normal's side.
                const ZFloatVector view = -block.inputValue(rayDirection).asFloatVector();
                const double r1 = roughness(block.inputValue(roughness1).asFloat());
                const double r2 = roughness(block.inputValue(roughness2).asFloat());
                // q is passed on as N . L, so highlight does not compute it again and can rely on
                // having been called for a facing light.
                const double kSpec = highlight(normal, view, toLight, q, point, axisEye,
                                               objectToWorld, worldToEye, r1, r2);
                const ZFloatVector specColor = block.inputValue(specularColor).asFloatVector();
                for (unsigned i = 0; i < 3; ++i)
                    specular[i] = static_cast<float>(
                        specular[i] +
                        static_cast<double>(specColor[i] * intensity[i]) * kSpec * ks);
            }
        }
        // k only counts passes; next() moves to the following light, and the loop ends early if it
        // cannot.
        if (!lights.next()) break;
    }

    ZFloatVector result = (diffuse + specular) + ambient;
    const ZFloatVector tr = block.inputValue(transparency).asFloatVector();
    // Transparency dims all three parts, the highlight included: a sum of 0.6 at transparency 0.25
    // leaves 0.45, and transparency 1 leaves black. There is no upper clamp, so several bright
    // lights can give more than 1.
    for (unsigned i = 0; i < 3; ++i) result[i] = (1.0f - tr[i]) * result[i];

    ZDataHandle out = block.outputValue(outColor);
    out.asFloatVector() = result;
    out.setClean();
    block.setClean(plug);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = kVendor,
    .first = frame::node(kNodeName, kTypeId, SheenSurfaceNode::creator,
                         SheenSurfaceNode::initialize, ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
