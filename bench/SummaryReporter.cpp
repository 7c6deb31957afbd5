/*
 * Passes each batch of runs on to another reporter while keeping the figures it needs for a ranked
 * table, printed after everything else. ReportContext reads the load first, ReportRuns fills
 * errors_ and figures_, and Finalize reads the load again and prints. Both maps are keyed by
 * benchmark name, which must equal the name of an entry in inputs_ for Table to find it. Table
 * changes no state, so it can be built again at any time, but it holds the closing load only once
 * Finalize has run.
 */
#include "combobench/bench/SummaryReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "combobench/bench/Progress.h"
#include "combobench/bench/Statistics.h"
#include "combobench/platform/Machine.h"

namespace combobench::bench {
namespace {

// The multiplier is units per second, so 2.5 ms becomes 2.5 * 1e9 / 1e3 = 2.5e6 ns. Everything
// stored in figures_ is in ns, whatever unit a benchmark reports in.
double Nanoseconds(double adjusted, benchmark::TimeUnit unit) {
  return adjusted * 1e9 / benchmark::GetTimeUnitMultiplier(unit);
}

// A name without a slash is its own list: find gives npos and substr then takes it whole.
std::string ListOf(const std::string& name) { return name.substr(0, name.find('/')); }

// What the console's ratio columns mean, from the yardsticks' rows.
std::string Heading() {
  std::string names, over, instead;
  for (const YardstickRow& yardstick : Yardsticks()) {
    if (yardstick.shown_as) {
      instead += "The rows of several threads: vs " + std::string(RowOf(*yardstick.shown_as).name) +
                 " over " + std::string(yardstick.over) + ".\n";
      continue;
    }
    names += (names.empty() ? "" : ", ") + std::string("vs ") + std::string(yardstick.name);
    over += (over.empty() ? "" : ", or over ") + std::string(yardstick.over);
  }
  return "Ranked per list by the median real time of the repetitions. " + names + ": that\n" +
         "median over " + over + ", same bytes, one thread.\n" + instead + "\n";
}

}  // namespace

// shown_runs_ must read `shown` before shown_ takes it over; the order of declaration in the class
// decides that, not the order of this list.
SummaryReporter::SummaryReporter(std::unique_ptr<benchmark::BenchmarkReporter> display,
                                 std::vector<Entry> inputs, SummaryDisplay shown)
    : display_(std::move(display)),
      shown_runs_(shown.aggregates_only),
      inputs_(std::move(inputs)),
      shown_(std::move(shown)) {}

// Google Benchmark runs nothing if this returns false, so the display's answer is passed on.
bool SummaryReporter::ReportContext(const Context& context) {
  load_start_ = LoadAverage();
  return display_->ReportContext(context);
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  if (Progress* progress = Progress::Current()) progress->Clear();
  // Only the display gets the filtered runs; the loop below reads all of them, so hiding
  // repetitions costs the table nothing.
  if (const std::vector<Run> shown = shown_runs_(runs); !shown.empty()) display_->ReportRuns(shown);
  for (const Run& run : runs) {
    const std::string name = run.run_name.function_name;
    // Tested before figures_ is touched, so a failed run adds no figure. Table looks in errors_
    // first, so one failed repetition makes the whole row an error.
    if (run.error_occurred) {
      errors_[name] = run.error_message;
      continue;
    }
    Figure& figure = figures_[name];
    if (run.run_type == Run::RT_Aggregate) {
      figure.repetitions = static_cast<int>(run.repetitions);
      if (run.aggregate_name == "median") {
        figure.median_ns = Nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        figure.cpu_ns = Nanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
        // From here on, single repetitions can no longer overwrite the median, whichever order the
        // runs come in.
        figure.from_median = true;
      } else if (run.aggregate_name == "mad") {
        figure.mad_ns = Nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
      } else if (run.aggregate_name == "cv") {
        figure.cv = run.real_accumulated_time;  // a ratio, not a time
      }
    } else if (!figure.from_median) {
      // Without repetitions there is no median: the single run stands for it.
      figure.median_ns = Nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
      figure.cpu_ns = Nanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
    }
  }
}

SummaryTable SummaryReporter::Table() const {
  SummaryTable table;
  table.load_start = load_start_;
  table.load_end = load_end_;
  // The counts the result file holds (MachineContext): the table reads no system itself.
  table.context = context_;
  // atoi gives 0 for text that is no number, and with 0 usable CPUs UnreliableReasons skips its
  // test for threads taking turns.
  for (const auto& [key, value] : context_) {
    if (key == "combobench_logical_cpus") table.cpus = std::atoi(value.c_str());
    if (key == "combobench_usable_cpus") table.usable_cpus = std::atoi(value.c_str());
  }
  for (const auto& [name, figure] : figures_)
    table.repetitions = std::max(table.repetitions, figure.repetitions);
  table.time_unit = shown_.time_unit;
  table.time_unit_ns = shown_.time_unit_ns;

  // The yardsticks by kind and bytes.
  std::map<std::pair<Yardstick, std::size_t>, const Figure*> yardsticks;
  for (const Entry& input : inputs_)
    if (auto f = figures_.find(input.name); input.yardstick && f != figures_.end())
      yardsticks[{*input.yardstick, input.bytes}] = &f->second;
  // The ratio of `figure` to the yardstick of `kind` of the same bytes, with its uncertainty;
  // none, and why, where it cannot be had.
  const auto ratio = [&](const Figure& figure, Yardstick kind, std::size_t bytes,
                         std::string& why) -> std::optional<Ratio> {
    // Must be spelled as the entries are, name/bytes, since it is compared with their names below.
    const std::string name = std::string(RowOf(kind).name) + "/" + std::to_string(bytes);
    const auto y = yardsticks.find({kind, bytes});
    if (y == yardsticks.end()) {
      // One the suite has, filtered out or failed; or none, as beside a visit that writes no list.
      const bool has = std::ranges::any_of(inputs_, [&](const Entry& e) { return e.name == name; });
      why = has ? name + " was not measured" : "the suite runs no " + name;
      return std::nullopt;
    }
    const Figure& yardstick = *y->second;
    const auto error_of = [](const Figure& f) -> std::optional<double> {
      if (!f.mad_ns) return std::nullopt;
      return StandardErrorOfMedian(*f.mad_ns, f.repetitions);
    };
    auto measured =
        RatioOf(figure.median_ns, error_of(figure), yardstick.median_ns, error_of(yardstick));
    // The second reason goes with a ratio that is still returned: `why` can be filled although the
    // row has its ratio.
    if (!measured)
      why = name + " took no time";
    else if (!measured->error)
      why = "no uncertainty without repetitions";
    return measured;
  };

  // In order of first appearance in inputs_, which the map of figures, sorted by name, would lose.
  std::vector<std::string> lists;
  for (const Entry& input : inputs_)
    if (std::find(lists.begin(), lists.end(), ListOf(input.name)) == lists.end())
      lists.push_back(ListOf(input.name));

  for (const std::string& list : lists) {
    // An index, not an iterator, because push_back may move the rows.
    const auto first = table.rows.size();
    for (const Entry& input : inputs_) {
      if (ListOf(input.name) != list) continue;
      SummaryRow row;
      static_cast<Entry&>(row) = input;
      row.list = list;
      if (auto e = errors_.find(input.name); e != errors_.end()) {
        row.error = e->second;
        table.rows.push_back(row);
        continue;
      }
      const auto f = figures_.find(input.name);
      if (f == figures_.end()) continue;  // not selected
      const Figure& figure = f->second;
      row.median_ns = figure.median_ns;
      row.cv = figure.cv;
      // Left empty at zero CPU time, which keeps the division finite and the row out of the
      // preemption test.
      if (figure.cpu_ns > 0) row.real_per_cpu = figure.median_ns / figure.cpu_ns;
      // Each row against every yardstick it is held against (a yardstick against those before
      // it: the store loop's ratio to memset shows when memset was disturbed); why the first
      // yardstick's is missing is told.
      for (const YardstickRow& yardstick : Yardsticks()) {
        // Stays empty for a yardstick the row is not held against, so such a row gets no reason.
        std::string why;
        if (HeldAgainst(input, yardstick.kind))
          row.Versus(yardstick.kind) = ratio(figure, yardstick.kind, input.bytes, why);
        if (yardstick.kind == Yardsticks().front().kind) row.no_ratio = why;
      }
      table.rows.push_back(row);
    }
    // Failed rows count as infinitely slow and go last; equal medians keep the order of inputs_.
    std::stable_sort(table.rows.begin() + std::ptrdiff_t(first), table.rows.end(),
                     [](const SummaryRow& x, const SummaryRow& y) {
                       const auto key = [](const SummaryRow& r) {
                         return r.error.empty() ? r.median_ns
                                                : std::numeric_limits<double>::infinity();
                       };
                       return key(x) < key(y);
                     });
    // Yardsticks are sorted in among the others but take no number: a baseline at 90 ns, rows at
    // 120 and 300 and a failed one get none, 1, 2 and none.
    int rank = 0;
    for (auto row = table.rows.begin() + std::ptrdiff_t(first); row != table.rows.end(); ++row)
      if (!row->Baseline() && row->error.empty()) row->rank = ++rank;
  }
  return table;
}

std::string SummaryReporter::Summary() const {
  const SummaryTable table = Table();
  return table.rows.empty() ? std::string() : FormatText(table);
}

void SummaryReporter::Finalize() {
  if (Progress* progress = Progress::Current()) progress->Clear();
  display_->Finalize();
  // Before Table, which copies it.
  load_end_ = LoadAverage();
  const SummaryTable table = Table();
  if (table.rows.empty()) return;
  std::ostream& out = shown_.on_output ? GetOutputStream() : GetErrorStream();
  // Apart from the progress and context before it on standard error.
  if (!shown_.on_output) out << "\n";
  out << Heading() << FormatText(table, shown_.color);
  const Yardstick first = Yardsticks().front().kind;
  // Only the first yardstick is looked at, the one whose reason no_ratio holds.
  for (const SummaryRow& row : table.rows)
    if (HeldAgainst(row, first) && row.error.empty() && !row.Versus(first))
      out << row.name << ": no ratio, " << row.no_ratio << "\n";
  if (const std::string warning = NoiseWarning(table); !warning.empty()) out << "\n" << warning;
  out << std::flush;
}

}  // namespace combobench::bench
