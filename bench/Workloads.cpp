#include "combobench/bench/Workloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "combobench/bench/Arguments.h"
#include "combobench/bench/Progress.h"
#include "combobench/bench/ReferenceLists.h"
#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"
#include "combobench/strategies/ListTraits.h"
#include "combobench/strategies/StoreLoop.h"
#include "combobench/strategies/Strategies.h"

namespace combobench::bench {
namespace {

// The memset baselines write into the lists of the workloads they are held against.
std::byte* BaselineBytes(std::size_t bytes) {
  if (bytes == sizeof(TDataList)) return reinterpret_cast<std::byte*>(WordList.data());
  return reinterpret_cast<std::byte*>(Combinations.data());
}

HelperThread& Helper() {
  // Created on first use, after the suite has raised its thread's priority, which it inherits.
  static HelperThread helper;
  return helper;
}

// The plain store loop of the same bytes, on the widest path the suite runs: a steadier
// yardstick than memset, whose speed some machines vary from run to run.
SuiteEntry StoreBaseline(std::size_t bytes, VectorPath path) {
  return {"store/" + std::to_string(bytes),
          bytes,
          [bytes, path] {
            StoreLoop({BaselineBytes(bytes), bytes}, path);
            return std::int64_t(bytes);
          },
          {BaselineBytes(bytes), bytes},
          {},
          true};
}

SuiteEntry Baseline(std::size_t bytes) {
  return {"memset/" + std::to_string(bytes),
          bytes,
          [bytes] {
            std::memset(BaselineBytes(bytes), 0, bytes);
            return std::int64_t(bytes);
          },
          {BaselineBytes(bytes), bytes},
          {},
          true};
}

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
  state.SetItemsProcessed(state.iterations() * CombinationCount);
  state.SetBytesProcessed(state.iterations() * std::int64_t(entry.bytes));
  // For the result file: per pass, what the summary shows.
  if (state.iterations() > 0)
    state.counters["ns_per_comb"] =
        elapsed.count() / (double(state.iterations()) * CombinationCount);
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
  if (count != CombinationCount)
    return "reported " + std::to_string(count) + " combinations, not " +
           std::to_string(CombinationCount);
  if (entry.output.size() != entry.expected.size())
    return "writes a list of " + std::to_string(entry.output.size()) + " bytes, not " +
           std::to_string(entry.expected.size());
  const auto [at, _] = std::mismatch(entry.output.begin(), entry.output.end(),
                                     entry.expected.begin(), entry.expected.end());
  if (at == entry.output.end()) return {};
  const std::size_t stride = entry.output.size() / CombinationCount;
  const auto first = static_cast<std::size_t>(at - entry.output.begin()) / stride;
  std::size_t wrong = 0;
  for (std::size_t i = first; i < CombinationCount; ++i)
    if (std::memcmp(&entry.output[i * stride], &entry.expected[i * stride], stride) != 0) ++wrong;
  return std::to_string(wrong) + " of " + std::to_string(CombinationCount) +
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
  SuiteEntry entry = Workload(std::string(ListTraits<List>::Name) + "/" + name, SuiteList<List>(),
                              Reference<List>(), [fill] {
                                fill(SuiteList<List>());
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

std::vector<SuiteEntry> SuiteEntries() {
  std::vector<SuiteEntry> entries = {
      StrategyEntry<TDataList>("EnumAllValues", [](TDataList& list) { EnumAllValues(list); }),
      Workload("tuples/EnumAllTuples", Combinations, ReferenceTuples(),
               [] { return std::int64_t{EnumAllTuples()}; }),
      Workload("words/EnumAllWords", WordList, ReferenceWords(),
               [] { return std::int64_t{EnumAllWords()}; }),
  };
  for (const Strategy& strategy : Strategies()) {
    const bool named = strategy.paths.size() > 1;
    for (VectorPath path : RunnablePaths(strategy)) {
      if (named && !std::ranges::count(SuitePaths(), path)) continue;
      std::string name = strategy.name;
      if (named) name += std::string("/") + Name(path);
      entries.push_back(
          std::visit([&](auto fill) { return TableEntry(name, fill, path, strategy.threads); },
                     strategy.fill));
    }
  }
  entries.push_back(Baseline(sizeof(TDataList)));
  entries.push_back(Baseline(sizeof(TCombinationList)));
  entries.push_back(StoreBaseline(sizeof(TDataList), SuitePaths().back()));
  entries.push_back(StoreBaseline(sizeof(TCombinationList), SuitePaths().back()));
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
