#include <benchmark/benchmark.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "combobench/bench/ReferenceLists.h"
#include "combobench/bench/Suite.h"
#include "combobench/bench/SummaryReporter.h"
#include "combobench/bench/Workloads.h"
#include "combobench/common/HelperThread.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"
#include "combobench/strategies/ListTraits.h"
#include "combobench/strategies/PairTable.h"
#include "support/Environment.h"

namespace combobench::bench {

void PrintTo(const SuiteRun& run, std::ostream* out) {
  *out << run.name << " on " << Name(run.path);
}

namespace {

using ::testing::HasSubstr;

const SuiteEntry& Entry(const std::vector<SuiteEntry>& entries, const std::string& name) {
  for (const SuiteEntry& entry : entries)
    if (entry.name == name) return entry;
  throw std::invalid_argument("no entry " + name);
}

// The same entry with something done after each of its passes.
SuiteEntry After(const SuiteEntry& entry, std::function<void()> spoil) {
  SuiteEntry spoiled = entry;
  spoiled.pass = [pass = entry.pass, spoil] {
    const std::int64_t count = pass();
    spoil();
    return count;
  };
  return spoiled;
}

TEST(Check, RealOutputsPassAndOneWrongEntryOrCountFails) {
  const std::vector<SuiteEntry> entries = SuiteEntries();
  for (const SuiteEntry& entry : entries) EXPECT_EQ(Check(entry), "") << entry.name;

  const struct {
    const char* name;
    std::function<void()> spoil;
    const char* problem;
  } cases[] = {
      {"masks/EnumAllValues", [] { MaskList()[700'000] ^= 1; },
       "1 of 1107568 entries differ from the reference, the first at index 700000"},
      {"tuples/EnumAllTuples", [] { Combinations[500'000][3] ^= 1; },
       "1 of 1107568 entries differ from the reference, the first at index 500000"},
      // Even a legal low byte.
      {"words/EnumAllWords", [] { WordList.back() = 0x100; },
       "1 of 1107568 entries differ from the reference, the first at index 1107567"},
      {"tuples/PairTableTuples/portable", [] { TupleList().back()[5] = 0; },
       "the first at index 1107567"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Check(After(Entry(entries, c.name), c.spoil)), HasSubstr(c.problem)) << c.name;

  for (const char* name : {"tuples/EnumAllTuples", "words/EnumAllWords"}) {
    SuiteEntry short_count = Entry(entries, name);
    short_count.pass = [pass = short_count.pass] { return pass() - 1; };
    EXPECT_EQ(Check(short_count), "reported 1107567 combinations, not 1107568") << name;
  }
}

// Faults that a check trusting what is already in the list would pass: every list starts
// correct here, as if a right strategy had just run, and each faulty pass leaves part of it.
TEST(RunSuite, AFaultyPassIsReportedAndTheSuiteFails) {
  const std::vector<SuiteEntry> real = SuiteEntries();
  const auto nothing = [](std::span<std::byte>, std::span<const std::byte>) {};
  const auto half = [](std::span<std::byte> out, std::span<const std::byte> reference) {
    std::copy_n(reference.begin(), reference.size() / 2, out.begin());
  };
  HelperThread helper;
  const struct {
    const char* fault;
    const char* entry;  // the list it writes
    std::function<void(std::span<std::byte>, std::span<const std::byte>)> pass;
  } cases[] = {
      {"writes nothing", "masks/EnumAllValues", nothing},
      {"writes nothing", "tuples/EnumAllTuples", nothing},
      {"writes nothing", "words/EnumAllWords", nothing},
      {"writes half", "masks/EnumAllValues", half},
      {"writes half", "tuples/PairTableTuples/portable", half},
      {"writes half", "words/EnumAllWords", half},
      {"helper does nothing", "masks/EnumAllValues",
       [&](auto, auto) {
         helper.Run([] {},
                    [] {
                      using Masks = ListTraits<TDataList>;
                      PairTableRange(MaskList(), Masks::Begin, Masks::Half, VectorPath::Portable);
                    });
       }},
      {"helper does nothing", "tuples/PairTableTuples/portable",
       [&](auto, auto) {
         helper.Run([] {},
                    [] {
                      using Tuples = ListTraits<TCombinationList>;
                      PairTableRange(TupleList(), Tuples::Begin, Tuples::Half,
                                     VectorPath::Portable);
                    });
       }},
  };
  for (const auto& c : cases) {
    const SuiteEntry& right = Entry(real, c.entry);
    ASSERT_EQ(Check(right), "") << c.entry;
    SuiteEntry faulty = right;
    faulty.name = right.name.substr(0, right.name.find('/')) + "/faulty";
    faulty.pass = [&c, out = right.output, expected = right.expected] {
      c.pass(out, expected);
      return std::int64_t{CombinationCount};
    };

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = RunSuite({"suite_test", "--benchmark_min_time=0.001",
                                 "--benchmark_repetitions=1", "--benchmark_filter=/faulty"},
                                {faulty});
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << c.fault << " on " << c.entry;
    EXPECT_THAT(errors, ::testing::ContainsRegex("faulty +ERROR: wrong output: [0-9]+ of 1107568 "
                                                 "entries differ"))
        << c.fault << " on " << c.entry;
    EXPECT_THAT(output, ::testing::Not(HasSubstr("Summary"))) << "the summary goes to stderr";
    EXPECT_THAT(errors, HasSubstr("a benchmark failed")) << c.fault << " on " << c.entry;
  }
}

TEST(SuitePaths, OnlyATrueSettingForcesThePortablePath) {
  const std::vector<VectorPath> all = SupportedPaths(), portable = {VectorPath::Portable};
  const struct {
    const char* value;
    const std::vector<VectorPath>& paths;
  } cases[] = {
      {"1", portable}, {"true", portable}, {"YES", portable}, {"On", portable}, {"0", all},
      {"false", all},  {"no", all},        {"OFF", all},      {"", all},        {"maybe", all},
  };
  for (const auto& c : cases) {
    support::ScopedEnvironment forced("COMBOBENCH_PORTABLE", c.value);
    EXPECT_EQ(SuitePaths(), c.paths) << '"' << c.value << '"';
  }
  {
    support::ScopedEnvironment forced("COMBOBENCH_PORTABLE", "1");
    for (const SuiteEntry& entry : SuiteEntries())
      EXPECT_EQ(entry.name.find("/avx"), std::string::npos) << entry.name;
  }
  for (VectorPath path : SupportedPaths()) {
    support::ScopedEnvironment only("COMBOBENCH_VECTOR_PATH", Name(path));
    EXPECT_EQ(SuitePaths(), std::vector{path}) << Name(path);
  }
  support::ScopedEnvironment bogus("COMBOBENCH_VECTOR_PATH", "sse9");
  EXPECT_THROW(SuitePaths(), std::invalid_argument);
}

TEST(SuiteRuns, EachPathANameOfItsOwnAndAYardstickOnceOnTheWidest) {
  const std::vector<VectorPath> all = SupportedPaths();
  const VectorPath widest = all.back();
  const auto fill = [](TDataList&, const StrategyContext&) {};
  const Strategy contender{"Contender", +fill, all, 1};
  const Strategy yardstick{"Yardstick", +fill, all, 1, true};
  const std::vector<VectorPath> portable = {VectorPath::Portable}, held = {widest};
  std::vector<SuiteRun> every;
  for (VectorPath path : all) every.push_back({std::string("Contender/") + Name(path), path});
  const struct {
    const Strategy& strategy;
    const std::vector<VectorPath>& paths;
    std::vector<SuiteRun> runs;
  } cases[] = {
      {contender, all, every},
      {contender, portable, {{"Contender/portable", VectorPath::Portable}}},
      {yardstick, all, {{"Yardstick", widest}}},
      {yardstick, portable, {{"Yardstick", VectorPath::Portable}}},
      {yardstick, held, {{"Yardstick", widest}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SuiteRuns(c.strategy, c.paths), c.runs)
        << c.strategy.name << " on " << c.paths.size() << " paths";
  const auto gosper = std::ranges::find_if(
      Strategies(), [](const Strategy& s) { return std::string_view(s.name) == "GosperMasks"; });
  ASSERT_NE(gosper, Strategies().end());
  EXPECT_EQ(SuiteRuns(*gosper, all), (std::vector<SuiteRun>{{"GosperMasks", widest}}));
}

TEST(RunSuite, MeasuringNothingFails) {
  ::testing::internal::CaptureStderr();
  const int status = RunSuite({"suite_test", "--benchmark_filter=^nothing-matches$"},
                              {Entry(SuiteEntries(), "masks/EnumAllValues")});
  EXPECT_EQ(status, 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("nothing was measured: --benchmark_filter=^nothing-matches$ matches none"));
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
  static std::array<std::byte, CombinationCount> expected{}, output{};
  int wrong_passes = 0, right_passes = 0;
  const std::vector<SuiteEntry> entries = {
      {"test/wrong", 8,
       [&] {
         ++wrong_passes;  // writes nothing
         return std::int64_t{CombinationCount};
       },
       output, expected},
      {"test/right", 8,
       [&] {
         ++right_passes;
         std::fill(output.begin(), output.end(), std::byte{0});
         return std::int64_t{CombinationCount};
       },
       output, expected},
  };
  benchmark::ClearRegisteredBenchmarks();
  RegisterSuite(entries);
  char name[] = "suite_test";
  char min_time[] = "--benchmark_min_time=0.001";
  char repetitions[] = "--benchmark_repetitions=1";
  char filter[] = "--benchmark_filter=^test/";
  char* argv[] = {name, min_time, repetitions, filter, nullptr};
  int argc = 4;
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
      EXPECT_THAT(run.error_message, HasSubstr("wrong output: "));
    } else {
      EXPECT_FALSE(run.error_occurred);
      EXPECT_GT(run.iterations, 0);
    }
  }
  EXPECT_EQ(wrong_passes, 1) << "only the checked pass may run";
  EXPECT_GT(right_passes, 1);
  EXPECT_TRUE(reporter.AnyErrors());
  EXPECT_THAT(reporter.Summary(), ::testing::ContainsRegex("\ntest/wrong +ERROR: wrong output"));
}

}  // namespace
}  // namespace combobench::bench
