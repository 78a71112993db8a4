// solidNoiseTexture: a 3D gradient-noise texture in grey and alpha.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"
#include "textures/placement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

const char* const kNodeName = "solidNoise";
const unsigned kTypeId = 0x8100A;
const char* const kClassification = "texture/3d";

const int kLattice = 256;
const int kTableSize = kLattice + kLattice + 2;

// Built on the first noise evaluation, from the `random` sequence seeded with 1.
int permutation[kTableSize];
float gradients[kTableSize][3];
bool firstUse = true;

class SolidNoiseNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new SolidNoiseNode; }
    static ZStatus initialize();

    static inline ZObject placementMatrix;
    static inline ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static inline ZObject scale;
    static inline ZObject mult;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outAlpha;
};

ZStatus SolidNoiseNode::initialize() {
    using namespace attr;
    Builder b;
    b.matrix(placementMatrix, "placementMatrix", "pm", storable | shown);
    b.triple(pointWorld, pointWorldX, pointWorldY, pointWorldZ,
             {"pointWorld", "pw", "pointWorldX", "pwx", "pointWorldY", "pwy", "pointWorldZ", "pwz"},
             {0.0f, 0.0f, 0.0f}, Role{sampleFlags, notStorable});
    b.number(scale, "scale", "s", kFloat, 0.5);
    b.number(mult, "mult", "m", kFloat, 0.5);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, Role{shown});
    b.number(outAlpha, "outAlpha", "oa", kFloat, 0.0, shown);

    b.add(pointWorld, placementMatrix, scale, mult, outColorR, outColorG, outColorB, outColor,
          outAlpha);
    b.dependsOn({outColor, outAlpha}, placementMatrix);
    b.dependsOn({outAlpha, outColor}, scale, mult);
    // The sample position changes both outputs too; without these a value set
    // directly on "pointWorld" would leave them stale.
    b.dependsOn({outColor, outAlpha}, pointWorld);
    return b.status();
}

// One gradient component in [-1, 1), in steps of 1/256.
float gradientComponent() {
    return static_cast<float>(static_cast<double>((random() % 512) - 256) * 0.00390625);
}

void buildTables() {
    srandom(1);
    for (int k = 0; k < kLattice; ++k) {
        float g[3];
        float s;
        // Directions from inside the unit ball only; the zero vector has none.
        do {
            for (float& c : g) c = gradientComponent();
            s = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
        } while (s > 1.0f || s == 0.0f);
        const float length = std::sqrt(s);
        for (int c = 0; c < 3; ++c) gradients[k][c] = g[c] / length;
    }
    for (int i = 0; i < kLattice; ++i) permutation[i] = i;
    // The shuffle starts at 256 (still zero) and takes every second index, so the
    // result is not a true permutation. Intended: it is this texture's look.
    for (int i = kLattice; i > 0; i -= 2) {
        const int k = permutation[i];
        const int j = static_cast<int>(random() % kLattice);
        permutation[i] = permutation[j];
        permutation[j] = k;
    }
    for (int i = 0; i < kLattice + 2; ++i) {
        permutation[kLattice + i] = permutation[i];
        for (int c = 0; c < 3; ++c) gradients[kLattice + i][c] = gradients[i][c];
    }
}

struct Axis {
    int b0, b1;
    float r0, r1;
};

// The lattice cell of one coordinate and the offsets from its two corners. The
// cell is taken by truncation toward zero and wrapped to the lattice period
// before it becomes an integer, so a huge coordinate lands where the period
// puts it; one that is not finite counts as a lattice point.
Axis lattice(float w) {
    float t = static_cast<float>(w + 10000.0);
    if (!std::isfinite(t)) t = 0.0f;
    const float whole = std::trunc(t);
    float cell = std::fmod(whole, static_cast<float>(kLattice));
    if (cell < 0.0f) cell += kLattice;
    Axis a;
    a.b0 = static_cast<int>(cell);
    a.b1 = (a.b0 + 1) & (kLattice - 1);
    a.r0 = t - whole;
    a.r1 = static_cast<float>(a.r0 - 1.0);
    return a;
}

float fade(float r) {
    return static_cast<float>(r * r * (3.0 - 2.0 * r));
}

float lerp(float t, float a, float b) {
    return a + t * (b - a);
}

float corner(const float* g, float a, float b, float d) {
    return g[0] * a + g[1] * b + g[2] * d;
}

float gradientNoise(float x, float y, float z) {
    if (firstUse) {
        firstUse = false;
        buildTables();
    }
    const Axis ax = lattice(x), ay = lattice(y), az = lattice(z);

    const int i = permutation[ax.b0];
    const int j = permutation[ax.b1];
    const int b00 = permutation[i + ay.b0];
    const int b10 = permutation[j + ay.b0];
    const int b01 = permutation[i + ay.b1];
    const int b11 = permutation[j + ay.b1];

    const float sx = fade(ax.r0);
    const float sy = fade(ay.r0);
    const float sz = fade(az.r0);

    // The two z layers of the cell, each interpolated in x, then y.
    float layers[2];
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

ZStatus SolidNoiseNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor, outAlpha)) return ZS::kUnknownParameter;

    const ZFloatVector p = block.inputValue(pointWorld).asFloatVector();
    const ZFloatMatrix& m = block.inputValue(placementMatrix).asFloatMatrix();
    const float s = block.inputValue(scale).asFloat();
    const float mu = block.inputValue(mult).asFloat();

    const ZFloatVector q = placement::placementPoint(p, m);
    const float noise = gradientNoise(q.x, q.y, q.z);
    const float v = std::fabs(noise * s + mu);

    ZDataHandle color = block.outputValue(outColor);
    color.asFloatVector() = ZFloatVector(v, v, v);
    color.setClean();

    ZDataHandle alphaHandle = block.outputValue(outAlpha);
    const float alpha = static_cast<float>((v + v + v) * 0.3333333333333333);
    alphaHandle.asFloat() = alpha;
    alphaHandle.setClean();

    if (plug == outAlpha) std::fprintf(stderr, "alpha = %2.2f\n", static_cast<double>(alpha));
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = "Programmable Solid Noise Test",
    .first = frame::node(kNodeName, kTypeId, SolidNoiseNode::creator, SolidNoiseNode::initialize,
                         ZPxNode::kDependNode, kClassification),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
