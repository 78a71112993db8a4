/*
 * Builds the table of sample inputs, reads node settings through the command language and
 * registers the benchmark pairs. Both variants of a pair draw on the same table and the same
 * stored settings, which is what makes their answers comparable. Settings pass through
 * NodeSettings::values, which ends the process unless it gets exactly the expected number of
 * values; the typed readers then narrow them.
 */
#include "support/Twins.h"

#include "HostState.h"

#include <cstdlib>
#include <utility>

namespace zbench {

Samples::Samples() {
    for (size_t i = 0; i < kTable; ++i) {
        const float f = static_cast<float>(i);
        const float a = 0.1f * f, b = 0.05f * f;
        // Sample 0 has a = b = 0, so its normal is (0, 0, 1), its point (0, 0, 1) and its
        // camera-space point (0, 0, -4).
        ZFloatVector n(std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b));
        n.normalize();
        normal[i] = n;
        pointObj[i] = n * (1.0f + 0.1f * std::sin(0.3f * f));
        pointWorld[i] = pointObj[i];
        pointCamera[i] = pointWorld[i] + ZFloatVector(0.0f, 0.0f, -5.0f);
        rayDirection[i] = pointCamera[i].normal();
        const float reach = 0.5f + 0.04f * f;  // a volume's segment, some beyond the fog
        // One ray direction serves all three spaces because they differ at most by a translation.
        // The reach runs from 0.5 to 3.02.
        farCamera[i] = pointCamera[i] + rayDirection[i] * reach;
        farWorld[i] = pointWorld[i] + rayDirection[i] * reach;
        farObj[i] = pointObj[i] + rayDirection[i] * reach;
        color[i] = ZFloatVector(0.5f + 0.45f * std::sin(0.7f * f),
                                0.5f + 0.45f * std::sin(1.1f * f + 1.0f),
                                0.5f + 0.45f * std::sin(1.3f * f + 2.0f));
        // 7 and 11 share no factor with 64, so u and v each take 64 different values in scattered
        // order; sample 10 gets 6 * 0.013 = 0.078.
        u[i] = 0.013f * static_cast<float>(i * 7 % kTable);
        v[i] = 0.017f * static_cast<float>(i * 11 % kTable);
        filter[i] = 0.002f + 0.0005f * static_cast<float>(i % 16);
        mask[i] = static_cast<float>(i % 17) / 16.0f;  // 0 and 1 included
    }
}

// Filled during static initialization, so initializers of globals in other source files must not
// rely on it.
const Samples kSamples;

void setLight(SampleDriver& d, const Light& l, float shadow, unsigned index) {
    d.setLight(index, {l.direction.x, l.direction.y, l.direction.z, l.intensity.x, l.intensity.y,
                       l.intensity.z, l.ambient ? 1.0f : 0.0f, l.diffuse ? 1.0f : 0.0f,
                       l.specular ? 1.0f : 0.0f, shadow});
}

void set(SampleDriver& d, zinnor::Attribute* a, const ZFloatVector& v) {
    d.set(a, {v.x, v.y, v.z});
}

ZFloatMatrix cameraWorldToEye() {
    ZFloatMatrix m;
    // Must match the -5 that the Samples constructor adds to get pointCamera, or matrix and points
    // would disagree.
    m[3][2] = -5.0f;
    return m;
}

std::vector<double> NodeSettings::values(const char* attribute, size_t count) const {
    const std::string plug = m_node + "." + attribute;
    const zinnor::lang::ExecResult r =
        zinnor::hostState().interpreter.execute("getAttr " + plug + ";", "benchmark");
    std::vector<double> out;
    if (r.ok)
        for (size_t i = 0; i < r.value.size(); ++i) out.push_back(r.value.element(i).asFloat());
    if (!r.ok || out.size() != count) {
        std::fprintf(stderr, "benchmark set-up failed: %s gives %zu values, not %zu %s\n",
                     plug.c_str(), out.size(), count, r.error.c_str());
        std::exit(1);
    }
    return out;
}

float NodeSettings::number(const char* attribute) const {
    return static_cast<float>(values(attribute, 1)[0]);
}

int NodeSettings::whole(const char* attribute) const {
    // The cast drops any fraction, towards zero.
    return static_cast<int>(values(attribute, 1)[0]);
}

bool NodeSettings::flag(const char* attribute) const {
    return values(attribute, 1)[0] != 0.0;
}

ZFloatVector NodeSettings::vector(const char* attribute) const {
    const std::vector<double> v = values(attribute, 3);
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

ZFloatMatrix NodeSettings::matrix(const char* attribute) const {
    const std::vector<double> v = values(attribute, 16);
    ZFloatMatrix m;
    // The 16 values come row by row, so v[14] lands in m[3][2].
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) m[r][c] = static_cast<float>(v[r * 4 + c]);
    return m;
}

void registerPairs(const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs) {
        const std::string label = p.label;
        benchmark::RegisterBenchmark((label + "/host").c_str(),
                                     [p](benchmark::State& state) { p.host(state, p.label); });
        // The "/host" and "/inline" endings are the default tags by which RatioReporter matches
        // the two.
        benchmark::RegisterBenchmark((label + "/inline").c_str(), p.inlined);
    }
}

}  // namespace zbench
