// Prints, after the usual table, each host benchmark's time as a ratio of its
// inlined twin measured in the same run: "BM_X/host" against "BM_X/inline".
// With --benchmark_repetitions, each figure is the median of the repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zbench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    /// Pairs "NAME/<numerator>" with "NAME/<denominator>".
    RatioReporter(std::string numerator = "host", std::string denominator = "inline",
                  std::string title = "host / inlined, same run")
        : m_numerator(std::move(numerator)),
          m_denominator(std::move(denominator)),
          m_title(std::move(title)) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

  private:
    struct Figures {
        double nanoseconds = 0;
        double allocationsPerItem = -1;  // -1: not measured
    };
    std::string m_numerator, m_denominator, m_title;
    std::map<std::string, Figures> m_figures;
    std::vector<std::string> m_order;
};

/// Runs the registered benchmarks with the ratio summary; use from main().
int runWithRatios(int argc, char** argv, RatioReporter* reporter = nullptr);

}  // namespace zbench
