#include <benchmark/benchmark.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ParsedOptions.h"
#include "combobench/bench/Catalogue.h"
#include "combobench/bench/Check.h"
#include "combobench/bench/Curve.h"
#include "combobench/bench/ReferenceLists.h"
#include "combobench/bench/Registration.h"
#include "combobench/bench/Suite.h"
#include "combobench/bench/SuiteLists.h"
#include "combobench/bench/SuiteRuns.h"
#include "combobench/bench/SummaryReporter.h"
#include "combobench/bench/TimingLoop.h"
#include "combobench/common/HelperThread.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"
#include "combobench/platform/ProcessorPin.h"
#include "combobench/platform/Processors.h"
#include "combobench/strategies/GosperMasks.h"
#include "combobench/strategies/ListTraits.h"
#include "combobench/strategies/TripleTable.h"
#include "support/Regex.h"

namespace combobench::bench {

// Google Test finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace below. Without it a failed comparison of runs would not show their names and paths.
void PrintTo(const SuiteRun& run, std::ostream* out) {
  *out << run.name << " on " << Name(run.path);
}

namespace {

using testing::Parsed;

using ::testing::HasSubstr;

// An unknown name throws, so a renamed entry stops the test with its name in the message. The
// result refers into `entries`; when a temporary vector is passed, the entry must be copied within
// the same expression.
const SuiteEntry& Named(const std::vector<SuiteEntry>& entries, const std::string& name) {
  for (const SuiteEntry& entry : entries)
    if (entry.name == name) return entry;
  throw std::invalid_argument("no entry " + name);
}

// The same entry with something done after each of its passes.
SuiteEntry After(const SuiteEntry& entry, std::function<void()> spoil) {
  // The copy views the same lists as `entry`, and only its pass is new. The real pass runs first
  // and its count is handed on unchanged, so what `spoil` did to the memory is the one thing left
  // for Check to notice.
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
  // Each real entry has to pass first; otherwise a problem found below might not come from the
  // planted fault.
  for (const SuiteEntry& entry : entries) EXPECT_EQ(Check(entry), "") << entry.name;

  // The yardsticks' names hold their list's size: 1,107,568 entries are 8,860,544 bytes at eight
  // each and 6,645,408 at six. The two guard faults touch the byte next to the list, so the
  // distance reported is 1.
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
      {"tuples/TripleTableTuples/portable", [] { TupleList().back()[5] = 0; },
       "the first at index 1107567"},
      // A yardstick's output is not compared, but it must keep to its list.
      {"memset/8860544", [] { GuardedWordList.after[0] = std::byte{0}; },
       "writes past the end of its list, as far as 1 byte after it"},
      {"store/6645408", [] { GuardedCombinations.before.back() = std::byte{0}; },
       "writes before the start of its list, as far as 1 byte before it"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Check(After(Named(entries, c.name), c.spoil)), HasSubstr(c.problem)) << c.name;

  for (const char* name : {"tuples/EnumAllTuples", "words/EnumAllWords"}) {
    // The list is right here and only the returned number is one short, so comparing the output
    // alone would let it pass.
    SuiteEntry short_count = Named(entries, name);
    short_count.pass = [pass = short_count.pass] { return pass() - 1; };
    EXPECT_EQ(Check(short_count), "reported 1107567 combinations, not 1107568") << name;
  }
}

// Faults that a check trusting what is already in the list would pass: every list starts
// correct here, as if a right strategy had just run, and each faulty pass leaves part of it, or
// writes it right and one entry more, outside it.
TEST(RunSuite, AFaultyPassIsReportedAndTheSuiteFails) {
  const std::vector<SuiteEntry> real = SuiteEntries();
  const auto nothing = [](const SuiteEntry&) {};
  const auto half = [](const SuiteEntry& list) {
    std::copy_n(list.expected.begin(), list.expected.size() / 2, list.output.begin());
  };
  const auto all = [](const SuiteEntry& list) {
    std::copy(list.expected.begin(), list.expected.end(), list.output.begin());
  };
  const auto stride = [](const SuiteEntry& list) {
    return list.output.size() / std::size_t(list.combinations);
  };
  // The list right, and its last entry again just past its end, or its first just before it.
  const auto past_the_end = [&](const SuiteEntry& list) {
    all(list);
    std::copy_n(list.expected.end() - stride(list), stride(list), list.after.begin());
  };
  const auto before_the_start = [&](const SuiteEntry& list) {
    all(list);
    std::copy_n(list.expected.begin(), stride(list), list.before.end() - stride(list));
  };
  // Right on the first call, which is the one checked before timing; `later` on the others.
  const auto right_first = [all](std::function<void(const SuiteEntry&)> later) {
    return [all, later, calls = std::make_shared<int>()](const SuiteEntry& list) {
      if ((*calls)++ == 0) {
        all(list);
      } else {
        later(list);
      }
    };
  };
  // Right until `right` passes have begun on a poisoned list (the checked ones), then `later` on
  // those that do, or on the next one alone.
  const auto poisoned = [](const SuiteEntry& list) {
    return (std::to_integer<unsigned>(list.output[0]) & 0x80) != 0;
  };
  const auto right_until = [all, poisoned](int right, std::function<void(const SuiteEntry&)> later,
                                           bool once) {
    return [=, checked = std::make_shared<int>()](const SuiteEntry& list) {
      const bool fault = poisoned(list) && (once ? ++*checked == right + 1 : ++*checked > right);
      if (fault) {
        later(list);
      } else {
        all(list);
      }
    };
  };
  const auto beyond = [&](std::size_t bytes) {
    return [&, bytes](const SuiteEntry& list) {
      all(list);
      std::copy_n(list.expected.end() - stride(list), stride(list), list.after.begin() + bytes);
    };
  };
  const char* const differs = "wrong output: [0-9]+ of 1107568 entries differ";
  // Where the checks after the timed passes catch it first, or the last timed pass does.
  const char* const later_pass =
      "wrong output in (the last timed pass|a pass checked after the timed ones): 1107568 of "
      "1107568 entries differ";
  const char* const stale =
      "wrong output in the last timed pass: 1107568 of 1107568 entries differ";
  HelperThread helper;
  const struct {
    const char* fault;
    const char* entry;  // the list it writes
    std::function<void(const SuiteEntry& list)> pass;
    const char* error;  // what its row says
    int repetitions = 1;
  } cases[] = {
      {"writes nothing", "masks/EnumAllValues", nothing, differs},
      {"writes nothing", "tuples/EnumAllTuples", nothing, differs},
      {"writes nothing", "words/EnumAllWords", nothing, differs},
      {"writes half", "masks/EnumAllValues", half, differs},
      {"writes half", "tuples/TripleTableTuples/portable", half, differs},
      {"writes half", "words/EnumAllWords", half, differs},
      {"helper does nothing", "masks/EnumAllValues",
       [&](auto&) {
         helper.Run([] {},
                    [] {
                      GosperMasks(std::span(MaskList()).first(MaskList().size() / 2),
                                  VectorPath::Portable);
                    });
       },
       differs},
      {"helper does nothing", "tuples/TripleTableTuples/portable",
       [&](auto&) {
         helper.Run([] {},
                    [] {
                      using Tuples = ListTraits<TCombinationList>;
                      TripleTableRange(TupleList(), Tuples::Begin, TripleTableHalf,
                                       VectorPath::Portable);
                    });
       },
       differs},
      {"right only on its first pass", "masks/EnumAllValues", right_first(nothing), stale},
      {"right only on its first pass", "tuples/TripleTableTuples/portable", right_first(nothing),
       stale},
      {"right only on its first pass", "words/EnumAllWords", right_first(nothing), stale},
      {"one entry past the end after its first pass", "tuples/TripleTableTuples/portable",
       right_first(past_the_end),
       "wrong output in the last timed pass: writes past the end of its list, as far as 6 bytes "
       "after it"},
      {"one entry past the end", "masks/EnumAllValues", past_the_end,
       "wrong output: writes past the end of its list, as far as 8 bytes after it"},
      {"one entry past the end", "tuples/EnumAllTuples", past_the_end,
       "wrong output: writes past the end of its list, as far as 6 bytes after it"},
      {"one entry before the start", "tuples/TripleTableTuples/portable", before_the_start,
       "wrong output: writes before the start of its list, as far as 6 bytes before it"},
      {"one entry before the start", "words/EnumAllWords", before_the_start,
       "wrong output: writes before the start of its list, as far as 8 bytes before it"},
      {"one entry a kilobyte past the end", "masks/EnumAllValues", beyond(1024),
       "wrong output: writes past the end of its list, as far as 1032 bytes after it"},
      // A later repetition that fails, beside two or more that did not: Google Benchmark's
      // aggregates of the others hid it, or its statistics ended the program.
      {"wrong from its fourth checked pass on", "masks/EnumAllValues",
       right_until(3, nothing, false), later_pass, 5},
      {"wrong on its last checked pass alone", "masks/EnumAllValues", right_until(5, nothing, true),
       later_pass, 5},
  };
  for (const auto& c : cases) {
    const SuiteEntry& right = Named(real, c.entry);
    ASSERT_EQ(Check(right), "") << c.entry;
    SuiteEntry faulty = right;
    faulty.name = right.name.substr(0, right.name.find('/')) + "/faulty";
    faulty.pass = [&c, &right] {
      c.pass(right);
      return std::int64_t{CombinationCount};
    };

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const std::string repetitions = "--benchmark_repetitions=" + std::to_string(c.repetitions);
    const int status =
        RunSuite(Parsed({"--benchmark_min_time=0.001", repetitions, "--benchmark_filter=/faulty"}),
                 [&] { return std::vector{faulty}; });
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << c.fault << " on " << c.entry;
    // The summary display: the ERROR row on standard output, the one sentence on standard error.
    EXPECT_THAT(output, support::ContainsRegex(std::string("faulty +ERROR: ") + c.error))
        << c.fault << " on " << c.entry;
    EXPECT_THAT(errors, ::testing::Not(support::ContainsRegex("faulty +ERROR")))
        << "the summary on one stream";
    EXPECT_THAT(errors, HasSubstr("a benchmark failed")) << c.fault << " on " << c.entry;
  }
}

// Guards right against each list, so that one entry over either end lands in them, and the
// suite's lists still on a cache line, as the strategies were measured.
TEST(SuiteEntries, EveryListLiesBetweenGuardsAndStaysAligned) {
  std::vector<SuiteEntry> entries = SuiteEntries();
  const std::vector<SuiteEntry> curve =
      CurveEntries(SupportedPaths().back(), [](const std::string&) { return true; }, {16});
  // This loop runs before the curve's entries are added, so cache-line alignment is required of
  // the suite's own lists only; the guards are required of both.
  for (const SuiteEntry& entry : entries)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry.output.data()) % 64, 0u) << entry.name;
  entries.insert(entries.end(), curve.begin(), curve.end());
  for (const SuiteEntry& entry : entries) {
    EXPECT_GE(entry.before.size(), 64u) << entry.name;
    EXPECT_GE(entry.after.size(), 64u) << entry.name;
    // The guards must touch the list with no gap on either side. A stray write into a gap would go
    // unseen.
    EXPECT_EQ(entry.before.data() + entry.before.size(), entry.output.data()) << entry.name;
    EXPECT_EQ(entry.output.data() + entry.output.size(), entry.after.data()) << entry.name;
  }
}

// The path is passed in explicitly, so this has to hold on a processor with wider vectors too.
TEST(SuiteEntries, ThePortablePathAloneRegistersNoVectorVariant) {
  for (const SuiteEntry& entry : SuiteEntries({VectorPath::Portable}))
    EXPECT_EQ(entry.name.find("/avx"), std::string::npos) << entry.name;
}

TEST(SuiteRuns, EachPathANameOfItsOwnAndAYardstickOnceOnTheWidest) {
  const std::vector<VectorPath> all = SupportedPaths();
  const VectorPath widest = all.back();
  // The strategies here are never run; only their names, paths and yardstick flag matter. The
  // unary plus turns the lambda, which captures nothing, into a plain function pointer.
  const auto fill = [](TDataList&, const StrategyContext&) {};
  const Strategy contender{"Contender", +fill, all, 1};
  const Strategy yardstick{"Yardstick", +fill, all, 1, true};
  const std::vector<VectorPath> portable = {VectorPath::Portable}, held = {widest};
  std::vector<SuiteRun> every;
  // A contender gets one run per path, with the path in its name. A yardstick keeps its bare name
  // and gets one run, on the widest of the paths asked for.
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
  // The same rule on the real table: GosperMasks is expected once, under its bare name, as the
  // yardstick above is.
  const auto gosper = std::ranges::find_if(
      Strategies(), [](const Strategy& s) { return std::string_view(s.name) == "GosperMasks"; });
  ASSERT_NE(gosper, Strategies().end());
  EXPECT_EQ(SuiteRuns(*gosper, all), (std::vector<SuiteRun>{{"GosperMasks", widest}}));
}

// A pass that skips the work where its list is already right leaves every checked list right,
// since only the checked passes begin on poison; its time, under memset's, gives it away. Long
// enough that each batch has passes besides its last one, slow as those are under a sanitizer.
TEST(RunSuite, APassThatSkipsItsWorkWhereTheListIsRightIsTooFastToBeTrusted) {
  const std::vector<SuiteEntry> real = SuiteEntries();
  const SuiteEntry& right = Named(real, "masks/EnumAllValues");
  SuiteEntry skipping = right;
  skipping.name = "masks/skipping";
  skipping.pass = [&right] {
    // Its first and last entries tell whether the list is the right one.
    const auto same = [&](std::size_t at) {
      return std::equal(right.output.begin() + at, right.output.begin() + at + 8,
                        right.expected.begin() + at);
    };
    if (!same(0) || !same(right.output.size() - 8)) right.pass();
    return std::int64_t{CombinationCount};
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = RunSuite(Parsed({"--benchmark_min_time=0.01", "--benchmark_repetitions=2",
                                      "--benchmark_filter=/skipping"}),
                              [&] {
                                return std::vector{skipping, Named(real, "memset/8860544")};
                              });
  const std::string output = ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_THAT(output, support::ContainsRegex("masks/skipping .* !\n"));
  EXPECT_THAT(output, HasSubstr("too fast to write"));
}

TEST(RunSuite, MeasuringNothingFails) {
  ::testing::internal::CaptureStderr();
  const int status = RunSuite(Parsed({"--benchmark_filter=^nothing-matches$"}), [] {
    return std::vector{Named(SuiteEntries(), "masks/EnumAllValues")};
  });
  EXPECT_EQ(status, 1);
  // One sentence, without Google Benchmark's own line before it.
  EXPECT_THAT(
      ::testing::internal::GetCapturedStderr(),
      support::MatchesRegex("combobench-bench: nothing was measured: "
                            "--benchmark_filter=\\^nothing-matches\\$ matches none[^\n]*\n"));
}

// Every output is opened before the lists are built and anything is timed, so that a path that
// cannot be written costs nothing.
TEST(RunSuite, AnOutputThatCannotBeWrittenIsRefusedBeforeAnythingIsBuilt) {
  // File names are appended to this directly, so it has to end in a separator, as TempDir's result
  // does.
  const std::string folder = ::testing::TempDir();
  // The outputs cover a missing folder, a folder in place of a file, and a full device. Opening
  // /dev/full succeeds and only writing to it fails, so refusing it this early takes a trial write
  // and not just an open.
  const struct {
    std::string flag;
    std::string why;
  } cases[] = {
      {"--combobench_summary_out=" + folder + "missing/s.json",
       "cannot write the summary to " + folder + "missing/s.json: No such file or directory."},
      {"--combobench_summary_out=" + folder, "Is a directory."},
#ifndef _WIN32
      {"--combobench_summary_out=/dev/full", "No space left on device."},
#endif
      {"--benchmark_out=" + folder + "missing/r.json",
       "cannot write the results to " + folder + "missing/r.json: No such file"},
  };
  for (const auto& c : cases) {
    // Set by the function that would build the lists; it stays false only if RunSuite gives up
    // before calling it.
    bool built = false;
    ::testing::internal::CaptureStderr();
    const int status = RunSuite(Parsed({"--benchmark_min_time=0.001", c.flag}), [&] {
      built = true;
      return std::vector<SuiteEntry>{};
    });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << c.flag;
    EXPECT_FALSE(built) << c.flag;
    EXPECT_THAT(errors, HasSubstr(c.why)) << c.flag;
  }
}

// Collects what Google Benchmark reports, showing nothing.
class Collector final : public benchmark::BenchmarkReporter {
 public:
  // Returning false here would make Google Benchmark stop before running anything.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& reports) override {
    // The runs are copied, because the vector passed in belongs to the caller and is not kept for
    // later.
    runs.insert(runs.end(), reports.begin(), reports.end());
  }
  std::vector<Run> runs;
};

// Registers `entries` alone, as the suite does, for short runs of the benchmarks named "test/...".
void RegisterBriefly(const std::vector<SuiteEntry>& entries, int repetitions,
                     std::optional<int> pinned = std::nullopt) {
  benchmark::ClearRegisteredBenchmarks();
  RegisterSuite(entries, pinned);
  // Google Benchmark keeps the program's name, not a copy: static, as a program's own is.
  static char name[] = "suite_test";
  std::string args[] = {"--benchmark_min_time=0.001",
                        "--benchmark_repetitions=" + std::to_string(repetitions),
                        "--benchmark_filter=^test/"};
  char* argv[] = {name, args[0].data(), args[1].data(), args[2].data(), nullptr};
  int argc = 4;
  benchmark::Initialize(&argc, argv);
}

TEST(RegisterSuite, AWrongOutputIsAnErrorAndIsNeverTimed) {
  static std::array<std::byte, CombinationCount> expected{}, output{};
  int wrong_passes = 0, right_passes = 0;
  const std::vector<SuiteEntry> entries = {
      {{"test/wrong", 8},
       [&] {
         ++wrong_passes;  // writes nothing
         return std::int64_t{CombinationCount};
       },
       output,
       expected},
      {{"test/right", 8},
       [&] {
         ++right_passes;
         std::fill(output.begin(), output.end(), std::byte{0});
         return std::int64_t{CombinationCount};
       },
       output,
       expected},
  };
  RegisterBriefly(entries, 1);

  auto collector = std::make_unique<Collector>();
  Collector& runs = *collector;
  SummaryReporter reporter(std::move(collector), {{"test/wrong", 8}, {"test/right", 8}});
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
  EXPECT_THAT(reporter.Summary(), support::ContainsRegex("\n +test/wrong +ERROR: wrong output"));
}

// A pass wrong on every other call but never on the last timed one of its run: the timed passes
// write over it unseen, and only the passes checked after them can catch it.
TEST(Time, APassWrongNowAndThenBetweenTheCheckedOnesIsAnError) {
  static std::array<std::byte, 64> expected{}, output{};
  int calls = 0;
  SuiteEntry entry{{"test/now-and-then", 64},
                   [&] {
                     // Long enough that the checks after the timed passes fit in their share.
                     const auto until =
                         std::chrono::steady_clock::now() + std::chrono::microseconds(20);
                     while (std::chrono::steady_clock::now() < until) {
                     }
                     std::fill(output.begin(), output.end(), std::byte(++calls % 2 == 0));
                     return std::int64_t{8};
                   },
                   output,
                   expected};
  entry.combinations = 8;
  RegisterBriefly({}, 1);
  std::optional<std::string> verdict;
  // The check is call 1, the timed passes 2 to 65.
  benchmark::RegisterBenchmark("test/now-and-then",
                               [&](benchmark::State& state) { Time(state, entry, verdict); })
      ->Iterations(64)
      ->UseRealTime();
  Collector runs;
  benchmark::RunSpecifiedBenchmarks(&runs);

  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_TRUE(runs.runs[0].error_occurred);
  EXPECT_THAT(runs.runs[0].error_message,
              HasSubstr("wrong output in a pass checked after the timed ones: 8 of 8 entries "
                        "differ from the reference, the first at index 0"));
  EXPECT_GT(calls, 65);
}

// Any CPU the thread may run on other than `here`; `here` where there is none.
int AnotherCpu(int here) {
  for (int cpu = 0; cpu < LogicalProcessors(); ++cpu) {
    if (cpu == here) continue;
    try {
      const ProcessorPin tried(cpu);
      return cpu;
    } catch (const std::invalid_argument&) {
    }
  }
  return here;
}

// The pinned CPU is one the thread is not on, so that a pin left out shows; the thread's own
// affinity (Linux) shows one that is applied to the wrong entries or never given back.
TEST(RegisterSuite, OneThreadEntriesRunOnThePinnedCpuAndTheOthersWhereverTheyMay) {
  const int processors = UsableProcessors();
  const int here = CurrentProcessor();
  const int pinned = AnotherCpu(here);
  if (pinned == here) GTEST_SKIP() << "needs two CPUs";
  static std::array<std::byte, CombinationCount> expected{}, output{};
  std::set<int> one_thread_cpus;
  std::set<int> usable_in_one, usable_in_two;  // UsableProcessors() in their passes
  const auto pass = [&](std::set<int>* cpus, std::set<int>& usable) {
    return [&, cpus] {
      if (cpus) cpus->insert(CurrentProcessor());
      usable.insert(UsableProcessors());
      std::fill(output.begin(), output.end(), std::byte{0});
      return std::int64_t{CombinationCount};
    };
  };
  SuiteEntry one{{"test/one", 8}, pass(&one_thread_cpus, usable_in_one), output, expected};
  SuiteEntry two{{"test/two", 8}, pass(nullptr, usable_in_two), output, expected};
  two.threads = 2;
  RegisterBriefly({one, two}, 2, pinned);
  Collector runs;
  benchmark::RunSpecifiedBenchmarks(&runs);

  ASSERT_FALSE(runs.runs.empty());
  for (const auto& run : runs.runs) EXPECT_FALSE(run.error_occurred) << run.error_message;
  EXPECT_EQ(one_thread_cpus, std::set{pinned});
#if !defined(_WIN32)
  EXPECT_EQ(usable_in_one, std::set{1});
  EXPECT_EQ(usable_in_two, std::set{processors});
#endif
  EXPECT_EQ(UsableProcessors(), processors);
}

}  // namespace
}  // namespace combobench::bench
