#include "support/RatioReporter.h"

#include <cstdio>

namespace zbench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
        if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
        const std::string name = r.benchmark_name();
        Figures f;
        f.nanoseconds = r.GetAdjustedRealTime();
        auto it = r.counters.find("allocs/sample");
        if (it != r.counters.end()) f.allocationsPerItem = it->second.value;
        if (!m_figures.count(name)) m_order.push_back(name);
        m_figures[name] = f;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    const std::string num = "/" + m_numerator, den = "/" + m_denominator;
    std::printf("\n%-44s %14s %14s %10s %14s\n", m_title.c_str(), (m_numerator + " ns").c_str(),
                (m_denominator + " ns").c_str(), "ratio", "allocs/sample");
    for (const std::string& name : m_order) {
        const size_t at = name.find(num);
        if (at == std::string::npos) continue;
        std::string twin = name;
        twin.replace(at, num.size(), den);
        auto h = m_figures.find(name);
        auto i = m_figures.find(twin);
        if (i == m_figures.end()) continue;
        std::string label = name;
        label.erase(at, num.size());
        std::printf("%-44s %14.1f %14.1f %9.1fx %14.2f\n", label.c_str(), h->second.nanoseconds, i->second.nanoseconds,
                    h->second.nanoseconds / i->second.nanoseconds, h->second.allocationsPerItem);
    }
    std::fflush(stdout);
}

int runWithRatios(int argc, char** argv, RatioReporter* custom) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter fallback;
    RatioReporter& reporter = custom ? *custom : fallback;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zbench
