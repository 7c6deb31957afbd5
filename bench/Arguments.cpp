/*
 * Checks the command line's flags on their raw text. CheckArguments looks up one flag after
 * another through FlagValue and returns a sentence about the first bad value, or an empty string
 * where it finds none. FilterSelects turns a filter into a predicate on benchmark names.
 */
#include "combobench/bench/Arguments.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <regex>

namespace combobench::bench {

// A null pointer, as for an unset variable, counts as not true; upper and lower case are alike.
bool IsTrueSetting(const char* value) {
  if (value == nullptr) return false;
  std::string lower(value);
  // Without the cast to unsigned char, a negative char would be undefined behaviour in
  // std::tolower.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "1" || lower == "true" || lower == "yes" || lower == "on";
}

std::function<bool(const std::string& name)> FilterSelects(const std::string& filter) {
  const bool negative = filter.starts_with('-');
  const std::string pattern = negative ? filter.substr(1) : filter;
  // An empty pattern or "all" selects every name, so "-" and "-all" select none.
  if (pattern.empty() || pattern == "all")
    return [negative](const std::string&) { return !negative; };
  // Throws std::regex_error on a bad pattern. Shared, so that copies of the returned function use
  // one compiled regex.
  auto selects = std::make_shared<std::regex>(pattern, std::regex::extended | std::regex::nosubs);
  return [selects, negative](const std::string& name) {
    // The pattern sees the name with its suffix: "Fill/real_time$" can match where "Fill$" cannot.
    // The comparison with `negative` flips the result for a negated filter.
    return std::regex_search(name + "/real_time", *selects) != negative;
  };
}

std::optional<std::string> FlagValue(const std::vector<std::string>& args, std::string_view flag) {
  std::optional<std::string> value;
  const std::string prefix = "--" + std::string(flag) + "=";
  // No early exit, so the last of several values wins.
  for (const std::string& arg : args)
    if (arg.starts_with(prefix)) value = arg.substr(prefix.size());
  return value;
}

std::string CheckArguments(const std::vector<std::string>& args) {
  if (auto filter = FlagValue(args, "benchmark_filter")) {
    // A leading '-' negates the filter; the rest is what gets compiled, as an extended regex.
    const std::string pattern = filter->starts_with('-') ? filter->substr(1) : *filter;
    try {
      // Built only for the exception it may throw.
      std::regex(pattern, std::regex::extended | std::regex::nosubs);
    } catch (const std::regex_error& error) {
      return "--benchmark_filter=" + *filter + " is not a valid regular expression (" +
             error.what() + ").";
    }
  }
  if (auto repetitions = FlagValue(args, "benchmark_repetitions")) {
    long value = 0;
    const char* end = repetitions->data() + repetitions->size();
    const auto [stop, error] = std::from_chars(repetitions->data(), end, value);
    // `stop != end` refuses trailing text such as "3x"; an empty value fails with an error code.
    if (error != std::errc() || stop != end || value < 1 || value > 1'000'000)
      return "--benchmark_repetitions=" + *repetitions +
             " must be a whole number from 1 to 1000000.";
  }
  for (const char* flag : {"benchmark_format", "benchmark_out_format"})
    if (auto format = FlagValue(args, flag);
        format && *format != "console" && *format != "json" && *format != "csv")
      return "--" + std::string(flag) + "=" + *format +
             " is not a format: use console, json or csv.";
  if (auto out = FlagValue(args, "benchmark_out"); out && out->empty())
    return "--benchmark_out= needs a file name.";
  if (auto format = FlagValue(args, "combobench_summary_format");
      format && *format != "json" && *format != "csv" && *format != "md")
    return "--combobench_summary_format=" + *format + " is not a format: use json, csv or md.";
  if (auto out = FlagValue(args, "combobench_summary_out"); out && out->empty())
    return "--combobench_summary_out= needs a file name.";
  if (auto curve = FlagValue(args, "combobench_curve"); curve && !IsTrueSetting(curve->c_str()) &&
                                                        *curve != "false" && *curve != "0" &&
                                                        *curve != "no" && *curve != "off")
    return "--combobench_curve=" + *curve + " is neither true nor false.";
  return {};
}

}  // namespace combobench::bench
