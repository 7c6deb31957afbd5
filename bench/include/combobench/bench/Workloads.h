#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"
#include "combobench/strategies/Strategies.h"

namespace combobench::bench {

// One timed thing of the suite.
struct SuiteEntry {
  std::string name;
  // Bytes one pass writes: what it is held against.
  std::size_t bytes;
  // One pass; returns the count of combinations it reports (or written bytes for a baseline).
  std::function<std::int64_t()> pass;
  // The list a pass writes and what it must hold afterwards, byte for byte; nothing expected of a
  // baseline.
  std::span<std::byte> output;
  std::span<const std::byte> expected;
  // Whether this is a memset baseline rather than a workload.
  bool baseline = false;
  // Threads that write the list.
  int threads = 1;
  // Combinations a pass reports and writes: what its time per combination is counted over.
  std::int64_t combinations = CombinationCount;
};

// An entry whose pass writes `list` and returns the count it reports, which must be
// CombinationCount; `reference` is what the list must hold after every pass.
template <class List>
SuiteEntry Workload(std::string name, List& list, const List& reference,
                    std::function<std::int64_t()> pass) {
  return {std::move(name), sizeof(List), std::move(pass), std::as_writable_bytes(std::span(list)),
          std::as_bytes(std::span(reference))};
}

// Fills the entry's list with a pattern that no correct pass leaves in any entry (every byte has
// its top bit set, which no mask's highest byte, word or tuple number has) and that differs from
// one call to the next, runs one pass, and checks the count (the entry's combinations) and the
// whole list. Returns what is wrong, empty when the pass was right (always, for a baseline: it
// is only run once, so that its first timed pass does not pay for touching its pages).
std::string Check(const SuiteEntry& entry);

// The lists the suite's mask and tuple strategies fill (the window's mask run fills its own).
TDataList& MaskList();
TCombinationList& TupleList();

// A strategy writing the suite's list of its kind (MaskList or TupleList), named
// "masks/<name>" or "tuples/<name>"; defined for TDataList and TCombinationList.
template <class List>
SuiteEntry StrategyEntry(const std::string& name, std::function<void(List&)> fill, int threads = 1);

// The vector paths the suite registers: only Portable where the environment variable
// COMBOBENCH_PORTABLE holds a true setting (IsTrueSetting); only the one COMBOBENCH_VECTOR_PATH
// names ("portable", "avx2", "avx512"), to hold a faster machine to a slower path; every path
// the processor runs otherwise. Throws std::invalid_argument where COMBOBENCH_VECTOR_PATH names
// a path the processor cannot run.
std::vector<VectorPath> SuitePaths();

// The yardsticks: memset, and the plain loop of the widest stores of `path`, over `bytes`; named
// "memset/<size>" and "store/<size>".
SuiteEntry MemsetBaseline(std::span<std::byte> bytes, std::int64_t combinations = CombinationCount);
SuiteEntry StoreBaseline(std::span<std::byte> bytes, VectorPath path,
                         std::int64_t combinations = CombinationCount);

// How the suite registers one strategy, given the paths it runs (SuitePaths): once per path
// that both run, named "<name>/<path>", where it has several; once, named "<name>", on the widest
// such path where it has one path or is a yardstick (widest_only); not at all where there is none.
struct SuiteRun {
  std::string name;
  VectorPath path;
  friend bool operator==(const SuiteRun&, const SuiteRun&) = default;
};
std::vector<SuiteRun> SuiteRuns(const Strategy& strategy, std::span<const VectorPath> paths);

// The three workloads of the window, on the same functions and lists; every faster strategy of
// the strategy table for the same mask and tuple lists (once per path of SuitePaths where it has
// vector variants); and the two baselines. Names are "<list>/<strategy>[/<path>]".
std::vector<SuiteEntry> SuiteEntries();

// Registers each entry with Google Benchmark. Before an entry is first timed, one pass of it is
// checked (Check); a wrong one is reported as an error and never timed.
void RegisterSuite(const std::vector<SuiteEntry>& entries);

}  // namespace combobench::bench
