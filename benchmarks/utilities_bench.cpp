// The colour and geometry utilities, host against inline twin (see
// support/Twins.h); an input colour stands for an upstream node.
#include "support/Twins.h"

#include <Foundation/ZFloatVector.h>

#include <cmath>
#include <limits>
#include <string>

namespace zbench {
namespace {

// Keeps its own flag and nodes, as the texture benchmarks' scene() lives in another unnamed
// namespace. Each name after -n must match a kNode constant below, because read() takes its
// settings from that node.
void scene() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* p :
         {"contrastAdjust", "gammaAdjust", "maskMixer", "facingBlend", "positionColor"})
        run("loadPlugin \"" ZINNOR_PLUGIN_DIR "/" + std::string(p) + ".so\";");
    // Defaults throughout, except where a default leaves the node an identity;
    // the twins read their settings from these nodes.
    run("createNode ContrastNode -n contrast;"
        "setAttr contrast.Contrast 2 2 2; setAttr contrast.Bias 0.4 0.4 0.4;"
        "createNode GammaNode -n gamma; setAttr gamma.Gamma 2.2 2.2 2.2;"
        "createNode MixtureNode -n mixture; createNode InterpNode -n facing;"
        "createNode GeomNode -n geom;");
}

// --- contrastAdjust -----------------------------------------------------------

struct Contrast {
    static constexpr const char* kNode = "contrast";
    static constexpr const char* kOutput = "OutputRGB";
    ZFloatVector contrast, bias;

    static void prepare() { scene(); }
    static Contrast read(const NodeSettings& n) {
        return {.contrast = n.vector("Contrast"), .bias = n.vector("Bias")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* input = d.input("inputRGB");
        return [&d, input](size_t k) { set(d, input, samples().color[k]); };
    }
};

// Works in two steps per channel. The first raises the input to ln 0.5 / ln bias, which maps an
// input equal to bias to 0.5: for bias 0.4 the exponent is about 0.756. The second bends a curve
// about that midpoint, where 0.5 stays put.
[[gnu::always_inline]] inline Values<3> twin(const Contrast& s, size_t k) {
    const ZFloatVector x = samples().color[k];
    Values<3> result;
    const float h = static_cast<float>(std::log(0.5));
    for (unsigned i = 0; i < 3; ++i) {
        const double lnb = std::log(static_cast<double>(s.bias[i]));
        // A bias of 1 has logarithm 0, so the infinite quotient is written out instead of being
        // divided.
        const float e = lnb == 0.0 ? -std::numeric_limits<float>::infinity()
                                   : static_cast<float>(static_cast<double>(h) / lnb);
        const double y = std::pow(static_cast<double>(x[i]), static_cast<double>(e));
        const double c = s.contrast[i];
        // The halves mirror each other. With contrast 2, y = 0.25 gives 0.5 * 0.25 = 0.125 and y =
        // 0.75 gives 1 - 0.125 = 0.875; contrast 1 leaves y as it is.
        const double r =
            y < 0.5 ? 0.5 * std::pow(2.0 * y, c) : 1.0 - 0.5 * std::pow(2.0 * (1.0 - y), c);
        result[i] = static_cast<float>(r);
    }
    return result;
}

// --- gammaAdjust -------------------------------------------------------------

struct Gamma {
    static constexpr const char* kNode = "gamma";
    static constexpr const char* kOutput = "OutputRGB";
    ZFloatVector gamma;

    static void prepare() { scene(); }
    static Gamma read(const NodeSettings& n) { return {.gamma = n.vector("Gamma")}; }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* input = d.input("inputRGB");
        return [&d, input](size_t k) { set(d, input, samples().color[k]); };
    }
};

// Raises each channel to 1 / gamma, so a gamma above 1 brightens values between 0 and 1: 0.5 with
// gamma 2.2 gives about 0.73.
[[gnu::always_inline]] inline Values<3> twin(const Gamma& s, size_t k) {
    const ZFloatVector x = samples().color[k];
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i) {
        const double gamma = s.gamma[i];
        // For zero the exponent is an infinity with gamma's sign. With +0, pow then gives 0 for
        // inputs from 0 up to but not including 1, and 1 for an input of 1.
        const double e = gamma == 0.0 ? std::copysign(HUGE_VAL, gamma) : 1.0 / gamma;
        result[i] = static_cast<float>(std::pow(static_cast<double>(x[i]), e));
    }
    return result;
}

// --- maskMixer ---------------------------------------------------------------

size_t otherColor(size_t k) {
    // The mask wraps the index only if kTable is a power of two; k = kTable - 1 then gives 22.
    // Both inputs() and the twin call this, so node and twin mix the same two colours.
    return (k + 23) & (kTable - 1);
}

struct Mixture {
    static constexpr const char* kNode = "mixture";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector mask1, mask2;

    static void prepare() { scene(); }
    static Mixture read(const NodeSettings& n) {
        return {.mask1 = n.vector("Mask1"), .mask2 = n.vector("Mask2")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* color1 = d.input("Color1");
        zinnor::Attribute* color2 = d.input("Color2");
        return [&d, color1, color2](size_t k) {
            set(d, color1, samples().color[k]);
            set(d, color2, samples().color[otherColor(k)]);
        };
    }
};

// A weighted sum with separate weights per channel and no clamping, so masks adding to more than 1
// can push a channel above 1.
[[gnu::always_inline]] inline Values<3> twin(const Mixture& s, size_t k) {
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

// --- facingBlend -------------------------------------------------------------

struct Facing {
    static constexpr const char* kNode = "facing";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector sides, facing;
    float power;

    static void prepare() { scene(); }
    static Facing read(const NodeSettings& n) {
        return {
            .sides = n.vector("Sides"), .facing = n.vector("Facing"), .power = n.number("Power")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* normal = d.input("normalCamera");
        zinnor::Attribute* point = d.input("pointCamera");
        return [&d, normal, point](size_t k) {
            set(d, normal, samples().normal[k]);
            set(d, point, samples().pointCamera[k]);
        };
    }
};

// Here r is the absolute cosine raised to 1 / power. With a cosine of 0.5 and power 0.5, r = 0.25,
// a quarter of the way from sides to facing. Only the view vector is brought to unit length; the
// normal is used as given.
[[gnu::always_inline]] inline Values<3> twin(const Facing& s, size_t k) {
    const ZFloatVector normal = samples().normal[k];
    ZFloatVector view = samples().pointCamera[k];
    float sq = view.x * view.x;
    sq = view.y * view.y + sq;
    const double length = std::sqrt(static_cast<double>(view.z * view.z + sq));
    // A zero view vector is left as it is, which avoids dividing by zero and gives d = 0.
    if (length != 0.0) {
        view.x = static_cast<float>(view.x / length);
        view.y = static_cast<float>(view.y / length);
        view.z = static_cast<float>(view.z / length);
    }
    float d = normal.x * view.x;
    d = normal.y * view.y + d;
    d = normal.z * view.z + d;
    // Dropping the sign makes front and back of the surface look alike.
    if (d < 0.0f) d = -d;
    float r = 0.0f;
    // With power zero, negative or NaN, r stays 0 and the result is sides.
    if (s.power > 0.0f)
        r = static_cast<float>(
            std::pow(static_cast<double>(d), 1.0 / static_cast<double>(s.power)));
    Values<3> result;
    for (unsigned i = 0; i < 3; ++i) result[i] = (s.facing[i] - s.sides[i]) * r + s.sides[i];
    return result;
}

// --- positionColor -----------------------------------------------------------

struct Geom {
    static constexpr const char* kNode = "geom";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector scale, offset;

    static void prepare() { scene(); }
    static Geom read(const NodeSettings& n) {
        // Six numbers, not two compounds.
        return {.scale = {n.number("scaleX"), n.number("scaleY"), n.number("scaleZ")},
                .offset = {n.number("OffsetX"), n.number("OffsetY"), n.number("OffsetZ")}};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* object = d.input("pointObj");
        return [&d, object](size_t k) { set(d, object, samples().pointObj[k]); };
    }
};

// Scales first, then offsets, so the offset is not itself scaled: 2 with scale 3 and offset 1
// gives 7.
[[gnu::always_inline]] inline Values<3> twin(const Geom& s, size_t k) {
    const ZFloatVector p = samples().pointObj[k];
    return {p.x * s.scale.x + s.offset.x, p.y * s.scale.y + s.offset.y,
            p.z * s.scale.z + s.offset.z};
}

}  // namespace

std::vector<Pair> utilityPairs() {
    return {
        pair<Contrast>("contrastAdjust"), pair<Gamma>("gammaAdjust"),  pair<Mixture>("maskMixer"),
        pair<Facing>("facingBlend"),      pair<Geom>("positionColor"),
    };
}

}  // namespace zbench
