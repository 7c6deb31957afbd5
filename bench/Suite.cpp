#include "combobench/bench/Suite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "combobench/bench/Progress.h"
#include "combobench/bench/Registration.h"
#include "combobench/bench/ResultFile.h"
#include "combobench/bench/ShownRuns.h"
#include "combobench/bench/SummaryReporter.h"
#include "combobench/platform/OutputFile.h"
#include "combobench/platform/ProcessorPin.h"
#include "combobench/platform/Terminal.h"

namespace combobench::bench {
namespace {

// Google Benchmark's own default display reporter is one static object: it cannot be owned.
std::unique_ptr<benchmark::BenchmarkReporter> Reporter(
    Format format, benchmark::ConsoleReporter::OutputOptions console) {
  if (format == Format::Json) return std::make_unique<benchmark::JSONReporter>();
  if (format == Format::Csv) {
    // Deprecated upstream, but still a format the suite documents and users ask for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
  }
  return std::make_unique<benchmark::ConsoleReporter>(console);
}

// With the summary display, the console shows Google Benchmark's context (on standard error,
// where its table would put it) and leaves standard output to the summary.
class ContextReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    PrintBasicContext(&GetErrorStream(), context);
    return true;
  }
  void ReportRuns(const std::vector<Run>&) override {}
};

// Auto: a terminal that takes colour escapes. A Windows console takes them once they are turned
// on, which asking does, for Always too.
bool Colored(const Options& options, std::FILE* stream) {
  if (options.color == Color::Never) return false;
  return EnableTerminalEscapes(stream) || options.color == Color::Always;
}

// Where the summary goes, and how it looks, as the display flags say.
SummaryDisplay ShownAs(const Options& options) {
  const bool on_output = options.format == Format::Console && options.display == Display::Summary;
  const auto unit = options.time_unit;
  return {on_output, Colored(options, on_output ? stdout : stderr),
          unit == benchmark::kNanosecond    ? "ns"
          : unit == benchmark::kMillisecond ? "ms"
          : unit == benchmark::kSecond      ? "s"
                                            : "us",
          1e9 / benchmark::GetTimeUnitMultiplier(unit),
          options.display_aggregates_only || options.report_aggregates_only};
}

// What standard output shows, as Google Benchmark's display flags say.
std::unique_ptr<benchmark::BenchmarkReporter> DisplayReporter(const Options& options) {
  if (options.format == Format::Console && options.display == Display::Summary)
    return std::make_unique<ContextReporter>();
  using Console = benchmark::ConsoleReporter;
  int console = Colored(options, stdout) ? Console::OO_Color : Console::OO_None;
  if (options.counters_tabular) console |= Console::OO_Tabular;
  return Reporter(options.format, Console::OutputOptions(console));
}

// The reporter of --benchmark_out, in its format, into a text that ResultFile commits. Google
// Benchmark opens --benchmark_out itself whenever it is given a file reporter (replacing what
// stands there, and only once the lists are built): it is handed the null device to open, and this
// reporter ignores the stream it sets.
class TextReporter final : public benchmark::BenchmarkReporter {
 public:
  // `aggregates_only`: the format is passed the aggregates alone (ShownRuns).
  TextReporter(Format format, bool aggregates_only)
      : format_(Reporter(format, benchmark::ConsoleReporter::OO_None)), shown_(aggregates_only) {
    format_->SetOutputStream(&text_);
    format_->SetErrorStream(&text_);
  }
  bool ReportContext(const Context& context) override { return format_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    if (const std::vector<Run> shown = shown_(runs); !shown.empty()) format_->ReportRuns(shown);
  }
  void Finalize() override { format_->Finalize(); }
  std::string Text() const { return text_.str(); }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> format_;
  ShownRuns shown_;
  std::ostringstream text_;
};

// The filter, widened so that the memset baselines of the workloads it selects run too: without
// them no ratio can be computed. A negative filter is left as it is.
std::string WithBaselines(const std::string& filter, const std::vector<SuiteEntry>& entries) {
  if (filter.empty() || filter.starts_with('-')) return filter;
  const auto selects = FilterSelects(filter);
  std::set<std::size_t> needed;
  for (const SuiteEntry& entry : entries)
    if (!entry.Baseline() && selects(entry.name)) needed.insert(entry.bytes);
  std::string missing;
  for (const SuiteEntry& entry : entries)
    if (entry.Baseline() && needed.contains(entry.bytes) && !selects(entry.name)) {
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

// `path` made absolute, its links and dots resolved as far as it exists; lexically where even that
// fails. Absolute first: of a relative path that does not exist yet, weakly_canonical leaves it
// relative, and `r.json` and `$PWD/r.json` would differ. A last link to a file not there yet is
// followed too (weakly_canonical stops before it), as writing through it would (at most 40, as
// the system follows).
std::filesystem::path Resolved(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return fs::path(path).lexically_normal();
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(absolute, error)); ++links) {
    const fs::path target = fs::read_symlink(absolute, error);
    if (error) break;
    absolute = target.is_absolute() ? target : absolute.parent_path() / target;
  }
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : resolved;
}

// Whether two paths name one file that is or would be written whole (a device or a pipe, such as
// /dev/null, takes both): the same after links and dots, or the same file by another name (on
// Windows, in another case).
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(a, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) return false;
  if (fs::equivalent(a, b, error)) return true;
  return ComparedName(Resolved(a)) == ComparedName(Resolved(b));
}

// The CPU the one-thread entries are kept on, or none, and what the context says of it. Throws
// std::runtime_error, in one sentence, where the run may not use the CPU asked for; the CPU the
// run starts on is given up, and that said, where the system will not keep the thread there
// (a Windows process spread over several processor groups has no mask to pin within).
struct Pin {
  std::optional<int> cpu;
  std::string said;
};
Pin PinnedCpu(const Options& options) {
  if (options.pinning == Pinning::Off) return {std::nullopt, "off"};
  const int cpu = options.pinning == Pinning::Auto ? CurrentProcessor() : options.pin_cpu;
  try {
    const ProcessorPin tried(cpu);
  } catch (const std::exception& refused) {
    if (options.pinning == Pinning::Auto)
      return {std::nullopt, std::string("off: ") + refused.what()};
    throw std::runtime_error("--combobench_pin=" + std::to_string(cpu) + ": " + refused.what() +
                             ".");
  }
  return {cpu, std::to_string(cpu) + " (one-thread benchmarks)"};
}

int Run(const Options& options, const std::function<std::vector<SuiteEntry>()>& build,
        const std::vector<std::pair<std::string, std::string>>& context) {
  // Every output first, so that one that cannot be written costs nothing; none when listing.
  std::optional<ResultFile> out, summary;
  if (!options.list_tests) {
    if (options.out && options.summary_out && SameFile(*options.out, *options.summary_out))
      throw std::runtime_error("--benchmark_out and --combobench_summary_out name the same file, " +
                               *options.summary_out + ": the summary would replace the results.");
    if (options.out) out.emplace(*options.out, "the results");
    if (options.summary_out) summary.emplace(*options.summary_out, "the summary");
  }
  const Pin pinned = PinnedCpu(options);
  const std::vector<SuiteEntry> entries = build();

  const std::string filter = WithBaselines(options.filter, entries);
  // A filter that ends a name with '$' meets the timing mode Google Benchmark puts after it.
  const bool anchored = options.filter.ends_with('$') && !options.filter.ends_with("real_time$");
  const std::string none =
      "nothing was measured: --benchmark_filter=" + options.filter +
      " matches none of the suite's benchmarks (--benchmark_list_tests=true lists them" +
      (anchored ? ", each ending in /real_time" : "") + ").";
  // Said before Google Benchmark, whose own line would come first.
  const std::size_t selected = Selected(filter, entries);
  if (selected == 0) return Fail(none);
  std::vector<std::string> args =
      GoogleBenchmarkArguments(options, filter, out ? NullDevice() : "");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  benchmark::Initialize(&argc, argv.data());
  if (benchmark::ReportUnrecognizedArguments(argc, argv.data())) return 1;

  benchmark::ClearRegisteredBenchmarks();
  RegisterSuite(entries, pinned.cpu);
  SummaryReporter reporter(DisplayReporter(options), {entries.begin(), entries.end()},
                           ShownAs(options));
  // With where the one-thread entries run, for the result file and the summary alike.
  std::vector<std::pair<std::string, std::string>> shown = context;
  shown.emplace_back("combobench_pinned_cpu", pinned.said);
  // For the scripts, which hold every benchmark against the first; and the byte they write, in the
  // summary too, so that its ratios say what they were held against.
  shown.emplace_back("combobench_yardsticks", YardstickNames());
  shown.emplace_back("combobench_yardstick_byte", YardstickByteName());
  for (const auto& [key, value] : shown) benchmark::AddCustomContext(key, value);
  reporter.SetContext(shown);
  std::optional<TextReporter> results;
  if (out) results.emplace(options.out_format, options.report_aggregates_only);
  std::size_t measured = 0;
  {
    Progress progress(static_cast<int>(selected) * options.repetitions, options.min_time);
    measured = benchmark::RunSpecifiedBenchmarks(&reporter, results ? &*results : nullptr);
  }

  if (measured == 0) return Fail(none);
  // Each output is written even where the other cannot be: results lost need not take the summary
  // with them.
  bool written = true;
  const auto commit = [&](std::optional<ResultFile>& file, const auto& text) {
    if (!file) return;
    try {
      file->Commit(text());
    } catch (const std::runtime_error& failure) {
      written = Fail(failure.what()) == 0;
    }
  };
  commit(out, [&] { return results->Text(); });
  commit(summary, [&] { return options.summary_format->write(reporter.Table()); });
  if (!written) return 1;
  if (reporter.AnyErrors())
    return Fail("a benchmark failed (see its ERROR line); its figures were not taken.");
  return 0;
}

}  // namespace

int Fail(const std::string& sentence) {
  std::cerr << "combobench-bench: " << sentence << "\n";
  return 1;
}

void PrintHelp() {
  std::fputs(HelpText().c_str(), stdout);
  benchmark::PrintDefaultHelp();
}

int RunSuite(const Options& options, const std::function<std::vector<SuiteEntry>()>& build,
             const std::vector<std::pair<std::string, std::string>>& context) {
  try {
    return Run(options, build, context);
  } catch (const std::bad_alloc&) {
    // Where the size is known, the allocation says so itself (a runtime_error).
    return Fail("out of memory while building or timing the benchmarks.");
  } catch (const std::runtime_error& error) {
    // The suite's own end in a full stop; the system's (std::system_error) do not.
    std::string said = error.what();
    if (!said.ends_with('.')) said += '.';
    return Fail(said);
  }
}

}  // namespace combobench::bench
