#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combobench/bench/ShownRuns.h"
#include "combobench/bench/SummaryTable.h"

namespace combobench::bench {

// Where and how the summary is shown.
struct SummaryDisplay {
  bool on_output = false;  // on standard output (the summary display), else on standard error
  bool color = false;      // marks and errors coloured
  std::string time_unit = "us";
  double time_unit_ns = 1000;
  // The display reporter is passed the aggregates alone (ShownRuns), where asked.
  bool aggregates_only = false;
};

// Passes everything on to Google Benchmark's own display reporter (console, JSON or CSV, as
// --benchmark_format says, on standard output) and gathers what the summary needs: per
// benchmark the median, spread and CPU time of the repetitions, or its error. When the run has
// finished it prints the summary table and, where figures are unreliable, a warning, where
// `shown` says: standard output when the summary is the display, else standard error, so
// that standard output carries only what was asked for.
class SummaryReporter final : public benchmark::BenchmarkReporter {
 public:
  SummaryReporter(std::unique_ptr<benchmark::BenchmarkReporter> display, std::vector<Entry> inputs,
                  SummaryDisplay shown = {});

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // Where and how the run was measured, for the table's context (as the result file's).
  void SetContext(std::vector<std::pair<std::string, std::string>> context) {
    context_ = std::move(context);
  }
  // The rows of every input that has a figure or an error, ranked per list, with the context
  // and the load gathered; reads nothing else (the CPU counts come from the context).
  SummaryTable Table() const;
  // The table for the terminal; empty when no row has anything.
  std::string Summary() const;
  // Whether any benchmark reported an error, a failed verification among them.
  bool AnyErrors() const { return !errors_.empty(); }

 private:
  struct Figure {
    double median_ns = 0;              // per pass, real time
    double cpu_ns = 0;                 // per pass, CPU time of the timing thread
    std::optional<double> mad_ns, cv;  // median absolute deviation; coefficient of variation
    int repetitions = 1;
    bool from_median = false;
  };

  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  ShownRuns shown_runs_;  // what display_ is passed
  std::vector<Entry> inputs_;
  SummaryDisplay shown_;
  std::vector<std::pair<std::string, std::string>> context_;
  std::map<std::string, Figure> figures_;
  std::map<std::string, std::string> errors_;
  std::optional<double> load_start_, load_end_;
};

}  // namespace combobench::bench
