#include "bench/Workloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

SuiteEntry Baseline(std::size_t bytes) {
  return {"memset/" + std::to_string(bytes),
          bytes,
          [bytes] {
            std::memset(BaselineBytes(bytes), 0, bytes);
            return std::int64_t(bytes);
          },
          {},
          {},
          true};
}

void Time(benchmark::State& state, const SuiteEntry& entry, std::optional<std::string>& verdict) {
  // Once per run, before any timing: a wrong list must never become a figure.
  if (!verdict) verdict = Check(entry);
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

std::string Check(const SuiteEntry& entry) {
  if (entry.baseline) return {};
  // A new pattern for every check, so that no check can pass on what an earlier one left.
  static std::uint8_t round = 0;
  ++round;
  for (std::size_t i = 0; i < entry.output.size(); ++i)
    entry.output[i] = std::byte(0x80 | ((i + 37u * round) & 0x7F));

  const std::int64_t count = entry.pass();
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

SuiteEntry MaskStrategy(const std::string& name, std::function<void(TDataList&)> fill) {
  return Workload("masks/" + name, MaskList(), ReferenceMasks(), [fill] {
    fill(MaskList());
    return std::int64_t{CombinationCount};
  });
}

SuiteEntry TupleStrategy(const std::string& name, std::function<void(TCombinationList&)> fill) {
  return Workload("tuples/" + name, TupleList(), ReferenceTuples(), [fill] {
    fill(TupleList());
    return std::int64_t{CombinationCount};
  });
}

std::vector<SuiteEntry> SuiteEntries() {
  std::vector<SuiteEntry> entries = {
      MaskStrategy("EnumAllValues", [](TDataList& list) { EnumAllValues(list); }),
      Workload("tuples/EnumAllTuples", Combinations, ReferenceTuples(),
               [] { return std::int64_t{EnumAllTuples()}; }),
      Workload("words/EnumAllWords", WordList, ReferenceWords(),
               [] { return std::int64_t{EnumAllWords()}; }),
      MaskStrategy("GosperMasks", GosperMasks),
  };
  for (VectorPath path : {VectorPath::Portable, VectorPath::Avx2}) {
    if (!Supported(path)) continue;
    const std::string variant = std::string("/") + Name(path);
    entries.push_back(MaskStrategy("PairTableMasks" + variant,
                                   [path](TDataList& list) { PairTableMasks(list, path); }));
    entries.push_back(TupleStrategy("PairTableTuples" + variant, [path](TCombinationList& list) {
      PairTableTuples(list, path);
    }));
    entries.push_back(MaskStrategy("TwoThreadMasks" + variant, [path](TDataList& list) {
      TwoThreadMasks(list, Helper(), path);
    }));
    entries.push_back(TupleStrategy("TwoThreadTuples" + variant, [path](TCombinationList& list) {
      TwoThreadTuples(list, Helper(), path);
    }));
  }
  entries.push_back(Baseline(sizeof(TDataList)));
  entries.push_back(Baseline(sizeof(TCombinationList)));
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
