#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"
#include "combobench/enumeration/GuardedList.h"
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
  // The guards right before and after `output`, which no pass may write; empty where the list
  // has none (every list of the suite has them).
  std::span<std::byte> before = {};
  std::span<std::byte> after = {};
};

// An entry whose pass writes the guarded `list` and returns the count it reports, which must be
// CombinationCount; `reference` is what the list must hold after every pass.
template <class List>
SuiteEntry Workload(std::string name, GuardedList<List>& list, const List& reference,
                    std::function<std::int64_t()> pass) {
  SuiteEntry entry{std::move(name), sizeof(List), std::move(pass),
                   std::as_writable_bytes(std::span(list.list)),
                   std::as_bytes(std::span(reference))};
  entry.before = list.before;
  entry.after = list.after;
  return entry;
}

// Fills the entry's list with a pattern that no correct pass leaves in any entry (every byte has
// its top bit set, which no mask's highest byte, word or tuple number has) and that differs from
// one call to the next, and its guards with a fixed one of the same kind; runs one pass, and
// checks the guards, the count (the entry's combinations) and the whole list. Returns what is
// wrong, empty when the pass was right (for a baseline, when it kept to its list: its output is
// not compared, it is only run once so that its first timed pass does not pay for touching its
// pages).
//
// When the entry is timed, its last timed pass is checked the same way: the list is poisoned
// again before it, outside the timed stretch, so that a pass that writes nothing (or less than
// the whole list) after a right first one is an error too.
std::string Check(const SuiteEntry& entry);

// The lists the suite's mask and tuple strategies fill (the window's mask run fills its own),
// between guards, cache-line aligned.
TDataList& MaskList();
TCombinationList& TupleList();

// A strategy writing the suite's list of its kind (MaskList or TupleList), named
// "masks/<name>" or "tuples/<name>"; defined for TDataList and TCombinationList.
template <class List>
SuiteEntry StrategyEntry(const std::string& name, std::function<void(List&)> fill, int threads = 1);

// The yardsticks of `workload`: memset, and the plain loop of the widest stores of `path`, over
// the bytes of its list, between its guards, counted over its combinations; named
// "memset/<size>" and "store/<size>".
SuiteEntry MemsetBaseline(const SuiteEntry& workload);
SuiteEntry StoreBaseline(const SuiteEntry& workload, VectorPath path);

// How the suite registers one strategy, given the paths it runs (Options::Paths): once per path
// that both run, named "<name>/<path>", where it has several; once, named "<name>", on the widest
// such path where it has one path or is a yardstick (widest_only); not at all where there is none.
struct SuiteRun {
  std::string name;
  VectorPath path;
  friend bool operator==(const SuiteRun&, const SuiteRun&) = default;
};
std::vector<SuiteRun> SuiteRuns(const Strategy& strategy, std::span<const VectorPath> paths);

// The three workloads of the window, on the same functions and lists; every faster strategy of
// the strategy table for the same mask and tuple lists (once per path of `paths` where it has
// vector variants); and the two baselines. Names are "<list>/<strategy>[/<path>]".
std::vector<SuiteEntry> SuiteEntries(const std::vector<VectorPath>& paths = SupportedPaths());

// Registers each entry with Google Benchmark, in the default time unit (--benchmark_time_unit).
// Before an entry is first timed, one pass of it is
// checked (Check); a wrong one is reported as an error and never timed.
void RegisterSuite(const std::vector<SuiteEntry>& entries);

}  // namespace combobench::bench
