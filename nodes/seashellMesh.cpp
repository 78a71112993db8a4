// seashellMesh: the node "shell", a quad mesh of a mollusc shell swept along a logarithmic
// helico-spiral.
#include <Foundation/ZAngle.h>
#include <Foundation/ZFloatPointArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZPoint.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnMeshData.h>
#include <OpenZinnor/ZItMeshVertex.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

const char* const kNodeName = "shell";
const unsigned kTypeId = 0x8000B;

// The grid is refused above this many vertices (rows × columns), before any
// row is made: a tiny step would otherwise ask for memory without end.
constexpr long long kMostVertices = 4194304;  // 2^22

/// The 41 parameters, as kept between evaluations (angles in radians).
struct Parameters {
    float alpha, beta, phi, mu, omega;                           // profile and section
    float thetaStart, thetaEnd, thetaStep, sStart, sEnd, sStep;  // the grid
    float A, D1, D2, scale;                                      // size
    float P[3], L[3], N[3], W1[3], W2[3], O[3], theta0[3];       // nodule families
    float Ls, Fs, Ws, Lp, Fp, Wp;                                // ribs
};

struct Point3f {
    float x, y, z;
};

class ShellMeshNode : public ZPxNode {
  public:
    ShellMeshNode();
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new ShellMeshNode; }
    static ZStatus initialize();

    // In table order: the output, then the 41 parameters.
    static inline ZObject outMesh;
    static inline ZObject profileParam1, profileParam2, sectionStartingPoint, sectionSlant,
        sectionAngleZ;
    static inline ZObject spiralStartAngle, spiralEndAngle, spiralAngleStep, sectionStartAngle,
        sectionEndAngle, sectionAngleStep;
    static inline ZObject distanceFromZ, sectionDiameter1, sectionDiameter2, scale;
    static inline ZObject positionOnSection1, noduleAmplitude1, noduleProfileFrequency1,
        noduleFatness11, noduleFatness21, spiralStartingPoint1;
    static inline ZObject positionOnSection2, noduleAmplitude2, noduleProfileFrequency2,
        noduleFatness12, noduleFatness22, noduleOffset2, spiralStartingPoint2;
    static inline ZObject positionOnSection3, noduleAmplitude3, noduleProfileFrequency3,
        noduleFatness13, noduleFatness23, noduleOffset3, spiralStartingPoint3;
    static inline ZObject sectionRibAmplitude, sectionRibFrequency, sectionRibWavePercent,
        profileRibAmplitude, profileRibFrequency, profileRibWavePercent;

  private:
    ZStatus readParameters();
    ZStatus recountGrid();
    ZStatus fillGrid();
    Point3f surfacePoint(float theta, float s) const;
    ZStatus buildMesh(ZDataHandle& out);
    ZStatus moveVertices(const ZObject& mesh);

    Parameters m_p;
    bool m_gridDirty = true;
    bool m_pointsDirty = true;
    int m_sectionCount = 0;
    int m_spiralCount = 0;
    std::vector<std::vector<Point3f>> m_grid;  ///< m_spiralCount rows of m_sectionCount points
};

ShellMeshNode::ShellMeshNode() {
    // Not a number: the first reading differs from every kept value.
    float* kept = reinterpret_cast<float*>(&m_p);
    for (size_t i = 0; i < sizeof(Parameters) / sizeof(float); ++i)
        kept[i] = std::numeric_limits<float>::quiet_NaN();
}

ZStatus ShellMeshNode::initialize() {
    using namespace attr;
    const Flags parameter = keyable | cached | storable;
    Builder b;
    b.report(message("ERROR creating animCube output attribute\n"));  // this text is intended
    b.typed(outMesh, "outMesh", "o", ZFnData::kMesh, notStorable | notWritable);
    b.report(message("ERROR adding attribute"));
    b.add(outMesh);

    // Angles are given in degrees and kept in radians; floats take their
    // default after creation.
    b.report(message("Attribute Initialize Failed\n"));
    auto angle = [&](ZObject& h, const char* l, const char* s, double degrees) {
        b.angle(h, l, s, degrees, parameter);
        b.add(h);
        b.dependsOn(outMesh, h);
    };
    auto number = [&](ZObject& h, const char* l, const char* s, double value) {
        b.number(h, l, s, kFloat, 0.0, parameter);
        b.setDefault(static_cast<float>(value));
        b.add(h);
        b.dependsOn(outMesh, h);
    };
    angle(profileParam1, "profileParam1", "pp1", 80.0);
    angle(profileParam2, "profileParam2", "pp2", 90.0);
    angle(sectionStartingPoint, "sectionStartingPoint", "ssp", 1.0);
    angle(sectionSlant, "sectionSlant", "ss", 1.0);
    angle(sectionAngleZ, "sectionAngleZ", "saz", 1.0);
    angle(spiralStartAngle, "spiralStartAngle", "sps", 0.0);
    angle(spiralEndAngle, "spiralEndAngle", "spe", 1200.0);
    angle(spiralAngleStep, "spiralAngleStep", "spa", 4.0);
    angle(sectionStartAngle, "sectionStartAngle", "ssa", -190.0);
    angle(sectionEndAngle, "sectionEndAngle", "sea", 190.0);
    angle(sectionAngleStep, "sectionAngleStep", "sas", 17.0);
    number(distanceFromZ, "distanceFromZ", "dfz", 1.9);
    number(sectionDiameter1, "sectionDiameter1", "sd1", 1.0);
    number(sectionDiameter2, "sectionDiameter2", "sd2", 0.9);
    number(scale, "scale", "s", 0.03);
    angle(positionOnSection1, "positionOnSection1", "ps1", 10.0);
    number(noduleAmplitude1, "noduleAmplitude1", "na1", 1.0);
    number(noduleProfileFrequency1, "noduleProfileFrequency1", "nf1", 15.0);
    angle(noduleFatness11, "noduleFatness11", "f11", 100.0);
    angle(noduleFatness21, "noduleFatness21", "f21", 20.0);
    angle(spiralStartingPoint1, "spiralStartingPoint1", "sp1", 0.0);
    angle(positionOnSection2, "positionOnSection2", "ps2", 0.0);
    number(noduleAmplitude2, "noduleAmplitude2", "na2", 0.0);
    number(noduleProfileFrequency2, "noduleProfileFrequency2", "nf2", 0.0);
    angle(noduleFatness12, "noduleFatness12", "f12", 30.0);
    angle(noduleFatness22, "noduleFatness22", "f22", 30.0);
    angle(noduleOffset2, "noduleOffset2", "no2", 0.0);
    angle(spiralStartingPoint2, "spiralStartingPoint2", "sp2", 0.0);
    angle(positionOnSection3, "positionOnSection3", "ps3", 0.0);
    number(noduleAmplitude3, "noduleAmplitude3", "na3", 0.0);
    number(noduleProfileFrequency3, "noduleProfileFrequency3", "nf3", 0.0);
    angle(noduleFatness13, "noduleFatness13", "f13", 30.0);
    angle(noduleFatness23, "noduleFatness23", "f23", 30.0);
    angle(noduleOffset3, "noduleOffset3", "no3", 0.0);
    angle(spiralStartingPoint3, "spiralStartingPoint3", "sp3", 0.0);
    number(sectionRibAmplitude, "sectionRibAmplitude", "sra", 0.0);
    number(sectionRibFrequency, "sectionRibFrequency", "srf", 0.0);
    number(sectionRibWavePercent, "sectionRibWavePercent", "srw", 0.0);
    number(profileRibAmplitude, "profileRibAmplitude", "pra", 0.0);
    number(profileRibFrequency, "profileRibFrequency", "prf", 0.0);
    number(profileRibWavePercent, "profileRibWavePercent", "prw", 0.0);
    return b.status();
}

// --- the cache ---------------------------------------------------------------------

/// Reads every parameter from its plug on this node (pulling what feeds it),
/// the six grid angles last, and marks what a changed value makes stale.
ZStatus ShellMeshNode::readParameters() {
    const ZObject self = thisObject();
    ZStatus status;
    auto keep = [&](float& kept, float value, bool grid) {
        if (value == kept) return;  // NaN never equals: a first or not-a-number value changes
        kept = value;
        m_pointsDirty = true;
        if (grid) m_gridDirty = true;
    };
    auto angle = [&](const ZObject& a, float& kept, bool grid = false) {
        ZAngle v;
        if (status) status = ZPlug(self, a).getValue(v);
        keep(kept, static_cast<float>(v.asRadians()), grid);
    };
    auto number = [&](const ZObject& a, float& kept) {
        float v = 0.0f;
        if (status) status = ZPlug(self, a).getValue(v);
        keep(kept, v, false);
    };
    Parameters& p = m_p;
    angle(profileParam1, p.alpha);
    angle(profileParam2, p.beta);
    angle(sectionStartingPoint, p.phi);
    angle(sectionSlant, p.mu);
    angle(sectionAngleZ, p.omega);
    number(distanceFromZ, p.A);
    number(sectionDiameter1, p.D1);
    number(sectionDiameter2, p.D2);
    number(scale, p.scale);
    angle(positionOnSection1, p.P[0]);
    number(noduleAmplitude1, p.L[0]);
    number(noduleProfileFrequency1, p.N[0]);
    angle(noduleFatness11, p.W1[0]);
    angle(noduleFatness21, p.W2[0]);
    keep(p.O[0], 0.0f, false);  // the first family has no offset of its own
    angle(spiralStartingPoint1, p.theta0[0]);
    angle(positionOnSection2, p.P[1]);
    number(noduleAmplitude2, p.L[1]);
    number(noduleProfileFrequency2, p.N[1]);
    angle(noduleFatness12, p.W1[1]);
    angle(noduleFatness22, p.W2[1]);
    angle(noduleOffset2, p.O[1]);
    angle(spiralStartingPoint2, p.theta0[1]);
    angle(positionOnSection3, p.P[2]);
    number(noduleAmplitude3, p.L[2]);
    number(noduleProfileFrequency3, p.N[2]);
    angle(noduleFatness13, p.W1[2]);
    angle(noduleFatness23, p.W2[2]);
    angle(noduleOffset3, p.O[2]);
    angle(spiralStartingPoint3, p.theta0[2]);
    number(sectionRibAmplitude, p.Ls);
    number(sectionRibFrequency, p.Fs);
    number(sectionRibWavePercent, p.Ws);
    number(profileRibAmplitude, p.Lp);
    number(profileRibFrequency, p.Fp);
    number(profileRibWavePercent, p.Wp);
    angle(spiralStartAngle, p.thetaStart, true);
    angle(spiralEndAngle, p.thetaEnd, true);
    angle(spiralAngleStep, p.thetaStep, true);
    angle(sectionStartAngle, p.sStart, true);
    angle(sectionEndAngle, p.sEnd, true);
    angle(sectionAngleStep, p.sStep, true);
    return status;
}

/// The number of samples start, start + step, ... strictly below end, the sum
/// accumulated in double from the single-precision values (so that 300 steps
/// of 4° stop short of 1200° as they should); -1 past `most`.
long long countSamples(float start, float end, float step, long long most) {
    long long n = 0;
    for (double v = start; v < static_cast<double>(end); v += static_cast<double>(step))
        if (++n > most) return -1;
    return n;
}

/// Counts the grid and resizes the rows in place. A grid it cannot count (a
/// step that is not a positive number while the start lies below the end, an
/// angle that is not finite) or one above the bound is refused with a message,
/// and nothing changes.
ZStatus ShellMeshNode::recountGrid() {
    const Parameters& p = m_p;
    for (float v : {p.thetaStart, p.thetaEnd, p.thetaStep, p.sStart, p.sEnd, p.sStep})
        if (!std::isfinite(v)) {
            std::fputs("shell: the grid angles must be finite numbers\n", stderr);
            return ZS::kFailure;
        }
    const struct {
        float start, end, step;
        const char* name;
    } axes[2] = {{p.sStart, p.sEnd, p.sStep, "sectionAngleStep"},
                 {p.thetaStart, p.thetaEnd, p.thetaStep, "spiralAngleStep"}};
    long long counts[2];
    for (int k = 0; k < 2; ++k) {
        if (axes[k].start < axes[k].end && !(axes[k].step > 0.0f)) {
            std::fprintf(stderr, "shell: %s must be above 0 when the start lies below the end\n",
                         axes[k].name);
            return ZS::kFailure;
        }
        counts[k] = countSamples(axes[k].start, axes[k].end, axes[k].step, kMostVertices);
        if (counts[k] < 0 || (k == 1 && counts[0] > 0 && counts[1] > kMostVertices / counts[0])) {
            std::fprintf(stderr, "shell: a grid of more than %lld vertices is refused\n",
                         kMostVertices);
            return ZS::kFailure;
        }
    }
    m_sectionCount = static_cast<int>(counts[0]);
    m_spiralCount = static_cast<int>(counts[1]);
    // Rows beyond the new count go, new ones come empty, every row takes the new length.
    m_grid.resize(static_cast<size_t>(m_spiralCount));
    for (auto& row : m_grid) row.resize(static_cast<size_t>(m_sectionCount));
    return ZS::kSuccess;
}

/// Fills every grid point, θ and s accumulated in single precision. Refuses a
/// surface that is not finite everywhere (a mesh cannot hold it).
ZStatus ShellMeshNode::fillGrid() {
    float theta = m_p.thetaStart;
    for (int i = 0; i < m_spiralCount; ++i, theta += m_p.thetaStep) {
        float s = m_p.sStart;
        for (int j = 0; j < m_sectionCount; ++j, s += m_p.sStep) {
            const Point3f q = surfacePoint(theta, s);
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) {
                std::fprintf(stderr,
                             "shell: the surface is not finite at row %d, column %d; the "
                             "parameters give no mesh\n",
                             i, j);
                return ZS::kFailure;
            }
            m_grid[static_cast<size_t>(i)][static_cast<size_t>(j)] = q;
        }
    }
    return ZS::kSuccess;
}

// --- the surface ----------------------------------------------------------------------

/// P(θ, s): the generating ellipse, bulged by the nodules and ribs, carried
/// along the spiral and grown exponentially with θ. Single precision, with
/// the single-precision values of 2π and 1/2π.
Point3f ShellMeshNode::surfacePoint(float theta, float s) const {
    const Parameters& p = m_p;
    const float cs = std::cos(s), ss = std::sin(s);
    // 1. The section's ellipse.
    const float re = 1.0f / std::sqrt(cs * cs / (p.D1 * p.D1) + ss * ss / (p.D2 * p.D2));
    // 2. Nodules: each family's bump nearest to θ, where the family has begun.
    float K = 0.0f;
    for (int k = 0; k < 3; ++k) {
        if (p.L[k] == 0.0f || p.N[k] == 0.0f || !(theta >= p.theta0[k])) continue;
        const float m = p.N[k] * (theta + p.O[k]) * 0.15915494f;
        const float G = (m - std::floor(m + 0.5f)) * (6.2831855f / p.N[k]);
        const float a = (s - p.P[k]) / p.W1[k], g = G / p.W2[k];
        K += p.L[k] * std::exp(-4.0f * (a * a + g * g));
    }
    // 3. Ribs along the section and along the spiral; a trough is scaled by (1 − 2 × percent).
    float rs = 0.0f, rp = 0.0f;
    if (p.Ls != 0.0f) {
        rs = p.Ls * std::cos(p.Fs * s * 6.2831855f);
        if (rs < 0.0f) rs *= 1.0f - 2.0f * p.Ws;
    }
    if (p.Lp != 0.0f) {
        rp = p.Lp * std::cos(p.Fp * theta * 6.2831855f);
        if (rp < 0.0f) rp *= 1.0f - 2.0f * p.Wp;
    }
    const float R = re + K + (rs + rp);
    // 5. Growth; a profile angle whose sine is 0 gives none.
    const float sa = std::sin(p.alpha);
    const float cot = sa == 0.0f ? 0.0f : std::cos(p.alpha) / sa;
    const float E = p.scale * std::exp(theta * cot);
    // 6. The point, about the Y axis.
    const float sp = std::sin(s + p.phi), cp = std::cos(s + p.phi);
    const float ct = std::cos(theta), st = std::sin(theta);
    const float sb = std::sin(p.beta), cb = std::cos(p.beta);
    const float sm = std::sin(p.mu), cm = std::cos(p.mu);
    return {E * (R * cp * std::cos(theta + p.omega) + p.A * sb * ct - R * sm * sp * st),
            E * (p.A * cb - R * cm * sp),
            E * (-p.A * sb * st - R * cp * std::sin(theta + p.omega) - R * sm * sp * ct)};
}

// --- the mesh -------------------------------------------------------------------------

/// A new quad mesh of the grid, in a new data object set on the output.
ZStatus ShellMeshNode::buildMesh(ZDataHandle& out) {
    ZStatus status;
    ZFnMeshData dataCreator;
    ZObject newOutputData = dataCreator.create(&status);
    if (!status) {
        std::fputs("ERROR creating outputData", stderr);
        return ZS::kFailure;
    }
    const int sc = m_sectionCount, rows = m_spiralCount;
    ZFloatPointArray points;
    points.reserve(static_cast<unsigned>(sc * rows));
    for (const auto& row : m_grid)
        for (const Point3f& q : row) points.append(ZFloatPoint(q.x, q.y, q.z, 1.0f));
    ZIntArray counts, connects;
    const int quads = (rows - 1) * (sc - 1);
    counts.setLength(static_cast<unsigned>(quads));
    connects.reserve(static_cast<unsigned>(4 * quads));
    unsigned f = 0;
    for (int i = 0; i < rows - 1; ++i)
        for (int j = 0; j < sc - 1; ++j) {
            counts[f++] = 4;
            connects.append(i * sc + j);
            connects.append(i * sc + j + 1);
            connects.append((i + 1) * sc + j + 1);
            connects.append((i + 1) * sc + j);
        }
    ZFnMesh().create(sc * rows, quads, points, counts, connects, newOutputData, &status);
    if (!status) {
        status.perror("shell: the mesh could not be made");
        return status;
    }
    return out.set(newOutputData);
}

/// Moves the vertices of the mesh the output holds, in vertex order.
ZStatus ShellMeshNode::moveVertices(const ZObject& mesh) {
    ZStatus status;
    ZItMeshVertex it(mesh, &status);
    if (!status) {
        std::fputs("ERROR creating iterator\n", stderr);
        return ZS::kFailure;
    }
    for (const auto& row : m_grid)
        for (const Point3f& q : row) {
            if (it.isDone()) return ZS::kSuccess;
            it.setPosition(ZPoint(q.x, q.y, q.z, 1.0), ZSpace::kObject);
            it.next();
        }
    return ZS::kSuccess;
}

ZStatus ShellMeshNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outMesh)) return ZS::kUnknownParameter;

    // 1-2. The parameters, and whether the topology may change.
    ZStatus status = readParameters();
    if (!status) {
        status.perror("shell: reading the parameters");
        return status;
    }
    const bool topology = m_gridDirty;

    // 3-4. The grid's size and points; the flags clear only once a mesh that
    // agrees with them exists (a failure on the way leaves them for next time).
    if (m_gridDirty && !(status = recountGrid())) return status;
    if (m_pointsDirty && m_spiralCount >= 1 && !(status = fillGrid())) return status;
    m_pointsDirty = false;

    // 5. Too small a grid gives no mesh; the output stays as it was.
    if (m_sectionCount < 2 || m_spiralCount < 2) return ZS::kSuccess;
    ZDataHandle out = block.outputValue(outMesh, &status);
    if (!status) {
        std::fputs("ERROR getting polygon data handle\n", stderr);
        return ZS::kFailure;
    }
    const ZObject mesh = out.asMesh();
    const int expected = m_sectionCount * m_spiralCount;
    if (topology || mesh.isNull() || ZFnMesh(mesh).numVertices() != expected)
        status = buildMesh(out);
    else
        status = moveVertices(mesh);
    if (!status) return status;
    m_gridDirty = false;
    block.setClean(plug);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .vendor = "Brackenfold",
    .first = frame::node(kNodeName, kTypeId, ShellMeshNode::creator, ShellMeshNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
