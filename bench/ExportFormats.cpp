/*
 * Keeps the summary's export formats in one constant table and joins their names for help and
 * error texts.
 */
#include "combobench/bench/ExportFormats.h"

namespace combobench::bench {

std::span<const ExportFormat> ExportFormats() {
  // JSON first, the default: the format a program reads back.
  static constexpr ExportFormat table[] = {
      {"json", &FormatJson},
      {"csv", &FormatCsv},
      {"md", &FormatMarkdown},
  };
  return table;
}

std::string ExportFormatNames(std::string_view separator, std::string_view last) {
  const auto formats = ExportFormats();
  std::string names;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // With ", " and " or " the result is "json, csv or md".
    if (i > 0) names += i + 1 == formats.size() ? last : separator;
    names += formats[i].name;
  }
  return names;
}

}  // namespace combobench::bench
