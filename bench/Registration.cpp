/*
 * Registers each suite entry with Google Benchmark, timed by wall clock and with the median
 * absolute deviation among its statistics.
 */
#include "combobench/bench/Registration.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "combobench/bench/Statistics.h"
#include "combobench/bench/TimingLoop.h"

namespace combobench::bench {

void RegisterSuite(const std::vector<SuiteEntry>& entries) {
  for (const SuiteEntry& entry : entries) {
    // Shared by every call of this entry's benchmark, so a verdict outlasts a single repetition.
    auto verdict = std::make_shared<std::optional<std::string>>();
    benchmark::RegisterBenchmark(
        entry.name.c_str(),
        [entry, verdict](benchmark::State& state) { Time(state, entry, *verdict); })
        ->UseRealTime()
        ->ComputeStatistics("mad", MedianAbsoluteDeviation);
  }
}

}  // namespace combobench::bench
