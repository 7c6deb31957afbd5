#include "combobench/bench/SummaryReporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "combobench/bench/ShownRuns.h"
#include "support/Regex.h"

namespace combobench::bench {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Run = benchmark::BenchmarkReporter::Run;
constexpr Yardstick Memset = Yardstick::Memset, Store = Yardstick::Store;

// Shows nothing of its own.
class Silent final : public benchmark::BenchmarkReporter {
 public:
  // Google Benchmark takes false here as a request to run no benchmarks, so a stub has to return
  // true.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>&) override {}
};

// A run of `name` taking `microseconds` per iteration; an aggregate where `aggregate` is given.
Run Make(const std::string& name, double value, const char* aggregate = nullptr) {
  // Google Benchmark accumulates time in seconds and scales it by the run's unit, so a caller
  // writes 300e-6 for 300 us at one iteration. A "cv" aggregate is a bare fraction instead: 0.25
  // is expected back as 0.25.
  Run run;
  run.run_name.function_name = name;
  run.time_unit = benchmark::kMicrosecond;
  run.iterations = 1;
  run.real_accumulated_time = value;
  // The expected error below divides by 2, the square root of these 4 repetitions; change both
  // together.
  run.repetitions = 4;
  if (aggregate != nullptr) {
    run.run_type = Run::RT_Aggregate;
    run.aggregate_name = aggregate;
  }
  return run;
}

// Google Benchmark reports a benchmark's repetitions, then their aggregates where two or more ran
// without error; asked for aggregates alone, it dropped the failed repetition beside them, and
// either way it passed on the aggregates of the others as the benchmark's figures.
TEST(ShownRuns, KeepTheFailedRepetitionsAndNoAggregateOfAFailedBenchmark) {
  using Repetition = benchmark::BenchmarkReporter::Run;  // Run is the test's own
  const auto failed = [](Repetition run) {
    run.error_occurred = true;
    return run;
  };
  const Repetition good = Make("m", 1), bad = failed(Make("m", 0));
  const std::vector<Repetition> aggregates = {Make("m", 1, "median"), Make("m", 1, "mad")};
  const struct {
    const char* what;
    bool aggregates_only;
    std::vector<Repetition> runs;
    std::vector<bool> kept;  // of the runs
    bool aggregates_kept;
  } cases[] = {
      {"two good and a failed one", true, {good, bad, good}, {false, true, false}, false},
      {"three good", true, {good, good, good}, {false, false, false}, true},
      {"one good beside a failed one: no aggregates follow",
       true,
       {good, bad},
       {true, true},
       false},
      {"every run asked for, one failed", false, {good, bad, good}, {true, true, true}, false},
      {"every run asked for", false, {good, good}, {true, true}, true},
  };
  for (const auto& c : cases) {
    ShownRuns shown(c.aggregates_only);
    std::vector<bool> kept;
    for (const Repetition& run : shown(c.runs)) kept.push_back(run.error_occurred);
    std::vector<bool> expected;
    for (std::size_t i = 0; i < c.runs.size(); ++i)
      if (c.kept[i]) expected.push_back(c.runs[i].error_occurred);
    EXPECT_EQ(kept, expected) << c.what;
    EXPECT_EQ(shown(aggregates).size(), c.aggregates_kept ? aggregates.size() : 0u) << c.what;
    // Another benchmark's aggregates are its own.
    std::vector<Repetition> others = aggregates;
    for (Repetition& other : others) other.run_name.function_name = "other";
    EXPECT_EQ(shown(others).size(), others.size()) << c.what;
  }
}

TEST(SummaryReporter, RanksEachListByMedianWithItsCvAndRatioToTheSameSizeMemset) {
  SummaryReporter reporter(std::make_unique<Silent>(),
                           {{"masks/slow", 8'860'544},
                            {"masks/fast", 8'860'544, std::nullopt, 2},
                            {"tuples/single", 6'645'408},
                            {"masks/filtered", 8'860'544},
                            {"memset/6645408", 6'645'408, Yardstick::Memset},
                            {"memset/8860544", 8'860'544, Yardstick::Memset},
                            {"store/8860544", 8'860'544, Yardstick::Store}});
  reporter.ReportRuns({Make("masks/slow", 300e-6), Make("masks/slow", 400e-6, "median"),
                       Make("masks/slow", 40e-6, "mad"), Make("masks/slow", 0.25, "cv")});
  reporter.ReportRuns({Make("masks/fast", 100e-6, "median"), Make("masks/fast", 0.02, "cv")});
  // Without repetitions: no median, no cv, and no memset of its size to hold it against.
  reporter.ReportRuns({Make("tuples/single", 1107.568e-6)});
  reporter.ReportRuns({Make("store/8860544", 400e-6, "median")});
  reporter.ReportRuns({Make("memset/8860544", 200e-6, "median"),
                       Make("memset/8860544", 10e-6, "mad"), Make("memset/8860544", 0.05, "cv")});

  const SummaryTable table = reporter.Table();
  ASSERT_EQ(table.rows.size(), 5u) << reporter.Summary();
  // masks first (the first list named), fastest first, baseline unranked; the filtered one has
  // no row.
  const SummaryRow &fast = table.rows[0], &slow = table.rows[1], &single = table.rows[2],
                   &memset = table.rows[3];
  EXPECT_EQ(fast.name, "masks/fast");
  EXPECT_EQ(fast.rank, 1);
  EXPECT_EQ(fast.threads, 2);
  EXPECT_DOUBLE_EQ(fast.Versus(Memset)->value, 0.5);
  EXPECT_FALSE(fast.Versus(Memset)->error) << "no spread, no uncertainty";
  EXPECT_EQ(slow.name, "masks/slow");
  EXPECT_EQ(slow.rank, 2);
  EXPECT_DOUBLE_EQ(slow.Versus(Memset)->value, 2.0);
  EXPECT_DOUBLE_EQ(*slow.cv, 0.25);
  // Both medians' standard errors (1.2533 x 1.4826 MAD / sqrt(n), n = 4 repetitions), relative,
  // added in quadrature.
  const double k = 1.2533 * 1.4826 / 2;
  EXPECT_NEAR(*slow.Versus(Memset)->error, 2.0 * std::hypot(k * 40 / 400, k * 10 / 200), 1e-9);
  EXPECT_EQ(memset.name, "memset/8860544");
  EXPECT_EQ(memset.rank, 0);
  EXPECT_FALSE(memset.Versus(Memset));
  // The store loop is held against memset, and the workloads against both.
  const SummaryRow& store = table.rows[4];
  EXPECT_EQ(store.name, "store/8860544");
  EXPECT_DOUBLE_EQ(store.Versus(Memset)->value, 2.0);
  EXPECT_FALSE(store.Versus(Store));
  EXPECT_DOUBLE_EQ(slow.Versus(Store)->value, 1.0);
  EXPECT_DOUBLE_EQ(fast.Versus(Store)->value, 0.25);
  EXPECT_EQ(single.name, "tuples/single");
  EXPECT_NEAR(single.median_ns, 1107568, 1e-3);
  EXPECT_FALSE(single.cv);
  EXPECT_EQ(single.no_ratio, "memset/6645408 was not measured");

  EXPECT_THAT(reporter.Summary(),
              support::ContainsRegex(
                  "\n +2  masks/slow +400\\.0 +0\\.361 +25\\.0 +2\\.00x ± 0\\.21 +1\\.00x !\n"));
  EXPECT_FALSE(reporter.AnyErrors());
}

// A row of bytes no yardstick of the suite writes (a visit of a space with no list) is not said
// to wait for one that was not measured.
TEST(SummaryReporter, ARowOfBytesNoYardstickWritesSaysSo) {
  SummaryReporter reporter(std::make_unique<Silent>(),
                           {{"masks/visit", 64}, {"memset/128", 128, Yardstick::Memset}});
  reporter.ReportRuns({Make("masks/visit", 1e-6)});
  reporter.ReportRuns({Make("memset/128", 1e-6)});
  const SummaryTable table = reporter.Table();
  ASSERT_FALSE(table.rows.empty());
  EXPECT_EQ(table.rows[0].name, "masks/visit");
  EXPECT_EQ(table.rows[0].no_ratio, "the suite runs no memset/64");
}

// A table of fixed rows: one steady, one noisy, one preempted, one that failed.
SummaryTable Fixed() {
  SummaryTable table;
  table.load_start = 0.5;
  table.load_end = 7.25;
  table.cpus = 2;
  table.usable_cpus = 2;
  SummaryRow steady;
  steady.name = "masks/steady";
  steady.list = "masks";
  steady.bytes = 8'860'544;
  steady.rank = 1;
  // As many nanoseconds as there are 8-byte combs in the list, so the derived figures come out
  // round: 1 ns per comb, 1000 Mcomb/s and 8 GB/s.
  steady.median_ns = 1107568;
  steady.cv = 0.01;
  steady.real_per_cpu = 1.0;
  steady.Versus(Memset) = {1.37, 0.08};
  steady.Versus(Store) = {1.5, 0.1};
  SummaryRow noisy = steady;
  noisy.name = "masks/noisy";
  noisy.cv = 0.2;
  SummaryRow preempted = steady;
  preempted.name = "masks/preempted";
  preempted.real_per_cpu = 2.0;
  SummaryRow waiting = preempted;  // two threads: the timing thread waits for the helper
  waiting.name = "masks/two-threads";
  waiting.threads = 2;
  // Starts from a fresh row rather than a copy of steady, so it carries no ratios, cv or rank
  // beside its error.
  SummaryRow failed;
  failed.name = "masks/failed";
  failed.list = "masks";
  failed.bytes = 8'860'544;
  failed.error = "wrong output: 3 of 1107568";
  table.rows = {steady, noisy, preempted, waiting, failed};
  return table;
}

TEST(SummaryTable, TheWarningCountsUnreliableRowsPerReasonWithTheLoadAndWhatToDo) {
  SummaryTable table = Fixed();
  // Noisy and preempted at once: one row, two reasons.
  table.rows.push_back(table.rows[2]);
  table.rows.back().name = "masks/both";
  table.rows.back().cv = 0.3;
  const std::string warning = NoiseWarning(table);
  EXPECT_THAT(warning, ::testing::StartsWith(
                           "Warning: 3 of 5 rows unreliable (!): 2 cv > 5 %, 2 real > 1.25x CPU.\n"
                           "Load average 0.50 at the start, 7.25 at the end, on 2 logical CPUs "
                           "(2 usable).\n"));
  // No row by name: their reasons are in the exports.
  for (const char* name : {"noisy", "preempted", "both", "steady", "two-threads"})
    EXPECT_THAT(warning, Not(HasSubstr(name)));
  EXPECT_THAT(warning, HasSubstr("Close other programs"));
  // The advice to pin names the suite's own pin, and says what taskset does to the other rows.
  EXPECT_THAT(warning, HasSubstr("--combobench_pin=N keeps the one-thread rows on a quiet CPU"));
  EXPECT_THAT(warning, HasSubstr("taskset -c N would put\nthe threads of the other rows on it"));

  SummaryTable quiet = Fixed();
  quiet.rows.resize(1);
  EXPECT_EQ(NoiseWarning(quiet), "");

  // Pinned to one CPU, the two threads' figure is no two-core figure, however steady.
  SummaryTable pinned = quiet;
  pinned.usable_cpus = 1;
  pinned.rows[0].threads = 2;
  EXPECT_THAT(
      NoiseWarning(pinned),
      ::testing::StartsWith("Warning: 1 of 1 rows unreliable (!): 1 threads took turns.\n"));
  const auto reasons = UnreliableReasons(pinned.rows[0], pinned);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0].kind, Unreliability::SharedCpus);
  EXPECT_EQ(reasons[0].detail, "2 threads took turns on 1 usable CPU");
}

// On a busy machine the all-CPU store loop waits for CPUs that other programs hold, however
// steady: its figure, and every ratio to it, mean nothing. Over a small list its hand-off alone
// takes longer than one thread's stores, which is no sign of it.
TEST(SummaryTable, AnAllCpuStoreLoopThatWaitedForBusyCpusAndTheRowsHeldAgainstItAreUnreliable) {
  SummaryTable table = Fixed();
  table.cpus = table.usable_cpus = 15;
  const auto row = [&](const char* name, double us, int threads,
                       std::optional<Yardstick> yardstick = std::nullopt) {
    SummaryRow r = table.rows[0];
    r.name = name;
    r.bytes = 48'048;
    r.median_ns = us * 1000;
    r.threads = threads;
    r.yardstick = yardstick;
    return r;
  };
  table.rows = {row("tuples6of16/Fill", 0.5, 1), row("tuples6of16/FillAll", 600, 15),
                row("store/48048", 0.4, 1, Yardstick::Store),
                row("store_all/48048", 520.3, 15, Yardstick::StoreAllCpus)};
  const auto said = [&](std::size_t i) {
    std::vector<std::string> details;
    for (const Unreliable& reason : UnreliableReasons(table.rows[i], table))
      if (reason.kind == Unreliability::BusyCpus) details.push_back(reason.detail);
    return details;
  };
  EXPECT_THAT(said(0), ::testing::IsEmpty());
  EXPECT_THAT(said(1),
              ::testing::ElementsAre("held against store_all/48048, which waited for busy CPUs"));
  EXPECT_THAT(said(2), ::testing::IsEmpty());
  EXPECT_THAT(said(3), ::testing::ElementsAre(
                           "took 520.3 us where one thread took 0.4 us: it waited for busy CPUs"));
  EXPECT_THAT(NoiseWarning(table), HasSubstr("2 CPUs busy."));

  for (const double quiet_us : {1.1, 20.0}) {
    table.rows[3].median_ns = quiet_us * 1000;
    table.rows[1].median_ns = quiet_us * 1000;
    EXPECT_THAT(said(1), ::testing::IsEmpty()) << quiet_us;
    EXPECT_THAT(said(3), ::testing::IsEmpty()) << quiet_us;
  }
}

TEST(SummaryTable, TheConsoleTableRanksPerListMarksUnreliableRowsAndFitsATerminal) {
  SummaryTable table = Fixed();
  // The suite's longest name, and a second list.
  table.rows[0].name = "tuples/TwoThreadTripleTuples/portable";
  table.rows[0].list = "tuples";
  table.time_unit = "ms";
  table.time_unit_ns = 1e6;
  const std::string text = FormatText(table);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Columns, not bytes: "±" takes two.
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    EXPECT_LE(columns, 100) << line;
  }
  EXPECT_THAT(text, ::testing::StartsWith("  #  benchmark"));
  EXPECT_THAT(text, HasSubstr("ms/pass"));
  // The lists apart; the steady row unmarked, each unreliable one marked.
  EXPECT_THAT(text, support::ContainsRegex(
                        "\n  1  tuples/TwoThreadTripleTuples/portable +1\\.108 +1\\.000 +1\\.0 "
                        "+1\\.37x ± 0\\.08 +1\\.50x ± 0\\.10\n\n  1  masks/noisy "
                        "[^\n]* !\n  1  masks/preempted [^\n]* !\n"));
  EXPECT_THAT(text, support::ContainsRegex("\n     masks/failed +ERROR: wrong output"));
  // In seconds, a pass of a millisecond still reads as one.
  SummaryTable seconds = table;
  seconds.time_unit = "s";
  seconds.time_unit_ns = 1e9;
  EXPECT_THAT(FormatText(seconds),
              support::ContainsRegex("\n  1  tuples/TwoThreadTripleTuples/portable +0\\.001108 "));
  // Ratios to three digits, their uncertainty to the same decimals, whatever the machine did.
  table.rows[1].Versus(Memset) = {12.84, 0.213};
  table.rows[2].Versus(Memset) = {164.2, 1553.4};
  const std::string busy = FormatText(table);
  EXPECT_THAT(busy, support::ContainsRegex("masks/noisy [^\n]* 12\\.8x ± 0\\.2 "));
  EXPECT_THAT(busy, support::ContainsRegex("masks/preempted [^\n]* 164x ± 1553 "));
  EXPECT_THAT(text, Not(HasSubstr("\033[")));
  const std::string colored = FormatText(table, true);
  EXPECT_THAT(colored, HasSubstr(" \033[33m!\033[m\n"));
  EXPECT_THAT(colored, HasSubstr("\033[31mERROR: wrong output"));
}

TEST(SummaryTable, ExportsCarryEveryColumnTheRatioAndItsUncertainty) {
  SummaryTable table = Fixed();
  table.context = {{"combobench_cpu_model", "Fixture CPU"}, {"combobench_commit", "abc123"}};
  table.repetitions = 10;
  const std::string json = FormatJson(table);
  EXPECT_THAT(json, HasSubstr("\"context\": {\"combobench_cpu_model\": \"Fixture CPU\", "
                              "\"combobench_commit\": \"abc123\"},\n  \"repetitions\": 10,\n"));
  EXPECT_THAT(
      json,
      HasSubstr(
          "\"load_average\": {\"start\": 0.50, \"end\": 7.25, \"cpus\": 2, \"usable_cpus\": 2}"));
  EXPECT_THAT(
      json, HasSubstr("{\"name\": \"masks/steady\", \"list\": \"masks\", \"bytes\": 8860544, "
                      "\"baseline\": false, \"threads\": 1, \"rank\": 1, "
                      "\"us_per_pass\": 1107.568, \"ns_per_comb\": 1.0000, "
                      "\"mcomb_per_s\": 1000.0, \"gb_per_s\": 8.000, \"cv\": 0.0100, "
                      "\"real_per_cpu\": 1.000, \"vs_memset\": 1.370, "
                      "\"vs_memset_error\": 0.080, \"vs_store\": 1.500, \"vs_store_error\": 0.100, "
                      "\"vs_store_all\": null, \"vs_store_all_error\": null, "
                      "\"unreliable\": false, \"unreliable_reason\": null}"));
  EXPECT_THAT(json, HasSubstr("\"name\": \"masks/preempted\", "));
  EXPECT_THAT(json, HasSubstr("\"unreliable\": true, \"unreliable_reason\": \"real time 2.00x its "
                              "CPU time\"}"));
  EXPECT_THAT(json, HasSubstr("\"error\": \"wrong output: 3 of 1107568\"}"));

  const std::string csv = FormatCsv(table);
  // Nothing but a header and the rows: the run's facts are columns of every row.
  const std::string run = ",Fixture CPU,abc123,10,0.50,7.25,2,2\n";
  EXPECT_THAT(csv, ::testing::StartsWith("name,list,bytes,baseline,threads,rank,us_per_pass,"));
  EXPECT_THAT(csv, HasSubstr(",vs_store_error,vs_store_all,vs_store_all_error,error,unreliable,"
                             "unreliable_reason,combobench_cpu_model,combobench_commit,"
                             "repetitions,load_average_start,load_average_end,load_average_cpus,"
                             "load_average_usable_cpus\n"));
  EXPECT_THAT(csv, HasSubstr("\nmasks/steady,masks,8860544,false,1,1,1107.568,1.0000,1000.0,8.000,"
                             "0.0100,1.000,1.370,0.080,1.500,0.100,,,,false," +
                             run));
  EXPECT_THAT(csv, HasSubstr("\nmasks/noisy,masks,8860544,false,1,1,1107.568,1.0000,1000.0,8.000,"
                             "0.2000,1.000,1.370,0.080,1.500,0.100,,,,true,cv 20.0 %" +
                             run));
  EXPECT_THAT(csv,
              HasSubstr("\nmasks/failed,masks,8860544,false,1,0,,,,,,,,,,,,,wrong output: 3 of "
                        "1107568,false," +
                        run));
  EXPECT_EQ(csv.find('#'), std::string::npos);

  const std::string md = FormatMarkdown(table);
  EXPECT_THAT(md, HasSubstr("| 1 | `masks/steady` | 1107.6 | 1.000 | 1000.0 | 8.00 | 1.0 | "
                            "1.37x ± 0.08 | 1.50x ± 0.10 |  | |\n"));
  EXPECT_THAT(md, HasSubstr("| `masks/noisy` | 1107.6 | 1.000 | 1000.0 | 8.00 | 20.0 | "
                            "1.37x ± 0.08 | 1.50x ± 0.10 |  | cv 20.0 % |\n"));
  EXPECT_THAT(md, HasSubstr("|  | `masks/failed` | error: wrong output: 3 of 1107568 | | | | | | | "
                            "| |\n"));
  EXPECT_THAT(md, HasSubstr("\n- cpu_model: Fixture CPU\n- commit: abc123\n- repetitions: 10\n"));
  EXPECT_THAT(md, HasSubstr("Load average 0.50 at the start, 7.25 at the end, on 2 logical CPUs "
                            "(2 usable)."));
}

}  // namespace
}  // namespace combobench::bench
