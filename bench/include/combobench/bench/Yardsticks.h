#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "combobench/common/VectorPath.h"

namespace combobench::bench {

struct Entry;
struct SuiteEntry;

// What the suite holds the strategies against: writes of the same bytes that enumerate nothing.
// Adding one is a value here and a row in the table of Yardsticks.cpp; its entries, its columns
// in every format and the scripts' ratios follow from that row.
enum class Yardstick { Memset, Store, StoreAllCpus };
inline constexpr std::size_t YardstickCount = 3;

struct YardstickRow {
  Yardstick kind;
  // Its entries are "<name>/<bytes>"; its columns "vs_<name>" and "vs_<name>_error" in the
  // exports, "vs <name>" in the Markdown and console tables.
  std::string_view name;
  // What the summary's heading says a row is held against, as "memset's".
  std::string_view over;
  // The workloads held against it: those with at least this many threads. Every yardstick later
  // in the table is held against it too.
  int min_threads;
  // One pass over `bytes`, on `path` where it has vector code.
  void (*write)(std::span<std::byte> bytes, VectorPath path);
  // The threads that write, where more than one: started when its entry is made, before any
  // timing, and kept between passes.
  int (*threads)() = nullptr;
  // On the console, where every column must fit: the rows held against it show their ratio to
  // it in the column of this yardstick, which the heading says, and it has no column of its own.
  std::optional<Yardstick> shown_as = std::nullopt;
};

// Every yardstick, in the order of Yardstick: the first is the one every figure is called
// unmeasurable without (the rows' "no ratio" reason) and the scripts' ratios are to.
std::span<const YardstickRow> Yardsticks();
const YardstickRow& RowOf(Yardstick yardstick);
constexpr std::size_t Index(Yardstick yardstick) { return static_cast<std::size_t>(yardstick); }

// Whether `entry` is held against `yardstick`: a workload with at least its min_threads, or a
// yardstick later in the table.
bool HeldAgainst(const Entry& entry, Yardstick yardstick);

// The yardstick's entry over the list of `workload`, between its guards, counted over its
// combinations, named "<name>/<bytes>"; on the widest stores of `path`.
SuiteEntry YardstickEntry(Yardstick yardstick, const SuiteEntry& workload, VectorPath path);

// The yardsticks' names, as the result file's context lists them for the scripts:
// "memset,store".
std::string YardstickNames();

// The byte the yardsticks write, as the result file's context gives it for the scripts: "0x5a".
std::string YardstickByteName();

}  // namespace combobench::bench
