#include "combobench/bench/SummaryReporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace combobench::bench {
namespace {

using Run = benchmark::BenchmarkReporter::Run;

// Shows nothing of its own.
class Silent final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>&) override {}
};

// A run of `name` taking `microseconds` per iteration; an aggregate where `aggregate` is given.
Run Make(const std::string& name, double value, const char* aggregate = nullptr) {
  Run run;
  run.run_name.function_name = name;
  run.time_unit = benchmark::kMicrosecond;
  run.iterations = 1;
  run.real_accumulated_time = value;
  if (aggregate != nullptr) {
    run.run_type = Run::RT_Aggregate;
    run.aggregate_name = aggregate;
  }
  return run;
}

// The summary's rows, one string each, after the header.
std::vector<std::string> Rows(const std::string& summary) {
  std::istringstream lines(summary);
  std::vector<std::string> rows;
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) rows.push_back(line);
  return rows;
}

TEST(SummaryReporter, RanksEachListByMedianWithItsCvAndRatioToTheSameSizeMemset) {
  SummaryReporter reporter(std::make_unique<Silent>(), {{"masks/slow", 8'860'544, false},
                                                        {"masks/fast", 8'860'544, false},
                                                        {"tuples/single", 6'645'408, false},
                                                        {"masks/filtered", 8'860'544, false},
                                                        {"memset/8860544", 8'860'544, true}});
  reporter.ReportRuns({Make("masks/slow", 300e-6), Make("masks/slow", 400e-6, "median"),
                       Make("masks/slow", 0.25, "cv")});
  reporter.ReportRuns({Make("masks/fast", 100e-6, "median"), Make("masks/fast", 0.02, "cv")});
  // Without repetitions: no median, no cv, and no memset of its size to hold it against.
  reporter.ReportRuns({Make("tuples/single", 1107.568e-6)});
  reporter.ReportRuns(
      {Make("memset/8860544", 200e-6, "median"), Make("memset/8860544", 0.05, "cv")});

  const std::vector<std::string> rows = Rows(reporter.Summary());
  ASSERT_EQ(rows.size(), 4u) << reporter.Summary();
  // masks first (the first list named), fastest first; the filtered one has no row.
  EXPECT_THAT(rows[0], ::testing::MatchesRegex("masks/fast +100\\.0 +0\\.090 .* 2\\.0 +0\\.50x"));
  EXPECT_THAT(rows[1], ::testing::MatchesRegex("masks/slow +400\\.0 +0\\.361 .* 25\\.0 +2\\.00x"));
  EXPECT_THAT(rows[2], ::testing::MatchesRegex("tuples/single +1107\\.6 +1\\.000 .* -"));
  EXPECT_THAT(rows[3], ::testing::MatchesRegex("memset/8860544 +200\\.0 +0\\.181 .* 5\\.0"));
  EXPECT_FALSE(reporter.AnyErrors());
}

}  // namespace
}  // namespace combobench::bench
