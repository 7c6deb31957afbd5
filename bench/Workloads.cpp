#include "bench/Workloads.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>

#include "bench/ReferenceLists.h"
#include "enumeration/GosperMasks.h"
#include "enumeration/MaskEnumerator.h"
#include "enumeration/PairTableMasks.h"
#include "enumeration/PairTableTuples.h"
#include "enumeration/TupleEnumerator.h"
#include "enumeration/TwoThreadStrategies.h"
#include "enumeration/WordEnumerator.h"

namespace combobench::bench {
namespace {

std::string CompareList(std::uint64_t checksum, std::uint64_t expected) {
  if (checksum == expected) return {};
  return "checksum " + std::to_string(checksum) + " differs from the reference's " +
         std::to_string(expected);
}

std::string CompareCount(std::int64_t count) {
  if (count == CombinationCount) return {};
  return "reported " + std::to_string(count) + " combinations, not " +
         std::to_string(CombinationCount);
}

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

// A strategy filling one of the suite's lists, checked against that list's reference.
template <class List>
SuiteEntry Strategy(std::string name, List& (*list)(), const List& (*reference)(),
                    std::function<void(List&)> fill) {
  return {std::move(name), sizeof(List),
          [list, fill] {
            fill(list());
            return std::int64_t{CombinationCount};
          },
          [list, reference](std::int64_t) {
            return CompareList(ListChecksum(list()), ListChecksum(reference()));
          }};
}

SuiteEntry MaskStrategy(const std::string& name, std::function<void(TDataList&)> fill) {
  return Strategy("masks/" + name, MaskList, ReferenceMasks, std::move(fill));
}

SuiteEntry TupleStrategy(const std::string& name, std::function<void(TCombinationList&)> fill) {
  return Strategy("tuples/" + name, TupleList, ReferenceTuples, std::move(fill));
}

SuiteEntry Baseline(std::size_t bytes) {
  return {"memset/" + std::to_string(bytes), bytes,
          [bytes] {
            std::memset(BaselineBytes(bytes), 0, bytes);
            return std::int64_t(bytes);
          },
          [](std::int64_t) { return std::string(); }, true};
}

void Time(benchmark::State& state, const SuiteEntry& entry, std::optional<std::string>& verdict) {
  if (!verdict) {
    // Once per run, before any timing: a wrong list must never become a figure.
    verdict = entry.verify(entry.pass());
  }
  if (!verdict->empty()) {
    state.SkipWithError(("wrong output: " + *verdict).c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(entry.pass());
    // The lists are never read; make the compiler assume they are, after every pass.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * CombinationCount);
  state.SetBytesProcessed(state.iterations() * std::int64_t(entry.bytes));
}

}  // namespace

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

std::vector<SuiteEntry> SuiteEntries() {
  std::vector<SuiteEntry> entries = {
      MaskStrategy("EnumAllValues", [](TDataList& list) { EnumAllValues(list); }),
      {"tuples/EnumAllTuples", sizeof(TCombinationList),
       [] { return std::int64_t{EnumAllTuples()}; },
       [](std::int64_t count) {
         std::string problem = CompareCount(count);
         return problem.empty()
                    ? CompareList(ListChecksum(Combinations), ListChecksum(ReferenceTuples()))
                    : problem;
       }},
      {"words/EnumAllWords", sizeof(TDataList), [] { return std::int64_t{EnumAllWords()}; },
       [](std::int64_t count) {
         std::string problem = CompareCount(count);
         return problem.empty()
                    ? CompareList(ListChecksum(WordList), ListChecksum(ReferenceWords()))
                    : problem;
       }},
      MaskStrategy("GosperMasks", GosperMasks),
      MaskStrategy("TwoThreadMasks",
                   [](TDataList& list) { TwoThreadMasks(list, Helper(), BestVectorPath()); }),
      TupleStrategy(
          "TwoThreadTuples",
          [](TCombinationList& list) { TwoThreadTuples(list, Helper(), BestVectorPath()); }),
      Baseline(sizeof(TDataList)),
      Baseline(sizeof(TCombinationList)),
  };
  for (VectorPath path : {VectorPath::Portable, VectorPath::Avx2}) {
    if (!Supported(path)) continue;
    const std::string variant = std::string("/") + Name(path);
    entries.insert(
        entries.end() - 2,
        {
            MaskStrategy("PairTableMasks" + variant,
                         [path](TDataList& list) { PairTableMasks(list, path); }),
            TupleStrategy("PairTableTuples" + variant,
                          [path](TCombinationList& list) { PairTableTuples(list, path); }),
        });
  }
  return entries;
}

void RegisterSuite(const std::vector<SuiteEntry>& entries) {
  for (const SuiteEntry& entry : entries) {
    auto verdict = std::make_shared<std::optional<std::string>>();
    benchmark::RegisterBenchmark(
        entry.name.c_str(),
        [entry, verdict](benchmark::State& state) { Time(state, entry, *verdict); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace combobench::bench
