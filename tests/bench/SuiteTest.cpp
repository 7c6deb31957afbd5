#include <benchmark/benchmark.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/SummaryReporter.h"
#include "bench/Workloads.h"
#include "enumeration/TupleEnumerator.h"
#include "enumeration/WordEnumerator.h"

namespace combobench::bench {
namespace {

using ::testing::HasSubstr;

const SuiteEntry& Entry(const std::vector<SuiteEntry>& entries, const std::string& name) {
  for (const SuiteEntry& entry : entries)
    if (entry.name == name) return entry;
  throw std::invalid_argument("no entry " + name);
}

TEST(SuiteEntries, RealOutputsPassTheirChecksAndSpoiledOnesFail) {
  const std::vector<SuiteEntry> entries = SuiteEntries();
  const struct {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"masks/EnumAllValues", [] { MaskList()[700'000] ^= 1; }},
      {"tuples/EnumAllTuples", [] { Combinations[500'000][3] ^= 1; }},
      {"words/EnumAllWords", [] { WordList.back() = 0x100; }},  // even a legal low byte
  };
  for (const auto& c : cases) {
    const SuiteEntry& entry = Entry(entries, c.name);
    const std::int64_t count = entry.pass();
    EXPECT_EQ(entry.verify(count), "") << c.name;
    c.spoil();
    EXPECT_THAT(entry.verify(count), HasSubstr("checksum")) << c.name;
  }
  for (const char* name : {"tuples/EnumAllTuples", "words/EnumAllWords"}) {
    const SuiteEntry& entry = Entry(entries, name);
    EXPECT_THAT(entry.verify(entry.pass() - 1), HasSubstr("reported")) << name;
  }
}

// Collects what Google Benchmark reports, showing nothing.
class Collector final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& reports) override {
    runs.insert(runs.end(), reports.begin(), reports.end());
  }
  std::vector<Run> runs;
};

TEST(RegisterSuite, AWrongOutputIsAnErrorAndIsNeverTimed) {
  int wrong_passes = 0, right_passes = 0;
  const std::vector<SuiteEntry> entries = {
      {"test/wrong", 8, [&] { return std::int64_t{++wrong_passes}; },
       [](std::int64_t) { return std::string("checksum 1 differs"); }},
      {"test/right", 8, [&] { return std::int64_t{++right_passes}; },
       [](std::int64_t) { return std::string(); }},
  };
  RegisterSuite(entries);
  char name[] = "suite_test";
  char min_time[] = "--benchmark_min_time=0.001";
  char filter[] = "--benchmark_filter=^test/";
  char* argv[] = {name, min_time, filter, nullptr};
  int argc = 3;
  benchmark::Initialize(&argc, argv);

  auto collector = std::make_unique<Collector>();
  Collector& runs = *collector;
  SummaryReporter reporter(std::move(collector),
                           {{"test/wrong", 8, false}, {"test/right", 8, false}});
  benchmark::RunSpecifiedBenchmarks(&reporter);

  ASSERT_EQ(runs.runs.size(), 2u);
  for (const auto& run : runs.runs) {
    if (run.run_name.function_name == "test/wrong") {
      EXPECT_TRUE(run.error_occurred);
      EXPECT_THAT(run.error_message, HasSubstr("wrong output: checksum 1 differs"));
    } else {
      EXPECT_FALSE(run.error_occurred);
      EXPECT_GT(run.iterations, 0);
    }
  }
  EXPECT_EQ(wrong_passes, 1) << "only the verifying pass may run";
  EXPECT_GT(right_passes, 1);
  EXPECT_TRUE(reporter.AnyErrors());
  EXPECT_THAT(reporter.Summary(), ::testing::ContainsRegex("\ntest/wrong +ERROR: wrong output"));
}

}  // namespace
}  // namespace combobench::bench
