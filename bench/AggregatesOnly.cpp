/*
 * Leaves a benchmark's aggregates and failed repetitions to be shown and drops its good
 * repetitions, once there are two or more of those.
 */
#include "combobench/bench/AggregatesOnly.h"

#include <algorithm>
#include <iterator>

namespace combobench::bench {

std::vector<benchmark::BenchmarkReporter::Run> AggregatesOnly(
    const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
  using Run = benchmark::BenchmarkReporter::Run;
  const auto repetition = [](const Run& run) { return run.run_type != Run::RT_Aggregate; };
  // Google Benchmark aggregates two or more repetitions without error, and reports them after.
  const auto good = std::count_if(runs.begin(), runs.end(), [&](const Run& run) {
    return repetition(run) && !run.error_occurred;
  });
  // With one good repetition and nine failed ones there is no aggregate to stand for it, so it
  // stays.
  if (good < 2) return runs;
  std::vector<Run> shown;
  std::copy_if(runs.begin(), runs.end(), std::back_inserter(shown),
               [&](const Run& run) { return !repetition(run) || run.error_occurred; });
  return shown;
}

}  // namespace combobench::bench
