/*
 * Checks that two independent calculations of the same ratios agree: the C++ summary reporter and
 * the Python comparison script. Read() extracts the repetitions from one fixed result file, the
 * test turns them into median and spread aggregates for SummaryReporter, and PythonRatios() lets
 * the script work on the same file. The values and errors are then compared row by row, so a
 * change to the formula on one side alone shows up here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "combobench/bench/Statistics.h"
#include "combobench/bench/SummaryReporter.h"

namespace combobench::bench {
namespace {

using Run = benchmark::BenchmarkReporter::Run;

// The reporter that SummaryReporter wraps; it prints nothing, and returning true lets the run go
// on.
class Silent final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>&) override {}
};

struct Repetitions {
  std::size_t bytes = 0;
  std::vector<double> microseconds;
};

// The repetitions of a result file written one benchmark per line, as the fixture is.
std::map<std::string, Repetitions> Read(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  // The captured name leaves out the "/real_time" suffix, so it matches the names the script
  // prints.
  const std::regex name("\"run_name\": \"([^\"]+)/real_time\""),
      bytes("\"bytes_per_pass\": ([0-9.]+)"), time("\"real_time\": ([0-9.]+)"),
      unit("\"time_unit\": \"us\"");
  std::map<std::string, Repetitions> runs;
  for (std::string line; std::getline(file, line);) {
    std::smatch n, b, t;
    // Skips the context and the aggregates already in the file; the test computes its own
    // aggregates from the repetitions.
    if (line.find("\"run_type\": \"iteration\"") == std::string::npos) continue;
    EXPECT_TRUE(std::regex_search(line, n, name) && std::regex_search(line, b, bytes) &&
                std::regex_search(line, t, time) && std::regex_search(line, unit))
        << line;
    // The first line of a benchmark creates its entry, and later repetitions append to it.
    Repetitions& run = runs[n[1]];
    run.bytes = std::size_t(std::stod(b[1]));
    run.microseconds.push_back(std::stod(t[1]));
  }
  return runs;
}

// An aggregate run as Google Benchmark hands it over: `value` in seconds.
Run Aggregate(const std::string& name, const char* aggregate, double seconds, int repetitions) {
  Run run;
  run.run_name.function_name = name;
  run.time_unit = benchmark::kMicrosecond;
  // With one iteration the accumulated time is the time per iteration: 0.00025 seconds comes back
  // as 250 in microseconds.
  run.iterations = 1;
  run.real_accumulated_time = seconds;
  run.repetitions = repetitions;
  run.run_type = Run::RT_Aggregate;
  run.aggregate_name = aggregate;
  return run;
}

// "name ratio error" per workload, as bench/compare_runs.py computes them from `path`, under
// Debian's own Python, as scripts/compare.sh runs it.
std::map<std::string, std::pair<double, double>> PythonRatios(const std::string& path) {
  // repr() prints enough digits to restore the same double, so the text between the two programs
  // costs no precision. `path` is pasted between single quotes and must contain no quotes.
  const std::string command =
      "/usr/bin/python3 -B -c \"import sys; sys.path.insert(0, '" COMBOBENCH_BENCH_SOURCES
      "'); import result_file, compare_runs; d = result_file.load('" +
      path +
      "'); r = compare_runs.ratios(result_file.repetitions(d), result_file.yardsticks(d)[0]); "
      "[print(n, repr(v), repr(e)) for n, (v, e) in sorted(r.items())]\"";
  // pclose runs when the pipe goes out of scope, and is not called if popen returned null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::map<std::string, std::pair<double, double>> ratios;
  if (!pipe) return ratios;
  char name[256];
  double value = 0, error = 0;
  // The width of 255 leaves room for the terminator. Reading stops at the end or at the first line
  // of another shape, so a script that fails before printing gives an empty map.
  while (std::fscanf(pipe.get(), "%255s %lf %lf", name, &value, &error) == 3)
    ratios[name] = {value, error};
  return ratios;
}

TEST(Statistics, TheSummaryAndTheComparisonScriptAgreeOnAFixedFile) {
  const std::string path = COMBOBENCH_FIXTURES "/ten-new.json";
  const auto runs = Read(path);
  ASSERT_EQ(runs.size(), 5u);
  std::vector<Entry> inputs;
  // The prefix decides the role: "memset/" and "store/" are yardsticks, and other names are
  // workloads to be compared with them.
  for (const auto& [name, run] : runs)
    inputs.push_back({name, run.bytes,
                      name.starts_with("memset/")  ? std::optional(Yardstick::Memset)
                      : name.starts_with("store/") ? std::optional(Yardstick::Store)
                                                   : std::nullopt});
  SummaryReporter reporter(std::make_unique<Silent>(), inputs);
  for (const auto& [name, run] : runs) {
    // The median from Google Benchmark, the spread from the suite's own statistic.
    const int n = static_cast<int>(run.microseconds.size());
    // The file holds microseconds and the reporter expects seconds, hence the factor 1e-6.
    reporter.ReportRuns(
        {Aggregate(name, "median", Median(run.microseconds) * 1e-6, n),
         Aggregate(name, "mad", MedianAbsoluteDeviation(run.microseconds) * 1e-6, n)});
  }
  const auto python = PythonRatios(path);
  // Checked before the rows, so that a missing interpreter is reported as such and not as a
  // missing name.
  ASSERT_EQ(python.size(), 3u) << "python3 and its packages are needed";
  for (const SummaryRow& row : reporter.Table().rows) {
    // Yardsticks are what the others are divided by, so they are not looked up among the script's
    // ratios.
    if (row.Baseline()) continue;
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(python.contains(row.name));
    const auto [value, error] = python.at(row.name);
    const auto& ratio = row.Versus(Yardstick::Memset);
    ASSERT_TRUE(ratio && ratio->error);
    // The tolerance absorbs rounding from a different order of operations. For a ratio of 2 it is
    // 2e-12, and the error is held to the same absolute limit as the value.
    EXPECT_NEAR(ratio->value, value, 1e-12 * value);
    EXPECT_NEAR(*ratio->error, error, 1e-12 * value);
    EXPECT_GT(error, 0) << "a fixture without spread would prove little";
  }
}

}  // namespace
}  // namespace combobench::bench
