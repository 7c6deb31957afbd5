#include "combobench/bench/SummaryTable.h"

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>

#include "combobench/bench/Columns.h"

namespace combobench::bench {
namespace {

// Fixed notation in the "C" locale, whatever the user's: these are files and terminals.
std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

// Three significant digits or more, the uncertainty to the same decimals, so that a ratio on a
// busy machine (164x ± 155) keeps to its column.
std::string Shown(const Ratio& ratio) {
  // 9.876 is shown as "9.88x", 45.67 as "45.7x" and 164.2 as "164x".
  const int decimals = ratio.value < 10 ? 2 : ratio.value < 100 ? 1 : 0;
  std::string text = Fixed(ratio.value, decimals) + "x";
  if (ratio.error) text += " ± " + Fixed(*ratio.error, decimals);
  return text;
}

// A column's cell in the Markdown or console table: `none` where the row lacks the figure, and
// `yardstick` in a yardstick's own column; empty under the yardsticks it is not held against.
std::string Cell(const Column& column, const SummaryRow& row, const std::string& none,
                 const std::string& yardstick) {
  if (column.ratio) {
    if (!HeldAgainst(row, *column.ratio)) return row.yardstick == column.ratio ? yardstick : "";
    const auto& ratio = row.Versus(*column.ratio);
    return ratio ? Shown(*ratio) : none;
  }
  const auto value = column.value(row);
  return value ? Fixed(*value * column.shown_scale, column.shown_decimals) : none;
}

// A column's keys in JSON and CSV: a ratio's value and its uncertainty.
std::vector<std::string> Keys(const Column& column) {
  // A ratio column takes two places in the exports, so code that counts fields must use the size
  // of this list, not the number of columns.
  if (!column.ratio) return {column.key};
  return {column.key, column.key + "_error"};
}

// A column's values, as many as its keys, in JSON or CSV: `none` where there is none.
std::vector<std::string> Exported(const Column& column, const SummaryRow& row,
                                  const std::string& none) {
  const auto number = [&](const std::optional<double>& value) {
    return value ? Fixed(*value, column.decimals) : none;
  };
  if (!column.ratio) return {number(column.value(row))};
  const auto& ratio = row.Versus(*column.ratio);
  // Both values are given even when the ratio is missing, so that they still pair up with the two
  // keys.
  return {number(ratio ? std::optional(ratio->value) : std::nullopt),
          number(ratio ? ratio->error : std::nullopt)};
}

std::string Optional(const std::optional<double>& value, double scale, int decimals) {
  return value ? Fixed(*value * scale, decimals) : "";
}

// Quotes and backslashes are escaped, and a control character becomes a space, so a line break in
// an error message is lost. The cast matters where char is signed: the bytes of "±" would be
// negative there and be taken for control characters.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      quoted += ' ';
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonNumber(const std::optional<double>& value, int decimals) {
  return value ? Fixed(*value, decimals) : "null";
}

// Values are joined without quoting. That holds for numbers from Fixed, whose classic locale puts
// no comma in them, but not for free text.
std::string Join(const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += values[i];
  }
  return text;
}

std::string Flag(bool value) { return value ? "true" : "false"; }

// A field is quoted only if it contains a comma, a quote or a line feed, and inner quotes are
// doubled: a,"b" becomes "a,""b""".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The median of a row with an error was never filled in, so callers ask this before using it.
bool HasFigure(const SummaryRow& row) { return row.error.empty(); }

std::string Reasons(const SummaryRow& row, const SummaryTable& table) {
  std::string text;
  for (const Unreliable& reason : UnreliableReasons(row, table))
    text += (text.empty() ? "" : "; ") + reason.detail;
  return text;
}

// Empty when no load was read at the start, and callers then leave out the whole line.
std::string Load(const SummaryTable& table) {
  if (!table.load_start) return {};
  return "Load average " + Fixed(*table.load_start, 2) + " at the start, " +
         Optional(table.load_end, 1, 2) + " at the end, on " + std::to_string(table.cpus) +
         " logical CPUs (" + std::to_string(table.usable_cpus) + " usable).";
}

}  // namespace

double NanosecondsPerCombination(const SummaryRow& row) {
  return row.median_ns / double(row.combinations);
}
// 1,000 combinations in 500 ns are 1000 * 1e9 / 500 = 2e9 per second.
double CombinationsPerSecond(const SummaryRow& row) {
  return double(row.combinations) * 1e9 / row.median_ns;
}
double BytesPerSecond(const SummaryRow& row) { return double(row.bytes) * 1e9 / row.median_ns; }

namespace {

// The store loops over some bytes on every CPU and on one.
struct StoreLoops {
  const SummaryRow* all;
  const SummaryRow* one;
};

// The store loops over `bytes` where the all-CPU one waited for busy CPUs (BusyMarginNs).
std::optional<StoreLoops> BusyAllCpus(const SummaryTable& table, std::size_t bytes) {
  const auto find = [&](Yardstick kind) -> const SummaryRow* {
    for (const SummaryRow& row : table.rows)
      if (row.yardstick == kind && row.bytes == bytes && HasFigure(row)) return &row;
    return nullptr;
  };
  const StoreLoops loops = {find(Yardstick::StoreAllCpus), find(Yardstick::Store)};
  if (loops.all == nullptr || loops.one == nullptr || loops.all->threads < 2) return std::nullopt;
  if (loops.all->median_ns <= 2 * loops.one->median_ns + BusyMarginNs) return std::nullopt;
  return loops;
}

}  // namespace

std::vector<Unreliable> UnreliableReasons(const SummaryRow& row, const SummaryTable& table) {
  std::vector<Unreliable> reasons;
  if (!HasFigure(row)) return reasons;
  if (row.cv && *row.cv > NoisyCv)
    reasons.push_back({Unreliability::Noisy, "cv " + Fixed(*row.cv * 100, 1) + " %"});
  if (row.threads == 1 && row.real_per_cpu && *row.real_per_cpu > PreemptedRatio)
    reasons.push_back(
        {Unreliability::Preempted, "real time " + Fixed(*row.real_per_cpu, 2) + "x its CPU time"});
  if (table.usable_cpus > 0 && row.threads > table.usable_cpus)
    reasons.push_back(
        {Unreliability::SharedCpus, std::to_string(row.threads) + " threads took turns on " +
                                        std::to_string(table.usable_cpus) + " usable CPU" +
                                        (table.usable_cpus > 1 ? "s" : "")});
  if (row.yardstick == Yardstick::StoreAllCpus || HeldAgainst(row, Yardstick::StoreAllCpus))
    if (const std::optional<StoreLoops> busy = BusyAllCpus(table, row.bytes)) {
      const auto time = [&](const SummaryRow* loop) {
        return Fixed(loop->median_ns / table.time_unit_ns, 1) + " " + table.time_unit;
      };
      reasons.push_back({Unreliability::BusyCpus,
                         busy->all == &row
                             ? "took " + time(busy->all) + " where one thread took " +
                                   time(busy->one) + ": it waited for busy CPUs"
                             : "held against " + busy->all->name + ", which waited for busy CPUs"});
    }
  if (const std::optional<Ratio>& memset = row.Versus(Yardstick::Memset);
      memset && !row.Baseline() && memset->value * row.threads < TooFastShare)
    reasons.push_back({Unreliability::TooFast,
                       Fixed(memset->value, 3) + "x memset on " + std::to_string(row.threads) +
                           (row.threads > 1 ? " threads" : " thread") +
                           ": its timed passes cannot all have written its list"});
  return reasons;
}

std::string FormatText(const SummaryTable& table, bool color) {
  // The name column as wide as the longest name, so that the suite's fit 100 columns (GB/s, in
  // the exports, would not: the ratio to memset says as much); every
  // other column starts with a space, so that a figure wider than its column stays apart.
  std::size_t width = 24;
  for (const SummaryRow& row : table.rows) width = std::max(width, row.name.size() + 1);
  const int name_width = static_cast<int>(width);
  // Down to a tenth of a microsecond in us, to microseconds in ms and s, where the passes of a
  // list of the suite take some microseconds to some milliseconds.
  const int decimals = table.time_unit_ns <= 1      ? 0
                       : table.time_unit_ns <= 1000 ? 1
                       : table.time_unit_ns <= 1e6  ? 3
                                                    : 6;
  const std::string yellow = color ? "\033[33m" : "", red = color ? "\033[31m" : "",
                    reset = color ? "\033[m" : "";
  std::ostringstream text;
  const auto cell = [&text](int width, const std::string& value) {
    // setw counts bytes: "±" takes two and one column.
    const auto continuations = std::count_if(value.begin(), value.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    });
    text << ' ' << std::setw(width - 1 + static_cast<int>(continuations)) << value;
  };
  std::vector<const Column*> columns;
  for (const Column& column : Columns())
    if (column.in & InConsole) columns.push_back(&column);
  text << std::right << std::setw(3) << "#"
       << "  " << std::left << std::setw(name_width) << "benchmark" << std::right;
  for (const Column* column : columns)
    cell(column->width, column->time ? table.time_unit + "/pass" : column->header);
  text << "\n";
  const std::string* list = nullptr;
  for (const SummaryRow& row : table.rows) {
    if (list != nullptr && *list != row.list) text << "\n";
    list = &row.list;
    text << std::setw(3) << (row.rank > 0 ? std::to_string(row.rank) : "") << "  " << std::left
         << std::setw(name_width) << row.name << std::right;
    if (!HasFigure(row)) {
      text << red << "ERROR: " << row.error << reset << "\n";
      continue;
    }
    for (const Column* column : columns)
      cell(column->width, column->time ? Fixed(row.median_ns / table.time_unit_ns, decimals)
                                       : Cell(OnConsole(*column, row), row, "-", ""));
    if (!UnreliableReasons(row, table).empty()) text << " " << yellow << "!" << reset;
    text << "\n";
  }
  return text.str();
}

std::string FormatJson(const SummaryTable& table) {
  std::ostringstream json;
  json << "{\n  \"context\": {";
  // Starting with an empty separator and setting it after each item avoids a trailing comma, which
  // JSON forbids.
  const char* comma = "";
  for (const auto& [key, value] : table.context) {
    json << comma << JsonString(key) << ": " << JsonString(value);
    comma = ", ";
  }
  json << "},\n  \"repetitions\": " << table.repetitions
       << ",\n  \"load_average\": {\"start\": " << JsonNumber(table.load_start, 2)
       << ", \"end\": " << JsonNumber(table.load_end, 2) << ", \"cpus\": " << table.cpus
       << ", \"usable_cpus\": " << table.usable_cpus << "},\n  \"rows\": [";
  const char* separator = "\n";
  for (const SummaryRow& row : table.rows) {
    json << separator << "    {\"name\": " << JsonString(row.name)
         << ", \"list\": " << JsonString(row.list) << ", \"bytes\": " << row.bytes
         << ", \"baseline\": " << Flag(row.Baseline()) << ", \"threads\": " << row.threads
         << ", \"rank\": " << row.rank;
    // A row has either its figures and the reliability keys or an "error" key, so readers must not
    // expect the figures in every row.
    if (HasFigure(row)) {
      for (const Column& column : Columns())
        if (column.in & InJson) {
          // The values go in unquoted, being numbers or null.
          const auto keys = Keys(column), values = Exported(column, row, "null");
          for (std::size_t i = 0; i < keys.size(); ++i)
            json << ", " << JsonString(keys[i]) << ": " << values[i];
        }
      const std::string why = Reasons(row, table);
      json << ", \"unreliable\": " << Flag(!why.empty())
           << ", \"unreliable_reason\": " << (why.empty() ? "null" : JsonString(why));
      // This can appear beside a valid ratio, when only its uncertainty is missing.
      if (!row.no_ratio.empty()) json << ", \"no_ratio\": " << JsonString(row.no_ratio);
    } else {
      json << ", \"error\": " << JsonString(row.error);
    }
    json << "}";
    separator = ",\n";
  }
  json << "\n  ]\n}\n";
  return json.str();
}

std::string FormatCsv(const SummaryTable& table) {
  // One header and one line a row, nothing else, as any reader of CSV takes them: the machine,
  // build, repetitions and load, the same for every row, are its last columns.
  std::string run_keys, run_values;
  // Piece by piece: GCC 12 warns falsely (-Wrestrict) on "," + a string.
  const auto field = [](std::string& line, const std::string& text) { (line += ',') += text; };
  for (const auto& [key, value] : table.context) {
    field(run_keys, CsvField(key));
    field(run_values, CsvField(value));
  }
  run_keys += ",repetitions,load_average_start,load_average_end,load_average_cpus,"
              "load_average_usable_cpus";
  for (const std::string& value :
       {std::to_string(table.repetitions), Optional(table.load_start, 1, 2),
        Optional(table.load_end, 1, 2), std::to_string(table.cpus),
        std::to_string(table.usable_cpus)})
    field(run_values, value);
  std::string csv = "name,list,bytes,baseline,threads,rank,";
  for (const Column& column : Columns())
    if (column.in & InCsv) csv += Join(Keys(column)) + ",";
  csv += "error,unreliable,unreliable_reason" + run_keys + "\n";
  for (const SummaryRow& row : table.rows) {
    csv += CsvField(row.name) + "," + row.list + "," + std::to_string(row.bytes) + "," +
           Flag(row.Baseline()) + "," + std::to_string(row.threads) + "," +
           std::to_string(row.rank) + ",";
    // A row without a figure leaves every figure's field empty.
    for (const Column& column : Columns())
      if (column.in & InCsv)
        csv += HasFigure(row) ? Join(Exported(column, row, "")) + ","
                              : std::string(Keys(column).size(), ',');
    if (HasFigure(row)) {
      const std::string why = Reasons(row, table);
      csv += why.empty() ? ",false," : ",true," + CsvField(why);
    } else {
      csv += CsvField(row.error) + ",false,";
    }
    csv += run_values + "\n";
  }
  return csv;
}

std::string FormatMarkdown(const SummaryTable& table) {
  // The rule grows along with the header, as a Markdown table needs the same number of cells in
  // both.
  std::string header = "| # | benchmark |", rule = "|---:|---|";
  std::vector<const Column*> columns;
  for (const Column& column : Columns())
    if (column.in & InMarkdown) {
      columns.push_back(&column);
      header += " " + column.header + " |";
      rule += "---:|";
    }
  std::string md = header + " unreliable |\n" + rule + "---|\n";
  for (const SummaryRow& row : table.rows) {
    md += "| " + (row.rank > 0 ? std::to_string(row.rank) : std::string()) + " | `" + row.name +
          "` |";
    if (!HasFigure(row)) {
      // The error in the first figure's cell, the others empty.
      md += " error: " + row.error + " |";
      // With 5 columns the error fills the first cell, 4 figures remain, and the "unreliable" cell
      // makes 5, hence columns.size() more.
      for (std::size_t i = 1; i <= columns.size(); ++i) md += " |";
      md += "\n";
      continue;
    }
    for (const Column* column : columns) {
      md += ' ';
      md += Cell(*column, row, "", "baseline");
      md += " |";
    }
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on " " + std::string.
    if (const std::string why = Reasons(row, table); !why.empty()) {
      md += ' ';
      md += why;
    }
    md += " |\n";
  }
  // The blank line ends the table, so that the list after it is not read as more rows.
  md += "\n";
  for (const auto& [key, value] : table.context)
    md += "- " + (key.starts_with("combobench_") ? key.substr(11) : key) + ": " + value + "\n";
  md += "- repetitions: " + std::to_string(table.repetitions) + "\n";
  if (const std::string load = Load(table); !load.empty()) md += "\n" + load + "\n";
  return md;
}

std::string NoiseWarning(const SummaryTable& table) {
  // Short, so that the line keeps within 100 columns with every reason; in the order of
  // Unreliability.
  const std::string names[] = {"cv > " + Fixed(NoisyCv * 100, 0) + " %",
                               "real > " + Fixed(PreemptedRatio, 2) + "x CPU", "threads took turns",
                               "CPUs busy", "too fast to write"};
  static_assert(std::size(names) == static_cast<std::size_t>(Unreliability::TooFast) + 1);
  int unreliable = 0, rows = 0;
  int counts[std::size(names)] = {};
  for (const SummaryRow& row : table.rows) {
    if (!HasFigure(row)) continue;
    ++rows;
    const auto reasons = UnreliableReasons(row, table);
    if (!reasons.empty()) ++unreliable;
    for (const Unreliable& reason : reasons) ++counts[static_cast<int>(reason.kind)];
  }
  if (unreliable == 0) return {};
  std::string why;
  for (std::size_t kind = 0; kind < std::size(names); ++kind)
    if (counts[kind] > 0)
      why += (why.empty() ? "" : ", ") + std::to_string(counts[kind]) + " " + names[kind];
  std::string text = "Warning: " + std::to_string(unreliable) + " of " + std::to_string(rows) +
                     " rows unreliable (!): " + why + ".\n";
  if (const std::string load = Load(table); !load.empty()) text += load + "\n";
  text +=
      "Close other programs, raise --benchmark_repetitions, and compare ratios within one run.\n"
      "--combobench_pin=N keeps the one-thread rows on a quiet CPU N; taskset -c N would put\n"
      "the threads of the other rows on it too, taking turns.\n"
      "Each row's reason: --combobench_summary_out=FILE.\n";
  return text;
}

}  // namespace combobench::bench
