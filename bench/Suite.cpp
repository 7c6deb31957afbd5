#include "combobench/bench/Suite.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include "combobench/bench/Arguments.h"
#include "combobench/bench/Progress.h"
#include "combobench/bench/ResultFile.h"
#include "combobench/bench/SummaryReporter.h"

namespace combobench::bench {
namespace {

// Google Benchmark's own default display reporter is one static object: it cannot be owned.
std::unique_ptr<benchmark::BenchmarkReporter> DisplayReporter(
    const std::vector<std::string>& args) {
  const std::string format = FlagValue(args, "benchmark_format").value_or("console");
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  if (format == "csv") {
    // Deprecated upstream, but still a format the suite documents and users ask for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
  }
  const std::string color = FlagValue(args, "benchmark_color").value_or("auto");
  const bool colored = color == "auto" ? isatty(STDOUT_FILENO) != 0
                                       : color == "true" || color == "yes" || color == "1";
  return std::make_unique<benchmark::ConsoleReporter>(
      colored ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
}

// --help: the suite's own flags and settings, then Google Benchmark's.
void PrintHelp() {
  std::fputs(
      "combobench-bench: times the window's three enumerators and faster strategies for the same\n"
      "lists against memset of the same bytes, checking every output before timing it.\n"
      "\n"
      "The suite's own flags:\n"
      "  --combobench_summary_out=FILE      also write the summary table (every column, the\n"
      "                                     ratio to memset and its uncertainty, the ranking)\n"
      "  --combobench_summary_format=json|csv|md   its format (default json)\n"
      "  --combobench_curve=true            in place of the default benchmarks, the cost curve:\n"
      "                                     the mask strategies, memset and the store loop on\n"
      "                                     lists of C(n, 6) masks, n from 16 to 56 (64 KB to\n"
      "                                     260 MB; about 1.4 GB of memory)\n"
      "\n"
      "Defaults, which the command line overrides: --benchmark_repetitions=10\n"
      "  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true\n"
      "\n"
      "Environment: COMBOBENCH_PORTABLE=1 (or true, yes, on) registers only the portable path of\n"
      "the strategies with vector variants; COMBOBENCH_VECTOR_PATH=portable|avx2|avx512 only that\n"
      "one.\n"
      "\n"
      "Standard output carries the table (or --benchmark_format=json|csv); progress, the summary\n"
      "and warnings go to standard error.\n"
      "\n"
      "Google Benchmark's flags:\n",
      stdout);
  benchmark::PrintDefaultHelp();
}

int Fail(const std::string& sentence) {
  std::cerr << "combobench-bench: " << sentence << "\n";
  return 1;
}

// The filter, widened so that the memset baselines of the workloads it selects run too: without
// them no ratio can be computed. A negative filter is left as it is.
std::string WithBaselines(const std::string& filter, const std::vector<SuiteEntry>& entries) {
  if (filter.empty() || filter.starts_with('-')) return filter;
  const auto selects = FilterSelects(filter);
  std::set<std::size_t> needed;
  for (const SuiteEntry& entry : entries)
    if (!entry.baseline && selects(entry.name)) needed.insert(entry.bytes);
  std::string missing;
  for (const SuiteEntry& entry : entries)
    if (entry.baseline && needed.contains(entry.bytes) && !selects(entry.name)) {
      if (!missing.empty()) missing += '|';
      missing += entry.name;
    }
  if (missing.empty()) return filter;
  return "(" + filter + ")|^(" + missing + ")/";
}

// How many of the entries the filter selects, as Google Benchmark matches them.
std::size_t Selected(const std::string& filter, const std::vector<SuiteEntry>& entries) {
  const auto selects = FilterSelects(filter);
  return std::size_t(std::count_if(entries.begin(), entries.end(),
                                   [&](const SuiteEntry& entry) { return selects(entry.name); }));
}

// Writes the summary table where --combobench_summary_out says, in its format.
void WriteSummary(const std::string& path, const std::string& format, const SummaryTable& table) {
  const std::string text = format == "csv"  ? FormatCsv(table)
                           : format == "md" ? FormatMarkdown(table)
                                            : FormatJson(table);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file)
    throw std::runtime_error("cannot write the summary to " + path + ": " +
                             std::generic_category().message(errno) + ".");
}

}  // namespace

int RunSuite(const std::vector<std::string>& args, const std::vector<SuiteEntry>& entries) {
  // What a careful measurement wants by default; the command line comes after and overrides.
  // Aggregates on the console; every repetition still goes to --benchmark_out.
  std::vector<std::string> full = {
      args.empty() ? "combobench-bench" : args.front(), "--benchmark_repetitions=10",
      "--benchmark_enable_random_interleaving=true", "--benchmark_display_aggregates_only=true"};
  if (!args.empty()) full.insert(full.end(), args.begin() + 1, args.end());
  if (std::string problem = CheckArguments(full); !problem.empty()) return Fail(problem);

  // The suite's own flags, which Google Benchmark would call unrecognised.
  const auto summary_out = FlagValue(full, "combobench_summary_out");
  const std::string summary_format = FlagValue(full, "combobench_summary_format").value_or("json");
  std::erase_if(full, [](const std::string& arg) { return arg.starts_with("--combobench_"); });
  if (auto filter = FlagValue(full, "benchmark_filter"))
    full.push_back("--benchmark_filter=" + WithBaselines(*filter, entries));

  std::optional<ResultFile> out;
  if (auto path = FlagValue(full, "benchmark_out")) {
    try {
      out.emplace(*path);
    } catch (const std::runtime_error& error) {
      return Fail(error.what());
    }
    full.push_back("--benchmark_out=" + out->TemporaryPath());
  }

  std::vector<char*> argv;
  for (std::string& arg : full) argv.push_back(arg.data());
  int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  benchmark::Initialize(&argc, argv.data(), PrintHelp);
  if (benchmark::ReportUnrecognizedArguments(argc, argv.data())) return 1;

  benchmark::ClearRegisteredBenchmarks();
  RegisterSuite(entries);
  std::vector<SummaryInput> inputs;
  for (const SuiteEntry& entry : entries)
    inputs.push_back({entry.name, entry.bytes, entry.baseline, entry.threads, entry.combinations});
  SummaryReporter reporter(DisplayReporter(full), std::move(inputs));
  std::size_t measured = 0;
  {
    Progress progress(static_cast<int>(Selected(benchmark::GetBenchmarkFilter(), entries)) *
                          std::stoi(FlagValue(full, "benchmark_repetitions").value_or("1")),
                      std::stod(FlagValue(full, "benchmark_min_time").value_or("0.5")));
    measured = benchmark::RunSpecifiedBenchmarks(&reporter);
  }

  if (measured == 0)
    return Fail(
        "nothing was measured: --benchmark_filter=" + benchmark::GetBenchmarkFilter() +
        " matches none of the suite's benchmarks (--benchmark_list_tests=true lists them).");
  try {
    if (out) out->Commit();
    if (summary_out) WriteSummary(*summary_out, summary_format, reporter.Table());
  } catch (const std::runtime_error& error) {
    return Fail(error.what());
  }
  if (reporter.AnyErrors())
    return Fail("a benchmark failed (see its ERROR line); its figures were not taken.");
  return 0;
}

}  // namespace combobench::bench
