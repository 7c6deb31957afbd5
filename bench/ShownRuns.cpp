/*
 * Filters a batch of benchmark runs, keeping their order: errors stay, and aggregates of a failed
 * benchmark go.
 */
#include "combobench/bench/ShownRuns.h"

#include <algorithm>
#include <iterator>

namespace combobench::bench {

std::vector<benchmark::BenchmarkReporter::Run> ShownRuns::operator()(
    const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
  using Run = benchmark::BenchmarkReporter::Run;
  const auto repetition = [](const Run& run) { return run.run_type != Run::RT_Aggregate; };
  for (const Run& run : runs)
    if (repetition(run) && run.error_occurred) failed_.insert(run.run_name.str());
  // Google Benchmark aggregates two or more repetitions without error.
  const auto good = std::count_if(runs.begin(), runs.end(), [&](const Run& run) {
    return repetition(run) && !run.error_occurred;
  });
  // A single good repetition gets no aggregates, so it is shown even under aggregates_only_; with
  // two or more, the aggregates stand in for them.
  const bool aggregates_follow = aggregates_only_ && good >= 2;
  std::vector<Run> shown;
  std::copy_if(runs.begin(), runs.end(), std::back_inserter(shown), [&](const Run& run) {
    // failed_ outlasts the call, so aggregates in a later batch than the failure are dropped too.
    if (!repetition(run)) return !failed_.contains(run.run_name.str());
    return run.error_occurred || !aggregates_follow;
  });
  return shown;
}

}  // namespace combobench::bench
