#include "combobench/bench/TimingLoop.h"

#include <chrono>
#include <string>

#include "combobench/bench/Check.h"
#include "combobench/bench/Progress.h"

namespace combobench::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The share of a run's timed stretch spent afterwards on passes checked one by one, untimed.
constexpr double CheckedShare = 0.1;

// Ends a run that times nothing with `why`. Its loop is entered all the same and runs no pass, so
// that the run counts the passes Google Benchmark asked for, as the other runs of the benchmark
// do: a run of none beside timed ones ends its statistics, and the program, with an abort.
void Refuse(benchmark::State& state, const std::string& why) {
  state.SkipWithError(why.c_str());
  for ([[maybe_unused]] auto _ : state) {
  }
}

// Passes each written over poison and checked, after the timed ones and as many as fit in a
// share of their time, so that a pass wrong now and then (a race, a counter), which the timed
// passes would write over unseen, shows in some of them. What is wrong with the first wrong one.
std::string CheckAfter(const SuiteEntry& entry, Clock::duration timed,
                       benchmark::IterationCount passes) {
  const auto budget = std::chrono::duration_cast<Clock::duration>(timed * CheckedShare);
  // Until one is measured, a pass and as long again for the poison and the comparison.
  Clock::duration spent{}, each = 2 * timed / passes;
  while (spent + each <= budget) {
    const Clock::time_point start = Clock::now();
    PoisonList(entry);
    const std::int64_t count = entry.pass();
    benchmark::ClobberMemory();
    if (std::string problem = Verify(entry, count); !problem.empty()) return problem;
    each = Clock::now() - start;
    spent += each;
  }
  return {};
}

}  // namespace

void Time(benchmark::State& state, const SuiteEntry& entry, std::optional<std::string>& verdict) {
  // Once per run, before any timing: a wrong list must never become a figure.
  if (!verdict) {
    const std::string problem = Check(entry);
    verdict = problem.empty() ? problem : "wrong output: " + problem;
  }
  if (!verdict->empty()) return Refuse(state, *verdict);
  // Another entry on the same list may have been timed since this one was checked.
  PoisonGuards(entry);
  // Google Benchmark asks for exactly `passes`, run here in one batch. The clock is read outside
  // the passes, and leaves out the poisoning: for the result file's ns per combination.
  const benchmark::IterationCount passes = state.max_iterations;
  std::int64_t count = 0;
  Clock::duration elapsed{};
  Clock::time_point start = Clock::now();
  while (state.KeepRunningBatch(passes)) {
    for (benchmark::IterationCount i = 1; i < passes; ++i) {
      benchmark::DoNotOptimize(entry.pass());
      // The lists are never read; make the compiler assume they are, after every pass.
      benchmark::ClobberMemory();
    }
    // The last pass writes over poison, laid outside the timed stretch, so that it is checked on
    // its own: a pass that writes nothing, or that the compiler removed, cannot pass on what an
    // earlier pass left. Every entry, yardsticks too, so that all are timed alike.
    elapsed += Clock::now() - start;
    state.PauseTiming();
    PoisonList(entry);
    state.ResumeTiming();
    start = Clock::now();
    count = entry.pass();
    benchmark::ClobberMemory();
  }
  elapsed += Clock::now() - start;
  const double nanoseconds = std::chrono::duration<double, std::nano>(elapsed).count();
  if (Progress* progress = Progress::Current()) progress->Timed(entry.name, nanoseconds * 1e-9);
  std::string problem = Verify(entry, count);
  if (!problem.empty()) {
    verdict = "wrong output in the last timed pass: " + problem;
  } else if (problem = CheckAfter(entry, elapsed, passes); !problem.empty()) {
    verdict = "wrong output in a pass checked after the timed ones: " + problem;
  }
  if (!verdict->empty()) {
    state.SkipWithError(verdict->c_str());
    return;
  }
  state.SetItemsProcessed(state.iterations() * entry.combinations);
  state.SetBytesProcessed(state.iterations() * std::int64_t(entry.bytes));
  // For the result file: per pass, what the summary shows.
  if (state.iterations() > 0)
    state.counters["ns_per_comb"] =
        nanoseconds / (double(state.iterations()) * double(entry.combinations));
  state.counters["bytes_per_pass"] = double(entry.bytes);
}

}  // namespace combobench::bench
