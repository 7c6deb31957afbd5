#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combobench/bench/Entry.h"
#include "combobench/bench/Statistics.h"
#include "combobench/bench/Yardsticks.h"

namespace combobench::bench {

// Above this coefficient of variation a row's figure is called unreliable.
inline constexpr double NoisyCv = 0.05;
// A single-thread row whose real time exceeds its CPU time by this factor lost the processor.
inline constexpr double PreemptedRatio = 1.25;
// The all-CPU store loop waited for CPUs that other programs held where it took more than twice
// one thread's time over the same bytes and this beyond: its hand-off takes microseconds, a wait
// for a CPU a time slice of milliseconds.
inline constexpr double BusyMarginNs = 20'000;
// A row that writes its list in less than this share of memset's time over the same bytes,
// times its threads, did not write it in every timed pass (a pass that skips the work where the
// list is already right: only the checked passes begin on poison).
inline constexpr double TooFastShare = 0.1;

// One benchmark's line of the summary: its entry, and what was measured of it.
struct SummaryRow : Entry {
  std::string list;          // the name up to its first '/'
  int rank = 0;              // 1 for the fastest of its list; 0 for a yardstick or an error
  std::string error;         // why there is no figure; empty when there is one
  double median_ns = 0;      // per pass, real time, median of the repetitions
  std::optional<double> cv;  // of the repetitions; none without repetitions
  std::optional<double> real_per_cpu;  // median real time over median CPU time
  // Per yardstick (Index), the median over the yardstick's median of the same bytes, and its
  // uncertainty: one standard error, from both medians' standard errors, each 1.2533 x 1.4826 x
  // the median absolute deviation of the repetitions / sqrt(repetitions), added in quadrature.
  // None where the row is not held against it (HeldAgainst) or a figure is missing; `no_ratio`
  // says why the first yardstick's is missing.
  std::array<std::optional<Ratio>, YardstickCount> versus;
  std::string no_ratio;

  std::optional<Ratio>& Versus(Yardstick yardstick) { return versus[Index(yardstick)]; }
  const std::optional<Ratio>& Versus(Yardstick yardstick) const { return versus[Index(yardstick)]; }
};

// What the summary says of one run.
struct SummaryTable {
  std::vector<SummaryRow> rows;  // ranked within each list, lists in the order first named
  std::optional<double> load_start, load_end;  // one-minute load average
  int cpus = 0;                                // logical processors online
  int usable_cpus = 0;  // of which the suite may run on (its affinity); 0 where unknown
  // Where and how it was measured, as the result file's context names it ("combobench_cpu_model",
  // "combobench_commit", ...), so that an exported summary is citable on its own.
  std::vector<std::pair<std::string, std::string>> context;
  int repetitions = 0;  // of each benchmark; 0 where unknown
  // The unit of the console's time per pass, as --benchmark_time_unit names it.
  std::string time_unit = "us";
  double time_unit_ns = 1000;
};

// Why a row's figure cannot be trusted.
enum class Unreliability {
  Noisy,       // its cv is above NoisyCv
  Preempted,   // one thread, real time above PreemptedRatio times its CPU time
  SharedCpus,  // more threads than usable CPUs: they took turns
  BusyCpus,    // the all-CPU store loop of its bytes waited for CPUs that others held
  TooFast,     // faster than its list can be written: its timed passes did not all write it
};
struct Unreliable {
  Unreliability kind;
  std::string detail;  // as "cv 20.0 %"
};
// Every reason `row`'s figure is unreliable, in the order of Unreliability; none when it is
// steady or has no figure.
std::vector<Unreliable> UnreliableReasons(const SummaryRow& row, const SummaryTable& table);

double NanosecondsPerCombination(const SummaryRow& row);
double CombinationsPerSecond(const SummaryRow& row);
double BytesPerSecond(const SummaryRow& row);

// The table for a terminal, under 100 columns for the suite's names (without GB/s): ranked per
// list, lists apart, the ratios as "1.37x ± 0.08", unreliable rows marked "!". With `color`, the
// marks and errors are coloured as Google Benchmark colours its table.
std::string FormatText(const SummaryTable& table, bool color = false);
// The same as an object {"context": ..., "repetitions": ..., "load_average": ..., "rows": [...]},
// one member per column, each row with "unreliable" and its "unreliable_reason".
std::string FormatJson(const SummaryTable& table);
// A header line and one line per row, every column, then the context's keys, "repetitions" and
// the load average's "load_average_start", "_end", "_cpus" and "_usable_cpus", the same in every
// row (RFC 4180: fields with commas, quotes or line breaks quoted).
std::string FormatCsv(const SummaryTable& table);
// A Markdown table, ready to paste into an issue or a README, with where it was measured.
std::string FormatMarkdown(const SummaryTable& table);

// Where rows are unreliable (UnreliableReasons): one line with how many and why (a count per
// reason), the load around the run, and what to do; empty when every row is steady. Each row's
// reasons are in the exports.
std::string NoiseWarning(const SummaryTable& table);

}  // namespace combobench::bench
