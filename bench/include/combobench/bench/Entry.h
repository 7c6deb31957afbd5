#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "combobench/bench/Yardsticks.h"
#include "combobench/enumeration/Combination.h"
#include "combobench/enumeration/GuardedList.h"

namespace combobench::bench {

// What the suite knows of one timed thing from its registration to its row of the summary.
struct Entry {
  std::string name;  // "<list>/<strategy>[/<path>]", or "<yardstick>/<bytes>"
  // Bytes one pass writes: what it is held against.
  std::size_t bytes = 0;
  // Which yardstick it is; none for a workload.
  std::optional<Yardstick> yardstick = std::nullopt;
  // Threads that write the list; with 1, the pass runs on the calling thread and starts none.
  int threads = 1;
  // Combinations a pass reports and writes: what its time per combination is counted over.
  std::int64_t combinations = CombinationCount;
  // A pass of `combinations` calls (rank, unrank) that writes no list: held against no
  // yardstick, its time per combination is per call.
  bool calls = false;

  bool Baseline() const { return yardstick.has_value(); }
};

// What an entry builder makes: entries that run, with their lists and references; or, for
// --benchmark_list_tests, the same names, sizes and threads with no list allocated and passes
// that throw std::logic_error.
enum class Build { Runnable, NamesOnly };

// The pass of an entry built NamesOnly.
std::int64_t UnbuiltPass();

// One timed thing of the suite, and how it runs.
struct SuiteEntry : Entry {
  // One pass; returns the count of combinations it reports (or written bytes for a yardstick).
  std::function<std::int64_t()> pass;
  // The list a pass writes and what it must hold afterwards, byte for byte; nothing expected of
  // a yardstick.
  std::span<std::byte> output;
  std::span<const std::byte> expected;
  // The guards right before and after `output`, which no pass may write; empty where the list
  // has none (every list of the suite has them).
  std::span<std::byte> before = {};
  std::span<std::byte> after = {};
};

// An entry whose pass writes the guarded `list` and returns the count it reports, which must be
// CombinationCount; `reference` is what the list must hold after every pass.
template <class List>
SuiteEntry GuardedEntry(std::string name, GuardedList<List>& list, const List& reference,
                        std::function<std::int64_t()> pass) {
  SuiteEntry entry{{std::move(name), sizeof(List)},
                   std::move(pass),
                   std::as_writable_bytes(std::span(list.list)),
                   std::as_bytes(std::span(reference)),
                   list.before,
                   list.after};
  return entry;
}

}  // namespace combobench::bench
