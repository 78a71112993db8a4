// The textures, host against inline twin (see support/Twins.h): each host
// variant writes the sample inputs the renderer writes for that node; the
// noise textures' twins use the shared helpers' own sources.
#include "support/Twins.h"

#include "textures/fireNoise.h"
#include "textures/placement.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace zbench {
namespace {

unsigned short g_cellsSeed[3];  // where the 48-bit generator stood when the cells loaded

// Each prepare() in this file reaches this, so the flag loads the plugins and creates the nodes
// once per process. The names after -n must match the kNode constants below.
void scene() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* p : {"uvChecker", "masonryTexture", "solidNoiseTexture", "cubeChecker",
                          "fireTexture", "magmaTexture", "layerComposite"})
        run("loadPlugin \"" ZINNOR_PLUGIN_DIR "/" + std::string(p) + ".so\";");
    // The cell tables draw from the process-wide generator wherever it stands.
    unsigned short probe[3] = {0, 0, 0};
    // seed48 installs the state it is given and returns a pointer to its own buffer holding the
    // previous one, so the zero probe is only a way to read that state.
    const unsigned short* state = seed48(probe);
    // The copy comes before the next seed48, which overwrites that buffer. Putting the state back
    // lets the load below draw the numbers it would have drawn without the peek.
    std::copy(state, state + 3, g_cellsSeed);
    seed48(g_cellsSeed);
    // Any draw between the capture and this load would leave fillCellTables() with a different
    // sequence from the node's.
    run("loadPlugin \"" ZINNOR_PLUGIN_DIR "/cellularTexture.so\";");

    // Defaults throughout, except where a default leaves the node outside its
    // useful range; the twins read their settings from these nodes.
    run("createNode CheckerNode -n checker;"
        "createNode BrickTexture -n brick; setAttr brick.blurFactor 1;"
        "createNode Cells -n cells; createNode solidNoise -n noise;"
        "createNode SolidChecker -n solidChecker; createNode Flame -n flame;"
        "createNode Lava -n lava; createNode CompositeNode -n composite;");
}

// --- uvChecker ----------------------------------------------------------------

struct Checker {
    static constexpr const char* kNode = "checker";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color1, color2;
    float uBias, vBias;

    static void prepare() { scene(); }
    static Checker read(const NodeSettings& n) {
        return {.color1 = n.vector("color1"),
                .color2 = n.vector("color2"),
                .uBias = n.number("uBias"),
                .vBias = n.number("vBias")};
    }
    // The attribute is looked up once, outside the returned callable, so each sample costs only
    // the write. The callable holds the driver by reference and must not outlive it.
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* uv = d.input("uvCoord");
        return [&d, uv](size_t k) { d.set(uv, {samples().u[k], samples().v[k]}); };
    }
};

// Colours by whether both fractions lie on the same side of their bias. With both biases 0.5,
// (0.75, 0.75) gives color1 and (0.25, 0.75) gives color2. A fraction equal to its bias meets
// neither strict test, so it gives color2.
[[gnu::always_inline]] inline Values<3> twin(const Checker& s, size_t k) {
    float u = samples().u[k], v = samples().v[k], bu = s.uBias, bv = s.vBias;
    if (!(bu > 0.0f)) bu = 0.001f;
    if (!(bv > 0.0f)) bv = 0.001f;
    // trunc drops the whole part but keeps the sign: 2.25 becomes 0.25, while -0.25 stays -0.25
    // and so lies below any bias.
    u -= std::trunc(u);
    v -= std::trunc(v);
    const ZFloatVector& c = ((u > bu && v > bv) || (u < bu && v < bv)) ? s.color1 : s.color2;
    return {c.x, c.y, c.z};
}

// --- masonryTexture -----------------------------------------------------------

namespace brick {

const float kEdge05 = 0.05f;
const float kJointLow = 0.45f;
const float kCourseTop = 0.45000002f;
const float kEdge55 = 0.55f;
const float kEdge95 = 0.95f;

float filteredStep(float e, float w, float x) {
    const float lo = e - w;
    const float hi = w + e;
    if (x < lo) return 0.0f;
    if (x > hi) return 1.0f;
    const float width = hi - lo;
    // With infinite w the division below would be infinity over infinity, which is NaN.
    if (width == std::numeric_limits<float>::infinity()) return 0.5f;
    // Zero width leaves a hard step that counts x == e as past the edge. The negated test also
    // sends a NaN width here.
    if (!(width > 0.0f)) return x >= e ? 1.0f : 0.0f;
    return (x - lo) / width;
}

// floor rather than trunc makes the pattern repeat across zero: -0.25 becomes 0.75. Infinite or
// NaN input ends as NaN in f and is turned into 0.
float tile(float w) {
    const double d = w;
    const float f = static_cast<float>(d - std::floor(d));
    return std::isfinite(f) ? f : 0.0f;
}

}  // namespace brick

struct Brick {
    static constexpr const char* kNode = "brick";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector color1, color2;
    float blur;

    static void prepare() { scene(); }
    static Brick read(const NodeSettings& n) {
        return {.color1 = n.vector("color1"),
                .color2 = n.vector("color2"),
                .blur = n.number("blurFactor")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* uv = d.input("uvCoord");
        zinnor::Attribute* filter = d.input("filterSize");
        return [&d, uv, filter](size_t k) {
            const Samples& in = samples();
            d.set(uv, {in.u[k], in.v[k]});
            d.set(filter, {in.filter[k], in.filter[k], 0.0f});
        };
    }
};

// Two courses make one tile. The lower fills v from 0.05 to 0.45 with a joint at u from 0.45 to
// 0.55; the upper fills v from 0.55 to 0.95 with its joint at the tile's sides. Unfiltered, (0.5,
// 0.25) hits the lower joint and gives color2, while (0.5, 0.75) lies in the upper brick and gives
// color1.
[[gnu::always_inline]] inline Values<3> twin(const Brick& s, size_t k) {
    using namespace brick;
    const float u = tile(samples().u[k]);
    const float v = tile(samples().v[k]);
    const ZFloatVector fs(samples().filter[k], samples().filter[k], 0.0f);
    const float wu = s.blur * fs.x * 0.5f;
    const float wv = fs.y * s.blur * 0.5f;

    // The brick covers both ends of the tile, so being on either side of the joint is enough:
    // hence max here, and min where u and v are combined.
    const float lowerJoint =
        std::max(filteredStep(kEdge55, wu, u), 1.0f - filteredStep(kJointLow, wu, u));
    const float lowerBand = filteredStep(kEdge05, wv, v) - filteredStep(kCourseTop, wv, v);
    const float lower = std::min(lowerJoint, lowerBand);

    const float upperJoint = filteredStep(kEdge05, wu, u) - filteredStep(kEdge95, wu, u);
    const float upperBand = filteredStep(kEdge55, wv, v) - filteredStep(kEdge95, wv, v);
    const float upper = std::min(upperJoint, upperBand);

    const float t = std::max(lower, upper);
    const ZFloatVector c = t * s.color1 + (1.0f - t) * s.color2;
    return {c.x, c.y, c.z};
}

// --- cellularTexture ----------------------------------------------------------

namespace cells {

const int kCells = 1000;
float featurePoints[kCells][3];
int cellPermutation[2 * kCells];

// The node's table fill, from where the generator stood when the node loaded.
void fillCellTables() {
    seed48(g_cellsSeed);
    for (int e = 0; e < kCells; ++e) {
        // The first draw of each triple goes to the last component. The shuffle below continues
        // the same sequence, so one draw more or fewer here changes it too.
        const double d1 = drand48();
        const double d2 = drand48();
        const double d3 = drand48();
        featurePoints[e][0] = static_cast<float>(d3);
        featurePoints[e][1] = static_cast<float>(d2);
        featurePoints[e][2] = static_cast<float>(d1);
    }
    for (int i = 0; i < kCells; ++i) cellPermutation[i] = i;
    for (int i = kCells - 1; i >= 1; --i) {
        const int j = static_cast<int>(lrand48() % (i + 1));
        std::swap(cellPermutation[i], cellPermutation[j]);
    }
    // The second copy lets cellHash() add a wrapped coordinate to a table entry without wrapping
    // again: the largest index is 999 + 999 = 1998.
    for (int i = 0; i < kCells; ++i) cellPermutation[kCells + i] = cellPermutation[i];
}

void tablesOnce() {
    static bool built = false;
    if (built) return;
    built = true;
    // Must run before the fill, as it records g_cellsSeed. By then the plugin has loaded, so
    // reseeding the shared generator no longer affects that load.
    scene();
    fillCellTables();
}

// % keeps the sign of its left side, so -1 stays -1 until the addition makes it 999. The neighbour
// search needs this below cell 0.
int wrapCell(int a) {
    return ((a % kCells) + kCells) % kCells;
}

int cellHash(int a, int b, int d) {
    return cellPermutation[cellPermutation[cellPermutation[wrapCell(a)] + wrapCell(b)] +
                           wrapCell(d)];
}

struct CellSample {
    float value;
    float nearDistance;
    float secondDistance;
};

// Splits a coordinate into a wrapped cell number and the position inside that cell. -0.25 has
// floor -1, so it lands in cell 999 at fraction 0.75.
void locate(float c, int& cell, float& fraction) {
    if (!std::isfinite(c)) c = 0.0f;
    const double whole = std::floor(static_cast<double>(c));
    // Wrapping happens in floating point before the cast, because converting a double outside
    // int's range is undefined.
    double wrapped = std::fmod(whole, static_cast<double>(kCells));
    if (wrapped < 0.0) wrapped += kCells;
    cell = static_cast<int>(wrapped);
    fraction = c - static_cast<float>(whole);
}

// Finds the two nearest feature points among q's cell and its 26 neighbours, comparing squared
// distances and taking roots only at the end.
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
    float secondSq = 2.0f;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int k = -1; k <= 1; ++k) {
                // The centre cell was the starting value. Visiting it again could record the same
                // point as its own runner-up and make both distances equal.
                if (i == 0 && j == 0 && k == 0) continue;
                const int h = cellHash(ix + i, iy + j, iz + k);
                p = featurePoints[h];
                // The neighbour's point sits at i + p[0] in this cell's frame. With fx = 0.1, i =
                // -1 and p[0] = 0.9 the offset is 1.1 - 0.9 = 0.2.
                const float dx = (fx - static_cast<float>(i)) - p[0];
                const float dy = (fy - static_cast<float>(j)) - p[1];
                const float dz = (fz - static_cast<float>(k)) - p[2];
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < nearSq) {
                    secondSq = nearSq;
                    nearSq = d;
                    best = h;
                } else if (d < secondSq) {
                    secondSq = d;
                }
            }
        }
    }
    return {static_cast<float>(best) * 0.001f, std::sqrt(nearSq), std::sqrt(secondSq)};
}

}  // namespace cells

struct Cells {
    static constexpr const char* kNode = "cells";
    static constexpr const char* kOutput = "outColor";
    ZFloatMatrix placement;
    ZFloatVector gain, bias;

    static void prepare() { cells::tablesOnce(); }
    static Cells read(const NodeSettings& n) {
        return {.placement = n.matrix("placementMatrix"),
                .gain = n.vector("ColorGain"),
                .bias = n.vector("ColorBias")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* world = d.input("pointWorld");
        zinnor::Attribute* object = d.input("pointObj");
        return [&d, world, object](size_t k) {
            set(d, world, samples().pointWorld[k]);
            set(d, object, samples().pointObj[k]);
        };
    }
};

// outColor, then outAlpha, F0, F1, N0 and borderDistance.
[[gnu::always_inline]] inline Values<8> twin(const Cells& s, size_t k) {
    const cells::CellSample c = cells::cellularSample(samples().pointObj[k] * s.placement);
    Values<8> r;
    for (unsigned i = 0; i < 3; ++i) r[i] = s.gain[i] * c.nearDistance + s.bias[i];
    // Float addition is not associative, so the order of the terms can change the last bit. Flame,
    // Lava and Composite each add in a different order.
    r[3] = static_cast<float>((r[2] + r[0] + r[1]) * 0.3333333333333333);
    r[4] = c.nearDistance;
    r[5] = c.secondDistance;
    r[6] = c.value;
    // Half the gap between the two distances, so it falls to 0 where both points are equally near:
    // 0.2 and 0.6 give 0.2.
    r[7] = (c.secondDistance - c.nearDistance) * 0.5f;
    return r;
}

// --- solidNoiseTexture --------------------------------------------------------

namespace noise {

const int kLattice = 256;
const int kTableSize = kLattice + kLattice + 2;
int permutation[kTableSize];
float gradients[kTableSize][3];
bool firstUse = true;

// The remainder runs from 0 to 511, so the result runs from -1 to 0.99609375 in steps of 1/256.
float gradientComponent() {
    return static_cast<float>(static_cast<double>((random() % 512) - 256) * 0.00390625);
}

void buildTables() {
    // Restarts the process-wide random() sequence, so the tables come out the same whatever was
    // drawn before.
    srandom(1);
    for (int k = 0; k < kLattice; ++k) {
        float g[3];
        float s;
        // Draws again until the vector lies within the unit sphere, which keeps directions from
        // bunching towards the cube's corners. A zero vector is refused because it can't be
        // normalised.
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
    // Runs upwards because the last two passes read entries 256 and 257, which the first two
    // passes wrote.
    for (int i = 0; i < kLattice + 2; ++i) {
        permutation[kLattice + i] = permutation[i];
        for (int c = 0; c < 3; ++c) gradients[kLattice + i][c] = gradients[i][c];
    }
}

struct Axis {
    int b0, b1;
    float r0, r1;
};

// The added 10000 makes trunc act as floor for coordinates down to -10000. For w = -0.25 the sum
// is 9999.75, the whole part 9999 and 9999 mod 256 = 15, so b0 = 15, b1 = 16, r0 = 0.75 and r1 =
// -0.25.
Axis lattice(float w) {
    float t = static_cast<float>(w + 10000.0);
    if (!std::isfinite(t)) t = 0.0f;
    const float whole = std::trunc(t);
    float cell = std::fmod(whole, static_cast<float>(kLattice));
    if (cell < 0.0f) cell += kLattice;
    Axis a;
    a.b0 = static_cast<int>(cell);
    // The mask wraps 255 to 0 and works only while kLattice is a power of two.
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

// Blends the contributions of the eight surrounding corners along x, then y, then z. At a
// whole-number point the result is 0, because the only corner with weight has a zero offset.
float gradientNoise(float x, float y, float z) {
    if (firstUse) {
        firstUse = false;
        buildTables();
    }
    const Axis ax = lattice(x), ay = lattice(y), az = lattice(z);

    // Hashing takes x first, then y; z is added when the gradient is picked, so the four sums
    // serve both z layers.
    const int i = permutation[ax.b0];
    const int j = permutation[ax.b1];
    const int b00 = permutation[i + ay.b0];
    const int b10 = permutation[j + ay.b0];
    const int b01 = permutation[i + ay.b1];
    const int b11 = permutation[j + ay.b1];

    const float sx = fade(ax.r0);
    const float sy = fade(ay.r0);
    const float sz = fade(az.r0);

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

// Called for its side effect: with the tables built from prepare(), the twin's samples need not
// pay for them.
void tablesOnce() {
    gradientNoise(0.0f, 0.0f, 0.0f);
}

}  // namespace noise

struct Noise {
    static constexpr const char* kNode = "noise";
    static constexpr const char* kOutput = "outColor";
    ZFloatMatrix placement;
    float scale, mult;

    static void prepare() {
        scene();
        noise::tablesOnce();
    }
    static Noise read(const NodeSettings& n) {
        return {.placement = n.matrix("placementMatrix"),
                .scale = n.number("scale"),
                .mult = n.number("mult")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* world = d.input("pointWorld");
        return [&d, world](size_t k) { set(d, world, samples().pointWorld[k]); };
    }
};

[[gnu::always_inline]] inline Values<4> twin(const Noise& s, size_t k) {
    const ZFloatVector q = placement::placementPoint(samples().pointWorld[k], s.placement);
    const float n = noise::gradientNoise(q.x, q.y, q.z);
    // scale multiplies the noise and mult is added to it. fabs then folds negative values up: -0.5
    // with scale 1 and mult 0.2 gives 0.3.
    const float v = std::fabs(n * s.scale + s.mult);
    return {v, v, v, static_cast<float>((v + v + v) * 0.3333333333333333)};
}

// --- cubeChecker --------------------------------------------------------------

struct SolidChecker {
    static constexpr const char* kNode = "solidChecker";
    static constexpr const char* kOutput = "outColor";
    ZFloatMatrix placement;

    static void prepare() { scene(); }
    static SolidChecker read(const NodeSettings& n) {
        return {.placement = n.matrix("placementMatrix")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* world = d.input("pointWorld");
        return [&d, world](size_t k) { set(d, world, samples().pointWorld[k]); };
    }
};

// Colours by how many coordinates lie in the lower half of the unit cube: (0.25, 0.25, 0.75) has
// two and gives 1, (0.25, 0.75, 0.75) has one and gives 0.
[[gnu::always_inline]] inline Values<4> twin(const SolidChecker& s, size_t k) {
    ZFloatVector q = placement::placementPoint(samples().pointWorld[k], s.placement);
    // Folds negatives up, -0.25 to 0.75. The small tolerance here and below leaves points on the
    // cube's faces alone; without it a coordinate a hair above 1 would jump to almost 0.
    for (unsigned i = 0; i < 3; ++i)
        if (q[i] < -0.00001) q[i] = (q[i] - std::trunc(q[i])) + 1.0f;
    for (unsigned i = 0; i < 3; ++i)
        if (q[i] > 1.00001) q[i] = q[i] - std::trunc(q[i]);
    int low = 0, high = 0;
    for (unsigned i = 0; i < 3; ++i) {
        if (q[i] < 0.5f) ++low;
        if (q[i] > 0.5f) ++high;
    }
    // A coordinate of exactly 0.5, or NaN, is counted in neither half, so the sum falls short of 3
    // and the result is 0.
    const float c = (low + high == 3 && low % 2 == 0) ? 1.0f : 0.0f;
    return {c, c, c, static_cast<float>((c + c + c) * 0.3333333333333333)};
}

// --- fireTexture and magmaTexture: the shared fire noise, built once here ------

struct Flame {
    static constexpr const char* kNode = "flame";
    static constexpr const char* kOutput = "outColor";
    ZFloatMatrix placement;
    ZFloatVector base, flame, axis;
    float rise, speed, flicker, frame, power;

    static void prepare() {
        scene();
        fire::fillFireNoiseTables();
    }
    static Flame read(const NodeSettings& n) {
        return {.placement = n.matrix("placementMatrix"),
                .base = n.vector("ColorBase"),
                .flame = n.vector("ColorFlame"),
                .axis = n.vector("Axis"),
                .rise = n.number("Rise"),
                .speed = n.number("Speed"),
                .flicker = n.number("Flicker"),
                .frame = n.number("Frame"),
                .power = n.number("Power")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* world = d.input("pointWorld");
        zinnor::Attribute* object = d.input("pointObj");
        return [&d, world, object](size_t k) {
            set(d, world, samples().pointWorld[k]);
            set(d, object, samples().pointObj[k]);
        };
    }
};

[[gnu::always_inline]] inline Values<4> twin(const Flame& s, size_t k) {
    const ZFloatVector q = samples().pointObj[k] * s.placement;
    // Negative, because moving the sample point back along the axis makes the pattern appear to
    // move forward: frame 10 and rise 0.1 shift the lookup by -1 axis.
    const float r = -(s.frame * s.rise);
    ZFloatVector a;
    for (unsigned i = 0; i < 3; ++i) a[i] = q[i] + r * s.axis[i];

    // speed moves only the point used for the flicker lookups; a itself stays where rise put it.
    const float sp = s.frame * s.speed;
    const ZFloatVector b(a.x + sp, a.y + sp, a.z + sp);

    const float nx = fire::fireNoise(b.x, b.y, b.z);
    const float ny = fire::fireNoise(b.x, -b.y, b.z);
    const float nz = fire::fireNoise(-b.x, b.y, -b.z);
    const double dx = static_cast<double>(a.x) + static_cast<float>(s.flicker * nx);
    const double dy = static_cast<double>(a.y) + static_cast<float>(s.flicker * ny);
    const double dz = static_cast<double>(a.z) + static_cast<float>(s.flicker * nz);

    float t = static_cast<float>(fire::fireTurbulence(dx, dy, dz, 3) + 0.5);
    if (s.power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(s.power)));

    ZFloatVector color;
    // Clamps to the two end colours. NaN, which pow gives for a negative t with a fractional
    // power, fails both tests and takes base.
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

struct Lava {
    static constexpr const char* kNode = "lava";
    static constexpr const char* kOutput = "outColor";
    ZFloatMatrix placement;
    ZFloatVector base, flame;
    int deformation, turbulence;
    float warp, speed, power, frame;

    static void prepare() {
        scene();
        fire::fillFireNoiseTables();
    }
    static Lava read(const NodeSettings& n) {
        return {.placement = n.matrix("placementMatrix"),
                .base = n.vector("ColorBase"),
                .flame = n.vector("ColorFlame"),
                .deformation = n.whole("Deformation"),
                .turbulence = n.whole("Turbulence"),
                .warp = n.number("Warp"),
                .speed = n.number("Speed"),
                .power = n.number("Power"),
                .frame = n.number("Frame")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* world = d.input("pointWorld");
        zinnor::Attribute* object = d.input("pointObj");
        return [&d, world, object](size_t k) {
            set(d, world, samples().pointWorld[k]);
            set(d, object, samples().pointObj[k]);
        };
    }
};

[[gnu::always_inline]] inline Values<4> twin(const Lava& s, size_t k) {
    const int deformation = std::clamp(s.deformation, 1, 10);
    const int turbulence = std::clamp(s.turbulence, 1, 10);
    const ZFloatVector q = samples().pointObj[k] * s.placement;

    const float sp = s.frame * s.speed;
    const ZFloatVector b(q.x + sp, q.y + sp, q.z + sp);

    const float dx = static_cast<float>(fire::fireTurbulence(b.x, b.y, b.z, deformation));
    const float dy = static_cast<float>(fire::fireTurbulence(b.x, -b.y, b.z, deformation));
    const float dz = static_cast<float>(fire::fireTurbulence(-b.x, b.y, -b.z, deformation));
    const double wx = static_cast<double>(dx * s.warp) + q.x;
    const double wy = static_cast<double>(dy * s.warp) + q.y;
    const double wz = static_cast<double>(dz * s.warp) + q.z;

    float t = static_cast<float>(fire::fireTurbulence(wx, wy, wz, turbulence) + 0.5);
    if (s.power != 1.0f)
        t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(s.power)));

    // Unlike in Flame, t is not clamped: with base 0 and flame 1, t = 1.5 gives 1.5. Only an
    // infinite or NaN t, as pow can return, leaves the base colour.
    ZFloatVector color = s.base;
    if (std::isfinite(t)) {
        for (unsigned i = 0; i < 3; ++i) color[i] = (s.flame[i] - s.base[i]) * t + s.base[i];
    }
    return {color.x, color.y, color.z,
            static_cast<float>((color.y + color.x + color.z) * 0.3333333333333333)};
}

// --- layerComposite: the foreground and mask stand for upstream textures --------

struct Composite {
    static constexpr const char* kNode = "composite";
    static constexpr const char* kOutput = "outColor";
    ZFloatVector background, backColor;

    static void prepare() { scene(); }
    static Composite read(const NodeSettings& n) {
        return {.background = n.vector("backGround"), .backColor = n.vector("backColor")};
    }
    static auto inputs(SampleDriver& d) {
        zinnor::Attribute* foreground = d.input("foreGround");
        zinnor::Attribute* mask = d.input("mask");
        return [&d, foreground, mask](size_t k) {
            set(d, foreground, samples().color[k]);
            d.set(mask, {samples().mask[k]});
        };
    }
};

// backColor is taken out in the same share as the background is put in, and the foreground is not
// scaled by the mask. With m = 0.25, background 0.4, foreground 0.5 and backColor 0.2, the result
// is 0.3 + 0.5 - 0.15 = 0.65.
[[gnu::always_inline]] inline Values<4> twin(const Composite& s, size_t k) {
    const ZFloatVector f = samples().color[k];
    const ZFloatVector& g = s.background;
    const ZFloatVector& bk = s.backColor;
    const double m = samples().mask[k];
    ZFloatVector color;
    // Near full mask the foreground passes through unmixed. A NaN mask fails both tests and gives
    // the background.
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
        // The negated test turns NaN into 0 as well as negatives.
        if (!(color[i] >= 0.0f)) color[i] = 0.0f;
        if (color[i] > 1.0f) color[i] = 1.0f;
    }
    return {color.x, color.y, color.z,
            static_cast<float>((color.x + color.y + color.z) * 0.3333333333333333)};
}

}  // namespace

std::vector<Pair> texturePairs() {
    return {
        pair<Checker>("uvChecker"),        pair<Brick>("masonryTexture"),
        pair<Cells>("cellularTexture"),    pair<Noise>("solidNoiseTexture"),
        pair<SolidChecker>("cubeChecker"), pair<Flame>("fireTexture"),
        pair<Lava>("magmaTexture"),        pair<Composite>("layerComposite"),
    };
}

}  // namespace zbench
