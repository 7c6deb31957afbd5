#pragma once

#include <span>
#include <string>
#include <string_view>

#include "combobench/bench/SummaryTable.h"

namespace combobench::bench {

// A format of the summary file (--combobench_summary_format). Adding one is a row in the table of
// ExportFormats.cpp: the flag takes its name, --help lists it, and the file is written with it.
struct ExportFormat {
  std::string_view name;  // as the flag names it
  std::string (*write)(const SummaryTable& table);
};

// Every format of the summary file; the first is the default.
std::span<const ExportFormat> ExportFormats();

// The formats' names between `separator`s: "json|csv|md", "json, csv or md" with ", " and " or ".
std::string ExportFormatNames(std::string_view separator, std::string_view last);

}  // namespace combobench::bench
