// The shaders, host against inline twin (see support/Twins.h): each host
// variant writes the sample inputs the renderer writes for that node.
#include "support/Twins.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatPoint.h>
#include <Foundation/ZFloatVector.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace zbench {
namespace {

// Builds the host scene shared by every settings type below: each prepare() calls this, and the
// static flag makes later calls return at once. Plugins load before any createNode, because the
// node types come from them. A node's -n name has to match the kNode of the struct that reads it,
// for example "gloss" for Gloss.
void scene() {
    static bool done = false;
    if (done) return;
    done = true;
    // Adjacent literals join at compile time, so ZINNOR_PLUGIN_DIR must be a string literal. The
    // escaped quotes keep a directory with spaces as one script argument.
    for (const char* p : {"matteSurface", "glossSurface", "sheenSurface", "rimFillSurface",
                          "shadowCatcher", "depthCue", "customLight", "fogVolume", "bumpDisplace"})
        run("loadPlugin \"" ZINNOR_PLUGIN_DIR "/" + std::string(p) + ".so\";");
    // Defaults throughout, except where a default leaves the node outside its
    // useful range; the twins read their settings from these nodes.
    run("createNode matteSurface -n matte1; createNode matteSurface -n matte4;"
        "createNode PhongNode -n gloss; createNode sheenSurface -n sheen;"
        "createNode rimFillSurface -n rimFill; createNode ShadowMatte -n shadowMatte;"
        "createNode depthCue -n depth; setAttr depth.near 4; setAttr depth.far 6;"
        "createNode LightNode -n light; createNode volumeNode -n fog;"
        "createNode DispNodeExample -n bump;");
}

// --- matteSurface, under one light and under four ----------------------------

/// Light records: direction, intensity, the ambient, diffuse and specular flags,
/// and the shadow fraction.
const float kLights[4][10] = {
    {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1, 1, 0, 0},
    {0.6f, 0.0f, 0.8f, 0.5f, 0.4f, 0.3f, 0, 1, 1, 0},
    {0.0f, 0.6f, 0.8f, 0.2f, 0.2f, 0.9f, 1, 1, 0, 0},
    {-0.6f, 0.0f, 0.8f, 0.3f, 0.6f, 0.3f, 0, 1, 0, 0},
};

// Settings and input writer for a light count fixed at compile time. One light uses node matte1
// and any other count uses matte4, so the four records written to matte4 cannot leak into the
// one-light measurement. A further count would need its own node here and in scene().
template <unsigned Lights>
struct Matte {
    static constexpr const char* kNode = Lights == 1 ? "matte1" : "matte4";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color, incandescence;
    float kd;
    std::array<std::array<float, 10>, Lights> lights;  // copied, so that none folds to a constant

    static void prepare() { scene(); }
    static Matte read(const NodeSettings& n) {
        // Designated initializers must follow the declaration order. The omitted lights member
        // starts zeroed and is filled from kLights by the loop below.
        Matte m{.color = n.vector("color"),
                .incandescence = n.vector("incandescence"),
                .kd = n.number("diffuseReflectivity")};
        // The twin's records come from the same table that inputs() writes to the host, so a
        // change to kLights reaches both sides.
        for (unsigned j = 0; j < Lights; ++j)
            std::copy(std::begin(kLights[j]), std::end(kLights[j]), m.lights[j].begin());
        return m;
    }
    // Work that is the same for every sample, meaning the light records and the attribute lookup,
    // happens here once. The returned closure writes just the normal. It holds d by reference, so
    // the driver must outlive it; the other input writers in these structs work the same way.
    static auto inputs(SampleDriver& d) {
        for (unsigned j = 0; j < Lights; ++j) {
            const float* l = kLights[j];
            d.setLight(j, {l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]});
        }
        zinnor::Attribute* normal = d.input("normalCamera");
        return [&d, normal](size_t k) { set(d, normal, samples().normal[k]); };
    }
};

// Sums ambient and diffuse light, then tints the sum. With normal (0, 0, 1) and the four records,
// ambient gives (1.2, 1.2, 1.9) and diffuse gives (1.8, 1.96, 2.2) times kd. Entries 8 and 9 of a
// record, the specular flag and the shadow fraction, are not read.
template <unsigned Lights>
[[gnu::always_inline]] inline Values<3> twin(const Matte<Lights>& s, size_t k) {
    const ZFloatVector n = samples().normal[k];
    ZFloatVector a(0.0f, 0.0f, 0.0f);
    for (const auto& l : s.lights) {
        const ZFloatVector intensity(l[3], l[4], l[5]);
        if (l[6] != 0) a += intensity;
        if (l[7] != 0) {
            // The product of two vectors is their dot product. A light behind the surface gives q
            // below zero and adds no diffuse, though its ambient part has already been counted.
            const float q = ZFloatVector(l[0], l[1], l[2]) * n;
            if (q > 0.0f) a += intensity * (q * s.kd);
        }
    }
    Values<3> result;
    // The surface colour tints ambient and diffuse alike, while incandescence is added untinted
    // and so shows even with no light.
    for (unsigned i = 0; i < 3; ++i) result[i] = s.color[i] * a[i] + s.incandescence[i];
    return result;
}

// --- glossSurface -------------------------------------------------------------

struct Gloss {
    static constexpr const char* kNode = "gloss";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color, incandescence;
    float kd, power, ks;
    Light light;

    static void prepare() { scene(); }
    // The light member is left at its default, which is the same Light{} that inputs() writes to
    // the node. Changing one without the other makes the two variants compute different things.
    static Gloss read(const NodeSettings& n) {
        return {.color = n.vector("color"),
                .incandescence = n.vector("incandescence"),
                .kd = n.number("diffuseReflectivity"),
                .power = n.number("power"),
                .ks = n.number("specularity")};
    }
    static auto inputs(SampleDriver& d) {
        setLight(d, Light{}, 0.0f);
        zinnor::Attribute* normal = d.input("normalCamera");
        zinnor::Attribute* point = d.input("pointCamera");
        return [&d, normal, point](size_t k) {
            set(d, normal, samples().normal[k]);
            set(d, point, samples().pointCamera[k]);
        };
    }
};

// One light with a mirror highlight. The highlight sits inside the diffuse branch, so a light
// whose diffuse flag is off adds neither term. The result is colour times diffuse, plus
// incandescence, plus a highlight that the surface colour does not tint.
[[gnu::always_inline]] inline Values<3> twin(const Gloss& s, size_t k) {
    const ZFloatVector surfaceNormal = samples().normal[k];
    ZFloatVector view = samples().pointCamera[k];
    float exponent = s.power;
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);
    const Light& l = s.light;
    if (l.ambient) diffuse += l.intensity;
    if (l.diffuse) {
        const float q = l.direction * surfaceNormal;
        if (q > 0.0f) diffuse += l.intensity * (q * s.kd);
        view.normalize();
        if (q > 0.0f) {
            // Reflects the light direction about the normal. For normal (0, 0, 1) and direction
            // (0.6, 0, 0.8), q is 0.8 and the mirror is (0, 0, 1.6) - (0.6, 0, 0.8) = (-0.6, 0,
            // 0.8).
            const ZFloatVector mirror = (2.0f * surfaceNormal) * q - l.direction;
            float r = mirror * view;
            // The view vector runs from the eye to the point, so a reflection towards the eye
            // gives a negative product: mirror (0, 0, 1) with view (0, 0, -1) gives -1, turned
            // into 1. A base that is not negative also keeps pow() defined for fractional
            // exponents.
            if (r < 0.0f) r = -r;
            // A negative power is used by its size, so a small r cannot turn into a huge
            // highlight.
            if (exponent < 0.0f) exponent = -exponent;
            const float sp = std::pow(r, exponent) * s.ks;
            specular += l.intensity * sp;
        }
    }
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i)
        result[i] = s.color[i] * diffuse[i] + s.incandescence[i] + specular[i];
    return result;
}

// --- sheenSurface -------------------------------------------------------------

const double kMinRoughness = 1.0e-4;

// Settings for the two-roughness highlight. The matrices and the light are not node settings: they
// are sample inputs, held here with the values that inputs() writes.
struct Sheen {
    static constexpr const char* kNode = "sheen";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color, specularColor, axis, transparency;
    float kd, ks, roughness1, roughness2;
    ZFloatMatrix objectToWorld, worldToEye;
    Light light;

    static void prepare() { scene(); }
    static Sheen read(const NodeSettings& n) {
        return {.color = n.vector("color"),
                .specularColor = n.vector("specularColor"),
                .axis = n.vector("axesVector"),
                .transparency = n.vector("transparency"),
                .kd = n.number("diffuseReflectivity"),
                .ks = n.number("specularCoeff"),
                .roughness1 = n.number("roughness1"),
                .roughness2 = n.number("roughness2"),
                .objectToWorld = ZFloatMatrix(),
                .worldToEye = cameraWorldToEye()};
    }
    static auto inputs(SampleDriver& d) {
        setLight(d, Light{}, 0.0f);
        // One object's matrices: the same for every sample of it.
        d.setMatrix(d.input("matrixObjectToWorld"), ZFloatMatrix());
        // This has to be the matrix that read() stores in worldToEye, since the twin carries the
        // axis and the object's origin into eye space with its own copy.
        d.setMatrix(d.input("matrixWorldToEye"), cameraWorldToEye());
        zinnor::Attribute* normal = d.input("normalCamera");
        zinnor::Attribute* point = d.input("pointCamera");
        zinnor::Attribute* ray = d.input("rayDirection");
        return [&d, normal, point, ray](size_t k) {
            set(d, normal, samples().normal[k]);
            set(d, point, samples().pointCamera[k]);
            set(d, ray, samples().rayDirection[k]);
        };
    }
};

// Unit vector midway between two directions: (0, 0, 1) and (0.6, 0, 0.8) average to (0.3, 0, 0.9),
// about (0.316, 0, 0.949) at unit length.
ZFloatVector halfway(const ZFloatVector& a, const ZFloatVector& b) {
    ZFloatVector h = (b + a) / 2.0f;
    h.normalize();
    return h;
}

// Raises small, zero and negative roughness to kMinRoughness, because highlight() divides by both
// values. The test is written so that a NaN also ends up at the floor.
double roughness(float r) {
    return r >= kMinRoughness ? r : kMinRoughness;
}

// Highlight strength for one light, before the specular colour and coefficient. The caller must
// pass a positive nl, since the last line divides by it. A view from behind the surface returns 0,
// and the negated comparisons send NaN the same way.
double highlight(const ZFloatVector& normal, const ZFloatVector& view, const ZFloatVector& toLight,
                 float nl, const ZFloatVector& point, const ZFloatVector& axisEye,
                 const ZFloatMatrix& objectToWorld, const ZFloatMatrix& worldToEye, double r1,
                 double r2) {
    const float nv = normal * view;
    if (!(nv > 0.0f)) return 0.0;
    const ZFloatVector h = halfway(view, toLight);
    const float vh = view * h;
    if (!(vh > 0.0f)) return 0.0;

    ZFloatVector tangent = axisEye;
    // When the normal is nearly parallel to the axis, their cross product is too short to give a
    // direction. The line from the point to the object's origin in eye space then replaces the
    // axis. A product of 0.99995 leaves 0.00005, under the limit, and takes this path.
    if (!(std::fabs(1.0f - std::fabs(normal * axisEye)) > 0.0001)) {
        const ZFloatPoint origin = ZFloatPoint(0.0f, 0.0f, 0.0f, 1.0f) * objectToWorld * worldToEye;
        tangent = ZFloatVector(origin.x, origin.y, origin.z) - point;
        tangent.normalize();
    }
    // The ^ operator is the cross product, so u lies in the surface at right angles to the
    // tangent. Angles below are measured from u, which makes r1 act along u and r2 along the
    // tangent.
    ZFloatVector u = normal ^ tangent;
    u.normalize();
    // Crossing with the normal twice gives the part of h that lies in the surface, with its sign
    // flipped. The flip does no harm, because cosPhi is used below just in squares.
    ZFloatVector projected = normal ^ (normal ^ h);
    projected.normalize();

    const float cosPhi = u * projected;
    const double oneMinusCos2 = 1.0 - static_cast<double>(cosPhi) * cosPhi;
    // Rounding can push cosPhi slightly past 1, making oneMinusCos2 a tiny negative number. Values
    // within 0.0001 of zero count as zero, so sqrt() does not get them.
    const double sinPhi = std::fabs(oneMinusCos2) >= 0.0001 ? std::sqrt(oneMinusCos2) : 0.0;

    const float nh = normal * h;
    const double c4 = std::pow(static_cast<double>(nh), 4.0);
    // The distribution divides by c4, so a half vector lying in the surface plane has to leave
    // here.
    if (!(c4 > 0.0)) return 0.0;
    // Two unit vectors can give a float product just above 1, for which acos() would return NaN.
    const double delta = std::acos(std::clamp(static_cast<double>(nh), -1.0, 1.0));
    const double t = std::tan(delta);
    const double a = cosPhi / r1;
    const double b = sinPhi / r2;
    // The exponent is 0 when h equals the normal and falls as h tilts. With r1 = 0.2, r2 = 0.4 and
    // t = 0.1, a tilt along u gives -0.01 * 25 = -0.25, and one along the tangent gives -0.01 *
    // 6.25 = -0.0625. The highlight therefore spreads further along the tangent.
    const double e = -t * t * (a * a + b * b);
    const double distribution = std::pow(1.0 / (r1 * r2 * c4), e);

    const double g1 = 2.0 * nh * static_cast<double>(nv) / vh;
    const double g2 = 2.0 * nh * static_cast<double>(nl) / vh;
    double g = g1 < g2 ? g1 : g2;
    // Together with the line above this takes the smallest of g1, g2 and 1, so masking can dim the
    // highlight but not brighten it. A NaN becomes 1.
    if (!(g < 1.0)) g = 1.0;
    return g * distribution / (static_cast<double>(nl) * nv);
}

// Adds ambient, diffuse and highlight and then applies transparency. The axis is carried from
// object to world to eye space for every sample, although it depends on settings alone, so that
// work is part of the timed cost.
[[gnu::always_inline]] inline Values<3> twin(const Sheen& s, size_t k) {
    ZFloatVector ambient(0.0f, 0.0f, 0.0f);
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);

    ZFloatVector axis = s.axis;
    axis.normalize();
    ZFloatVector axisEye = axis * s.objectToWorld;
    axisEye.normalize();
    axisEye = axisEye * s.worldToEye;
    axisEye.normalize();

    const ZFloatVector point = samples().pointCamera[k];
    const ZFloatVector normal = samples().normal[k];
    const Light& l = s.light;
    if (l.ambient)
        for (unsigned i = 0; i < 3; ++i) ambient[i] += s.color[i] * l.intensity[i];
    const float q = l.direction * normal;
    // Written as a negation, so a NaN q enters this branch, whereas the q > 0 tests in the other
    // twins would reject it.
    if (!(q <= 0.0f)) {
        if (l.diffuse) {
            // The product is carried in double and rounded to float once, when stored. Doing it in
            // float could change the last bits of the result.
            const double factor = static_cast<double>(q) * s.kd;
            for (unsigned i = 0; i < 3; ++i)
                diffuse[i] = static_cast<float>(diffuse[i] + static_cast<double>(s.color[i]) *
                                                                 l.intensity[i] * factor);
        }
        if (l.specular) {
            // The ray runs from the eye to the surface, and highlight() wants the direction back
            // to the eye.
            const ZFloatVector view = -samples().rayDirection[k];
            const double r1 = roughness(s.roughness1);
            const double r2 = roughness(s.roughness2);
            const double kSpec = highlight(normal, view, l.direction, q, point, axisEye,
                                           s.objectToWorld, s.worldToEye, r1, r2);
            for (unsigned i = 0; i < 3; ++i)
                specular[i] = static_cast<float>(
                    specular[i] +
                    static_cast<double>(s.specularColor[i] * l.intensity[i]) * kSpec * s.ks);
        }
    }
    ZFloatVector result = (diffuse + specular) + ambient;
    // Transparency works per channel and dims the highlight as well: 0.25 keeps 0.75 of the total.
    for (unsigned i = 0; i < 3; ++i) result[i] = (1.0f - s.transparency[i]) * result[i];
    return {result.x, result.y, result.z};
}

// --- rimFillSurface -----------------------------------------------------------

struct RimFill {
    static constexpr const char* kNode = "rimFill";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color, incandescence, back;
    float kd, threshold, boost, power, ks;
    Light light;

    static void prepare() { scene(); }
    static RimFill read(const NodeSettings& n) {
        return {.color = n.vector("color"),
                .incandescence = n.vector("incandescence"),
                .back = n.vector("BackColor"),
                .kd = n.number("diffuseReflectivity"),
                .threshold = n.number("Threshhold"),
                .boost = n.number("Boost"),
                .power = n.number("power"),
                .ks = n.number("specularity")};
    }
    static auto inputs(SampleDriver& d) {
        setLight(d, Light{}, 0.0f);
        zinnor::Attribute* normal = d.input("normalCamera");
        zinnor::Attribute* point = d.input("pointCamera");
        return [&d, normal, point](size_t k) {
            set(d, normal, samples().normal[k]);
            set(d, point, samples().pointCamera[k]);
        };
    }
};

// The mirror-highlight model with a fill colour added where the surface turns away from the light.
// The fill depends on the light's direction but not on its intensity, and the surface colour does
// not tint it.
[[gnu::always_inline]] inline Values<3> twin(const RimFill& s, size_t k) {
    const ZFloatVector surfaceNormal = samples().normal[k];
    ZFloatVector view = samples().pointCamera[k];
    float exponent = s.power;
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);
    ZFloatVector backFill(0.0f, 0.0f, 0.0f);
    const Light& l = s.light;
    if (l.ambient) diffuse += l.intensity;
    if (l.diffuse) {
        const float q = l.direction * surfaceNormal;
        if (q > 0.0f) diffuse += l.intensity * (q * s.kd);
        // With a positive threshold the fill starts before the light is lost, so points with q
        // between 0 and the threshold receive both diffuse and fill.
        if (q <= 0.0f || q <= s.threshold) {
            // The weight grows from 0 at q = threshold to 1 at q = -1. With threshold 0.5 and q =
            // -0.25 it is 0.75 / 1.5 = 0.5. A threshold of -1 leaves no range to divide by, and
            // the weight becomes 0.
            const float room = 1.0f + s.threshold;
            const float w = room != 0.0f ? (s.threshold - q) / room : 0.0f;
            backFill += s.back * w;
        }
        view.normalize();
        if (q > 0.0f) {
            const ZFloatVector mirror = (2.0f * surfaceNormal) * q - l.direction;
            float r = mirror * view;
            if (r < 0.0f) r = -r;
            if (exponent < 0.0f) exponent = -exponent;
            const float sp = std::pow(r, exponent) * s.ks;
            specular += l.intensity * sp;
        }
    }
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i)
        result[i] =
            s.color[i] * diffuse[i] + s.incandescence[i] + backFill[i] * s.boost + specular[i];
    return result;
}

// --- shadowCatcher: the light record is its only sample input ------------------

struct Shadow {
    static constexpr const char* kNode = "shadowMatte";
    static constexpr const char* kOutput = "outColor";
    bool visible;

    static void prepare() { scene(); }
    static Shadow read(const NodeSettings& n) { return {.visible = n.flag("ViewColor")}; }
    // The shadow fraction is part of the light record, so the whole record is written again for
    // each sample.
    static auto inputs(SampleDriver& d) {
        return [&d](size_t k) { setLight(d, Light{}, samples().mask[k]); };
    }
};

// The first three values are the visible colour and the last three the shadow itself. Turning the
// flag off blanks the first group and leaves the second.
[[gnu::always_inline]] inline Values<6> twin(const Shadow& s, size_t k) {
    ZFloatVector shadow(0.0f, 0.0f, 0.0f);
    const float f = samples().mask[k];  // the light's shadow fraction at this sample
    for (unsigned i = 0; i < 3; ++i) shadow[i] += f;
    const ZFloatVector color = s.visible ? shadow : ZFloatVector(0.0f, 0.0f, 0.0f);
    return {color.x, color.y, color.z, shadow.x, shadow.y, shadow.z};
}

// --- depthCue -----------------------------------------------------------------

struct Depth {
    static constexpr const char* kNode = "depth";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color;
    float nearest, farthest;

    static void prepare() { scene(); }
    static Depth read(const NodeSettings& n) {
        return {
            .color = n.vector("color"), .nearest = n.number("near"), .farthest = n.number("far")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* point = d.input("pointCamera");
        return [&d, point](size_t k) { set(d, point, samples().pointCamera[k]); };
    }
};

// Fades the colour linearly from full at the near distance to black at the far one. Nothing clamps
// the ratio: with near 4 and far 6, distance 5 gives 0.5, 3.9 gives 1.05 and 6.1 gives -0.05.
[[gnu::always_inline]] inline Values<3> twin(const Depth& s, size_t k) {
    const ZFloatVector point = samples().pointCamera[k];
    const float distance = -point.z;
    const float span = s.farthest - s.nearest;
    float ratio;
    // Equal near and far distances would divide by zero, so the fade becomes a hard step with the
    // boundary itself at full colour.
    if (span != 0.0f)
        ratio = 1.0f - (distance - s.nearest) / span;
    else
        ratio = distance <= s.nearest ? 1.0f : 0.0f;
    const ZFloatVector c = s.color * ratio;
    return {c.x, c.y, c.z};
}

// --- customLight: no sample inputs; the direction and intensity vary instead ----

float lightScale(size_t k) {
    return 0.5f + samples().mask[k];
}

struct CustomLight {
    static constexpr const char* kNode = "light";
    static constexpr const char* kOutput = "lightData";
    ZFloatVector color;
    bool ambient, diffuse, specular;

    static void prepare() { scene(); }
    static CustomLight read(const NodeSettings& n) {
        return {.color = n.vector("color"),
                .ambient = n.flag("AmbientOn"),
                .diffuse = n.flag("DiffuseOn"),
                .specular = n.flag("SpecularOn")};
    }
    // Intensity is written per sample, which is why read() does not take it as a setting.
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* direction = d.input("InputDirection");
        zinnor::Attribute* intensity = d.input("Intensity");
        return [&d, direction, intensity](size_t k) {
            set(d, direction, samples().rayDirection[k]);
            d.set(intensity, {lightScale(k)});
        };
    }
};

// Builds the ten values in the order of a light record: direction, scaled colour, three flags as 0
// or 1, and a constant 1. The direction passes through without being normalized.
[[gnu::always_inline]] inline Values<10> twin(const CustomLight& s, size_t k) {
    const float scale = lightScale(k);
    const ZFloatVector direction = samples().rayDirection[k];
    ZFloatVector colorOut;
    for (unsigned i = 0; i < 3; ++i) colorOut[i] = s.color[i] * scale;
    return {direction.x,
            direction.y,
            direction.z,
            colorOut.x,
            colorOut.y,
            colorOut.z,
            s.ambient ? 1.0f : 0.0f,
            s.diffuse ? 1.0f : 0.0f,
            s.specular ? 1.0f : 0.0f,
            1.0f};
}

// --- fogVolume ----------------------------------------------------------------

struct Fog {
    static constexpr const char* kNode = "fog";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color;
    float reach;
    bool inCamera, inObject, inWorld;

    static void prepare() { scene(); }
    static Fog read(const NodeSettings& n) {
        return {.color = n.vector("Color"),
                .reach = n.number("Distance"),
                .inCamera = n.flag("CameraSpace"),
                .inObject = n.flag("ObjectSpace"),
                .inWorld = n.flag("WorldSpace")};
    }
    // The closure keeps its own copy of the pointer array. The positions in the array must line up
    // with the writes below, or a point would go to the wrong space.
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* inputs[6] = {d.input("pointCamera"), d.input("pointObj"),
                                        d.input("pointWorld"),  d.input("farPointCamera"),
                                        d.input("farPointObj"), d.input("farPointWorld")};
        return [&d, inputs](size_t k) {
            const Samples& in = samples();
            set(d, inputs[0], in.pointCamera[k]);
            set(d, inputs[1], in.pointObj[k]);
            set(d, inputs[2], in.pointWorld[k]);
            set(d, inputs[3], in.farCamera[k]);
            set(d, inputs[4], in.farObj[k]);
            set(d, inputs[5], in.farWorld[k]);
        };
    }
};

[[gnu::always_inline]] inline Values<7> twin(const Fog& s, size_t k) {
    const Samples& in = samples();
    const ZFloatVector farCamera = in.farCamera[k], farObject = in.farObj[k],
                       farWorld = in.farWorld[k];
    const ZFloatVector nearCamera = in.pointCamera[k], nearObject = in.pointObj[k],
                       nearWorld = in.pointWorld[k];
    ZFloatVector segment(0.0f, 0.0f, 0.0f);
    // The three tests are separate, so the last flag that is set wins: world over object over
    // camera. With none set the segment stays zero and its length is 0.
    if (s.inCamera) segment = farCamera - nearCamera;
    if (s.inObject) segment = farObject - nearObject;
    if (s.inWorld) segment = farWorld - nearWorld;

    const float xy = segment.x * segment.x + segment.y * segment.y;
    const float squared = xy + segment.z * segment.z;
    // The squares are summed in float and the root is taken in double, so the comparison with
    // reach below is made in double.
    const double length = squared == 0.0f ? 0.0 : std::sqrt(static_cast<double>(squared));

    // A hard cut rather than a fade: a segment exactly as long as reach still gets the full
    // colour, and a longer one gets black.
    const ZFloatVector result = s.reach >= length ? s.color : ZFloatVector(0.0f, 0.0f, 0.0f);
    return {result.x, result.y, result.z, result.z, result.z, result.z, result.z};
}

// --- bumpDisplace: its colour stands for the texture that would feed it --------

struct Bump {
    static constexpr const char* kNode = "bump";
    static constexpr const char* kOutput = "displacement";
    float factor;

    static void prepare() { scene(); }
    static Bump read(const NodeSettings& n) { return {.factor = n.number("Factor")}; }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* color = d.input("Color");
        return [&d, color](size_t k) { set(d, color, samples().color[k]); };
    }
};

// The displacement is the mean of the three channels times the factor: (0.5, 0.4, 0.3) with factor
// 1 gives 0.4. The colour follows it unchanged.
[[gnu::always_inline]] inline Values<4> twin(const Bump& s, size_t k) {
    const ZFloatVector passed = samples().color[k];
    float sum = passed[0] + passed[1] + passed[2];
    // A zero sum skips the scaling, so the displacement stays 0 even for an infinite factor, where
    // the product would be NaN.
    if (sum != 0.0f) sum = static_cast<float>(sum * (1.0 / 3.0) * s.factor);
    return {sum, passed.x, passed.y, passed.z};
}

}  // namespace

// One entry per settings type. The type supplies the node, the output, the inputs and, by
// overload, the twin; the string is the label. A new shader needs its struct, its twin, a node in
// scene() and a line here.
std::vector<Pair> shaderPairs() {
    return {
        pair<Matte<1>>("matteSurface 1 light"),
        pair<Matte<4>>("matteSurface 4 lights"),
        pair<Gloss>("glossSurface 1 light"),
        pair<Sheen>("sheenSurface 1 light"),
        pair<RimFill>("rimFillSurface 1 light"),
        pair<Shadow>("shadowCatcher 1 light"),
        pair<Depth>("depthCue"),
        pair<CustomLight>("customLight lightData"),
        pair<Fog>("fogVolume"),
        pair<Bump>("bumpDisplace displacement"),
    };
}

}  // namespace zbench
