/*
 * Defines the summary's columns in one table: the measured figures first, then one ratio column
 * per yardstick. OnConsole picks from the same table the column that takes another's place for a
 * given row.
 */
#include "combobench/bench/Columns.h"

#include "combobench/bench/SummaryTable.h"

namespace combobench::bench {

const std::vector<Column>& Columns() {
  // Built once and never changed afterwards, so the references OnConsole returns into it stay
  // valid.
  static const std::vector<Column> columns = [] {
    std::vector<Column> table = {
        {"us_per_pass", "us/pass", InEvery, 3, 1, 1, 10,
         [](const SummaryRow& r) -> std::optional<double> { return r.median_ns / 1000; },
         std::nullopt, true},
        {"ns_per_comb", "ns/comb", InEvery, 4, 3, 1, 8,
         [](const SummaryRow& r) -> std::optional<double> { return NanosecondsPerCombination(r); }},
        // Not on the console, to keep it within 100 columns: the ratios say as much.
        {"mcomb_per_s", "Mcomb/s", InFiles, 1, 1, 1, 0,
         [](const SummaryRow& r) -> std::optional<double> {
           return CombinationsPerSecond(r) / 1e6;
         }},
        {"gb_per_s", "GB/s", InFiles, 3, 2, 1, 0,
         [](const SummaryRow& r) -> std::optional<double> { return BytesPerSecond(r) / 1e9; }},
        {"cv", "cv %", InEvery, 4, 1, 100, 6, [](const SummaryRow& r) { return r.cv; }},
        {"real_per_cpu", "", InExports, 3, 3, 1, 0,
         [](const SummaryRow& r) { return r.real_per_cpu; }},
    };
    // Ratio columns carry no value function, only the yardstick's kind. A yardstick shown as
    // another one gets its column in files only.
    for (const YardstickRow& yardstick : Yardsticks())
      table.push_back({"vs_" + std::string(yardstick.name), "vs " + std::string(yardstick.name),
                       yardstick.shown_as ? InFiles : InEvery, 3, 0, 1, 14, nullptr,
                       yardstick.kind});
    return table;
  }();
  return columns;
}

// Looks for a yardstick that is shown as this column's and that the row is held against; otherwise
// the result is `column` itself, which must then outlive its use.
const Column& OnConsole(const Column& column, const SummaryRow& row) {
  if (column.ratio)
    for (const Column& other : Columns())
      if (other.ratio && RowOf(*other.ratio).shown_as == column.ratio &&
          HeldAgainst(row, *other.ratio))
        return other;
  return column;
}

}  // namespace combobench::bench
