#pragma once

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

namespace combobench::bench {

// What one of the suite's reporters passes on of Google Benchmark's reports, which are asked to
// carry every run so that the suite sees each failed repetition: no aggregate of a benchmark of
// which a repetition failed, since none of its figures is taken; and, where the aggregates alone
// are asked for, those, or the repetitions where no aggregates follow (fewer than two ran without
// error), as Google Benchmark's own choice would pass, with every failed repetition, which that
// choice drops beside the aggregates of the others. Google Benchmark reports a benchmark's
// repetitions, then their aggregates.
class ShownRuns {
 public:
  explicit ShownRuns(bool aggregates_only) : aggregates_only_(aggregates_only) {}

  std::vector<benchmark::BenchmarkReporter::Run> operator()(
      const std::vector<benchmark::BenchmarkReporter::Run>& runs);

 private:
  bool aggregates_only_;
  std::set<std::string> failed_;  // the benchmarks with a failed repetition
};

}  // namespace combobench::bench
