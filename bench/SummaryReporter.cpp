#include "combobench/bench/SummaryReporter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "combobench/bench/Progress.h"
#include "combobench/platform/Processors.h"

namespace combobench::bench {
namespace {

double Nanoseconds(double adjusted, benchmark::TimeUnit unit) {
  return adjusted * 1e9 / benchmark::GetTimeUnitMultiplier(unit);
}

std::optional<double> LoadAverage() {
  double load[1];
  if (getloadavg(load, 1) != 1) return std::nullopt;
  return load[0];
}

std::string ListOf(const std::string& name) { return name.substr(0, name.find('/')); }

// The standard error of a median of n samples, relative to the median: 1.2533 sigma / sqrt(n)
// for normal samples, with sigma estimated robustly as 1.4826 times the median absolute
// deviation, so that one repetition hit by a page fault does not swamp it.
std::optional<double> RelativeError(double median, const std::optional<double>& mad, int n) {
  if (!mad || n < 2 || median <= 0) return std::nullopt;
  return 1.2533 * 1.4826 * *mad / std::sqrt(double(n)) / median;
}

}  // namespace

SummaryReporter::SummaryReporter(std::unique_ptr<benchmark::BenchmarkReporter> display,
                                 std::vector<SummaryInput> inputs, SummaryDisplay shown)
    : display_(std::move(display)), inputs_(std::move(inputs)), shown_(std::move(shown)) {}

bool SummaryReporter::ReportContext(const Context& context) {
  load_start_ = LoadAverage();
  return display_->ReportContext(context);
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  if (Progress* progress = Progress::Current()) progress->Clear();
  display_->ReportRuns(runs);
  for (const Run& run : runs) {
    const std::string name = run.run_name.function_name;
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
  table.cpus = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  table.usable_cpus = UsableProcessors();
  table.context = context_;
  for (const auto& [name, figure] : figures_)
    table.repetitions = std::max(table.repetitions, figure.repetitions);
  table.time_unit = shown_.time_unit;
  table.time_unit_ns = shown_.time_unit_ns;

  // The yardsticks by kind ("memset", "store") and bytes.
  std::map<std::pair<std::string, std::size_t>, const Figure*> baselines;
  for (const SummaryInput& input : inputs_)
    if (auto f = figures_.find(input.name); input.baseline && f != figures_.end())
      baselines[{ListOf(input.name), input.bytes}] = &f->second;
  // The ratio of `figure` to the yardstick of `kind` of the same bytes, with its uncertainty.
  const auto ratio = [&](const Figure& figure, const std::string& kind, std::size_t bytes,
                         std::optional<double>& value, std::optional<double>& error,
                         std::string& why) {
    const auto b = baselines.find({kind, bytes});
    if (b == baselines.end()) {
      why = kind + "/" + std::to_string(bytes) + " was not measured";
      return;
    }
    const Figure& yardstick = *b->second;
    value = figure.median_ns / yardstick.median_ns;
    const auto ours = RelativeError(figure.median_ns, figure.mad_ns, figure.repetitions);
    const auto theirs = RelativeError(yardstick.median_ns, yardstick.mad_ns, yardstick.repetitions);
    if (ours && theirs)
      error = *value * std::hypot(*ours, *theirs);
    else
      why = "no uncertainty without repetitions";
  };

  std::vector<std::string> lists;
  for (const SummaryInput& input : inputs_)
    if (std::find(lists.begin(), lists.end(), ListOf(input.name)) == lists.end())
      lists.push_back(ListOf(input.name));

  for (const std::string& list : lists) {
    const auto first = table.rows.size();
    for (const SummaryInput& input : inputs_) {
      if (ListOf(input.name) != list) continue;
      SummaryRow row;
      row.name = input.name;
      row.list = list;
      row.bytes = input.bytes;
      row.baseline = input.baseline;
      row.threads = input.threads;
      row.combinations = input.combinations;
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
      if (figure.cpu_ns > 0) row.real_per_cpu = figure.median_ns / figure.cpu_ns;
      // Every row against memset but memset itself (the store loop's shows when memset was
      // disturbed); workloads against the store loop too.
      if (list != "memset")
        ratio(figure, "memset", input.bytes, row.vs_memset, row.vs_memset_error, row.no_ratio);
      if (!input.baseline) {
        std::string ignored;
        ratio(figure, "store", input.bytes, row.vs_store, row.vs_store_error, ignored);
      }
      table.rows.push_back(row);
    }
    std::stable_sort(table.rows.begin() + std::ptrdiff_t(first), table.rows.end(),
                     [](const SummaryRow& x, const SummaryRow& y) {
                       const auto key = [](const SummaryRow& r) {
                         return r.error.empty() ? r.median_ns
                                                : std::numeric_limits<double>::infinity();
                       };
                       return key(x) < key(y);
                     });
    int rank = 0;
    for (auto row = table.rows.begin() + std::ptrdiff_t(first); row != table.rows.end(); ++row)
      if (!row->baseline && row->error.empty()) row->rank = ++rank;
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
  load_end_ = LoadAverage();
  const SummaryTable table = Table();
  if (table.rows.empty()) return;
  std::ostream& out = shown_.on_output ? GetOutputStream() : GetErrorStream();
  out << "\nRanked per list by the median real time of the repetitions. vs memset, vs store: that\n"
         "median over memset's, or over a plain loop of the widest stores', same bytes, one "
         "thread.\n\n"
      << FormatText(table, shown_.color);
  for (const SummaryRow& row : table.rows)
    if (row.list != "memset" && row.error.empty() && !row.vs_memset)
      out << row.name << ": no ratio, " << row.no_ratio << "\n";
  if (const std::string warning = NoiseWarning(table); !warning.empty()) out << "\n" << warning;
  out << std::flush;
}

}  // namespace combobench::bench
