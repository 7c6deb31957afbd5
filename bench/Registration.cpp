/*
 * Hands each suite entry to Google Benchmark under its own name, timed by wall clock, with the
 * median absolute deviation added to the statistics over repetitions.
 */
#include "combobench/bench/Registration.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "combobench/bench/Statistics.h"
#include "combobench/bench/TimingLoop.h"
#include "combobench/platform/ProcessorPin.h"

namespace combobench::bench {

void RegisterSuite(const std::vector<SuiteEntry>& entries, std::optional<int> pinned) {
  for (const SuiteEntry& entry : entries) {
    // Google Benchmark calls the lambda anew for estimation and for each repetition; the shared
    // pointer gives all those calls of one entry the same verdict.
    auto verdict = std::make_shared<std::optional<std::string>>();
    benchmark::RegisterBenchmark(entry.name.c_str(),
                                 [entry, verdict, pinned](benchmark::State& state) {
                                   // Threads a pass starts would inherit the pin: an entry of one
                                   // thread starts none.
                                   std::optional<ProcessorPin> pin;
                                   // Set before Time and released when the lambda returns, so the
                                   // pin spans one call and does not carry over to the next entry.
                                   if (pinned && entry.threads == 1) pin.emplace(*pinned);
                                   Time(state, entry, *verdict);
                                 })
        ->UseRealTime()
        ->ComputeStatistics("mad", MedianAbsoluteDeviation);
  }
}

}  // namespace combobench::bench
