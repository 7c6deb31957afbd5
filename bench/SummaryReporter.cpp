#include "combobench/bench/SummaryReporter.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>

#include "combobench/enumeration/Combination.h"

namespace combobench::bench {
namespace {

constexpr int NameWidth = 34;

double NanosecondsPerIteration(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

}  // namespace

SummaryReporter::SummaryReporter(std::unique_ptr<benchmark::BenchmarkReporter> display,
                                 std::vector<SummaryInput> inputs)
    : display_(std::move(display)), inputs_(std::move(inputs)) {}

bool SummaryReporter::ReportContext(const Context& context) {
  return display_->ReportContext(context);
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  display_->ReportRuns(runs);
  for (const Run& run : runs) {
    const std::string name = run.run_name.function_name;
    if (run.error_occurred) {
      errors_[name] = run.error_message;
      continue;
    }
    Figure& figure = figures_[name];
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") {
        figure.median_ns = NanosecondsPerIteration(run);
        figure.from_median = true;
      } else if (run.aggregate_name == "cv") {
        figure.cv = run.real_accumulated_time;  // a ratio, not a time
      }
    } else if (!figure.from_median) {
      // Without repetitions there is no median: the single run stands for it.
      figure.median_ns = NanosecondsPerIteration(run);
    }
  }
}

std::string SummaryReporter::Summary() const {
  std::map<std::size_t, double> baseline_ns;
  for (const SummaryInput& input : inputs_)
    if (auto f = figures_.find(input.name); input.baseline && f != figures_.end())
      baseline_ns[input.bytes] = f->second.median_ns;

  // Ranked within each list kind (the name up to its first '/'), kinds in order of appearance.
  std::vector<std::string> kinds;
  for (const SummaryInput& input : inputs_) {
    const std::string kind = input.name.substr(0, input.name.find('/'));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  const auto rank = [this](const SummaryInput& input) {
    const auto f = figures_.find(input.name);
    return f == figures_.end() ? std::numeric_limits<double>::infinity() : f->second.median_ns;
  };
  std::vector<const SummaryInput*> ranked;
  for (const std::string& kind : kinds) {
    const auto first = ranked.size();
    for (const SummaryInput& input : inputs_)
      if (input.name.substr(0, input.name.find('/')) == kind) ranked.push_back(&input);
    std::stable_sort(
        ranked.begin() + std::ptrdiff_t(first), ranked.end(),
        [&](const SummaryInput* x, const SummaryInput* y) { return rank(*x) < rank(*y); });
  }

  std::ostringstream rows;
  rows.imbue(std::locale::classic());
  rows << std::fixed;
  for (const SummaryInput* entry : ranked) {
    const SummaryInput& input = *entry;
    if (auto e = errors_.find(input.name); e != errors_.end()) {
      rows << std::left << std::setw(NameWidth) << input.name << " ERROR: " << e->second << "\n";
      continue;
    }
    const auto f = figures_.find(input.name);
    if (f == figures_.end()) continue;  // filtered out
    rows << std::left << std::setw(NameWidth) << input.name << std::right;
    const double ns = f->second.median_ns;
    const double passes_per_second = 1e9 / ns;
    rows << std::setprecision(1) << std::setw(12) << ns / 1000.0 << std::setprecision(3)
         << std::setw(12) << ns / CombinationCount << std::setprecision(1) << std::setw(14)
         << passes_per_second * CombinationCount / 1e6 << std::setprecision(2) << std::setw(10)
         << passes_per_second * double(input.bytes) / 1e9;
    const auto b = baseline_ns.find(input.bytes);
    rows << std::setprecision(1) << std::setw(8);
    if (f->second.cv >= 0)
      rows << f->second.cv * 100.0;
    else
      rows << "-";
    if (!input.baseline && b != baseline_ns.end())
      rows << std::setprecision(2) << std::setw(11) << ns / b->second << "x";
    rows << "\n";
  }
  if (figures_.empty() && errors_.empty()) return {};

  std::ostringstream table;
  table << std::left << std::setw(NameWidth) << "median of the repetitions" << std::right
        << std::setw(12) << "us/pass" << std::setw(12) << "ns/comb" << std::setw(14) << "Mcomb/s"
        << std::setw(10) << "GB/s" << std::setw(8) << "cv %" << std::setw(12) << "vs memset"
        << "\n"
        << rows.str();
  return table.str();
}

void SummaryReporter::Finalize() {
  display_->Finalize();
  const std::string summary = Summary();
  if (summary.empty()) return;
  const bool console = dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr;
  std::ostream& out = console ? GetOutputStream() : GetErrorStream();
  out << "\nSummary (real time; memset rows are the machine's limit for the same bytes)\n"
      << summary << std::flush;
}

}  // namespace combobench::bench
