// The rest of the shading deliverables, host against inlined, as in
// shading_bench.cpp: each host variant writes the sample inputs the renderer
// writes for that node, dirties the network and pulls the main output; each
// inline twin is a copy of the node's compute with its inputs and settings in
// plain variables. Before a host variant is timed, its twin must give the
// host's answer for every sample of the table.
#include "support/AllocationCounter.h"
#include "support/SampleDriver.h"

#include "Host.h"
#include "HostState.h"
#include "textures/fireNoise.h"
#include "textures/placement.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatPoint.h>
#include <Foundation/ZFloatVector.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace {

// Number of samples in the table. It must stay a power of two, because the loops wrap their index
// with & (kTable - 1).
constexpr size_t kTable = 64;

// What a twin returns: the node's output values in order, starting with the output that the host
// variant pulls.
template <size_t N>
using Values = std::array<float, N>;

/// Sample inputs that vary from sample to sample: a bumpy unit sphere at the
/// world origin, seen by a camera at z = 5 looking down -z.
struct Samples {
    // The normal is the smooth sphere's direction, while the points lie at radii from 0.9 to 1.1,
    // so normals and positions are related but not identical.
    ZFloatVector normal[kTable], pointCamera[kTable], rayDirection[kTable];
    // Both spaces hold the same points, which matches the default object-to-world matrix that
    // sheenHost writes.
    ZFloatVector pointWorld[kTable], pointObj[kTable];
    ZFloatVector farCamera[kTable], farWorld[kTable], farObj[kTable];
    ZFloatVector color[kTable];  // for inputs an upstream node would feed
    float u[kTable], v[kTable], filter[kTable], mask[kTable];

    Samples() {
        for (size_t i = 0; i < kTable; ++i) {
            const float f = static_cast<float>(i);
            // Angles of the spiral over the sphere: a goes once around, up to 6.3, while b rises
            // to 3.15. The table thus has normals facing the camera and normals facing away.
            const float a = 0.1f * f, b = 0.05f * f;
            ZFloatVector n(std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b));
            n.normalize();
            normal[i] = n;
            pointObj[i] = n * (1.0f + 0.1f * std::sin(0.3f * f));
            pointWorld[i] = pointObj[i];
            // The same shift that cameraWorldToEye() describes as a matrix; the two have to agree.
            pointCamera[i] = pointWorld[i] + ZFloatVector(0.0f, 0.0f, -5.0f);
            rayDirection[i] = pointCamera[i].normal();
            // Lengths run from 0.5 to 3.02. Against the fog's reach of 1, samples 0 to 12 (up to
            // 0.98) lie within it and samples from 13 (1.02) lie beyond, so both outcomes are
            // exercised.
            const float reach = 0.5f + 0.04f * f;  // a volume's segment, some beyond the fog
            farCamera[i] = pointCamera[i] + rayDirection[i] * reach;
            farWorld[i] = pointWorld[i] + rayDirection[i] * reach;
            farObj[i] = pointObj[i] + rayDirection[i] * reach;
            // Channels stay between 0.05 and 0.95, which keeps the logarithm and power steps of
            // the colour utilities away from 0 and 1.
            color[i] = ZFloatVector(0.5f + 0.45f * std::sin(0.7f * f),
                                    0.5f + 0.45f * std::sin(1.1f * f + 1.0f),
                                    0.5f + 0.45f * std::sin(1.3f * f + 2.0f));
            // 7 and 11 share no factor with 64, so each multiplier visits every step once in
            // scattered order. u reaches about 0.82, while v reaches 1.07 and so crosses a tile
            // border.
            u[i] = 0.013f * static_cast<float>(i * 7 % kTable);
            v[i] = 0.017f * static_cast<float>(i * 11 % kTable);
            filter[i] = 0.002f + 0.0005f * static_cast<float>(i % 16);
            mask[i] = static_cast<float>(i % 17) / 16.0f;  // 0 and 1 included
        }
    }
};
// Filled during static initialization, before main() starts any benchmark, and constant from then
// on, so host writers and twins read identical inputs.
const Samples kSamples;
const Samples& samples() {
    return kSamples;
}

/// One light record, as the renderer writes it.
struct Light {
    // Very nearly unit length. The twins use it as it is, so a replacement should be normalized
    // too.
    ZFloatVector direction{0.3f, 0.4f, 0.866f};
    ZFloatVector intensity{1.0f, 0.9f, 0.8f};
    bool ambient = false, diffuse = true, specular = true;
};

// Writes light 0 and no other. The ten values must keep this order, and the flags travel as 1 or
// 0. The shadow fraction is a separate argument because it can vary per sample, as in shadowHost.
void setLight(zbench::SampleDriver& d, const Light& l, float shadow) {
    d.setLight(0, {l.direction.x, l.direction.y, l.direction.z, l.intensity.x, l.intensity.y,
                   l.intensity.z, l.ambient ? 1.0f : 0.0f, l.diffuse ? 1.0f : 0.0f,
                   l.specular ? 1.0f : 0.0f, shadow});
}

void set(zbench::SampleDriver& d, zinnor::Attribute* a, const ZFloatVector& v) {
    d.set(a, {v.x, v.y, v.z});
}

/// The world-to-eye matrix of the camera at z = 5 (row vectors, translation in row 3).
ZFloatMatrix cameraWorldToEye() {
    ZFloatMatrix m;
    // For row vectors, row 3 is added to the point, so a world point at z = 1 lands at z = -4 in
    // front of the camera.
    m[3][2] = -5.0f;
    return m;
}

unsigned short g_cellsSeed[3];  // where the 48-bit generator stood when the cells loaded

// Prepares the host once per process: startup scripts, then plugins, then nodes. Each host variant
// calls it before looking up its node, either directly or through cells::tablesOnce(), so
// benchmarks can run in any order or alone.
void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    zinnor::Host::instance().runStartupScripts();
    const std::string dir = ZINNOR_PLUGIN_DIR "/";
    for (const char* p :
         {"glossSurface", "sheenSurface", "rimFillSurface", "shadowCatcher", "depthCue",
          "customLight", "fogVolume", "bumpDisplace", "masonryTexture", "solidNoiseTexture",
          "cubeChecker", "fireTexture", "magmaTexture", "layerComposite", "contrastAdjust",
          "gammaAdjust", "maskMixer", "facingBlend", "positionColor"})
        zbench::run("loadPlugin \"" + dir + p + ".so\";");
    // The cell tables draw from the process-wide generator wherever it stands.
    unsigned short probe[3] = {0, 0, 0};
    // seed48() is the way to read the generator's state: it returns the previous state while
    // installing the probe. The returned buffer belongs to the library and the next seed48() call
    // overwrites it, so it is copied out first.
    const unsigned short* state = seed48(probe);
    std::copy(state, state + 3, g_cellsSeed);
    // Puts the generator back where it stood. Nothing that draws from it may come between this and
    // the next load, or fillCellTables() would replay a different sequence from the node's.
    seed48(g_cellsSeed);
    zbench::run("loadPlugin \"" + dir + "cellularTexture.so\";");

    // Defaults throughout, except where a default leaves the node an identity or
    // outside its useful range; each twin's settings hold the same values.
    zbench::run(
        "createNode PhongNode -n gloss; createNode sheenSurface -n sheen;"
        "createNode rimFillSurface -n rimFill; createNode ShadowMatte -n shadowMatte;"
        "createNode depthCue -n depth; setAttr depth.near 4; setAttr depth.far 6;"
        "createNode LightNode -n light; createNode volumeNode -n fog;"
        "createNode DispNodeExample -n bump;"
        "createNode BrickTexture -n brick; setAttr brick.blurFactor 1;"
        "createNode Cells -n cells; createNode solidNoise -n noise;"
        "createNode SolidChecker -n solidChecker; createNode Flame -n flame;"
        "createNode Lava -n lava; createNode CompositeNode -n composite;"
        "createNode ContrastNode -n contrast;"
        "setAttr contrast.Contrast 2 2 2; setAttr contrast.Bias 0.4 0.4 0.4;"
        "createNode GammaNode -n gamma; setAttr gamma.Gamma 2.2 2.2 2.2;"
        "createNode MixtureNode -n mixture; createNode InterpNode -n facing;"
        "createNode GeomNode -n geom;");
}

// Exact equality, with no tolerance. Two NaNs count as equal, since == alone would reject a pair
// that agrees, and 0 equals -0.
bool same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

/// The host variant: `write(k)` writes sample k's inputs; `twin(k)` is the
/// inline arithmetic, whose leading values are the pulled output's.
template <class Write, class Twin>
void hostLoop(benchmark::State& state, const char* label, zbench::SampleDriver& d,
              zinnor::Attribute* out, Write write, Twin twin) {
    // Untimed check of the whole table. Any value that differs ends this benchmark with an error,
    // so no time is reported for a twin that computes something else.
    for (size_t k = 0; k < kTable; ++k) {
        write(k);
        const float* h = d.evaluate(out);
        const auto t = twin(k);
        // Compares as many values as both sides have. Extra twin values, such as the distances
        // cellsTwin returns after the colour, go unchecked.
        for (size_t c = 0; c < out->leaves.size() && c < t.size(); ++c) {
            if (same(h[c], t[c])) continue;
            char text[160];
            // Nine significant digits are enough to tell any two different floats apart, so a
            // mismatch in the last bit shows in the message.
            std::snprintf(text, sizeof text,
                          "%s: the twin gives %.9g, the host %.9g (sample %zu, value %zu)", label,
                          static_cast<double>(t[c]), static_cast<double>(h[c]), k, c);
            std::fprintf(stderr, "%s\n", text);
            state.SkipWithError(text);
            return;
        }
    }
    // Taken after the check, so the allocations made there are not charged to the timed samples.
    const uint64_t before = zbench::allocations();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the running index from 63 back to 0. The write comes first, because the
        // evaluation has to see the new inputs.
        write(i++ & (kTable - 1));
        benchmark::DoNotOptimize(d.evaluate(out)[0]);
    }
    // An average over the timed samples: 128 allocations in 64 iterations show as 2.
    state.counters["allocs/sample"] = static_cast<double>(zbench::allocations() - before) /
                                      static_cast<double>(state.iterations());
}

/// The inline variant. A twin, forced inline into the loop, takes the node's
/// settings (what it reads from its other attributes) as plain values, passed
/// through DoNotOptimize once so that none folds to a constant, and a sample's
/// inputs from the table.
template <class Settings, class Twin>
void inlineLoop(benchmark::State& state, Settings settings, Twin twin) {
    benchmark::DoNotOptimize(settings);
    size_t i = 0;
    for (auto _ : state) {
        auto r = twin(settings, i++ & (kTable - 1));
        // The result has to look used, or the compiler could drop the whole twin.
        benchmark::DoNotOptimize(r);
    }
    // Written as a constant, not counted. A twin that began to allocate would still show 0 here.
    state.counters["allocs/sample"] = 0;
}

// --- glossSurface -------------------------------------------------------------

struct GlossSettings {
    // These must equal the attribute values of the node "gloss", which has no setAttr in
    // setUpOnce(). If they drift apart, the check in hostLoop() stops glossHost. The same holds
    // for the other settings structs and their nodes.
    ZFloatVector color{0.0f, 0.58824f, 0.644f}, incandescence{0.0f, 0.0f, 0.0f};
    float kd = 0.8f, power = 10.0f, ks = 0.5f;
    Light light;
};

// Sums one light's diffuse and mirror highlight. With q = 0.5 and the default kd of 0.8 the light
// (1, 0.9, 0.8) gives diffuse (0.4, 0.36, 0.32), which the colour then tints; the highlight is
// added untinted.
[[gnu::always_inline]] inline Values<3> glossTwin(const GlossSettings& s, size_t k) {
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
            // Reflection of the light direction about the normal, twice the normal's share minus
            // the direction itself. It has unit length when both inputs do, so r below stays
            // within about 1.
            const ZFloatVector mirror = (2.0f * surfaceNormal) * q - l.direction;
            float r = mirror * view;
            // The view vector points away from the eye, so reflections towards the eye come out
            // negative. Dropping the sign also keeps the base of pow() from being negative.
            if (r < 0.0f) r = -r;
            if (exponent < 0.0f) exponent = -exponent;
            // With the default power 10 and ks 0.5, r = 0.9 gives 0.349 * 0.5, about 0.174.
            const float sp = std::pow(r, exponent) * s.ks;
            specular += l.intensity * sp;
        }
    }
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i)
        result[i] = s.color[i] * diffuse[i] + s.incandescence[i] + specular[i];
    return result;
}

// Pattern of the host variants: set up the scene, attach a driver to the node, write what stays
// constant, look up the attributes once, then let hostLoop() check and time. The lambdas capture
// locals by reference, which works because hostLoop() finishes before this function returns.
void glossHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("gloss")});
    setLight(d, Light{}, 0.0f);
    zinnor::Attribute* normal = d.input("normalCamera");
    zinnor::Attribute* point = d.input("pointCamera");
    const Samples& in = samples();
    hostLoop(
        state, "glossSurface", d, d.output("outColor"),
        [&](size_t k) {
            set(d, normal, in.normal[k]);
            set(d, point, in.pointCamera[k]);
        },
        [](size_t k) { return glossTwin(GlossSettings{}, k); });
}
// Needs no host scene, since the twin uses just its settings and the static sample table.
void glossInline(benchmark::State& state) {
    inlineLoop(state, GlossSettings{}, glossTwin);
}

// --- sheenSurface -------------------------------------------------------------

const double kMinRoughness = 1.0e-4;

// The matrices here must equal those that sheenHost writes as inputs. They are part of the
// settings because they do not change from sample to sample.
struct SheenSettings {
    ZFloatVector color{0.0f, 0.58824f, 0.644f}, specularColor{1.0f, 1.0f, 1.0f};
    ZFloatVector axis{0.0f, 1.0f, 0.0f}, transparency{0.0f, 0.0f, 0.0f};
    float kd = 0.8f, ks = 0.8f, roughness1 = 0.2f, roughness2 = 0.4f;
    ZFloatMatrix objectToWorld, worldToEye = cameraWorldToEye();
    Light light;
};

// Unit vector midway between a and b. For opposite directions the sum has no length; highlight()
// then leaves at its test of vh.
ZFloatVector halfway(const ZFloatVector& a, const ZFloatVector& b) {
    ZFloatVector h = (b + a) / 2.0f;
    h.normalize();
    return h;
}

// Keeps the divisors in highlight() at 0.0001 or more: 0.2 passes through, while 0, negative
// values and NaN become the floor.
double roughness(float r) {
    return r >= kMinRoughness ? r : kMinRoughness;
}

// Strength of the two-roughness highlight: a distribution around the half vector, times a masking
// factor, over nl times nv. nl must be positive on entry, and nv is tested at the top. Every early
// return means no highlight.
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
    // With the normal along the axis there is no usable cross product, so the direction to the
    // object's origin stands in. The threshold allows a difference of 0.0001 from parallel.
    if (!(std::fabs(1.0f - std::fabs(normal * axisEye)) > 0.0001)) {
        // The w of 1 lets the matrices' translation apply. With this file's matrices the origin
        // lands at (0, 0, -5).
        const ZFloatPoint origin = ZFloatPoint(0.0f, 0.0f, 0.0f, 1.0f) * objectToWorld * worldToEye;
        tangent = ZFloatVector(origin.x, origin.y, origin.z) - point;
        tangent.normalize();
    }
    // u is the in-surface direction at right angles to the tangent, and the first roughness works
    // along it.
    ZFloatVector u = normal ^ tangent;
    u.normalize();
    // Equals the normal times (normal . h), minus h: the in-surface part of h, reversed. Later
    // steps square the cosine, so the reversal has no effect.
    ZFloatVector projected = normal ^ (normal ^ h);
    projected.normalize();

    const float cosPhi = u * projected;
    const double oneMinusCos2 = 1.0 - static_cast<double>(cosPhi) * cosPhi;
    // Guards sqrt() against a tiny negative from rounding. For cosPhi = 1.00001, oneMinusCos2 is
    // about -0.00002 and the sine becomes 0 instead of NaN.
    const double sinPhi = std::fabs(oneMinusCos2) >= 0.0001 ? std::sqrt(oneMinusCos2) : 0.0;

    const float nh = normal * h;
    const double c4 = std::pow(static_cast<double>(nh), 4.0);
    // c4 is a divisor two steps further on, so zero must not pass.
    if (!(c4 > 0.0)) return 0.0;
    // Clamping absorbs a float product slightly over 1, which acos() would turn into NaN.
    const double delta = std::acos(std::clamp(static_cast<double>(nh), -1.0, 1.0));
    const double t = std::tan(delta);
    const double a = cosPhi / r1;
    const double b = sinPhi / r2;
    const double e = -t * t * (a * a + b * b);
    // The base is 1 / (r1 * r2 * c4) and e is never above 0. With the default roughnesses and h on
    // the normal, that is 12.5 to the power 0, which is 1. At t = 0.1 along u it is about 12.75 to
    // the power -0.25, or 0.53.
    const double distribution = std::pow(1.0 / (r1 * r2 * c4), e);

    const double g1 = 2.0 * nh * static_cast<double>(nv) / vh;
    const double g2 = 2.0 * nh * static_cast<double>(nl) / vh;
    double g = g1 < g2 ? g1 : g2;
    // Caps the masking factor at 1, after the smaller of the view's and the light's term has been
    // chosen.
    if (!(g < 1.0)) g = 1.0;
    return g * distribution / (static_cast<double>(nl) * nv);
}

// Mirrors the node's steps: axis to eye space, ambient, then diffuse and highlight for a lit
// surface, then transparency. The host check demands equal floats, so the mix of float and double
// and the order of the sums matter.
[[gnu::always_inline]] inline Values<3> sheenTwin(const SheenSettings& s, size_t k) {
    ZFloatVector ambient(0.0f, 0.0f, 0.0f);
    ZFloatVector diffuse(0.0f, 0.0f, 0.0f);
    ZFloatVector specular(0.0f, 0.0f, 0.0f);

    ZFloatVector axis = s.axis;
    axis.normalize();
    // The axis is normalized after each matrix, so a scaling matrix could not change its length in
    // the parallel test of highlight().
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
    if (!(q <= 0.0f)) {
        if (l.diffuse) {
            const double factor = static_cast<double>(q) * s.kd;
            // The right-hand side is double, so the sum is formed in double and rounded as it is
            // stored in the float component.
            for (unsigned i = 0; i < 3; ++i)
                diffuse[i] += static_cast<double>(s.color[i]) * l.intensity[i] * factor;
        }
        if (l.specular) {
            const ZFloatVector view = -samples().rayDirection[k];
            const double r1 = roughness(s.roughness1);
            const double r2 = roughness(s.roughness2);
            const double kSpec = highlight(normal, view, l.direction, q, point, axisEye,
                                           s.objectToWorld, s.worldToEye, r1, r2);
            // Colour times intensity is rounded to float before the cast widens it. Moving the
            // cast inward could alter the last bit.
            for (unsigned i = 0; i < 3; ++i)
                specular[i] +=
                    static_cast<double>(s.specularColor[i] * l.intensity[i]) * kSpec * s.ks;
        }
    }
    ZFloatVector result = (diffuse + specular) + ambient;
    for (unsigned i = 0; i < 3; ++i) result[i] = (1.0f - s.transparency[i]) * result[i];
    return {result.x, result.y, result.z};
}

// Both matrices are written once, before the loop, so the timing covers three vector inputs per
// sample and not the matrices.
void sheenHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("sheen")});
    setLight(d, Light{}, 0.0f);
    // One object's matrices: the same for every sample of it.
    d.setMatrix(d.input("matrixObjectToWorld"), ZFloatMatrix());
    d.setMatrix(d.input("matrixWorldToEye"), cameraWorldToEye());
    zinnor::Attribute* normal = d.input("normalCamera");
    zinnor::Attribute* point = d.input("pointCamera");
    zinnor::Attribute* ray = d.input("rayDirection");
    const Samples& in = samples();
    hostLoop(
        state, "sheenSurface", d, d.output("outColor"),
        [&](size_t k) {
            set(d, normal, in.normal[k]);
            set(d, point, in.pointCamera[k]);
            set(d, ray, in.rayDirection[k]);
        },
        [](size_t k) { return sheenTwin(SheenSettings{}, k); });
}
void sheenInline(benchmark::State& state) {
    inlineLoop(state, SheenSettings{}, sheenTwin);
}

// --- rimFillSurface -----------------------------------------------------------

struct RimFillSettings {
    // With the default threshold of 0 the fill weight is just -q: a normal with q = -0.5 gets half
    // of the back colour, or 0.25 per channel at boost 1.
    ZFloatVector color{0.0f, 0.58824f, 0.644f}, incandescence{0.0f, 0.0f, 0.0f};
    ZFloatVector back{0.5f, 0.5f, 0.5f};
    float kd = 0.8f, threshold = 0.0f, boost = 1.0f, power = 10.0f, ks = 0.5f;
    Light light;
};

// Diffuse, highlight and back fill for one light. A surface facing the light at the default
// threshold takes the first two; one facing away takes the fill alone.
[[gnu::always_inline]] inline Values<3> rimFillTwin(const RimFillSettings& s, size_t k) {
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
        if (q <= 0.0f || q <= s.threshold) {
            // Distance from the threshold to the far end of q's range at -1. Dividing by it brings
            // the weight to 1 for a surface facing directly away, and the zero test covers a
            // threshold of -1.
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
    // Boost scales the fill alone, and nothing limits the sum to 1.
    return result;
}

void rimFillHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("rimFill")});
    setLight(d, Light{}, 0.0f);
    zinnor::Attribute* normal = d.input("normalCamera");
    zinnor::Attribute* point = d.input("pointCamera");
    const Samples& in = samples();
    hostLoop(
        state, "rimFillSurface", d, d.output("outColor"),
        [&](size_t k) {
            set(d, normal, in.normal[k]);
            set(d, point, in.pointCamera[k]);
        },
        [](size_t k) { return rimFillTwin(RimFillSettings{}, k); });
}
void rimFillInline(benchmark::State& state) {
    inlineLoop(state, RimFillSettings{}, rimFillTwin);
}

// --- shadowCatcher: the light record is its only sample input ------------------

struct ShadowSettings {
    bool visible = true;
};

// Copies the light's shadow fraction to three channels. With the visible flag off the colour is
// black, while the last three values still carry the shadow.
[[gnu::always_inline]] inline Values<6> shadowTwin(const ShadowSettings& s, size_t k) {
    ZFloatVector shadow(0.0f, 0.0f, 0.0f);
    const float f = samples().mask[k];  // the light's shadow fraction at this sample
    for (unsigned i = 0; i < 3; ++i) shadow[i] += f;
    const ZFloatVector color = s.visible ? shadow : ZFloatVector(0.0f, 0.0f, 0.0f);
    return {color.x, color.y, color.z, shadow.x, shadow.y, shadow.z};
}

// The light stays the same and the fraction steps through sixteenths from 0 to 1. Because the
// fraction belongs to the record, all ten values are written per sample.
void shadowHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("shadowMatte")});
    const Samples& in = samples();
    const Light light;
    hostLoop(
        state, "shadowCatcher", d, d.output("outColor"),
        [&](size_t k) { setLight(d, light, in.mask[k]); },
        [](size_t k) { return shadowTwin(ShadowSettings{}, k); });
}
void shadowInline(benchmark::State& state) {
    inlineLoop(state, ShadowSettings{}, shadowTwin);
}

// --- depthCue -----------------------------------------------------------------

struct DepthSettings {
    ZFloatVector color{1.0f, 1.0f, 1.0f};
    // Same values as the setAttr commands in setUpOnce(). They bracket the table, whose points lie
    // roughly 3.9 to 6.1 in front of the camera.
    float nearest = 4.0f, farthest = 6.0f;
};

// Linear fade with no clamp. Sample 0 lies at distance 4 and gives 1, while sample 1 lies a little
// nearer and gives about 1.01, so a clamp added here would break the match with the host.
[[gnu::always_inline]] inline Values<3> depthTwin(const DepthSettings& s, size_t k) {
    const ZFloatVector point = samples().pointCamera[k];
    // The camera looks down -z, so points in front of it have negative z and a positive distance.
    const float distance = -point.z;
    const float span = s.farthest - s.nearest;
    float ratio;
    // Without this test, equal distances would divide by zero. They give a step instead: full
    // colour up to the distance, none beyond it.
    if (span != 0.0f)
        ratio = 1.0f - (distance - s.nearest) / span;
    else
        ratio = distance <= s.nearest ? 1.0f : 0.0f;
    const ZFloatVector c = s.color * ratio;
    return {c.x, c.y, c.z};
}

void depthHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("depth")});
    zinnor::Attribute* point = d.input("pointCamera");
    const Samples& in = samples();
    hostLoop(
        state, "depthCue", d, d.output("outColor"),
        [&](size_t k) { set(d, point, in.pointCamera[k]); },
        [](size_t k) { return depthTwin(DepthSettings{}, k); });
}
void depthInline(benchmark::State& state) {
    inlineLoop(state, DepthSettings{}, depthTwin);
}

// --- customLight: no sample inputs; the direction and intensity vary instead ----

struct LightSettings {
    ZFloatVector color{0.0f, 0.58824f, 0.644f};
    bool ambient = true, diffuse = true, specular = true;
};

// Intensity from 0.5 to 1.5, since the mask runs from 0 to 1. The host writer and the twin both
// call it, which keeps them in step.
float lightScale(size_t k) {
    return 0.5f + samples().mask[k];
}

// Produces a ten-value light record. Sample 4 has mask 0.25 and so scale 0.75, which turns the
// green 0.58824 into about 0.441. The direction is passed on as given.
[[gnu::always_inline]] inline Values<10> lightTwin(const LightSettings& s, size_t k) {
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

// No light record is written here. This node produces one, so its own direction and intensity are
// what vary.
void lightHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("light")});
    zinnor::Attribute* direction = d.input("InputDirection");
    zinnor::Attribute* intensity = d.input("Intensity");
    const Samples& in = samples();
    hostLoop(
        state, "customLight", d, d.output("lightData"),
        [&](size_t k) {
            set(d, direction, in.rayDirection[k]);
            d.set(intensity, {lightScale(k)});
        },
        [](size_t k) { return lightTwin(LightSettings{}, k); });
}
void lightInline(benchmark::State& state) {
    inlineLoop(state, LightSettings{}, lightTwin);
}

// --- fogVolume ----------------------------------------------------------------

struct FogSettings {
    ZFloatVector color{1.0f, 1.0f, 1.0f};
    float reach = 1.0f;
    bool inCamera = false, inObject = false, inWorld = true;
};

// Measures the segment between the near and far points in one space and compares it with reach. By
// default world space decides: sample 12, about 0.98 long, gets the colour and sample 13, about
// 1.02 long, gets black.
[[gnu::always_inline]] inline Values<7> fogTwin(const FogSettings& s, size_t k) {
    const Samples& in = samples();
    const ZFloatVector farCamera = in.farCamera[k], farObject = in.farObj[k],
                       farWorld = in.farWorld[k];
    const ZFloatVector nearCamera = in.pointCamera[k], nearObject = in.pointObj[k],
                       nearWorld = in.pointWorld[k];
    ZFloatVector segment(0.0f, 0.0f, 0.0f);
    // Later assignments override earlier ones, so world beats object and object beats camera when
    // several flags are set.
    if (s.inCamera) segment = farCamera - nearCamera;
    if (s.inObject) segment = farObject - nearObject;
    if (s.inWorld) segment = farWorld - nearWorld;

    const float xy = segment.x * segment.x + segment.y * segment.y;
    // Summed as x and y first, then z. Another grouping could round differently and flip a length
    // that is close to reach.
    const float squared = xy + segment.z * segment.z;
    const double length = squared == 0.0f ? 0.0 : std::sqrt(static_cast<double>(squared));

    const ZFloatVector result = s.reach >= length ? s.color : ZFloatVector(0.0f, 0.0f, 0.0f);
    return {result.x, result.y, result.z, result.z, result.z, result.z, result.z};
}

// All six points are written, although the default settings read just the world pair, so the
// timing includes the full set of inputs.
void fogHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("fog")});
    zinnor::Attribute* inputs[6] = {d.input("pointCamera"), d.input("pointObj"),
                                    d.input("pointWorld"),  d.input("farPointCamera"),
                                    d.input("farPointObj"), d.input("farPointWorld")};
    const Samples& in = samples();
    hostLoop(
        state, "fogVolume", d, d.output("outColor"),
        [&](size_t k) {
            set(d, inputs[0], in.pointCamera[k]);
            set(d, inputs[1], in.pointObj[k]);
            set(d, inputs[2], in.pointWorld[k]);
            set(d, inputs[3], in.farCamera[k]);
            set(d, inputs[4], in.farObj[k]);
            set(d, inputs[5], in.farWorld[k]);
        },
        [](size_t k) { return fogTwin(FogSettings{}, k); });
}
void fogInline(benchmark::State& state) {
    inlineLoop(state, FogSettings{}, fogTwin);
}

// --- bumpDisplace: its colour stands for the texture that would feed it --------

struct BumpSettings {
    float factor = 1.0f;
};

// Mean of the channels times the factor, followed by the colour unchanged. The mean is computed in
// double and rounded once.
[[gnu::always_inline]] inline Values<4> bumpTwin(const BumpSettings& s, size_t k) {
    const ZFloatVector passed = samples().color[k];
    float sum = passed[0] + passed[1] + passed[2];
    // With a zero sum the displacement is already right, and skipping the product avoids zero
    // times an infinite factor.
    if (sum != 0.0f) sum = static_cast<float>(sum * (1.0 / 3.0) * s.factor);
    return {sum, passed.x, passed.y, passed.z};
}

void bumpHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("bump")});
    zinnor::Attribute* color = d.input("Color");
    const Samples& in = samples();
    hostLoop(
        state, "bumpDisplace", d, d.output("displacement"),
        [&](size_t k) { set(d, color, in.color[k]); },
        [](size_t k) { return bumpTwin(BumpSettings{}, k); });
}
void bumpInline(benchmark::State& state) {
    inlineLoop(state, BumpSettings{}, bumpTwin);
}

// --- masonryTexture -----------------------------------------------------------

namespace brick {

const float kEdge05 = 0.05f;
const float kJointLow = 0.45f;
// The next float above kJointLow. The two are kept apart because swapping them could change the
// last bit of an edge.
const float kCourseTop = 0.45000002f;
const float kEdge55 = 0.55f;
const float kEdge95 = 0.95f;

// A step at e softened into a linear ramp from e - w to e + w. With e = 0.55 and w = 0.05, x =
// 0.575 gives (0.575 - 0.5) / 0.1 = 0.75.
float filteredStep(float e, float w, float x) {
    const float lo = e - w;
    const float hi = w + e;
    if (x < lo) return 0.0f;
    if (x > hi) return 1.0f;
    const float width = hi - lo;
    // With an infinite width the division below could not give a useful ratio, so the middle value
    // is returned.
    if (width == std::numeric_limits<float>::infinity()) return 0.5f;
    // A zero width is a hard step, with x = e already on the upper side. This also keeps the
    // division from being 0 / 0.
    if (!(width > 0.0f)) return x >= e ? 1.0f : 0.0f;
    return (x - lo) / width;
}

// Position within a unit tile: 1.003 becomes 0.003 and -0.25 becomes 0.75. Infinity and NaN give
// 0. A tiny negative input can round up to exactly 1.
float tile(float w) {
    const double d = w;
    const float f = static_cast<float>(d - std::floor(d));
    return std::isfinite(f) ? f : 0.0f;
}

}  // namespace brick

struct BrickSettings {
    ZFloatVector color1{0.0f, 0.0f, 0.0f}, color2{1.0f, 1.0f, 1.0f};
    float blur = 1.0f;
};

// Two courses of bricks in one tile. In the lower course, v from 0.05 to 0.45, a joint runs at u
// from 0.45 to 0.55; in the upper, v from 0.55 to 0.95, a brick spans u from 0.05 to 0.95. t is 1
// inside a brick, which selects color1, and 0 in the mortar.
[[gnu::always_inline]] inline Values<3> brickTwin(const BrickSettings& s, size_t k) {
    using namespace brick;
    const float u = tile(samples().u[k]);
    const float v = tile(samples().v[k]);
    const ZFloatVector fs(samples().filter[k], samples().filter[k], 0.0f);
    // Half the filter size times the blur. Sample 0 has filter 0.002 and blur 1, so its edges
    // soften over 0.001 on either side.
    const float wu = s.blur * fs.x * 0.5f;
    const float wv = fs.y * s.blur * 0.5f;

    const float lowerJoint =
        std::max(filteredStep(kEdge55, wu, u), 1.0f - filteredStep(kJointLow, wu, u));
    // A step up minus a later step up makes a band that is 1 between the two edges.
    const float lowerBand = filteredStep(kEdge05, wv, v) - filteredStep(kCourseTop, wv, v);
    const float lower = std::min(lowerJoint, lowerBand);

    const float upperJoint = filteredStep(kEdge05, wu, u) - filteredStep(kEdge95, wu, u);
    const float upperBand = filteredStep(kEdge55, wv, v) - filteredStep(kEdge95, wv, v);
    const float upper = std::min(upperJoint, upperBand);

    // The courses do not overlap in v, so the larger value belongs to the course the point is in.
    const float t = std::max(lower, upper);
    const ZFloatVector c = t * s.color1 + (1.0f - t) * s.color2;
    return {c.x, c.y, c.z};
}

// The filter size is a sample input here, not a setting, so it is written beside the coordinates
// for each sample.
void brickHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("brick")});
    zinnor::Attribute* uv = d.input("uvCoord");
    zinnor::Attribute* filter = d.input("filterSize");
    const Samples& in = samples();
    hostLoop(
        state, "masonryTexture", d, d.output("outColor"),
        [&](size_t k) {
            d.set(uv, {in.u[k], in.v[k]});
            d.set(filter, {in.filter[k], in.filter[k], 0.0f});
        },
        [](size_t k) { return brickTwin(BrickSettings{}, k); });
}
void brickInline(benchmark::State& state) {
    inlineLoop(state, BrickSettings{}, brickTwin);
}

// --- cellularTexture ----------------------------------------------------------

namespace cells {

const int kCells = 1000;
float featurePoints[kCells][3];
// Twice the cell count: the second half repeats the first, so a sum of two indices up to 999 + 999
// = 1998 can be looked up without another modulo.
int cellPermutation[2 * kCells];

// The node's table fill, from where the generator stood when the node loaded.
void fillCellTables() {
    // Replaying from the saved state gives the numbers the node drew when its plugin loaded,
    // provided the draws below keep their number and order.
    seed48(g_cellsSeed);
    for (int e = 0; e < kCells; ++e) {
        // Three separate statements fix the order of the draws, which a single braced call might
        // not. The first draw goes to the last coordinate.
        const double d1 = drand48();
        const double d2 = drand48();
        const double d3 = drand48();
        featurePoints[e][0] = static_cast<float>(d3);
        featurePoints[e][1] = static_cast<float>(d2);
        featurePoints[e][2] = static_cast<float>(d1);
    }
    for (int i = 0; i < kCells; ++i) cellPermutation[i] = i;
    // A shuffle from the top down, swapping each entry with one at or below it. lrand48() shares
    // its state with drand48(), so it must follow the 3000 draws above.
    for (int i = kCells - 1; i >= 1; --i) {
        const int j = static_cast<int>(lrand48() % (i + 1));
        std::swap(cellPermutation[i], cellPermutation[j]);
    }
    for (int i = 0; i < kCells; ++i) cellPermutation[kCells + i] = cellPermutation[i];
}

// Called by both variants. setUpOnce() must come first, because it records g_cellsSeed. As a
// result, even the inline variant starts the host.
void tablesOnce() {
    static bool built = false;
    if (built) return;
    built = true;
    setUpOnce();
    fillCellTables();
}

// The % operator keeps the sign of its left side, so -1 gives -1; adding kCells and reducing again
// gives 999. Neighbours on either side of the table's edge thus wrap.
int wrapCell(int a) {
    return ((a % kCells) + kCells) % kCells;
}

// Chains three lookups so that each coordinate changes the result. Each inner result is below
// 1000, which keeps the sums within the doubled table.
int cellHash(int a, int b, int d) {
    return cellPermutation[cellPermutation[cellPermutation[wrapCell(a)] + wrapCell(b)] +
                           wrapCell(d)];
}

struct CellSample {
    float value;
    float nearDistance;
    float secondDistance;
};

// Splits a coordinate into a cell index from 0 to 999 and a fraction. For -0.25 the floor is -1,
// the cell 999 and the fraction 0.75. Non-finite input counts as 0.
void locate(float c, int& cell, float& fraction) {
    if (!std::isfinite(c)) c = 0.0f;
    const double whole = std::floor(static_cast<double>(c));
    // Reduced in double before the cast, because a large coordinate would not fit an int.
    double wrapped = std::fmod(whole, static_cast<double>(kCells));
    if (wrapped < 0.0) wrapped += kCells;
    cell = static_cast<int>(wrapped);
    fraction = c - static_cast<float>(whole);
}

// Finds the nearest and second nearest feature points, one per cell, by searching the point's own
// cell and its 26 neighbours. Squared distances are compared, and the roots are taken once at the
// end.
CellSample cellularSample(const ZFloatVector& q) {
    int ix, iy, iz;
    float fx, fy, fz;
    locate(q.x, ix, fx);
    locate(q.y, iy, fy);
    locate(q.z, iz, fz);

    int best = cellHash(ix, iy, iz);
    const float* p = featurePoints[best];
    float nearSq =
        (fx - p[0]) * (fx - p[0]) + (fy - p[1]) * (fy - p[1]) + (fz - p[2]) * (fz - p[2]);
    // The starting bound for the second distance. If no neighbour comes under it or under the
    // first, the second distance is sqrt(2), about 1.414.
    float secondSq = 2.0f;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int k = -1; k <= 1; ++k) {
                if (i == 0 && j == 0 && k == 0) continue;
                const int h = cellHash(ix + i, iy + j, iz + k);
                p = featurePoints[h];
                // Moves the point into the neighbour's coordinates. With fx = 0.2, i = 1 and a
                // feature at 0.1, dx is -0.9, since that feature lies at 1.1.
                const float dx = (fx - static_cast<float>(i)) - p[0];
                const float dy = (fy - static_cast<float>(j)) - p[1];
                const float dz = (fz - static_cast<float>(k)) - p[2];
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < nearSq) {
                    // The old nearest becomes the second before it is replaced; in the other order
                    // its distance would be lost.
                    secondSq = nearSq;
                    nearSq = d;
                    best = h;
                } else if (d < secondSq) {
                    secondSq = d;
                }
            }
        }
    }
    // The winning cell's index divided by 1000 gives a value from 0 to 0.999 that is constant
    // within a cell.
    return {static_cast<float>(best) * 0.001f, std::sqrt(nearSq), std::sqrt(secondSq)};
}

}  // namespace cells

struct CellsSettings {
    ZFloatMatrix placement;
    ZFloatVector gain{1.0f, 1.0f, 1.0f}, bias{0.0f, 0.0f, 0.0f};
};

// outColor, then outAlpha, F0, F1, N0 and borderDistance.
[[gnu::always_inline]] inline Values<8> cellsTwin(const CellsSettings& s, size_t k) {
    const cells::CellSample c = cells::cellularSample(samples().pointObj[k] * s.placement);
    Values<8> r;
    for (unsigned i = 0; i < 3; ++i) r[i] = s.gain[i] * c.nearDistance + s.bias[i];
    // The order of the sum, blue first, is deliberate to keep, since float addition in another
    // order can differ in the last bit.
    r[3] = static_cast<float>((r[2] + r[0] + r[1]) * 0.3333333333333333);
    r[4] = c.nearDistance;
    r[5] = c.secondDistance;
    r[6] = c.value;
    // Half the gap between the two distances, so it reaches 0 where two features are equally near:
    // 0.3 and 0.5 give 0.1.
    r[7] = (c.secondDistance - c.nearDistance) * 0.5f;
    return r;
}

// cells::tablesOnce() does the scene set-up as well as the twin's tables. The world point is
// written although the twin reads the object point alone.
void cellsHost(benchmark::State& state) {
    cells::tablesOnce();
    zbench::SampleDriver d({zbench::node("cells")});
    zinnor::Attribute* world = d.input("pointWorld");
    zinnor::Attribute* object = d.input("pointObj");
    const Samples& in = samples();
    hostLoop(
        state, "cellularTexture", d, d.output("outColor"),
        [&](size_t k) {
            set(d, world, in.pointWorld[k]);
            set(d, object, in.pointObj[k]);
        },
        [](size_t k) { return cellsTwin(CellsSettings{}, k); });
}
void cellsInline(benchmark::State& state) {
    cells::tablesOnce();
    inlineLoop(state, CellsSettings{}, cellsTwin);
}

// --- solidNoiseTexture --------------------------------------------------------

namespace noise {

const int kLattice = 256;
// Two copies of the lattice plus two entries. Lookups add an index to a table entry, which reaches
// at most 255 + 255 = 510.
const int kTableSize = kLattice + kLattice + 2;
int permutation[kTableSize];
float gradients[kTableSize][3];
bool firstUse = true;

float gradientComponent() {
    // Whole steps of 1/256, from -1 up to 255/256.
    return static_cast<float>(((random() % 512) - 256) * 0.00390625);
}

// Fills the gradient and index tables from a fixed seed, so they come out the same wherever
// random() stood. The draws must keep their order, gradients first.
void buildTables() {
    srandom(1);
    for (int k = 0; k < kLattice; ++k) {
        float g[3];
        float s;
        // Draws again until the vector lies within the unit sphere and is not zero. That avoids
        // favouring the cube's corners, and it keeps the length below from being a zero divisor.
        do {
            for (float& c : g) c = gradientComponent();
            s = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
        } while (s > 1.0f || s == 0.0f);
        const float length = std::sqrt(s);
        for (int c = 0; c < 3; ++c) gradients[k][c] = g[c] / length;
    }
    for (int i = 0; i < kLattice; ++i) permutation[i] = i;
    for (int i = kLattice; i > 0; i -= 2) {
        const int k = permutation[i];
        const int j = static_cast<int>(random() % kLattice);
        permutation[i] = permutation[j];
        permutation[j] = k;
    }
    // Runs upwards on purpose: the last two passes copy entries 256 and 257, which the first two
    // passes have just written.
    for (int i = 0; i < kLattice + 2; ++i) {
        permutation[kLattice + i] = permutation[i];
        for (int c = 0; c < 3; ++c) gradients[kLattice + i][c] = gradients[i][c];
    }
}

struct Axis {
    // One coordinate's place in the lattice: the indices of the cell's two ends, and the signed
    // distances from them.
    int b0, b1;
    float r0, r1;
};

// The offset makes ordinary coordinates positive, so truncation acts as a floor. For w = -0.25, t
// is 9999.75, the cell is 9999 mod 256 = 15, r0 is 0.75 and r1 is -0.25. Near 10000 a float moves
// in steps of 1/1024, so fractions do too.
Axis lattice(float w) {
    float t = static_cast<float>(w + 10000.0);
    if (!std::isfinite(t)) t = 0.0f;
    const float whole = std::trunc(t);
    float cell = std::fmod(whole, static_cast<float>(kLattice));
    // Reached for coordinates below -10000, where fmod() gives a negative remainder that would
    // index before the table.
    if (cell < 0.0f) cell += kLattice;
    Axis a;
    a.b0 = static_cast<int>(cell);
    // The mask wraps 255 to 0 and works because kLattice is a power of two.
    a.b1 = (a.b0 + 1) & (kLattice - 1);
    a.r0 = t - whole;
    a.r1 = static_cast<float>(a.r0 - 1.0);
    return a;
}

// Smooth weight 3r^2 - 2r^3: 0.25 gives 0.15625. Its slope is 0 at both ends, so neighbouring
// cells join without a crease.
float fade(float r) {
    return static_cast<float>(r * r * (3.0 - 2.0 * r));
}
float lerp(float t, float a, float b) {
    return a + t * (b - a);
}
// Dot product of a corner's gradient with the offset from that corner.
float corner(const float* g, float a, float b, float d) {
    return g[0] * a + g[1] * b + g[2] * d;
}

// Gradient noise: hash the eight corners of the cell, dot each gradient with its offset, and blend
// along x, then y, then z. At a lattice point the weights select the corner whose offset is zero,
// so the result is 0. The first call builds the tables.
float gradientNoise(float x, float y, float z) {
    if (firstUse) {
        firstUse = false;
        buildTables();
    }
    const Axis ax = lattice(x), ay = lattice(y), az = lattice(z);

    const int i = permutation[ax.b0];
    const int j = permutation[ax.b1];
    // The x entry plus the y index selects the second lookup; the z index is added later, directly
    // into the gradient table.
    const int b00 = permutation[i + ay.b0];
    const int b10 = permutation[j + ay.b0];
    const int b01 = permutation[i + ay.b1];
    const int b11 = permutation[j + ay.b1];

    const float sx = fade(ax.r0);
    const float sy = fade(ay.r0);
    const float sz = fade(az.r0);

    float layers[2];
    // One pass per z face of the cell. Both use the same x and y weights, and just the z index and
    // offset change.
    for (int l = 0; l < 2; ++l) {
        const int bz = l == 0 ? az.b0 : az.b1;
        const float rz = l == 0 ? az.r0 : az.r1;
        const float e = lerp(sx, corner(gradients[b00 + bz], ax.r0, ay.r0, rz),
                             corner(gradients[b10 + bz], ax.r1, ay.r0, rz));
        const float f = lerp(sx, corner(gradients[b01 + bz], ax.r0, ay.r1, rz),
                             corner(gradients[b11 + bz], ax.r1, ay.r1, rz));
        layers[l] = lerp(sy, e, f);
    }
    return static_cast<float>(1.5 * lerp(sz, layers[0], layers[1]));
}

// One throwaway call that builds the tables, so that neither the check nor the timed loop pays for
// it.
void tablesOnce() {
    gradientNoise(0.0f, 0.0f, 0.0f);
}

}  // namespace noise

struct NoiseSettings {
    ZFloatMatrix placement;
    float scale = 0.5f, mult = 0.5f;
};

[[gnu::always_inline]] inline Values<4> noiseTwin(const NoiseSettings& s, size_t k) {
    const ZFloatVector q = placement::placementPoint(samples().pointWorld[k], s.placement);
    const float n = noise::gradientNoise(q.x, q.y, q.z);
    // Scales and shifts the noise, then folds negative values up. With the defaults, noise of -0.4
    // gives -0.2 + 0.5 = 0.3, and a lattice point gives 0.5.
    const float v = std::fabs(n * s.scale + s.mult);
    return {v, v, v, static_cast<float>((v + v + v) * 0.3333333333333333)};
}

void noiseHost(benchmark::State& state) {
    setUpOnce();
    noise::tablesOnce();
    zbench::SampleDriver d({zbench::node("noise")});
    zinnor::Attribute* world = d.input("pointWorld");
    const Samples& in = samples();
    hostLoop(
        state, "solidNoiseTexture", d, d.output("outColor"),
        [&](size_t k) { set(d, world, in.pointWorld[k]); },
        [](size_t k) { return noiseTwin(NoiseSettings{}, k); });
}
void noiseInline(benchmark::State& state) {
    noise::tablesOnce();
    inlineLoop(state, NoiseSettings{}, noiseTwin);
}

// --- cubeChecker --------------------------------------------------------------

struct SolidCheckerSettings {
    ZFloatMatrix placement;
};

[[gnu::always_inline]] inline Values<4> solidCheckerTwin(const SolidCheckerSettings& s, size_t k) {
    ZFloatVector q = placement::placementPoint(samples().pointWorld[k], s.placement);
    // Brings negative coordinates into the unit cube: both -0.25 and -1.25 become 0.75. Values
    // within 0.00001 below zero are left alone and count as low.
    for (unsigned i = 0; i < 3; ++i)
        if (q[i] < -0.00001) q[i] = (q[i] - std::trunc(q[i])) + 1.0f;
    // Runs second and drops the whole part of larger values, so 1.25 becomes 0.25. Results of the
    // loop above do not exceed 1 and pass through.
    for (unsigned i = 0; i < 3; ++i)
        if (q[i] > 1.00001) q[i] = q[i] - std::trunc(q[i]);
    int low = 0, high = 0;
    for (unsigned i = 0; i < 3; ++i) {
        if (q[i] < 0.5f) ++low;
        if (q[i] > 0.5f) ++high;
    }
    // Parity decides the cube: (0.2, 0.3, 0.7) has two low values and is white, (0.2, 0.7, 0.7)
    // has one and is black. A coordinate of exactly 0.5 counts as neither, so the total falls
    // short of 3 and the result is black.
    const float c = (low + high == 3 && low % 2 == 0) ? 1.0f : 0.0f;
    return {c, c, c, static_cast<float>((c + c + c) * 0.3333333333333333)};
}

void solidCheckerHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("solidChecker")});
    zinnor::Attribute* world = d.input("pointWorld");
    const Samples& in = samples();
    hostLoop(
        state, "cubeChecker", d, d.output("outColor"),
        [&](size_t k) { set(d, world, in.pointWorld[k]); },
        [](size_t k) { return solidCheckerTwin(SolidCheckerSettings{}, k); });
}
void solidCheckerInline(benchmark::State& state) {
    inlineLoop(state, SolidCheckerSettings{}, solidCheckerTwin);
}

// --- fireTexture and magmaTexture: the shared fire noise, built once here ------

struct FlameSettings {
    ZFloatMatrix placement;
    ZFloatVector base{0.0f, 0.0f, 0.0f}, flame{1.0f, 1.0f, 1.0f}, axis{0.0f, 1.0f, 0.0f};
    float rise = 0.1f, speed = 0.1f, flicker = 0.5f, frame = 1.0f, power = 1.0f;
};

// Shifts the point along the axis with time, displaces it by three noise values, and uses
// turbulence at the new place to blend from base to flame. The tables from
// fire::fillFireNoiseTables() must be filled beforehand.
[[gnu::always_inline]] inline Values<4> flameTwin(const FlameSettings& s, size_t k) {
    const ZFloatVector q = samples().pointObj[k] * s.placement;
    // The sample point moves against the axis, so the pattern appears to move along it. At frame 1
    // with rise 0.1 the shift is -0.1 in y.
    const float r = -(s.frame * s.rise);
    ZFloatVector a;
    for (unsigned i = 0; i < 3; ++i) a[i] = q[i] + r * s.axis[i];

    const float sp = s.frame * s.speed;
    const ZFloatVector b(a.x + sp, a.y + sp, a.z + sp);

    // The same noise is read at three mirrored positions to get a different displacement for each
    // axis.
    const float nx = fire::fireNoise(b.x, b.y, b.z);
    const float ny = fire::fireNoise(b.x, -b.y, b.z);
    const float nz = fire::fireNoise(-b.x, b.y, -b.z);
    // The displacement is rounded to float before it is added in double. Leaving out that cast
    // would change the place where the turbulence is sampled.
    const double dx = static_cast<double>(a.x) + static_cast<float>(s.flicker * nx);
    const double dy = static_cast<double>(a.y) + static_cast<float>(s.flicker * ny);
    const double dz = static_cast<double>(a.z) + static_cast<float>(s.flicker * nz);

    float t = static_cast<float>(fire::fireTurbulence(dx, dy, dz, 3) + 0.5);
    // A power of 1 leaves t untouched. For other powers a negative t can become NaN, which the
    // tests below send to the base colour.
    if (s.power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(s.power)));

    ZFloatVector color;
    // Clamps the blend at both ends. NaN fails both comparisons and so ends in the last branch.
    if (t >= 1.0f) {
        color = s.flame;
    } else if (t >= 0.0f) {
        for (unsigned i = 0; i < 3; ++i) color[i] = (s.flame[i] - s.base[i]) * t + s.base[i];
    } else {
        color = s.base;
    }
    return {color.x, color.y, color.z,
            static_cast<float>((color.z + color.y + color.x) * 0.3333333333333333)};
}

// The fire tables are filled here and in the inline variant, before either loop starts, so each
// can run without the other and the filling is not timed.
void flameHost(benchmark::State& state) {
    setUpOnce();
    fire::fillFireNoiseTables();
    zbench::SampleDriver d({zbench::node("flame")});
    zinnor::Attribute* world = d.input("pointWorld");
    zinnor::Attribute* object = d.input("pointObj");
    const Samples& in = samples();
    hostLoop(
        state, "fireTexture", d, d.output("outColor"),
        [&](size_t k) {
            set(d, world, in.pointWorld[k]);
            set(d, object, in.pointObj[k]);
        },
        [](size_t k) { return flameTwin(FlameSettings{}, k); });
}
void flameInline(benchmark::State& state) {
    fire::fillFireNoiseTables();
    inlineLoop(state, FlameSettings{}, flameTwin);
}

struct LavaSettings {
    ZFloatMatrix placement;
    ZFloatVector base{0.0f, 0.0f, 0.0f}, flame{1.0f, 1.0f, 1.0f};
    int deformation = 1, turbulence = 2;
    float warp = 0.1f, speed = 0.1f, power = 1.0f, frame = 1.0f;
};

// Warps the point by three turbulence values and blends by turbulence at the warped place. Unlike
// flameTwin, it has no axis shift, and the warp itself comes from turbulence rather than plain
// noise.
[[gnu::always_inline]] inline Values<4> lavaTwin(const LavaSettings& s, size_t k) {
    // Both counts are held to 1 through 10, so 0 acts as 1 and 25 as 10.
    const int deformation = std::clamp(s.deformation, 1, 10);
    const int turbulence = std::clamp(s.turbulence, 1, 10);
    const ZFloatVector q = samples().pointObj[k] * s.placement;

    const float sp = s.frame * s.speed;
    const ZFloatVector b(q.x + sp, q.y + sp, q.z + sp);

    const float dx = static_cast<float>(fire::fireTurbulence(b.x, b.y, b.z, deformation));
    const float dy = static_cast<float>(fire::fireTurbulence(b.x, -b.y, b.z, deformation));
    const float dz = static_cast<float>(fire::fireTurbulence(-b.x, b.y, -b.z, deformation));
    // The product is formed in float and the sum in double, and the warp is added to the point
    // without the time shift.
    const double wx = static_cast<double>(dx * s.warp) + q.x;
    const double wy = static_cast<double>(dy * s.warp) + q.y;
    const double wz = static_cast<double>(dz * s.warp) + q.z;

    float t = static_cast<float>(fire::fireTurbulence(wx, wy, wz, turbulence) + 0.5);
    if (s.power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(s.power)));

    ZFloatVector color = s.base;
    // Just non-finite values fall back to the base. A finite t is not clamped, so t = 1.2 with
    // base 0 and flame 1 gives 1.2.
    if (std::isfinite(t)) {
        for (unsigned i = 0; i < 3; ++i) color[i] = (s.flame[i] - s.base[i]) * t + s.base[i];
    }
    return {color.x, color.y, color.z,
            static_cast<float>((color.y + color.x + color.z) * 0.3333333333333333)};
}

void lavaHost(benchmark::State& state) {
    setUpOnce();
    fire::fillFireNoiseTables();
    zbench::SampleDriver d({zbench::node("lava")});
    zinnor::Attribute* world = d.input("pointWorld");
    zinnor::Attribute* object = d.input("pointObj");
    const Samples& in = samples();
    hostLoop(
        state, "magmaTexture", d, d.output("outColor"),
        [&](size_t k) {
            set(d, world, in.pointWorld[k]);
            set(d, object, in.pointObj[k]);
        },
        [](size_t k) { return lavaTwin(LavaSettings{}, k); });
}
void lavaInline(benchmark::State& state) {
    fire::fillFireNoiseTables();
    inlineLoop(state, LavaSettings{}, lavaTwin);
}

// --- layerComposite: the foreground and mask stand for upstream textures --------

struct CompositeSettings {
    ZFloatVector background{1.0f, 1.0f, 1.0f}, backColor{1.0f, 1.0f, 1.0f};
};

// Lays the foreground over the background by the mask, taking the share of the backing colour out
// of the foreground. With white for both background and backing, f = 0.5 and m = 0.25 give 0.75 +
// (0.5 - 0.75) = 0.5.
[[gnu::always_inline]] inline Values<4> compositeTwin(const CompositeSettings& s, size_t k) {
    const ZFloatVector f = samples().color[k];
    const ZFloatVector& g = s.background;
    const ZFloatVector& bk = s.backColor;
    const double m = samples().mask[k];
    ZFloatVector color;
    // Masks within 0.00001 of either end take one layer exactly, with no arithmetic on it. Samples
    // with mask 0 and mask 1 reach these two branches.
    if (m > 0.99999) {
        color = f;
    } else if (m >= 0.00001) {
        const double d = 1.0 - m;
        for (unsigned i = 0; i < 3; ++i)
            color[i] = static_cast<float>(g[i] * d + (f[i] - d * bk[i]));
    } else {
        color = g;
    }
    for (unsigned i = 0; i < 3; ++i) {
        // Taking out the backing can push a channel below 0, hence the clamp. The negated test
        // turns NaN into 0 as well.
        if (!(color[i] >= 0.0f)) color[i] = 0.0f;
        if (color[i] > 1.0f) color[i] = 1.0f;
    }
    return {color.x, color.y, color.z,
            static_cast<float>((color.x + color.y + color.z) * 0.3333333333333333)};
}

void compositeHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("composite")});
    zinnor::Attribute* foreground = d.input("foreGround");
    zinnor::Attribute* mask = d.input("mask");
    const Samples& in = samples();
    hostLoop(
        state, "layerComposite", d, d.output("outColor"),
        [&](size_t k) {
            set(d, foreground, in.color[k]);
            d.set(mask, {in.mask[k]});
        },
        [](size_t k) { return compositeTwin(CompositeSettings{}, k); });
}
void compositeInline(benchmark::State& state) {
    inlineLoop(state, CompositeSettings{}, compositeTwin);
}

// --- the colour utilities: their input colour stands for an upstream node ------

struct ContrastSettings {
    ZFloatVector contrast{2.0f, 2.0f, 2.0f}, bias{0.4f, 0.4f, 0.4f};
};

// Two steps per channel: a power that moves the bias value to 0.5, then a curve around 0.5 that
// steepens with contrast.
[[gnu::always_inline]] inline Values<3> contrastTwin(const ContrastSettings& s, size_t k) {
    const ZFloatVector x = samples().color[k];
    Values<3> result;
    // Rounded to float before the division, which slightly changes the exponent. Keeping it in
    // double could break the exact match.
    const float h = static_cast<float>(std::log(0.5));
    for (unsigned i = 0; i < 3; ++i) {
        const double lnb = std::log(static_cast<double>(s.bias[i]));
        // The exponent log(0.5) / log(bias) maps the bias to 0.5: for 0.4 it is about 0.756, and
        // 0.4 to that power is 0.5. A bias of 1 has logarithm 0, and the infinite quotient is
        // written out instead of divided.
        const float e = lnb == 0.0 ? -std::numeric_limits<float>::infinity()
                                   : static_cast<float>(static_cast<double>(h) / lnb);
        const double y = std::pow(static_cast<double>(x[i]), static_cast<double>(e));
        const double c = s.contrast[i];
        // Two mirrored halves that meet at 0.5. With contrast 2, y = 0.25 gives 0.5 * 0.25 = 0.125
        // and y = 0.75 gives 0.875.
        const double r =
            y < 0.5 ? 0.5 * std::pow(2.0 * y, c) : 1.0 - 0.5 * std::pow(2.0 * (1.0 - y), c);
        result[i] = static_cast<float>(r);
    }
    return result;
}

void contrastHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("contrast")});
    zinnor::Attribute* input = d.input("inputRGB");
    const Samples& in = samples();
    hostLoop(
        state, "contrastAdjust", d, d.output("OutputRGB"),
        [&](size_t k) { set(d, input, in.color[k]); },
        [](size_t k) { return contrastTwin(ContrastSettings{}, k); });
}
void contrastInline(benchmark::State& state) {
    inlineLoop(state, ContrastSettings{}, contrastTwin);
}

struct GammaSettings {
    ZFloatVector gamma{2.2f, 2.2f, 2.2f};
};

[[gnu::always_inline]] inline Values<3> gammaTwin(const GammaSettings& s, size_t k) {
    const ZFloatVector x = samples().color[k];
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i) {
        const double gamma = s.gamma[i];
        // A zero gamma gives an infinity with the sign of that zero, the value the division would
        // have had. With gamma 2.2, an input of 0.5 becomes about 0.73.
        const double e = gamma == 0.0 ? std::copysign(HUGE_VAL, gamma) : 1.0 / gamma;
        result[i] = static_cast<float>(std::pow(static_cast<double>(x[i]), e));
    }
    return result;
}

void gammaHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("gamma")});
    zinnor::Attribute* input = d.input("inputRGB");
    const Samples& in = samples();
    hostLoop(
        state, "gammaAdjust", d, d.output("OutputRGB"),
        [&](size_t k) { set(d, input, in.color[k]); },
        [](size_t k) { return gammaTwin(GammaSettings{}, k); });
}
void gammaInline(benchmark::State& state) {
    inlineLoop(state, GammaSettings{}, gammaTwin);
}

struct MixtureSettings {
    ZFloatVector mask1{0.5f, 0.5f, 0.5f}, mask2{0.5f, 0.5f, 0.5f};
};

// Picks a second colour 23 entries further on, wrapping at the end: 50 gives 9. It differs from k,
// so the node's two inputs are not the same colour.
size_t otherColor(size_t k) {
    return (k + 23) & (kTable - 1);
}

// Each colour has its own mask and the products are added. The masks need not sum to 1, so the
// result is not limited either. With both at 0.5, channels 0.8 and 0.2 give 0.5.
[[gnu::always_inline]] inline Values<3> mixtureTwin(const MixtureSettings& s, size_t k) {
    ZFloatVector c1 = samples().color[k];
    ZFloatVector c2 = samples().color[otherColor(k)];
    for (unsigned i = 0; i < 3; ++i) {
        c1[i] = s.mask1[i] * c1[i];
        c2[i] = s.mask2[i] * c2[i];
    }
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i) result[i] = c1[i] + c2[i];
    return result;
}

void mixtureHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("mixture")});
    zinnor::Attribute* color1 = d.input("Color1");
    zinnor::Attribute* color2 = d.input("Color2");
    const Samples& in = samples();
    hostLoop(
        state, "maskMixer", d, d.output("outColor"),
        [&](size_t k) {
            set(d, color1, in.color[k]);
            set(d, color2, in.color[otherColor(k)]);
        },
        [](size_t k) { return mixtureTwin(MixtureSettings{}, k); });
}
void mixtureInline(benchmark::State& state) {
    inlineLoop(state, MixtureSettings{}, mixtureTwin);
}

struct FacingSettings {
    ZFloatVector sides{1.0f, 1.0f, 1.0f}, facing{0.0f, 0.0f, 0.0f};
    float power = 1.0f;
};

// Blends between two colours by how squarely the surface faces the eye. With the default colours
// the result is 1 - r: dark where it faces the eye, bright at the edges.
[[gnu::always_inline]] inline Values<3> facingTwin(const FacingSettings& s, size_t k) {
    const ZFloatVector normal = samples().normal[k];
    ZFloatVector view = samples().pointCamera[k];
    // The squares are added in this order in float and the root is taken in double. The product
    // below is spelled out for the same reason: the grouping affects the last bit.
    float sq = view.x * view.x;
    sq = view.y * view.y + sq;
    const double length = std::sqrt(static_cast<double>(view.z * view.z + sq));
    // A point at the eye has no direction, and dividing by its length would give NaN, so the
    // vector stays zero.
    if (length != 0.0) {
        view.x = static_cast<float>(view.x / length);
        view.y = static_cast<float>(view.y / length);
        view.z = static_cast<float>(view.z / length);
    }
    float d = normal.x * view.x;
    d = normal.y * view.y + d;
    d = normal.z * view.z + d;
    // The view vector points away from the eye, so a facing normal gives a negative product.
    // Dropping the sign also treats back faces like front faces.
    if (d < 0.0f) d = -d;
    float r = 0.0f;
    // The exponent is the inverse of the power: d = 0.25 with power 2 gives 0.5. A power of 0 or
    // less skips the division and leaves r at 0, which selects the sides colour.
    if (s.power > 0.0f)
        r = static_cast<float>(
            std::pow(static_cast<double>(d), 1.0 / static_cast<double>(s.power)));
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i) result[i] = (s.facing[i] - s.sides[i]) * r + s.sides[i];
    return result;
}

void facingHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("facing")});
    zinnor::Attribute* normal = d.input("normalCamera");
    zinnor::Attribute* point = d.input("pointCamera");
    const Samples& in = samples();
    hostLoop(
        state, "facingBlend", d, d.output("outColor"),
        [&](size_t k) {
            set(d, normal, in.normal[k]);
            set(d, point, in.pointCamera[k]);
        },
        [](size_t k) { return facingTwin(FacingSettings{}, k); });
}
void facingInline(benchmark::State& state) {
    inlineLoop(state, FacingSettings{}, facingTwin);
}

struct GeomSettings {
    ZFloatVector scale{1.0f, 1.0f, 1.0f}, offset{0.5f, 0.5f, 0.5f};
};

// Turns the object-space position into a colour by scale and offset, with no clamp. The table's
// coordinates run from about -1.1 to 1.1, so results can fall below 0 or exceed 1.
[[gnu::always_inline]] inline Values<3> geomTwin(const GeomSettings& s, size_t k) {
    const ZFloatVector p = samples().pointObj[k];
    return {p.x * s.scale.x + s.offset.x, p.y * s.scale.y + s.offset.y,
            p.z * s.scale.z + s.offset.z};
}

void geomHost(benchmark::State& state) {
    setUpOnce();
    zbench::SampleDriver d({zbench::node("geom")});
    zinnor::Attribute* object = d.input("pointObj");
    const Samples& in = samples();
    hostLoop(
        state, "positionColor", d, d.output("outColor"),
        [&](size_t k) { set(d, object, in.pointObj[k]); },
        [](size_t k) { return geomTwin(GeomSettings{}, k); });
}
void geomInline(benchmark::State& state) {
    inlineLoop(state, GeomSettings{}, geomTwin);
}

}  // namespace

// Registration runs during static initialization. The two variants of a pair share the name up to
// the slash, so a rename has to touch both lines.
BENCHMARK(glossHost)->Name("glossSurface 1 light/host");
BENCHMARK(glossInline)->Name("glossSurface 1 light/inline");
BENCHMARK(sheenHost)->Name("sheenSurface 1 light/host");
BENCHMARK(sheenInline)->Name("sheenSurface 1 light/inline");
BENCHMARK(rimFillHost)->Name("rimFillSurface 1 light/host");
BENCHMARK(rimFillInline)->Name("rimFillSurface 1 light/inline");
BENCHMARK(shadowHost)->Name("shadowCatcher 1 light/host");
BENCHMARK(shadowInline)->Name("shadowCatcher 1 light/inline");
BENCHMARK(depthHost)->Name("depthCue/host");
BENCHMARK(depthInline)->Name("depthCue/inline");
BENCHMARK(lightHost)->Name("customLight lightData/host");
BENCHMARK(lightInline)->Name("customLight lightData/inline");
BENCHMARK(fogHost)->Name("fogVolume/host");
BENCHMARK(fogInline)->Name("fogVolume/inline");
BENCHMARK(bumpHost)->Name("bumpDisplace displacement/host");
BENCHMARK(bumpInline)->Name("bumpDisplace displacement/inline");
BENCHMARK(brickHost)->Name("masonryTexture/host");
BENCHMARK(brickInline)->Name("masonryTexture/inline");
BENCHMARK(cellsHost)->Name("cellularTexture/host");
BENCHMARK(cellsInline)->Name("cellularTexture/inline");
BENCHMARK(noiseHost)->Name("solidNoiseTexture/host");
BENCHMARK(noiseInline)->Name("solidNoiseTexture/inline");
BENCHMARK(solidCheckerHost)->Name("cubeChecker/host");
BENCHMARK(solidCheckerInline)->Name("cubeChecker/inline");
BENCHMARK(flameHost)->Name("fireTexture/host");
BENCHMARK(flameInline)->Name("fireTexture/inline");
BENCHMARK(lavaHost)->Name("magmaTexture/host");
BENCHMARK(lavaInline)->Name("magmaTexture/inline");
BENCHMARK(compositeHost)->Name("layerComposite/host");
BENCHMARK(compositeInline)->Name("layerComposite/inline");
BENCHMARK(contrastHost)->Name("contrastAdjust/host");
BENCHMARK(contrastInline)->Name("contrastAdjust/inline");
BENCHMARK(gammaHost)->Name("gammaAdjust/host");
BENCHMARK(gammaInline)->Name("gammaAdjust/inline");
BENCHMARK(mixtureHost)->Name("maskMixer/host");
BENCHMARK(mixtureInline)->Name("maskMixer/inline");
BENCHMARK(facingHost)->Name("facingBlend/host");
BENCHMARK(facingInline)->Name("facingBlend/inline");
BENCHMARK(geomHost)->Name("positionColor/host");
BENCHMARK(geomInline)->Name("positionColor/inline");
