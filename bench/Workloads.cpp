#include "combobench/bench/Workloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "combobench/bench/Progress.h"
#include "combobench/bench/ReferenceLists.h"
#include "combobench/bench/Statistics.h"
#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"
#include "combobench/platform/Processors.h"
#include "combobench/strategies/ListTraits.h"
#include "combobench/strategies/StoreLoop.h"
#include "combobench/strategies/Strategies.h"

namespace combobench::bench {
namespace {

HelperThread& Helper() {
  // Created on first use, after the suite has raised its thread's priority, which it inherits.
  static HelperThread helper(UsableProcessors() > 1 ? HelperThread::DefaultSpin
                                                    : std::chrono::nanoseconds::zero());
  return helper;
}

}  // namespace

SuiteEntry StoreBaseline(const SuiteEntry& workload, VectorPath path) {
  const std::span<std::byte> bytes = workload.output;
  return {"store/" + std::to_string(bytes.size()),
          bytes.size(),
          [bytes, path] {
            StoreLoop(bytes, path);
            return std::int64_t(bytes.size());
          },
          bytes,
          {},
          true,
          1,
          workload.combinations,
          workload.before,
          workload.after};
}

SuiteEntry MemsetBaseline(const SuiteEntry& workload) {
  const std::span<std::byte> bytes = workload.output;
  return {"memset/" + std::to_string(bytes.size()),
          bytes.size(),
          [bytes] {
            std::memset(bytes.data(), 0, bytes.size());
            return std::int64_t(bytes.size());
          },
          bytes,
          {},
          true,
          1,
          workload.combinations,
          workload.before,
          workload.after};
}

namespace {

// Fills `bytes` with a pattern whose every byte has its top bit set, which no mask's highest
// byte, word or tuple number has; `seed` shifts it. Its period is 128 bytes, copied in blocks:
// the curve's lists reach 260 MB.
void Poison(std::span<std::byte> bytes, unsigned seed) {
  std::array<std::byte, 128> block;
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = std::byte(0x80 | ((i + 37u * seed) & 0x7F));
  for (std::size_t at = 0; at < bytes.size(); at += block.size())
    std::memcpy(bytes.data() + at, block.data(), std::min(block.size(), bytes.size() - at));
}

// The guards' pattern is the same for every entry, so that any entry on a list can tell whether
// they are untouched.
constexpr unsigned GuardSeed = 0;
void PoisonGuards(const SuiteEntry& entry) {
  Poison(entry.before, GuardSeed);
  Poison(entry.after, GuardSeed);
}

// A new pattern for the list at every call, so that no check can pass on what an earlier one
// left.
void PoisonList(const SuiteEntry& entry) {
  static std::uint8_t round = 0;
  Poison(entry.output, ++round);
}

// Where a pass wrote outside its list, as a sentence; empty where both guards are untouched.
std::string Trespass(const SuiteEntry& entry) {
  const auto poisoned = [](std::span<const std::byte> guard, std::size_t i) {
    return guard[i] == std::byte(0x80 | ((i + 37u * GuardSeed) & 0x7F));
  };
  const auto bytes = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
  };
  for (std::size_t i = 0; i < entry.before.size(); ++i)
    if (!poisoned(entry.before, i))
      return "writes before the start of its list, as far as " + bytes(entry.before.size() - i) +
             " before it";
  for (std::size_t i = entry.after.size(); i > 0; --i)
    if (!poisoned(entry.after, i - 1))
      return "writes past the end of its list, as far as " + bytes(i) + " after it";
  return {};
}

// What is wrong after a pass that reported `count`: writes outside the list, then (but for a
// baseline) the count and the list; empty when nothing is.
std::string Verify(const SuiteEntry& entry, std::int64_t count) {
  if (std::string outside = Trespass(entry); !outside.empty()) return outside;
  if (entry.baseline) return {};
  if (count != entry.combinations)
    return "reported " + std::to_string(count) + " combinations, not " +
           std::to_string(entry.combinations);
  if (entry.output.size() != entry.expected.size())
    return "writes a list of " + std::to_string(entry.output.size()) + " bytes, not " +
           std::to_string(entry.expected.size());
  const auto [at, _] = std::mismatch(entry.output.begin(), entry.output.end(),
                                     entry.expected.begin(), entry.expected.end());
  if (at == entry.output.end()) return {};
  const auto entries = static_cast<std::size_t>(entry.combinations);
  const std::size_t stride = entry.output.size() / entries;
  const auto first = static_cast<std::size_t>(at - entry.output.begin()) / stride;
  std::size_t wrong = 0;
  for (std::size_t i = first; i < entries; ++i)
    if (std::memcmp(&entry.output[i * stride], &entry.expected[i * stride], stride) != 0) ++wrong;
  return std::to_string(wrong) + " of " + std::to_string(entries) +
         " entries differ from the reference, the first at index " + std::to_string(first);
}

void Time(benchmark::State& state, const SuiteEntry& entry, std::optional<std::string>& verdict) {
  // Once per run, before any timing: a wrong list must never become a figure.
  if (!verdict) {
    const std::string problem = Check(entry);
    verdict = problem.empty() ? problem : "wrong output: " + problem;
  }
  if (!verdict->empty()) {
    state.SkipWithError(verdict->c_str());
    return;
  }
  // Another entry on the same list may have been timed since this one was checked.
  PoisonGuards(entry);
  // Google Benchmark asks for exactly `passes`, run here in one batch. The clock is read outside
  // the passes, and leaves out the poisoning: for the result file's ns per combination.
  using Clock = std::chrono::steady_clock;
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
    // earlier pass left. Every entry, baselines too, so that all are timed alike.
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
  if (const std::string problem = Verify(entry, count); !problem.empty()) {
    verdict = "wrong output in the last timed pass: " + problem;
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

}  // namespace

std::string Check(const SuiteEntry& entry) {
  PoisonList(entry);
  PoisonGuards(entry);
  // A baseline's pages are now touched, as every workload's are before it is timed.
  return Verify(entry, entry.pass());
}

// Cache-line aligned like the window's unit-level lists, so that strategies compare fairly.
template <class List>
GuardedList<List>& SuiteList() {
  static const auto storage = std::make_unique<GuardedList<List>>();
  return *storage;
}

TDataList& MaskList() { return SuiteList<TDataList>().list; }
TCombinationList& TupleList() { return SuiteList<TCombinationList>().list; }

template <class List>
const List& Reference();
template <>
const TDataList& Reference() {
  return ReferenceMasks();
}
template <>
const TCombinationList& Reference() {
  return ReferenceTuples();
}

template <class List>
SuiteEntry StrategyEntry(const std::string& name, std::function<void(List&)> fill, int threads) {
  GuardedList<List>& guarded = SuiteList<List>();  // looked up here, not in every timed pass
  SuiteEntry entry = Workload(std::string(ListTraits<List>::Name) + "/" + name, guarded,
                              Reference<List>(), [fill, &list = guarded.list] {
                                fill(list);
                                return std::int64_t{CombinationCount};
                              });
  entry.threads = threads;
  return entry;
}
template SuiteEntry StrategyEntry(const std::string&, std::function<void(TDataList&)>, int);
template SuiteEntry StrategyEntry(const std::string&, std::function<void(TCombinationList&)>, int);

namespace {

template <class List>
SuiteEntry TableEntry(const std::string& name, StrategyFill<List> fill, VectorPath path,
                      int threads) {
  return StrategyEntry<List>(
      name,
      [fill, path](List& list) {
        fill(list, {path, Helper()});
      },
      threads);
}

}  // namespace

std::vector<SuiteRun> SuiteRuns(const Strategy& strategy, std::span<const VectorPath> paths) {
  std::vector<SuiteRun> runs;
  const bool named = strategy.paths.size() > 1 && !strategy.widest_only;
  for (VectorPath path : RunnablePaths(strategy))
    if (std::ranges::count(paths, path))
      runs.push_back({named ? std::string(strategy.name) + "/" + Name(path) : strategy.name, path});
  if (!named && runs.size() > 1) runs.erase(runs.begin(), runs.end() - 1);
  return runs;
}

std::vector<SuiteEntry> SuiteEntries(const std::vector<VectorPath>& paths) {
  const SuiteEntry tuples = Workload("tuples/EnumAllTuples", GuardedCombinations, ReferenceTuples(),
                                     [] { return std::int64_t{EnumAllTuples()}; });
  const SuiteEntry words = Workload("words/EnumAllWords", GuardedWordList, ReferenceWords(),
                                    [] { return std::int64_t{EnumAllWords()}; });
  std::vector<SuiteEntry> entries = {
      StrategyEntry<TDataList>("EnumAllValues", [](TDataList& list) { EnumAllValues(list); }),
      tuples,
      words,
  };
  for (const Strategy& strategy : Strategies())
    for (const SuiteRun& run : SuiteRuns(strategy, paths))
      entries.push_back(std::visit(
          [&](auto fill) { return TableEntry(run.name, fill, run.path, strategy.threads); },
          strategy.fill));
  // The yardsticks write into the lists of the workloads they are held against.
  entries.push_back(MemsetBaseline(words));
  entries.push_back(MemsetBaseline(tuples));
  entries.push_back(StoreBaseline(words, paths.back()));
  entries.push_back(StoreBaseline(tuples, paths.back()));
  return entries;
}

void RegisterSuite(const std::vector<SuiteEntry>& entries) {
  for (const SuiteEntry& entry : entries) {
    auto verdict = std::make_shared<std::optional<std::string>>();
    benchmark::RegisterBenchmark(
        entry.name.c_str(),
        [entry, verdict](benchmark::State& state) { Time(state, entry, *verdict); })
        ->UseRealTime()
        ->ComputeStatistics("mad", MedianAbsoluteDeviation);
  }
}

}  // namespace combobench::bench
