#pragma once

#include <optional>
#include <string>
#include <vector>

#include "combobench/bench/Yardsticks.h"

namespace combobench::bench {

struct SummaryRow;

// The formats that show a column.
enum ColumnIn : unsigned {
  InJson = 1,
  InCsv = 2,
  InMarkdown = 4,
  InConsole = 8,
  InExports = InJson | InCsv,
  InFiles = InExports | InMarkdown,
  InEvery = InFiles | InConsole,
};

// A figure of a summary row, as every format shows it. Adding one is a row in the table of
// Columns.cpp: the JSON, CSV, Markdown and console summaries walk that table.
struct Column {
  // The JSON member and CSV header; a ratio's uncertainty follows as key + "_error".
  std::string key;
  // The Markdown and console header; the console's time per pass names the display's unit.
  std::string header;
  unsigned in;
  int decimals;        // in JSON and CSV
  int shown_decimals;  // in Markdown and on the console (the time per pass: by unit there)
  double shown_scale;  // shown = value x this (the cv in per cent)
  int width;           // on the console, with the space before it
  // The value in the exports' unit; none where the row has none. Unused for a ratio.
  std::optional<double> (*value)(const SummaryRow& row);
  // A ratio to this yardstick, shown as "1.37x ± 0.08" and exported as two numbers.
  std::optional<Yardstick> ratio = std::nullopt;
  // The time per pass: in the display's time unit on the console.
  bool time = false;
};

// The figure columns, in the order every format shows them, between a row's name and whether it
// is unreliable: the fixed ones, then a ratio per yardstick.
const std::vector<Column>& Columns();

// The column whose figure the console shows for `row` in `column`: the ratio to a yardstick shown
// as the column's (YardstickRow::shown_as) where the row is held against it, else `column`.
const Column& OnConsole(const Column& column, const SummaryRow& row);

}  // namespace combobench::bench
