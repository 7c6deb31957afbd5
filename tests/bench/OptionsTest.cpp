/*
 * Checks how a command line and an environment become an Options value or a one-sentence refusal,
 * and how Options are turned back into Google Benchmark's own flags. The tests reach ParseOptions
 * through Parse, which stands in for the process's arguments and environment, and Problem reduces
 * the outcome to a string that is empty on success. Most tests are tables of inputs and expected
 * results walked by one loop, so a new rule is usually a new row. The last test closes the circle:
 * it takes the flag names from Google Benchmark's printed help, finds each among the generated
 * arguments and feeds those back to the parser.
 */
#include "combobench/bench/Options.h"

#include <benchmark/benchmark.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace combobench::bench {
namespace {

using Variables = std::map<std::string, std::string>;

// Runs the parser on made-up input, so the real environment is not what the lookup answers from.
// The lookup returns pointers into the strings of `variables`, which is held by reference: a map
// written in the call lives only until the end of that full expression, long enough for
// ParseOptions to read it.
std::variant<Options, std::string> Parse(std::vector<std::string> args,
                                         const Variables& variables = {}) {
  // The parser expects the program's name first, as in argv. `args` is a copy, so the rows of the
  // tables below keep their own lists and can still be printed after the call.
  args.insert(args.begin(), "combobench-bench");
  return ParseOptions(args, [&variables](const char* name) -> const char* {
    // As with getenv, an unset variable is a null pointer and one set to nothing is a pointer to
    // an empty string. Tests below rely on that difference to show that BENCHMARK_OUT set to ""
    // counts as unset.
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

// An empty string means the options were accepted. Tests assert that first, because
// std::get<Options> throws std::bad_variant_access when the variant holds a sentence instead.
std::string Problem(const std::variant<Options, std::string>& parsed) {
  const auto* problem = std::get_if<std::string>(&parsed);
  return problem == nullptr ? "" : *problem;
}

// A row may hold valid settings beside the bad one, to show that they don't hide it:
// --benchmark_repetitions=0 is refused even though BENCHMARK_REPETITIONS=5 would do, as a bad flag
// does not fall back to the environment.
TEST(ParseOptions, EveryBadValueIsOneSentenceNamingIt) {
  // Rows also cover settings that are valid alone but not together. With
  // --combobench_display=table followed by summary, the last one counts, so
  // BENCHMARK_COUNTERS_TABULAR=1 is refused for want of a table to lay out.
  const struct {
    std::vector<std::string> args;
    Variables variables;
    // The start of the expected sentence, not necessarily the whole. One row for a kind of error
    // usually spells it out to the period, and the others stop once the offending value and the
    // rule are recognisable.
    const char* problem;
  } cases[] = {
      {{"--benchmark_filter=mask(s"}, {}, "--benchmark_filter=mask(s is not a valid regular "},
      {{"--combobench_curve=true", "--benchmark_filter=mask(s"},
       {},
       "--benchmark_filter=mask(s is not a valid regular "},
      {{"--benchmark_repetitions=0"},
       {},
       "--benchmark_repetitions=0 must be a whole number from 1 to 1000000."},
      {{"--combobench_curve=true", "--benchmark_repetitions=0"},
       {{"BENCHMARK_REPETITIONS", "5"}},
       "--benchmark_repetitions=0 must be a whole number from 1 to 1000000."},
      {{"--benchmark_repetitions=-1"}, {}, "--benchmark_repetitions=-1 must be"},
      {{"--benchmark_repetitions=2x"}, {}, "--benchmark_repetitions=2x must be"},
      {{"--benchmark_repetitions="}, {}, "--benchmark_repetitions= must be"},
      {{"--benchmark_min_time=-1"},
       {},
       "--benchmark_min_time=-1 must be a number of seconds "
       "above 0."},
      {{"--benchmark_min_time=abc"}, {}, "--benchmark_min_time=abc must be a number of seconds"},
      {{"--benchmark_min_time=0"}, {}, "--benchmark_min_time=0 must be"},
      {{"--benchmark_min_time=0.5s"}, {}, "--benchmark_min_time=0.5s must be"},
      {{"--benchmark_min_time=nan"}, {}, "--benchmark_min_time=nan must be"},
      {{"--benchmark_min_time=inf"}, {}, "--benchmark_min_time=inf must be"},
      {{"--benchmark_min_warmup_time=-0.1"}, {}, "--benchmark_min_warmup_time=-0.1 must be"},
      {{"--benchmark_color=bogus"}, {}, "--benchmark_color=bogus is neither auto, true nor false."},
      {{"--benchmark_enable_random_interleaving=maybe"},
       {},
       "--benchmark_enable_random_interleaving=maybe is neither true nor false."},
      {{"--benchmark_counters_tabular=2"}, {}, "--benchmark_counters_tabular=2 is neither"},
      {{"--benchmark_list_tests=sure"}, {}, "--benchmark_list_tests=sure is neither"},
      {{"--combobench_curve=yes please"}, {}, "--combobench_curve=yes please is neither"},
      {{"--benchmark_time_unit=parsec"},
       {},
       "--benchmark_time_unit=parsec is not a time unit: use ns, us, ms or s."},
      {{"--benchmark_format=bogus"},
       {},
       "--benchmark_format=bogus is not a format: use console, json or csv."},
      {{"--benchmark_out_format=xml"}, {}, "--benchmark_out_format=xml is not a format"},
      {{"--combobench_summary_format=xml"},
       {},
       "--combobench_summary_format=xml is not a format: use json, csv or md."},
      {{"--benchmark_out="}, {}, "--benchmark_out= needs a file name."},
      {{"--combobench_summary_out="}, {}, "--combobench_summary_out= needs a file name."},
      {{"--benchmark_out"}, {}, "--benchmark_out needs a value (--benchmark_out=...)."},
      {{"--benchmark_context=a"}, {}, "--benchmark_context=a must be key=value pairs"},
      {{"--benchmark_context=a=1,=2"}, {}, "--benchmark_context=a=1,=2 must be key=value"},
      {{"--benchmark_perf_counters=CYCLES"},
       {},
       "--benchmark_perf_counters=CYCLES is refused: the suite reports no performance counters."},
      {{"--v=x"}, {}, "--v=x must be a whole number from 0 to 1000."},
      {{"--combobench_display=tables"},
       {},
       "--combobench_display=tables is not a display: use summary or table."},
      {{"--combobench_pin=-1"}, {}, "--combobench_pin=-1 is neither auto, off nor a CPU's number."},
      {{"--combobench_pin=2x"}, {}, "--combobench_pin=2x is neither auto, off nor a CPU's number."},
      {{"--combobench_pin="}, {}, "--combobench_pin= is neither auto, off nor a CPU's number."},
      {{"--combobench_summary_format=csv"},
       {},
       "--combobench_summary_format=csv needs --combobench_summary_out=FILE beside it."},
      {{"--benchmark_out_format=csv"},
       {},
       "--benchmark_out_format=csv needs --benchmark_out=FILE beside it."},
      {{}, {{"BENCHMARK_OUT_FORMAT", "csv"}}, "BENCHMARK_OUT_FORMAT=csv needs --benchmark_out"},
      // Tabular counters lay out a table the summary display does not show.
      {{"--benchmark_counters_tabular=true"},
       {},
       "--benchmark_counters_tabular=true lays out Google Benchmark's table, which the summary "
       "display does not show: add --combobench_display=table."},
      {{"--combobench_display=table", "--combobench_display=summary"},
       {{"BENCHMARK_COUNTERS_TABULAR", "1"}},
       "BENCHMARK_COUNTERS_TABULAR=1 lays out"},
      // The library's spaces: pairs N:K, 1 <= K <= N <= 64, none twice, not with the curve.
      {{"--combobench_nk=49:0"},
       {},
       "--combobench_nk=49:0 must be pairs N:K with 1 <= K <= N <= 64, separated by commas "
       "('49:0' is not one)."},
      {{"--combobench_nk=6:7"}, {}, "--combobench_nk=6:7 must be pairs N:K"},
      {{"--combobench_nk=65:1"}, {}, "--combobench_nk=65:1 must be pairs N:K"},
      {{"--combobench_nk=0:0"}, {}, "--combobench_nk=0:0 must be pairs N:K"},
      {{"--combobench_nk=49"}, {}, "--combobench_nk=49 must be pairs N:K"},
      {{"--combobench_nk=49:6:1"}, {}, "--combobench_nk=49:6:1 must be pairs N:K"},
      {{"--combobench_nk=49:6,"}, {}, "--combobench_nk=49:6, must be pairs N:K"},
      {{"--combobench_nk=49;6"}, {}, "--combobench_nk=49;6 must be pairs N:K"},
      {{"--combobench_nk=49: 6"}, {}, "--combobench_nk=49: 6 must be pairs N:K"},
      {{"--combobench_nk=x:6"}, {}, "--combobench_nk=x:6 must be pairs N:K"},
      {{"--combobench_nk="}, {}, "--combobench_nk= must be pairs N:K"},
      {{"--combobench_nk"}, {}, "--combobench_nk needs a value (--combobench_nk=...)."},
      {{"--combobench_nk=52:5,49:6,52:5"}, {}, "--combobench_nk=52:5,49:6,52:5 names 52:5 twice."},
      {{"--combobench_n=65", "--combobench_k=3"},
       {},
       "--combobench_n=65 must be a whole number from 1 to 64."},
      {{"--combobench_n=49", "--combobench_k=0"}, {}, "--combobench_k=0 must be a whole number"},
      {{"--combobench_n=49"}, {}, "--combobench_n=49 needs --combobench_k=K beside it."},
      {{"--combobench_k=6"}, {}, "--combobench_k=6 needs --combobench_n=N beside it."},
      {{"--combobench_n=5", "--combobench_k=7"},
       {},
       "--combobench_n=5 --combobench_k=7 asks for more numbers than there are: K must be at "
       "most N."},
      {{"--combobench_nk=49:6", "--combobench_n=49", "--combobench_k=6"},
       {},
       "--combobench_n=49 --combobench_k=6 names a pair --combobench_nk names too."},
      {{"--combobench_nk=49:6", "--combobench_curve"},
       {},
       "--combobench_curve and the library's spaces (--combobench_nk, --combobench_n) are two "
       "different runs: ask for one of them."},
      {{"--combobench_nk=49:6"},
       {{"COMBOBENCH_VECTOR_PATH", "sse9"}},
       "COMBOBENCH_VECTOR_PATH=sse9 names no path this processor runs (it runs portable"},
      // The cost curve over k: values of k with lists in its range, or n/2, none twice; a run
      // of its own.
      {{"--combobench_curve_k=2"},
       {},
       "--combobench_curve_k=2 asks for k = 2, whose lists of masks are all under 64000 bytes "
       "(the largest, 2 of 64, takes 16128)."},
      {{"--combobench_curve_k=1"}, {}, "--combobench_curve_k=1 asks for k = 1, whose lists"},
      {{"--combobench_curve_k=0"},
       {},
       "--combobench_curve_k=0 must be true, false, or values of k from 1 to 64 and n/2, "
       "separated by commas ('0' is none)."},
      {{"--combobench_curve_k=65"}, {}, "--combobench_curve_k=65 must be true, false, or"},
      {{"--combobench_curve_k=n/3"}, {}, "--combobench_curve_k=n/3 must be true, false, or"},
      {{"--combobench_curve_k=6,"}, {}, "--combobench_curve_k=6, must be true, false, or"},
      {{"--combobench_curve_k=6,8,6"}, {}, "--combobench_curve_k=6,8,6 names 6 twice."},
      {{"--combobench_curve_k", "--combobench_curve"},
       {},
       "--combobench_curve and --combobench_curve_k are two different runs: ask for one of "
       "them."},
      {{"--combobench_curve_k=6", "--combobench_nk=9:3"},
       {},
       "--combobench_curve_k and the library's spaces (--combobench_nk, --combobench_n) are two "
       "different runs: ask for one of them."},
      {{"--combobench_curve_k=6"},
       {{"COMBOBENCH_VECTOR_PATH", "portable"}},
       "the library chooses its own vector path, so COMBOBENCH_PORTABLE and "
       "COMBOBENCH_VECTOR_PATH cannot apply to --combobench_curve_k: unset them."},
      // Mistyped flags, the suite's and Google Benchmark's, and anything else.
      {{"--combobench_summary_ot=x"},
       {},
       "--combobench_summary_ot=x is not a flag of the suite or of Google Benchmark (--help "
       "lists them)."},
      {{"--benchmark_filters=masks"}, {}, "--benchmark_filters=masks is not a flag"},
      {{"--combobench_curve_=true"}, {}, "--combobench_curve_=true is not a flag"},
      {{"-benchmark_filter=masks"}, {}, "-benchmark_filter=masks is not a flag"},
      {{"masks"}, {}, "masks is not a flag"},
      {{""}, {}, "an empty argument is not a flag"},
      // The environment: Google Benchmark's variables, and the suite's settings.
      {{}, {{"BENCHMARK_REPETITIONS", "0"}}, "BENCHMARK_REPETITIONS=0 must be a whole number"},
      {{}, {{"BENCHMARK_TIME_UNIT", "parsec"}}, "BENCHMARK_TIME_UNIT=parsec is not a time unit"},
      {{},
       {{"COMBOBENCH_PORTABLE", "maybe"}},
       "COMBOBENCH_PORTABLE=maybe is neither true nor false."},
      {{},
       {{"COMBOBENCH_VECTOR_PATH", "sse9"}},
       "COMBOBENCH_VECTOR_PATH=sse9 names no path this "
       "processor runs (it runs portable"},
      {{},
       {{"COMBOBENCH_PORTABLE", "1"}, {"COMBOBENCH_VECTOR_PATH", "avx512"}},
       "COMBOBENCH_PORTABLE=1 and COMBOBENCH_VECTOR_PATH=avx512 ask for different paths: set one "
       "of them."},
  };
  // A failed row doesn't stop the loop, as only EXPECT macros are used, so one run reports all the
  // rows that fail.
  for (const auto& c : cases) {
    const std::string problem = Problem(Parse(c.args, c.variables));
    // Labels a failure with the last argument or, for a row about the environment, the first
    // variable by name. A row with no arguments must therefore have a variable: begin() of an
    // empty map must not be dereferenced.
    const std::string shown = c.args.empty() ? c.variables.begin()->first : c.args.back();
    // Compares only as many characters as the row gives. If the input was accepted, `problem` is
    // empty, substr(0, n) is empty too, and the comparison fails instead of throwing.
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << shown;
    // Together with the next check this covers the part of the sentence that a shortened row
    // leaves out: it must stay on one line and end in a period.
    EXPECT_EQ(std::count(problem.begin(), problem.end(), '\n'), 0) << shown;
    EXPECT_TRUE(problem.ends_with(".")) << shown;
  }
}

// The flags are spelled in different ways on purpose: bare, in mixed case, as words and as digits.
// Four variables stand beside them, three of which a flag must override and one of which has no
// flag against it.
TEST(ParseOptions, TakesEveryFlagTheLastOneCountingAndTheCommandLineOverTheEnvironment) {
  const auto parsed = Parse({"--benchmark_filter=masks",
                             "--benchmark_repetitions=0",
                             "--benchmark_repetitions=3",
                             "--benchmark_min_time=0.25",
                             "--benchmark_min_warmup_time=0",
                             "--benchmark_format=json",
                             "--benchmark_out=r.csv",
                             "--benchmark_out_format=csv",
                             "--benchmark_color=FALSE",
                             "--benchmark_counters_tabular",
                             "--benchmark_time_unit=ms",
                             "--benchmark_enable_random_interleaving=off",
                             "--benchmark_display_aggregates_only=no",
                             "--benchmark_report_aggregates_only=1",
                             "--benchmark_context=a=1,b=2",
                             "--combobench_curve=On",
                             "--combobench_summary_out=s.md",
                             "--combobench_summary_format=md",
                             "--combobench_display=table",
                             "--combobench_pin=off",
                             "--combobench_pin=3",
                             "--benchmark_list_tests",
                             "--v=2"},
                            {{"BENCHMARK_REPETITIONS", "7"},
                             {"BENCHMARK_OUT", "elsewhere.json"},
                             {"BENCHMARK_MIN_WARMUP_TIME", "1"},
                             {"COMBOBENCH_VECTOR_PATH", "portable"}});
  ASSERT_EQ(Problem(parsed), "");
  const Options& o = std::get<Options>(parsed);
  EXPECT_EQ(o.filter, "masks");
  // Three values compete: the flag's 0, the flag's 3 and the environment's 7. A lone 0 is refused
  // in the table above, so this also shows that a value replaced by a later one is not held
  // against the command line.
  EXPECT_EQ(o.repetitions, 3);
  // 0.25 is exact in binary, so comparing for equality is sound here; a value such as 0.1 would
  // depend on how it was converted.
  EXPECT_EQ(o.min_time, 0.25);
  // Zero is a valid warm-up time, unlike --benchmark_min_time=0, which is refused. It must also
  // win over the environment's 1, so it can't be treated as "not given".
  EXPECT_EQ(o.min_warmup_time, 0);
  EXPECT_EQ(o.format, Format::Json);
  EXPECT_EQ(o.out, "r.csv");
  EXPECT_EQ(o.out_format, Format::Csv);
  EXPECT_EQ(o.color, Color::Never);
  // A flag without "=" reads as true. It is accepted here only because --combobench_display=table
  // is given too.
  EXPECT_TRUE(o.counters_tabular);
  EXPECT_EQ(o.time_unit, benchmark::kMillisecond);
  EXPECT_FALSE(o.random_interleaving);
  EXPECT_FALSE(o.display_aggregates_only);
  EXPECT_TRUE(o.report_aggregates_only);
  // Pairs keep the order in which they were written, as the comparison is between vectors.
  EXPECT_EQ(o.context, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "2"}}));
  EXPECT_TRUE(o.curve);
  EXPECT_EQ(o.summary_out, "s.md");
  EXPECT_EQ(o.summary_format->name, "md");
  EXPECT_EQ(o.display, Display::Table);
  // The later --combobench_pin=3 replaces "off" altogether: both the kind of pinning and the CPU's
  // number come from the last flag.
  EXPECT_EQ(o.pinning, Pinning::Cpu);
  EXPECT_EQ(o.pin_cpu, 3);
  EXPECT_TRUE(o.list_tests);
  EXPECT_EQ(o.verbosity, 2);
  // This comes from the environment, COMBOBENCH_VECTOR_PATH=portable. It is accepted beside
  // --combobench_curve, whereas --combobench_curve_k refuses the same variable.
  EXPECT_EQ(o.only_path, VectorPath::Portable);

  // A filter may begin with a minus sign; it reaches the options unchanged and is not mistaken for
  // a flag.
  const auto from_environment = Parse({}, {{"BENCHMARK_FILTER", "-memset"}, {"BENCHMARK_OUT", ""}});
  ASSERT_EQ(Problem(from_environment), "");
  EXPECT_EQ(std::get<Options>(from_environment).filter, "-memset");
  EXPECT_EQ(std::get<Options>(from_environment).display, Display::Summary) << "the default";
  EXPECT_EQ(std::get<Options>(from_environment).pinning, Pinning::Auto) << "the default";
  const auto pinned = Parse({"--combobench_pin=2", "--combobench_pin=OFF"});
  ASSERT_EQ(Problem(pinned), "");
  EXPECT_EQ(std::get<Options>(pinned).pinning, Pinning::Off);
  // The counterpart of the refused rows above: tabular counters are fine once the table is
  // displayed.
  const auto tabular = Parse({"--benchmark_counters_tabular", "--combobench_display=table"});
  ASSERT_EQ(Problem(tabular), "");
  EXPECT_TRUE(std::get<Options>(tabular).counters_tabular);
  EXPECT_FALSE(std::get<Options>(from_environment).out) << "an empty variable is unset";
}

// The pair from --combobench_n and --combobench_k goes first wherever it stands: K=5, N=52 and
// then --combobench_nk=49:6 give 52:5, 49:6. A repeated --combobench_nk replaces the earlier list
// and does not add to it, so 10:3 followed by 49:6 leaves 49:6 alone.
TEST(ParseOptions, TheLibrarysSpacesInTheOrderGivenTheSingleOneFirst) {
  const struct {
    std::vector<std::string> args;
    std::vector<SpaceSize> spaces;
  } cases[] = {
      {{}, {}},
      {{"--combobench_nk=49:6"}, {{49, 6}}},
      {{"--combobench_nk=49:6,52:5,52:7"}, {{49, 6}, {52, 5}, {52, 7}}},
      {{"--combobench_nk=1:1,64:64,64:1,64:32"}, {{1, 1}, {64, 64}, {64, 1}, {64, 32}}},
      {{"--combobench_n=52", "--combobench_k=5"}, {{52, 5}}},
      {{"--combobench_k=5", "--combobench_n=52", "--combobench_nk=49:6"}, {{52, 5}, {49, 6}}},
      {{"--combobench_nk=10:3", "--combobench_nk=49:6"}, {{49, 6}}},
      {{"--combobench_n=10", "--combobench_n=12", "--combobench_k=12"}, {{12, 12}}},
  };
  // N and K are judged together only after the last of each is known. In the final row N=10 gives
  // way to 12, so K=12 passes; checked against 10 it would be more numbers than there are.
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    // ASSERT leaves the test at the first refused row, before std::get could throw on it.
    ASSERT_EQ(Problem(parsed), "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(std::get<Options>(parsed).spaces, c.spaces) << ::testing::PrintToString(c.args);
  }
}

// A list is kept in the order given, with n/2 stored as HalfOfN among the plain numbers. 3 is the
// smallest k accepted: 2 of 64 is 2016 masks, 16128 bytes at 8 each and under the 64000 needed,
// while 3 of 64 is 41664 masks, or 333312 bytes.
TEST(ParseOptions, TheCurveOverKsPanelsAsGivenTheDefaultOnesAlone) {
  // Taken from the constant itself, so changing the default panels needs no change here. The copy
  // into a vector is what lets it be compared with curve_k.
  const std::vector<int> defaults(std::begin(CurveKDefault), std::end(CurveKDefault));
  const struct {
    std::vector<std::string> args;
    // Empty means the curve over k was not asked for, whether the flag is absent, false, or
    // switched off by a later one.
    std::vector<int> ks;
  } cases[] = {
      {{}, {}},
      {{"--combobench_curve_k"}, defaults},
      {{"--combobench_curve_k=true"}, defaults},
      {{"--combobench_curve_k=Yes"}, defaults},
      {{"--combobench_curve_k=false"}, {}},
      {{"--combobench_curve_k=8,n/2,3"}, {8, HalfOfN, 3}},
      {{"--combobench_curve_k=n/2"}, {HalfOfN}},
      {{"--combobench_curve_k=6", "--combobench_curve_k=off"}, {}},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_EQ(Problem(parsed), "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(std::get<Options>(parsed).curve_k, c.ks) << ::testing::PrintToString(c.args);
  }
}

// Help is the last argument here, after one that is no known flag, so the parser may not return
// the refusal before it has looked for --help.
TEST(ParseOptions, HelpWinsOverEverythingElse) {
  const auto parsed = Parse({"--benchmark_out=r.json", "--bogus", "--help"});
  ASSERT_EQ(Problem(parsed), "");
  EXPECT_TRUE(std::get<Options>(parsed).help);
}

TEST(ParseOptions, OnlyATrueSettingForcesThePortablePath) {
  // Both lists must outlive the table, whose rows hold references to them. On a processor that
  // runs only the portable path the two are equal, and the rows no longer tell a true setting from
  // a false one.
  const std::vector<VectorPath> all = SupportedPaths(), portable = {VectorPath::Portable};
  const struct {
    const char* value;
    const std::vector<VectorPath>& paths;
  } cases[] = {
      {"1", portable}, {"true", portable}, {"YES", portable}, {"On", portable}, {"0", all},
      {"false", all},  {"no", all},        {"OFF", all},      {"", all},
  };
  // The library's spaces take the path as the default run does.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--combobench_nk=12:5"}}) {
    // Added to each message so that a failure shows which of the two command lines it came from.
    const std::string shown = args.empty() ? "" : " " + args.front();
    for (const auto& c : cases) {
      const auto parsed = Parse(args, {{"COMBOBENCH_PORTABLE", c.value}});
      ASSERT_EQ(Problem(parsed), "") << '"' << c.value << '"' << shown;
      // An empty value counts as unset and so gives all the paths, where "maybe" is refused in the
      // first table.
      EXPECT_EQ(std::get<Options>(parsed).Paths(), c.paths) << '"' << c.value << '"' << shown;
    }
    // Names and parser must agree: whatever Name gives for a path this processor runs has to be
    // accepted as COMBOBENCH_VECTOR_PATH, and must select that path alone.
    for (VectorPath path : SupportedPaths()) {
      const auto parsed = Parse(args, {{"COMBOBENCH_VECTOR_PATH", Name(path)}});
      ASSERT_EQ(Problem(parsed), "") << Name(path) << shown;
      EXPECT_EQ(std::get<Options>(parsed).Paths(), std::vector{path}) << Name(path) << shown;
    }
    // Setting both variables is refused only when they disagree. PORTABLE=1 with avx512 is an
    // error in the first table, but with "portable" both ask for the same path.
    const auto both =
        Parse(args, {{"COMBOBENCH_PORTABLE", "1"}, {"COMBOBENCH_VECTOR_PATH", "portable"}});
    ASSERT_EQ(Problem(both), "") << shown;
    EXPECT_EQ(std::get<Options>(both).Paths(), portable) << shown;
  }
}

// Google Benchmark's help names every flag it reads; each must be passed on with the suite's
// value, or its default and its BENCHMARK_<FLAG> variable would count unchecked.
TEST(GoogleBenchmarkArguments, EveryFlagGoogleBenchmarkReadsIsGivenAndAccepted) {
  ::testing::internal::CaptureStdout();
  // The help goes to standard output, so the capture has to be started before this call and
  // collected right after it.
  benchmark::PrintDefaultHelp();
  const std::string help = ::testing::internal::GetCapturedStdout();
  std::set<std::string> flags;
  // The group leaves out the dashes and the "=", giving bare names such as benchmark_out. The
  // pattern is a named variable because sregex_iterator keeps a pointer to it, and iterators into
  // `help`, throughout the loop.
  const std::regex flag("--(benchmark_[a-z_]+)=");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), flag); it != std::sregex_iterator();
       ++it)
    flags.insert((*it)[1]);
  flags.insert({"benchmark_perf_counters", "v"});  // read, but not in the help
  // Guards against a pattern that no longer fits the help's layout, which would leave the loop
  // below with almost nothing to check. The two names added by hand count too, so the help must
  // supply at least nine.
  ASSERT_GT(flags.size(), 10u) << help;

  Options options;
  // Gives benchmark_context a real pair to carry, which the last line of the test expects back as
  // a=1.
  options.context = {{"a", "1"}};
  const std::vector<std::string> args = GoogleBenchmarkArguments(options, "masks", "/dev/null");
  EXPECT_EQ(args.front(), options.program);
  for (const std::string& name : flags) {
    // The "=" belongs to the match: without it, a search for benchmark_out could stop at
    // benchmark_out_format.
    const auto given = std::find_if(args.begin(), args.end(), [&](const std::string& arg) {
      return arg.starts_with("--" + name + "=");
    });
    // This flag has to be passed on with an empty value, so it gets a check of its own and skips
    // the reading back; the suite's parser refuses a request for counters.
    if (name == "benchmark_perf_counters") {
      ASSERT_NE(given, args.end()) << name;
      EXPECT_EQ(*given, "--benchmark_perf_counters=") << "none, whatever the environment says";
      continue;
    }
    // Must be an ASSERT, since `given` is dereferenced below and the end iterator can't be.
    ASSERT_NE(given, args.end()) << "--" << name << " is not passed on";
    // A file's format is read beside its file.
    const std::vector<std::string> read =
        name == "benchmark_out_format" ? std::vector{*given, std::string("--benchmark_out=r.json")}
                                       : std::vector{*given};
    // What the suite writes for Google Benchmark must also satisfy its own parser, so a change to
    // how a value is printed or read has to be made on both sides.
    EXPECT_EQ(Problem(Parse(read)), "") << *given << " is not read back";
  }
  // Skips the two dashes, the name and the "=", hence the 3: benchmark_out has 13 letters and
  // underscores, so its value starts at index 16.
  const auto value = [&](const std::string& name) {
    for (const std::string& arg : args)
      if (arg.starts_with("--" + name + "=")) return arg.substr(name.size() + 3);
    // Differs from an empty string, so a flag that was left out can't pass for one given without a
    // value.
    return std::string("(missing)");
  };
  EXPECT_EQ(value("benchmark_filter"), "masks");
  EXPECT_EQ(value("benchmark_out"), "/dev/null");
  // Nothing set these three, so 10, us and 0.5 are the defaults of Options; changing a default
  // means changing it here.
  EXPECT_EQ(value("benchmark_repetitions"), "10");
  EXPECT_EQ(value("benchmark_time_unit"), "us");
  // Written without a unit, as the suite's parser refuses 0.5s.
  EXPECT_EQ(value("benchmark_min_time"), "0.5");
  EXPECT_EQ(value("benchmark_context"), "a=1");
}

}  // namespace
}  // namespace combobench::bench
