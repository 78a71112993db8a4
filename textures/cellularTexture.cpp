// cellularTexture: a 3D cellular texture from one feature point per unit cube.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

const char* const kNodeName = "Cells";
const unsigned kTypeId = 0x81017;
const char* const kClassification = "texture/3d";

const int kCells = 1000;

// Filled at every load from the process-wide 48-bit generator, without seeding,
// so the pattern depends on what drew from it before.
float featurePoints[kCells][3];
int cellPermutation[2 * kCells];

class CellsNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new CellsNode; }
    static ZStatus initialize();

    static inline ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static inline ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static inline ZObject placementMatrix;
    static inline ZObject colorGainR, colorGainG, colorGainB, ColorGain;
    static inline ZObject colorBiasR, colorBiasG, colorBiasB, ColorBias;
    static inline ZObject F0, F1, N0, borderDistance;
    static inline ZObject outColorR, outColorG, outColorB, outColor;
    static inline ZObject outAlpha;
};

ZStatus CellsNode::initialize() {
    using namespace attr;
    Builder b;
    // Sample inputs the host fills: not stored, hidden, on the compounds and their children.
    const Flags sample = sampleFlags | readable | writable;
    b.triple(pointWorld, pointWorldX, pointWorldY, pointWorldZ,
             {"pointWorld", "pw", "pointWorldX", "pwx", "pointWorldY", "pwy", "pointWorldZ", "pwz"},
             {0.0f, 0.0f, 0.0f}, Role{sample, sample});
    b.triple(pointObj, pointObjX, pointObjY, pointObjZ,
             {"pointObj", "po", "pointObjX", "pox", "pointObjY", "poy", "pointObjZ", "poz"},
             {0.0f, 0.0f, 0.0f}, Role{sample, sample});
    b.matrix(placementMatrix, "placementMatrix", "pm", notStorable | readable | writable | shown);

    // "ColorGain" and "ColorBias" are capitalised while their children are not:
    // intended, the names must stay as they are. They are colour controls, set by
    // the user and not a source for other nodes; their defaults are set on the compounds.
    const Role control{colorFlags | notReadable | writable | shown, {}, true};
    b.triple(ColorGain, colorGainR, colorGainG, colorGainB,
             {"ColorGain", "cg", "colorGainR", "cgr", "colorGainG", "cgg", "colorGainB", "cgb"},
             {1.0f, 1.0f, 1.0f}, control);
    b.triple(ColorBias, colorBiasR, colorBiasG, colorBiasB,
             {"ColorBias", "cb", "colorBiasR", "cbr", "colorBiasG", "cbg", "colorBiasB", "cbb"},
             {0.0f, 0.0f, 0.0f}, control);

    // The capitalised long names of the distance outputs are intended and must stay.
    b.number(F0, "F0", "f0", kFloat, 0.0, outputFlags);
    b.number(F1, "F1", "f1", kFloat, 0.0, outputFlags);
    b.number(N0, "N0", "n0", kFloat, 0.0, outputFlags);
    b.number(borderDistance, "borderDistance", "bd", kFloat, 0.0, outputFlags);
    b.triple(outColor, outColorR, outColorG, outColorB,
             {"outColor", "oc", "outColorR", "ocr", "outColorG", "ocg", "outColorB", "ocb"},
             {0.0f, 0.0f, 0.0f}, computed);
    b.number(outAlpha, "outAlpha", "oa", kFloat, 0.0, notStorable | readable | notWritable);

    b.add(pointWorld, pointWorldX, pointWorldY, pointWorldZ, pointObj, pointObjX, pointObjY,
          pointObjZ, ColorGain, colorGainR, colorGainG, colorGainB, ColorBias, colorBiasR,
          colorBiasG, colorBiasB, placementMatrix, outAlpha, outColor, outColorR, outColorG,
          outColorB, F0, F1, N0, borderDistance);
    b.dependsOn(outColor, ColorGain, ColorBias, placementMatrix, pointWorld, pointObjX, pointObjY,
                pointObjZ, pointObj);
    b.dependsOn(outAlpha, ColorGain, ColorBias, placementMatrix, pointObj, pointObjX, pointObjY,
                pointObjZ);
    for (const ZObject& out : {F0, F1, N0, borderDistance})
        b.dependsOn(out, placementMatrix, pointWorld, pointObj);
    return b.status();
}

// The feature points, then the permutation, continuing the 48-bit generator's sequence.
void fillCellTables() {
    for (int e = 0; e < kCells; ++e) {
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
    for (int i = 0; i < kCells; ++i) cellPermutation[kCells + i] = cellPermutation[i];
}

// The non-negative remainder modulo the table size.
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

// The cube of a coordinate, already wrapped to the hash's period so that no
// coordinate is too large to convert, and the position inside it. A coordinate
// that is not finite counts as 0.
void locate(float c, int& cell, float& fraction) {
    if (!std::isfinite(c)) c = 0.0f;
    const double whole = std::floor(static_cast<double>(c));
    double wrapped = std::fmod(whole, static_cast<double>(kCells));
    if (wrapped < 0.0) wrapped += kCells;
    cell = static_cast<int>(wrapped);
    fraction = c - static_cast<float>(whole);
}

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
    // Capped rather than infinite: the second distance only exceeds sqrt(2) when a
    // far point was displaced as the nearest.
    float secondSq = 2.0f;

    // Strict comparisons: the home cell wins ties, then the earlier neighbour.
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int k = -1; k <= 1; ++k) {
                if (i == 0 && j == 0 && k == 0) continue;
                const int h = cellHash(ix + i, iy + j, iz + k);
                p = featurePoints[h];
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

ZStatus CellsNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!attr::requested(plug, outColor, F0, borderDistance, F1, N0, outAlpha))
        return ZS::kUnknownParameter;

    const ZFloatVector p = block.inputValue(pointObj).asFloatVector();
    const ZFloatMatrix m = block.inputValue(placementMatrix).asFloatMatrix();
    const ZFloatVector gain = block.inputValue(ColorGain).asFloatVector();
    const ZFloatVector bias = block.inputValue(ColorBias).asFloatVector();

    // The host's vector-by-matrix product: the upper 3x3 only, no translation.
    const CellSample s = cellularSample(p * m);

    const auto write = [&block](const ZObject& attribute, float value) {
        ZDataHandle h = block.outputValue(attribute);
        h.asFloat() = value;
        h.setClean();
    };
    write(F0, s.nearDistance);
    write(F1, s.secondDistance);
    write(N0, s.value);
    write(borderDistance, (s.secondDistance - s.nearDistance) * 0.5f);

    ZDataHandle color = block.outputValue(outColor);
    ZFloatVector& c = color.asFloatVector();
    for (unsigned i = 0; i < 3; ++i) c[i] = gain[i] * s.nearDistance + bias[i];
    color.setClean();

    write(outAlpha, static_cast<float>((c[2] + c[0] + c[1]) * 0.3333333333333333));
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::RenderNode,
    .vendor = "Brackenfold",
    .first = frame::node(kNodeName, kTypeId, CellsNode::creator, CellsNode::initialize,
                         ZPxNode::kDependNode, kClassification),
    .oneBlankRefresh = true,
    .setup = fillCellTables,
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
