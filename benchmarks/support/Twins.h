// Shading benchmarks in pairs: a node's per-sample cost through the host (the
// renderer's path: the sample's inputs written, the network dirtied, the output
// pulled) against its inline twin, a copy of the node's compute with its
// settings in plain variables. A twin reads its settings from the node at
// set-up, and before the host variant is timed the twin must give the host's
// answer, bit for bit, for every sample of the table.
#pragma once

#include "support/AllocationCounter.h"
#include "support/SampleDriver.h"

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace zbench {

constexpr size_t kTable = 64;

template <size_t N>
using Values = std::array<float, N>;

/// Sample inputs that vary from sample to sample: a bumpy unit sphere at the
/// world origin, seen by a camera at z = 5 looking down -z.
struct Samples {
    ZFloatVector normal[kTable], pointCamera[kTable], rayDirection[kTable];
    ZFloatVector pointWorld[kTable], pointObj[kTable];
    ZFloatVector farCamera[kTable], farWorld[kTable], farObj[kTable];
    ZFloatVector color[kTable];  // for inputs an upstream node would feed
    float u[kTable], v[kTable], filter[kTable], mask[kTable];

    Samples();
};
extern const Samples kSamples;
/// Inline, so that a twin reads its sample straight from the table.
inline const Samples& samples() {
    return kSamples;
}

/// One light record, as the renderer writes it.
struct Light {
    ZFloatVector direction{0.3f, 0.4f, 0.866f};
    ZFloatVector intensity{1.0f, 0.9f, 0.8f};
    bool ambient = false, diffuse = true, specular = true;
};

/// Writes `light` with `shadow` as record `index` of the node's light data array.
void setLight(SampleDriver& d, const Light& light, float shadow, unsigned index = 0);
void set(SampleDriver& d, zinnor::Attribute* a, const ZFloatVector& v);

/// The world-to-eye matrix of the camera at z = 5 (row vectors, translation in row 3).
ZFloatMatrix cameraWorldToEye();

/// A node's stored values, as getAttr gives them, for a twin's settings. Aborts
/// with a message when an attribute is missing or has another number of values.
class NodeSettings {
  public:
    explicit NodeSettings(std::string node) : m_node(std::move(node)) {}
    float number(const char* attribute) const;
    int whole(const char* attribute) const;
    bool flag(const char* attribute) const;
    ZFloatVector vector(const char* attribute) const;
    ZFloatMatrix matrix(const char* attribute) const;

  private:
    std::vector<double> values(const char* attribute, size_t count) const;
    std::string m_node;
};

/// A twin is a struct T of a node's settings (what its compute reads besides the
/// sample inputs) with:
///   T::kNode, T::kOutput           the node it copies and the output pulled;
///   static void T::prepare()       loads what both variants need (the scene, tables);
///   static T T::read(NodeSettings) its settings, read from the node;
///   static auto T::inputs(d)       makes the one-off writes (lights, matrices) and
///                                  returns a callable writing sample k's inputs;
/// and, beside it, `Values<N> twin(const T&, size_t k)`, forced inline: the
/// node's arithmetic for sample k, whose leading values are the output's.

/// Compares the twin with the host over the whole table; reports the first
/// difference and skips the benchmark.
template <class T, class Write>
bool twinMatchesHost(benchmark::State& state, const char* label, SampleDriver& d,
                     zinnor::Attribute* out, Write& write, const T& settings) {
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (size_t k = 0; k < kTable; ++k) {
        write(k);
        const float* h = d.evaluate(out);
        const auto t = twin(settings, k);
        for (size_t c = 0; c < out->leaves.size() && c < t.size(); ++c) {
            if (same(h[c], t[c])) continue;
            char text[160];
            std::snprintf(text, sizeof text,
                          "%s: the twin gives %.9g, the host %.9g (sample %zu, value %zu)", label,
                          static_cast<double>(t[c]), static_cast<double>(h[c]), k, c);
            std::fprintf(stderr, "%s\n", text);
            state.SkipWithError(text);
            return false;
        }
    }
    return true;
}

/// The host variant: sample inputs written, the network dirtied, the output pulled.
template <class T>
void hostVariant(benchmark::State& state, const char* label) {
    T::prepare();
    SampleDriver d({node(T::kNode)});
    const T settings = T::read(NodeSettings(T::kNode));
    auto write = T::inputs(d);
    zinnor::Attribute* out = d.output(T::kOutput);
    if (!twinMatchesHost(state, label, d, out, write, settings)) return;
    const uint64_t before = allocations();
    size_t i = 0;
    for (auto _ : state) {
        write(i++ & (kTable - 1));
        benchmark::DoNotOptimize(d.evaluate(out)[0]);
    }
    state.counters["allocs/sample"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

/// The inline variant: the twin, its settings passed through DoNotOptimize once
/// so that none folds to a constant, and a sample's inputs from the table.
template <class T>
void inlineVariant(benchmark::State& state) {
    T::prepare();
    T settings = T::read(NodeSettings(T::kNode));
    benchmark::DoNotOptimize(settings);
    size_t i = 0;
    for (auto _ : state) {
        auto r = twin(settings, i++ & (kTable - 1));
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs/sample"] = 0;
}

/// One row of a table: "LABEL/host" against "LABEL/inline".
struct Pair {
    const char* label;
    void (*host)(benchmark::State&, const char*);
    void (*inlined)(benchmark::State&);
};

template <class T>
Pair pair(const char* label) {
    return {label, &hostVariant<T>, &inlineVariant<T>};
}

/// The tables, one per folder of deliverables.
std::vector<Pair> shaderPairs();
std::vector<Pair> texturePairs();
std::vector<Pair> utilityPairs();

/// Registers both variants of every pair, in order.
void registerPairs(const std::vector<Pair>& pairs);

}  // namespace zbench
