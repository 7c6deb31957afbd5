#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace combobench::bench {

// What the summary needs of one benchmark.
struct SummaryInput {
  std::string name;
  std::size_t bytes;
  bool baseline;
};

// Passes everything on to Google Benchmark's own display reporter (console, JSON or CSV, as
// --benchmark_format says) and, when it has finished, prints one line per workload: median time
// per pass, ns per combination, combinations and bytes per second, the coefficient of variation
// of the repetitions and the ratio to the memset baseline of the same byte count. The summary
// goes to standard output under the console format and to standard error otherwise, so that
// JSON or CSV output stays machine-readable.
class SummaryReporter final : public benchmark::BenchmarkReporter {
 public:
  SummaryReporter(std::unique_ptr<benchmark::BenchmarkReporter> display,
                  std::vector<SummaryInput> inputs);

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // One line per input that has a figure, in the inputs' order; empty when none has.
  std::string Summary() const;
  // Whether any benchmark reported an error, a failed verification among them.
  bool AnyErrors() const { return !errors_.empty(); }

 private:
  struct Figure {
    double median_ns = 0;  // per pass, real time
    double cv = -1;        // coefficient of variation of the repetitions; -1 without them
    bool from_median = false;
  };

  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::vector<SummaryInput> inputs_;
  std::map<std::string, Figure> figures_;
  std::map<std::string, std::string> errors_;
};

}  // namespace combobench::bench
