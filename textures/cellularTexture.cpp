// cellularTexture: a 3D cellular texture from one feature point per unit cube.
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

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
    ~CellsNode() override;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator();
    static ZStatus initialize();

    static ZTypeId id;
    static ZObject pointWorldX, pointWorldY, pointWorldZ, pointWorld;
    static ZObject pointObjX, pointObjY, pointObjZ, pointObj;
    static ZObject placementMatrix;
    static ZObject colorGainR, colorGainG, colorGainB, ColorGain;
    static ZObject colorBiasR, colorBiasG, colorBiasB, ColorBias;
    static ZObject F0, F1, N0, borderDistance;
    static ZObject outColorR, outColorG, outColorB, outColor;
    static ZObject outAlpha;
};

ZTypeId CellsNode::id(kTypeId);
ZObject CellsNode::pointWorldX, CellsNode::pointWorldY, CellsNode::pointWorldZ,
    CellsNode::pointWorld;
ZObject CellsNode::pointObjX, CellsNode::pointObjY, CellsNode::pointObjZ, CellsNode::pointObj;
ZObject CellsNode::placementMatrix;
ZObject CellsNode::colorGainR, CellsNode::colorGainG, CellsNode::colorGainB, CellsNode::ColorGain;
ZObject CellsNode::colorBiasR, CellsNode::colorBiasG, CellsNode::colorBiasB, CellsNode::ColorBias;
ZObject CellsNode::F0, CellsNode::F1, CellsNode::N0, CellsNode::borderDistance;
ZObject CellsNode::outColorR, CellsNode::outColorG, CellsNode::outColorB, CellsNode::outColor;
ZObject CellsNode::outAlpha;

CellsNode::~CellsNode() = default;

void* CellsNode::creator() {
    return new CellsNode;
}

// Sample inputs the host fills: not stored, hidden.
void sampleInput(ZFnAttribute& a) {
    a.setStorable(false);
    a.setReadable(true);
    a.setWritable(true);
    a.setHidden(true);
}

// A colour control: set by the user, not a source for other nodes.
void colorControl(ZFnNumericAttribute& n) {
    n.setStorable(true);
    n.setReadable(false);
    n.setWritable(true);
    n.setUsedAsColor(true);
    n.setHidden(false);
}

// A computed result other nodes can read.
void result(ZFnNumericAttribute& n) {
    n.setStorable(false);
    n.setReadable(true);
    n.setWritable(false);
    n.setHidden(false);
}

ZObject point(ZFnNumericAttribute& n, const char* longName, const char* shortName,
              const char* const names[6], ZObject& x, ZObject& y, ZObject& z) {
    x = n.create(names[0], names[1], ZFnNumericData::kFloat, 0.0);
    sampleInput(n);
    y = n.create(names[2], names[3], ZFnNumericData::kFloat, 0.0);
    sampleInput(n);
    z = n.create(names[4], names[5], ZFnNumericData::kFloat, 0.0);
    sampleInput(n);
    ZObject compound = n.create(longName, shortName, x, y, z);
    sampleInput(n);
    return compound;
}

ZStatus CellsNode::initialize() {
    ZFnNumericAttribute n;
    ZFnMatrixAttribute m;

    const char* const worldNames[6] = {"pointWorldX", "pwx",         "pointWorldY",
                                       "pwy",         "pointWorldZ", "pwz"};
    pointWorld = point(n, "pointWorld", "pw", worldNames, pointWorldX, pointWorldY, pointWorldZ);
    const char* const objNames[6] = {"pointObjX", "pox", "pointObjY", "poy", "pointObjZ", "poz"};
    pointObj = point(n, "pointObj", "po", objNames, pointObjX, pointObjY, pointObjZ);

    placementMatrix = m.create("placementMatrix", "pm", ZFnMatrixAttribute::kFloat);
    m.setStorable(false);
    m.setReadable(true);
    m.setWritable(true);
    m.setHidden(false);

    // "ColorGain" and "ColorBias" are capitalised while their children are not:
    // intended, the names must stay as they are.
    colorGainR = n.create("colorGainR", "cgr", ZFnNumericData::kFloat);
    colorGainG = n.create("colorGainG", "cgg", ZFnNumericData::kFloat);
    colorGainB = n.create("colorGainB", "cgb", ZFnNumericData::kFloat);
    ColorGain = n.create("ColorGain", "cg", colorGainR, colorGainG, colorGainB);
    n.setDefault(1.0f, 1.0f, 1.0f);
    colorControl(n);

    colorBiasR = n.create("colorBiasR", "cbr", ZFnNumericData::kFloat);
    colorBiasG = n.create("colorBiasG", "cbg", ZFnNumericData::kFloat);
    colorBiasB = n.create("colorBiasB", "cbb", ZFnNumericData::kFloat);
    ColorBias = n.create("ColorBias", "cb", colorBiasR, colorBiasG, colorBiasB);
    n.setDefault(0.0f, 0.0f, 0.0f);
    colorControl(n);

    // The capitalised long names of the distance outputs are intended and must stay.
    F0 = n.create("F0", "f0", ZFnNumericData::kFloat, 0.0);
    result(n);
    F1 = n.create("F1", "f1", ZFnNumericData::kFloat, 0.0);
    result(n);
    N0 = n.create("N0", "n0", ZFnNumericData::kFloat, 0.0);
    result(n);
    borderDistance = n.create("borderDistance", "bd", ZFnNumericData::kFloat, 0.0);
    result(n);

    outColorR = n.create("outColorR", "ocr", ZFnNumericData::kFloat, 0.0);
    outColorG = n.create("outColorG", "ocg", ZFnNumericData::kFloat, 0.0);
    outColorB = n.create("outColorB", "ocb", ZFnNumericData::kFloat, 0.0);
    outColor = n.create("outColor", "oc", outColorR, outColorG, outColorB);
    result(n);

    outAlpha = n.create("outAlpha", "oa", ZFnNumericData::kFloat, 0.0);
    n.setStorable(false);
    n.setReadable(true);
    n.setWritable(false);

    const ZObject added[] = {pointWorld,    pointWorldX,     pointWorldY, pointWorldZ, pointObj,
                             pointObjX,     pointObjY,       pointObjZ,   ColorGain,   colorGainR,
                             colorGainG,    colorGainB,      ColorBias,   colorBiasR,  colorBiasG,
                             colorBiasB,    placementMatrix, outAlpha,    outColor,    outColorR,
                             outColorG,     outColorB,       F0,          F1,          N0,
                             borderDistance};
    for (const ZObject& a : added) addAttribute(a);

    for (const ZObject& a : {ColorGain, ColorBias, placementMatrix, pointWorld, pointObjX,
                             pointObjY, pointObjZ, pointObj})
        attributeAffects(a, outColor);
    for (const ZObject& a :
         {ColorGain, ColorBias, placementMatrix, pointObj, pointObjX, pointObjY, pointObjZ})
        attributeAffects(a, outAlpha);
    for (const ZObject& out : {F0, F1, N0, borderDistance})
        for (const ZObject& a : {placementMatrix, pointWorld, pointObj}) attributeAffects(a, out);

    // Every attribute is in place, so the type is reported as initialised.
    return ZS::kSuccess;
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
    if (!(plug == outColor || plug == F0 || plug == borderDistance || plug == F1 || plug == N0 ||
          plug == outColorR || plug == outColorG || plug == outColorB || plug == outAlpha))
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
