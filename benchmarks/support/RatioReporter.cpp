/*
 * Gathers one set of figures per benchmark name and, once all have run, prints each numerator's
 * time divided by its partner's. ReportRuns may be called many times; it fills a map keyed by run
 * name and a list keeping first-seen order. Finalize joins the two halves of each pair from these,
 * so it has to come last. runWithRatios hands the reporter to the benchmark library, which makes
 * both calls.
 */
#include "support/RatioReporter.h"

#include <algorithm>
#include <cstdio>

namespace zbench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
        // With repetitions, the median of them replaces each single run's figures.
        const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
        // The median shares its repetitions' run name, so it overwrites their entry; other
        // aggregates and failed runs are dropped.
        if ((r.run_type != Run::RT_Iteration && !median) || r.error_occurred) continue;
        const std::string name = r.run_name.str();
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
    // Pairs are named "LABEL/<numerator>..." and "LABEL/<denominator>...", whatever
    // the benchmark library appends after the tag.
    const std::string num = "/" + m_numerator, den = "/" + m_denominator;
    // The pointers lead into m_figures, whose elements a std::map does not move.
    std::map<std::string, const Figures*> numerators, denominators;
    std::vector<std::string> labels;
    for (const std::string& name : m_order) {
        for (const auto* tag : {&num, &den}) {
            // For the tag "/host", "BM_X/host/repeats:3" gives the label "BM_X".
            const size_t at = name.find(*tag);
            if (at == std::string::npos) continue;
            const std::string label = name.substr(0, at);
            (tag == &num ? numerators : denominators)[label] = &m_figures[name];
            if (std::find(labels.begin(), labels.end(), label) == labels.end())
                labels.push_back(label);
        }
    }
    std::printf("\n%-44s %14s %14s %10s %14s\n", m_title.c_str(), (m_numerator + " ns").c_str(),
                (m_denominator + " ns").c_str(), "ratio", "allocs/sample");
    for (const std::string& label : labels) {
        auto n = numerators.find(label);
        auto d = denominators.find(label);
        // A label with only one half, say after a filter or an error, gets no row.
        if (n == numerators.end() || d == denominators.end()) continue;
        char allocs[32] = "-";
        if (n->second->allocationsPerItem >= 0)
            std::snprintf(allocs, sizeof allocs, "%.2f", n->second->allocationsPerItem);
        // 120 ns against 40 ns prints 3.0x; the allocations are the numerator's.
        std::printf("%-44s %14.1f %14.1f %9.1fx %14s\n", label.c_str(), n->second->nanoseconds,
                    d->second->nanoseconds, n->second->nanoseconds / d->second->nanoseconds,
                    allocs);
    }
    std::fflush(stdout);
}

int runWithRatios(int argc, char** argv, RatioReporter* custom) {
    // Initialize removes the flags it knows from argv, so whatever is left counts as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter fallback;
    RatioReporter& reporter = custom ? *custom : fallback;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zbench
