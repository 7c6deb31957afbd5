#include "combobench/bench/Workloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "combobench/bench/Arguments.h"
#include "combobench/bench/Progress.h"
#include "combobench/bench/ReferenceLists.h"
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

SuiteEntry StoreBaseline(std::span<std::byte> bytes, VectorPath path, std::int64_t combinations) {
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
          combinations};
}

SuiteEntry MemsetBaseline(std::span<std::byte> bytes, std::int64_t combinations) {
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
          combinations};
}

namespace {

// The median absolute deviation of the repetitions: their spread, robust to the odd repetition
// that a page fault or a preemption made many times slower, which the standard deviation is not.
double MedianAbsoluteDeviation(const std::vector<double>& values) {
  if (values.empty()) return 0;
  const auto median = [](std::vector<double> v) {
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    if (v.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(v.begin(), middle)) / 2;
  };
  const double center = median(values);
  std::vector<double> deviations;
  for (double value : values) deviations.push_back(std::abs(value - center));
  return median(deviations);
}

void Time(benchmark::State& state, const SuiteEntry& entry, std::optional<std::string>& verdict) {
  // Once per run, before any timing: a wrong list must never become a figure.
  if (!verdict) verdict = Check(entry);
  if (!verdict->empty()) {
    state.SkipWithError(("wrong output: " + *verdict).c_str());
    return;
  }
  // Read around the measured loop, never inside it: for the result file's ns per combination.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(entry.pass());
    // The lists are never read; make the compiler assume they are, after every pass.
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  if (Progress* progress = Progress::Current()) progress->Timed(entry.name, elapsed.count() * 1e-9);
  state.SetItemsProcessed(state.iterations() * entry.combinations);
  state.SetBytesProcessed(state.iterations() * std::int64_t(entry.bytes));
  // For the result file: per pass, what the summary shows.
  if (state.iterations() > 0)
    state.counters["ns_per_comb"] =
        elapsed.count() / (double(state.iterations()) * double(entry.combinations));
  state.counters["bytes_per_pass"] = double(entry.bytes);
}

}  // namespace

std::string Check(const SuiteEntry& entry) {
  // A new pattern for every check, so that no check can pass on what an earlier one left.
  static std::uint8_t round = 0;
  ++round;
  for (std::size_t i = 0; i < entry.output.size(); ++i)
    entry.output[i] = std::byte(0x80 | ((i + 37u * round) & 0x7F));

  const std::int64_t count = entry.pass();
  // A baseline has nothing to check, but its pages are now touched, as every workload's are
  // before it is timed.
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

// Cache-line aligned like the window's unit-level lists, so that strategies compare fairly.
template <class List>
List& AlignedList() {
  struct alignas(64) Aligned {
    List list;
  };
  static const auto storage = std::make_unique<Aligned>();
  return storage->list;
}

TDataList& MaskList() { return AlignedList<TDataList>(); }
TCombinationList& TupleList() { return AlignedList<TCombinationList>(); }

template <class List>
List& SuiteList();
template <>
TDataList& SuiteList() {
  return MaskList();
}
template <>
TCombinationList& SuiteList() {
  return TupleList();
}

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
  List& list = SuiteList<List>();  // looked up here, not in every timed pass
  SuiteEntry entry = Workload(std::string(ListTraits<List>::Name) + "/" + name, list,
                              Reference<List>(), [fill, &list] {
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

std::vector<VectorPath> SuitePaths() {
  if (IsTrueSetting(std::getenv("COMBOBENCH_PORTABLE"))) return {VectorPath::Portable};
  if (const char* only = std::getenv("COMBOBENCH_VECTOR_PATH"); only != nullptr && *only != '\0') {
    for (VectorPath path : SupportedPaths())
      if (std::string_view(Name(path)) == only) return {path};
    throw std::invalid_argument(std::string("COMBOBENCH_VECTOR_PATH=") + only +
                                " names no path this processor runs");
  }
  return SupportedPaths();
}

std::vector<SuiteRun> SuiteRuns(const Strategy& strategy, std::span<const VectorPath> paths) {
  std::vector<SuiteRun> runs;
  const bool named = strategy.paths.size() > 1 && !strategy.widest_only;
  for (VectorPath path : RunnablePaths(strategy))
    if (std::ranges::count(paths, path))
      runs.push_back({named ? std::string(strategy.name) + "/" + Name(path) : strategy.name, path});
  if (!named && runs.size() > 1) runs.erase(runs.begin(), runs.end() - 1);
  return runs;
}

std::vector<SuiteEntry> SuiteEntries() {
  std::vector<SuiteEntry> entries = {
      StrategyEntry<TDataList>("EnumAllValues", [](TDataList& list) { EnumAllValues(list); }),
      Workload("tuples/EnumAllTuples", Combinations, ReferenceTuples(),
               [] { return std::int64_t{EnumAllTuples()}; }),
      Workload("words/EnumAllWords", WordList, ReferenceWords(),
               [] { return std::int64_t{EnumAllWords()}; }),
  };
  const std::vector<VectorPath> paths = SuitePaths();
  for (const Strategy& strategy : Strategies())
    for (const SuiteRun& run : SuiteRuns(strategy, paths))
      entries.push_back(std::visit(
          [&](auto fill) { return TableEntry(run.name, fill, run.path, strategy.threads); },
          strategy.fill));
  // The yardsticks write into the lists of the workloads they are held against.
  const std::span<std::byte> words = std::as_writable_bytes(std::span(WordList));
  const std::span<std::byte> tuples = std::as_writable_bytes(std::span(Combinations));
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
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("mad", MedianAbsoluteDeviation);
  }
}

}  // namespace combobench::bench
