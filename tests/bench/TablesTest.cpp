// The suite's outputs as data: the export formats, the columns, the yardsticks and the cost
// curve's strategies are tables, and what reads them follows every row.
#include <benchmark/benchmark.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "combobench/bench/Catalogue.h"
#include "combobench/bench/Columns.h"
#include "combobench/bench/Curve.h"
#include "combobench/bench/ExportFormats.h"
#include "combobench/bench/Options.h"
#include "combobench/bench/Suite.h"
#include "combobench/bench/SummaryReporter.h"
#include "combobench/strategies/MaskCurve.h"
#include "combobench/strategies/StoreLoop.h"
#include "support/Regex.h"

namespace combobench::bench {
namespace {

using ::testing::HasSubstr;

class Silent final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>&) override {}
};

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + separator.size();
  }
}

std::string Line(const std::string& text, const std::string& starting) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(starting)) return line;
  return {};
}

// One row with every figure, held against every yardstick.
SummaryTable OneRow() {
  SummaryTable table;
  SummaryRow row;
  row.name = "masks/fast";
  row.list = "masks";
  row.bytes = 8'860'544;
  row.threads = 2;
  row.rank = 1;
  row.median_ns = 1'107'568;
  row.cv = 0.01;
  row.real_per_cpu = 1.0;
  for (auto& ratio : row.versus) ratio = Ratio{1.25, 0.5};
  // A yardstick, without ratios, and a row without a figure.
  SummaryRow memset = row;
  memset.name = "memset/8860544";
  memset.list = "memset";
  memset.yardstick = Yardstick::Memset;
  memset.rank = 0;
  memset.versus = {};
  SummaryRow failed = row;
  failed.name = "masks/failed";
  failed.error = "wrong output";
  table.rows = {row, memset, failed};
  return table;
}

// The figures' names in a format, as the column table gives them.
std::vector<std::string> FromTable(ColumnIn in) {
  std::vector<std::string> names;
  for (const Column& column : Columns())
    if (column.in & in) {
      names.push_back(in & InExports ? column.key : column.header);
      if (column.ratio && (in & InExports)) names.push_back(column.key + "_error");
    }
  return names;
}

std::vector<std::string> Joined(std::vector<std::string> before,
                                const std::vector<std::string>& figures,
                                const std::vector<std::string>& after) {
  before.insert(before.end(), figures.begin(), figures.end());
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

// The columns each format shows, as it writes them, are the contract users and scripts read, and
// they are the column table's.
TEST(SummaryTable, EveryFormatShowsTheColumnsOfTheTable) {
  const SummaryTable table = OneRow();
  std::vector<std::string> json;
  const std::string json_row = Line(FormatJson(table), "    {");
  const std::regex key("\"([a-z_]+)\": ");
  for (auto k = std::sregex_iterator(json_row.begin(), json_row.end(), key);
       k != std::sregex_iterator(); ++k)
    json.push_back((*k)[1]);
  const std::string md = Line(FormatMarkdown(table), "| #");
  const std::string console = Line(FormatText(table), "  #");

  const std::vector<std::string> row = {"name", "list", "bytes", "baseline", "threads", "rank"},
                                 figures = {"us_per_pass",  "ns_per_comb",
                                            "mcomb_per_s",  "gb_per_s",
                                            "cv",           "real_per_cpu",
                                            "vs_memset",    "vs_memset_error",
                                            "vs_store",     "vs_store_error",
                                            "vs_store_all", "vs_store_all_error"},
                                 shown = {"us/pass", "ns/comb",   "Mcomb/s",  "GB/s",
                                          "cv %",    "vs memset", "vs store", "vs store_all"},
                                 on_console = {"us/pass", "ns/comb", "cv %", "vs memset",
                                               "vs store"},
                                 // the CSV's last columns, the run's, the same in every row
                                 run = {"repetitions", "load_average_start", "load_average_end",
                                        "load_average_cpus", "load_average_usable_cpus"};
  const struct {
    const char* format;
    std::vector<std::string> written, expected, table;
  } cases[] = {
      {"json", json, Joined(row, figures, {"unreliable", "unreliable_reason"}),
       Joined(row, FromTable(InJson), {"unreliable", "unreliable_reason"})},
      {"csv", Split(Line(FormatCsv(table), "name,"), ","),
       Joined(Joined(row, figures, {"error", "unreliable", "unreliable_reason"}), run, {}),
       Joined(Joined(row, FromTable(InCsv), {"error", "unreliable", "unreliable_reason"}), run,
              {})},
      {"md", Split(md.substr(2, md.size() - 4), " | "),
       Joined({"#", "benchmark"}, shown, {"unreliable"}),
       Joined({"#", "benchmark"}, FromTable(InMarkdown), {"unreliable"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.written, c.expected) << c.format;
    EXPECT_EQ(c.table, c.expected) << c.format;
  }
  // Every row of a table as many fields as its header, whatever figures it lacks.
  for (const auto& [text, field] :
       {std::pair{FormatCsv(table), ','}, {FormatMarkdown(table), '|'}}) {
    std::istringstream lines(text);
    std::string header;
    while (std::getline(lines, header) && header.starts_with("#")) {
    }
    for (std::string line; std::getline(lines, line) && !line.empty();)
      EXPECT_EQ(std::ranges::count(line, field), std::ranges::count(header, field)) << line;
  }
  std::string pattern = "^ +# +benchmark";
  for (const std::string& name : on_console) pattern += " +" + name;
  EXPECT_THAT(console, support::MatchesRegex(pattern));
  EXPECT_EQ(FromTable(InConsole), on_console);
}

// A format added to the table can be chosen, is listed in the help and in the sentence refusing
// another, and is what the summary file is written in.
TEST(ExportFormats, EachIsChosenByItsNameListedInTheHelpAndWritten) {
  const std::string file = ::testing::TempDir() + "tables-summary";
  // Not left in the system's temporary folder, however the test ends.
  struct Removed {
    const std::string& path;
    ~Removed() { std::remove(path.c_str()); }
  } removed{file};
  static std::array<std::byte, 64> list;
  SuiteEntry zeros;
  zeros.name = "memset/64";
  zeros.bytes = list.size();
  zeros.yardstick = Yardstick::Memset;
  zeros.output = list;
  zeros.pass = [] {
    std::memset(list.data(), 0, list.size());
    return std::int64_t{64};
  };
  const auto parse = [](const std::vector<std::string>& args) {
    return ParseOptions(args, [](const char*) -> const char* { return nullptr; });
  };
  const auto refused = std::get<std::string>(parse({"x", "--combobench_summary_format=xml"}));
  const std::string help = HelpText();
  for (const ExportFormat& format : ExportFormats()) {
    SCOPED_TRACE(format.name);
    const auto parsed = parse({"x", "--combobench_summary_format=" + std::string(format.name),
                               "--combobench_summary_out=" + file, "--benchmark_min_time=0.001",
                               "--benchmark_repetitions=1", "--combobench_pin=off"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.summary_format, &format);
    EXPECT_THAT(help, support::ContainsRegex("--combobench_summary_format=[a-z|]*\\b" +
                                             std::string(format.name) + "\\b"));
    EXPECT_THAT(refused, support::ContainsRegex("\\b" + std::string(format.name) + "\\b"));

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = RunSuite(options, [&] { return std::vector{zeros}; });
    ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << errors;
    std::ifstream in(file);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    // Written in this format: it starts as the format starts a table of one repetition.
    SummaryTable empty;
    empty.repetitions = 1;
    // The ones the run adds.
    empty.context = {{"combobench_pinned_cpu", "off"},
                     {"combobench_yardsticks", ""},
                     {"combobench_yardstick_byte", ""}};
    const std::string start = format.write(empty);
    EXPECT_EQ(written.substr(0, written.find('\n')), start.substr(0, start.find('\n')));
    EXPECT_THAT(written, HasSubstr("memset/64"));
  }
  EXPECT_EQ(ExportFormats().front().name, "json") << "the default, as the help says";
}

// Every yardstick of the table is run over the suite's lists and the curve's, and each row it is
// held against gets a ratio to it, shown in every format.
TEST(Yardsticks, EachHasItsEntriesAndARatioInEveryFormat) {
  const std::vector<SuiteEntry> suite = SuiteEntries();
  const std::vector<SuiteEntry> curve =
      CurveEntries(SupportedPaths().back(), [](const std::string&) { return true; }, {16});
  const auto has = [](const std::vector<SuiteEntry>& entries, const std::string& name) {
    return std::ranges::any_of(entries, [&](const SuiteEntry& e) { return e.name == name; });
  };
  std::vector<Entry> inputs = {{"masks/one", 64}, {"masks/all", 64, std::nullopt, 64}};
  for (const YardstickRow& yardstick : Yardsticks()) {
    const std::string name(yardstick.name);
    SCOPED_TRACE(name);
    for (const char* bytes : {"8860544", "6645408"}) EXPECT_TRUE(has(suite, name + "/" + bytes));
    EXPECT_TRUE(has(curve, name + "/" + std::to_string(8'008 * 8)));
    inputs.push_back({name + "/64", 64, yardstick.kind});
    EXPECT_TRUE(HeldAgainst(inputs[1], yardstick.kind)) << "a row of many threads";
  }

  SummaryReporter reporter(std::make_unique<Silent>(), inputs);
  double microseconds = 100;
  for (auto input = inputs.rbegin(); input != inputs.rend(); ++input) {
    benchmark::BenchmarkReporter::Run run;
    run.run_name.function_name = input->name;
    run.time_unit = benchmark::kMicrosecond;
    run.iterations = 1;
    run.real_accumulated_time = microseconds-- * 1e-6;
    reporter.ReportRuns({run});
  }
  const SummaryTable table = reporter.Table();
  const std::string json = FormatJson(table), csv = FormatCsv(table), md = FormatMarkdown(table),
                    text = FormatText(table);
  for (const SummaryRow& row : table.rows) {
    SCOPED_TRACE(row.name);
    for (const YardstickRow& yardstick : Yardsticks()) {
      const bool held = HeldAgainst(row, yardstick.kind);
      EXPECT_EQ(row.Versus(yardstick.kind).has_value(), held) << yardstick.name;
      if (!row.Baseline() && row.threads > 1) {
        EXPECT_TRUE(held) << yardstick.name;
      }
    }
  }
  for (const YardstickRow& yardstick : Yardsticks()) {
    const std::string name(yardstick.name);
    EXPECT_THAT(json, support::ContainsRegex("\"vs_" + name + "\": [0-9]"));
    EXPECT_THAT(csv, HasSubstr(",vs_" + name + ",vs_" + name + "_error,"));
    EXPECT_THAT(md, HasSubstr("| vs " + name + " |"));
    // On the console in its own column, or in the one it is shown as.
    const Yardstick column = yardstick.shown_as.value_or(yardstick.kind);
    EXPECT_THAT(text, HasSubstr(" vs " + std::string(RowOf(column).name)));
    // In Markdown a yardstick's row reads "baseline" in its own column alone: a ratio to each
    // yardstick before it, nothing under those after it.
    std::string cells;
    for (const YardstickRow& other : Yardsticks())
      cells += Index(other.kind) < Index(yardstick.kind)    ? " [0-9.]+x[^|]* \\|"
               : Index(other.kind) == Index(yardstick.kind) ? " baseline \\|"
                                                            : "  \\|";
    EXPECT_THAT(Line(md, "|  | `" + name + "/64`"), support::ContainsRegex(cells + "[^|]*\\|$"));
  }
}

// Each yardstick writes its byte over every byte of its span and none beside it, whatever the
// span's length and alignment: the all-CPU loop's parts among them. Spans of one start follow each
// other, as the suite's lists of two lengths do, so that a loop that kept its last span shows.
TEST(Yardsticks, EachWritesItsWholeSpanAndNothingBeside) {
  const VectorPath path = SupportedPaths().back();
  std::vector<std::byte> buffer((1 << 20) + 512);
  for (const YardstickRow& yardstick : Yardsticks())
    for (const std::size_t offset : {std::size_t{64}, std::size_t{67}})
      for (const std::size_t bytes :
           {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{129}, std::size_t{4103},
            std::size_t{1} << 20, std::size_t{4103}}) {
        std::ranges::fill(buffer, std::byte{0xAB});
        yardstick.write(std::span(buffer).subspan(offset, bytes), path);
        const auto first =
            std::ranges::find_if(buffer, [](std::byte b) { return b != std::byte{0xAB}; });
        const auto written = std::count(buffer.begin(), buffer.end(), YardstickByte);
        EXPECT_EQ(written, std::ptrdiff_t(bytes)) << yardstick.name << " over " << bytes;
        if (bytes > 0) {
          EXPECT_EQ(first - buffer.begin(), std::ptrdiff_t(offset))
              << yardstick.name << " over " << bytes;
        }
        EXPECT_EQ(std::count(buffer.begin() + std::ptrdiff_t(offset),
                             buffer.begin() + std::ptrdiff_t(offset + bytes), YardstickByte),
                  std::ptrdiff_t(bytes))
            << yardstick.name << " over " << bytes;
      }
}

// The curve's names come from its table alone: a filter naming one entry builds its size and that
// entry, for every strategy, so that a name cannot drift from the one its size is selected by.
TEST(CurveEntries, EachNameAloneSelectsItsSize) {
  const VectorPath path = SupportedPaths().back();
  const auto all = CurveEntries(path, [](const std::string&) { return true; }, {16, 20});
  std::set<std::string> names;
  for (const SuiteEntry& entry : all) names.insert(entry.name);
  std::size_t strategies = 0;
  for (const CurveStrategy& strategy : CurveStrategies()) strategies += CurveRuns(strategy, path);
  ASSERT_EQ(names.size(), 2 * (strategies + Yardsticks().size()));
  for (const std::string& name : names) {
    const auto one = CurveEntries(path, [&](const std::string& n) { return n == name; }, {16, 20});
    EXPECT_TRUE(std::ranges::any_of(one, [&](const SuiteEntry& e) { return e.name == name; }))
        << name << " selected no size";
    EXPECT_EQ(one.size(), strategies + Yardsticks().size()) << name << ": one size alone";
  }
}

}  // namespace
}  // namespace combobench::bench
