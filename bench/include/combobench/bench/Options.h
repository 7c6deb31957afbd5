#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "combobench/bench/ExportFormats.h"
#include "combobench/common/VectorPath.h"

namespace combobench::bench {

// A format of Google Benchmark's reporters.
enum class Format { Console, Json, Csv };
// What a console run shows on standard output: the suite's ranked summary, or Google
// Benchmark's table.
enum class Display { Summary, Table };
// Whether the console table is coloured: where standard output is a terminal, always or never.
enum class Color { Auto, Always, Never };
// Where the one-thread benchmarks run: on the CPU the run starts on, where the scheduler puts
// them, or on a CPU given by number.
enum class Pinning { Auto, Off, Cpu };

inline constexpr int MaxSpaceN = 64;
// The highest CPU number --combobench_pin takes; whether the run may use it is asked at the run.
inline constexpr int MaxPinnedCpu = 65535;

// A panel of the cost curve over k whose k is half of each n: k = n/2 for every even n.
inline constexpr int HalfOfN = 0;
// The panels of --combobench_curve_k given alone: the small k whose largest lists still pass
// 64 KB (k = 2 never does: C(64, 2) masks take 16 KB), those that reach 1 GB, and n/2.
inline constexpr int CurveKDefault[] = {3, 4, 5, 6, 8, HalfOfN};

// k of the numbers 1 to n, 1 <= k <= n <= 64: one space of combinations the library enumerates.
struct SpaceSize {
  int n = 0;
  int k = 0;
  friend bool operator==(const SpaceSize&, const SpaceSize&) = default;
};

// Everything a run of the suite is told, read once (ParseOptions) before anything is allocated,
// opened or run; nothing reads a flag or a setting after that. Each default is here with its
// reason.
struct Options {
  // The program's name, as the command line gives it: Google Benchmark's context shows it.
  std::string program = "combobench-bench";
  // --help: the suite's flags and Google Benchmark's; nothing is opened or run.
  bool help = false;

  // The suite's own flags.
  // --combobench_curve: the cost curve in place of the default benchmarks. Off, since it needs
  // about 1.4 GB and ten times as long.
  bool curve = false;
  // --combobench_curve_k=K,...: the cost curve over k in place of the default benchmarks, a
  // panel per k (HalfOfN for "n/2"); given alone, CurveKDefault. Off, since its lists and their
  // references need about 11 GB, and half an hour at the default repetitions.
  std::vector<int> curve_k;
  // --combobench_nk=N:K,N:K,... and --combobench_n=N with --combobench_k=K (one pair, first):
  // in place of the default benchmarks, the library's fills, visits and ranks for these spaces.
  // None by default: each pair's lists and references may need gigabytes.
  std::vector<SpaceSize> spaces;
  // What --combobench_n and --combobench_k said, joined into `spaces` once every flag is read.
  std::optional<int> n, k;
  // --combobench_summary_out: where the summary table is also written; by default only to
  // standard error, where the run always prints it.
  std::optional<std::string> summary_out;
  // --combobench_summary_format: the first of ExportFormats, JSON, the format a program reads
  // back.
  const ExportFormat* summary_format = ExportFormats().data();
  // --combobench_display: the ranked summary, the part people read, where Google Benchmark's
  // table (five aggregate rows per benchmark, up to 200 columns) would bury it. Only the console
  // format has a choice: JSON and CSV go to standard output as they are, the summary beside them
  // on standard error.
  Display display = Display::Summary;
  // --combobench_pin=auto|off|CPU: the CPU each one-thread benchmark (a yardstick too) is kept
  // on while it is checked and timed; by default the one the run starts on, since the scheduler
  // may put a row and the store loop it is held against on CPUs that write at different speeds
  // (a tenth apart on one virtual machine). Benchmarks of several threads are never pinned.
  Pinning pinning = Pinning::Auto;
  int pin_cpu = 0;  // with Pinning::Cpu
  // COMBOBENCH_PORTABLE=1 (Portable) or COMBOBENCH_VECTOR_PATH: the one vector path registered,
  // to hold a faster machine to a slower path; by default every path the processor runs.
  std::optional<VectorPath> only_path;

  // Google Benchmark's flags, all passed on by GoogleBenchmarkArguments.
  // --benchmark_filter: empty selects every benchmark, as in Google Benchmark.
  std::string filter;
  // --benchmark_repetitions: 10, where Google Benchmark has 1: a median and its spread need
  // several, and 10 keep a default run at about four minutes.
  int repetitions = 10;
  // --benchmark_enable_random_interleaving: on, where Google Benchmark has off, so that drift
  // of the machine during the run hits every benchmark alike.
  bool random_interleaving = true;
  // --benchmark_display_aggregates_only: on, where Google Benchmark has off: the console shows
  // the aggregates of 10 repetitions, while --benchmark_out still gets every repetition.
  bool display_aggregates_only = true;
  // --benchmark_report_aggregates_only: off, as in Google Benchmark.
  bool report_aggregates_only = false;
  // --benchmark_min_time: seconds per repetition, Google Benchmark's 0.5.
  double min_time = 0.5;
  // --benchmark_min_warmup_time: seconds, Google Benchmark's 0: the check before timing has
  // already run each benchmark once and touched its pages.
  double min_warmup_time = 0;
  // --benchmark_format: the table on standard output, console as in Google Benchmark.
  Format format = Format::Console;
  // --benchmark_out: where every repetition is also written; nowhere by default.
  std::optional<std::string> out;
  // --benchmark_out_format: JSON, as in Google Benchmark; the comparison scripts read it.
  Format out_format = Format::Json;
  // --benchmark_color: auto, as in Google Benchmark.
  Color color = Color::Auto;
  // --benchmark_counters_tabular: off, as in Google Benchmark; honoured by the table, and refused
  // with the summary display, which has no counters to lay out.
  bool counters_tabular = false;
  // --benchmark_time_unit: microseconds, where Google Benchmark has nanoseconds: a pass takes
  // from 50 us to 10 ms, which nanoseconds would show with seven digits.
  benchmark::TimeUnit time_unit = benchmark::kMicrosecond;
  // --benchmark_list_tests: off, as in Google Benchmark; lists the names and runs nothing.
  bool list_tests = false;
  // --benchmark_context=key=value,...: extra pairs for the result's context; none by default.
  std::vector<std::pair<std::string, std::string>> context;
  // --v: Google Benchmark's verbosity, 0 as there.
  int verbosity = 0;

  // The vector paths to register: `only_path`, or every path the processor runs.
  std::vector<VectorPath> Paths() const;
};

// Reads an environment variable; null where it is unset.
using Environment = std::function<const char*(const char* name)>;

// Reads the command line `args` (the program's name first) and the environment: Google
// Benchmark's flags also from BENCHMARK_<FLAG> variables, as Google Benchmark reads them, the
// command line overriding; COMBOBENCH_PORTABLE and COMBOBENCH_VECTOR_PATH. Every flag the suite
// documents or passes on is checked, and where one is given twice the last counts. Returns the
// options, or one sentence naming the first bad value: an unknown flag (a mistyped
// --combobench_ or --benchmark_ flag among them), a value Google Benchmark would misread,
// ignore or answer with its help, a filter that is not a regular expression, a vector path the
// processor cannot run or that contradicts COMBOBENCH_PORTABLE.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args,
                                                const Environment& environment);

// The command line for Google Benchmark: the program's name, then every one of its flags with
// the value of `options`, so that neither its defaults nor its environment variables count;
// `filter` and `out` stand for --benchmark_filter and --benchmark_out.
std::vector<std::string> GoogleBenchmarkArguments(const Options& options, const std::string& filter,
                                                  const std::string& out);

// What --help says of the suite before Google Benchmark's own list of its flags.
std::string HelpText();

// Whether --benchmark_filter=`filter` selects a benchmark named `name`, as Google Benchmark
// matches it (the name with "/real_time", an extended regular expression searched for; a leading
// '-' negates; empty or "all" selects everything). Throws std::regex_error on a bad pattern.
std::function<bool(const std::string& name)> FilterSelects(const std::string& filter);

}  // namespace combobench::bench
